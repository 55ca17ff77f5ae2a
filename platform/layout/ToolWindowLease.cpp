/*
 * Moves a tool window under the window of a card and back again. The lease is a child object of
 * the tool, found by its object name, so no separate table is needed; it outlives a return and
 * serves the next loan. Hiding or destroying the card ends the loan.
 */
#include "ToolWindowLease.h"
#include <QEvent>
#include <QWidget>

namespace layout {

ToolWindowLease::ToolWindowLease(QWidget* tool) : QObject(tool), m_tool(tool)
{
    setObjectName(QStringLiteral("ToolWindowLease"));
}

ToolWindowLease* ToolWindowLease::of(const QWidget* tool)
{
    return tool ? tool->findChild<ToolWindowLease*>(QStringLiteral("ToolWindowLease"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void ToolWindowLease::lend(QWidget* tool, QWidget* card)
{
    if (!tool || !card)
        return;
    QWidget* window = card->window();
    ToolWindowLease* lease = of(tool);
    if (lease && lease->m_card == window)
        return;
    // The old loan ends first, or the earlier card would be recorded below as the tool's home.
    if (lease)
        lease->end();
    else
        lease = new ToolWindowLease(tool);
    lease->m_home = tool->parentWidget();
    lease->m_flags = tool->windowFlags();
    lease->m_card = window;
    // setParent() resets the position, so it is saved and set again.
    const QPoint at = tool->pos();
    tool->setParent(window, lease->m_flags | Qt::Tool);
    tool->move(at);
    window->installEventFilter(lease);
    // a card's destroyed() comes before its children go
    connect(window, &QObject::destroyed, lease, &ToolWindowLease::end);
}

void ToolWindowLease::giveBack(QWidget* tool)
{
    if (ToolWindowLease* lease = of(tool))
        lease->end();
}

QWidget* ToolWindowLease::holder(const QWidget* tool)
{
    ToolWindowLease* lease = of(tool);
    return lease ? lease->m_card.data() : nullptr;
}

bool ToolWindowLease::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card && event->type() == QEvent::Hide)
        end();
    return QObject::eventFilter(watched, event);
}

void ToolWindowLease::end()
{
    // When the card is being destroyed m_card is already null, so the parent tells whether the
    // tool is still lent.
    if (!m_card && m_tool->parentWidget() == m_home)
        return;
    if (m_card) {
        m_card->removeEventFilter(this);
        disconnect(m_card, nullptr, this, nullptr);
    }
    m_card = nullptr;
    const QPoint at = m_tool->pos();
    m_tool->hide();
    m_tool->setParent(m_home, m_flags);
    m_tool->move(at);
}

} // namespace layout
