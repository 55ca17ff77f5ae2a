#pragma once
// Shared types of the layout layer: node kinds, group directions, caption
// placement, and the errors of adoption and of stored layouts.
#include "MessageError.h"
#include <QCoreApplication>
#include <QString>

namespace layout {

namespace detail {
// the layer's own texts (Russian as written)
inline QString tr(const char* text) { return QCoreApplication::translate("layout", text); }
} // namespace detail

// What a node of a layout tree is. Groups hold other nodes; an item holds one
// control of the form (or none); labels, lines, empty spaces and splitters are
// the decorations a layout may hold besides.
enum class NodeKind { Group, Item, Label, Line, Space, Splitter };

// How a group lays out its children: one under another, side by side, or one
// tab per child.
enum class GroupDirection { Vertical, Horizontal, Tabbed };

// Where an item shows its caption: left of its control or above it.
enum class CaptionPosition { Left, Top };

// A failure of the layout layer that names its cause in words the user can read.
class LayoutError : public MessageError {
public:
    using MessageError::MessageError;
};

// A stored layout that cannot be read; message() is the reason, in Russian. A
// restore that throws it has changed nothing.
class LayoutStreamError : public LayoutError {
public:
    using LayoutError::LayoutError;
};

} // namespace layout
