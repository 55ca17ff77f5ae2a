/*
 * Stacks view widgets in one layout so that a single one shows at a time; views are registered
 * first, and only registered ones can be activated.
 */
#include "Grid.h"
#include <QStackedLayout>

namespace grid {

Grid::Grid(QWidget* parent) : QWidget(parent), m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
}

void Grid::addViewWidget(QWidget* view)
{
    if (!view || m_views.contains(view))
        return;
    view->setParent(this);
    m_views.append(view);
    m_stack->addWidget(view);
    if (m_views.size() == 1)
        setActiveView(view);
}

QWidget* Grid::activeView() const { return m_stack->currentWidget(); }

void Grid::setActiveView(QWidget* view)
{
    if (!view || !m_views.contains(view))
        return;
    if (m_stack->currentWidget() != view)
        m_stack->setCurrentWidget(view);
    // Sent even when the view was already current.
    Q_EMIT activeViewChanged(view);
}

} // namespace grid
