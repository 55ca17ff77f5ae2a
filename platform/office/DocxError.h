#pragma once
// Errors of the document layer: a template that is missing, unreadable, in the old
// binary format, encrypted, damaged or too large, a cell that is not in a table, a
// file that cannot be written or opened. The message is Russian and names the file.
#include "MessageError.h"

namespace office {

class DocxError : public MessageError {
public:
    using MessageError::MessageError;
};

} // namespace office
