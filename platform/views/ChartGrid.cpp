/*
 * Keeps a stack of chart views and a parallel list of captions. A level number indexes both, and
 * also the top-level nodes of the tree, so a tree filled before a level was added has to be filled
 * again to list it. Level changes made by code or through the tree end in the stack's current
 * index, whose signal is passed on as activeLevelChanged.
 */
#include "ChartGrid.h"
#include "ChartView.h"
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace views {

ChartGrid::ChartGrid(QWidget* parent) : QWidget(parent), m_stack(new QStackedWidget(this))
{
    m_stack->setObjectName(QStringLiteral("Levels"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    connect(m_stack, &QStackedWidget::currentChanged, this, &ChartGrid::activeLevelChanged);
}

ChartView* ChartGrid::addLevel(const QString& caption, const QString& viewObjectName)
{
    auto* view = new ChartView(m_stack);
    view->setObjectName(viewObjectName);
    // The caption goes in before the view: adding the first widget makes it current and emits
    // activeLevelChanged at once, and a receiver may ask for the caption.
    m_captions.append(caption);
    m_stack->addWidget(view);
    return view;
}

QString ChartGrid::levelCaption(int level) const
{
    return m_captions.value(level);
}

ChartView* ChartGrid::levelView(int level) const
{
    return qobject_cast<ChartView*>(m_stack->widget(level));
}

ChartView* ChartGrid::viewByName(const QString& objectName) const
{
    for (ChartView* v : views())
        if (v->objectName() == objectName)
            return v;
    return nullptr;
}

QList<ChartView*> ChartGrid::views() const
{
    QList<ChartView*> out;
    for (int i = 0; i < m_stack->count(); ++i)
        out.append(levelView(i));
    return out;
}

int ChartGrid::activeLevel() const
{
    return m_stack->currentIndex();
}

void ChartGrid::setActiveLevel(int level)
{
    if (level >= 0 && level < m_stack->count())
        m_stack->setCurrentIndex(level);
}

ChartView* ChartGrid::focusedView() const
{
    return levelView(activeLevel());
}

void ChartGrid::fillLevelTree(QTreeWidget* tree) const
{
    tree->clear();
    for (const QString& caption : m_captions)
        new QTreeWidgetItem(tree, QStringList{caption});
}

ChartView* ChartGrid::activateFromTree(QTreeWidget* tree)
{
    QTreeWidgetItem* item = tree->currentItem();
    // A tree can have a current item that is not selected, so both are checked.
    if (!item || !item->isSelected())
        return nullptr;
    setActiveLevel(tree->indexOfTopLevelItem(item));
    return focusedView();
}

} // namespace views
