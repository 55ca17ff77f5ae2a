#pragma once
// Lends a long-lived tool window to a card shown modally: while lent, the window is
// a tool child of the card's window, so the card's modal loop does not block it
// and it stays above the card; when the card hides or is destroyed the window is
// given back (hidden, with its own parent and flags again), so the card never takes
// it down with it.
#include <QObject>
#include <QPointer>

class QWidget;

namespace layout {

class ToolWindowLease : public QObject {
    Q_OBJECT
public:
    // lends tool to the card's window (giving it back from an earlier card first);
    // the caller shows it
    static void lend(QWidget* tool, QWidget* card);
    // gives the tool window back now (nothing when it is not lent)
    static void giveBack(QWidget* tool);
    // the window the tool is lent to, or none
    static QWidget* holder(const QWidget* tool);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ToolWindowLease(QWidget* tool);
    static ToolWindowLease* of(const QWidget* tool);
    void end();

    QWidget* m_tool;
    QPointer<QWidget> m_home;            // the tool's own parent, if any
    Qt::WindowFlags m_flags;
    QPointer<QWidget> m_card;
};

} // namespace layout
