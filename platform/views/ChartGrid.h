#pragma once
// A chart grid: levels, each a caption and one chart view, of which one (the active
// level) is shown at a time. The views of the other levels stay children of the
// grid (and so of its window) while hidden. A level tree beside the grid lists the
// levels by caption; picking a node makes its level the active one.
#include <QStringList>
#include <QWidget>

class QStackedWidget;
class QTreeWidget;

namespace views {

class ChartView;

class ChartGrid : public QWidget {
    Q_OBJECT
public:
    explicit ChartGrid(QWidget* parent = nullptr);

    // Adds a level with its own chart view named `viewObjectName`; the first level
    // becomes the active one. Returns the view.
    ChartView* addLevel(const QString& caption, const QString& viewObjectName);
    int levelCount() const { return int(m_captions.size()); }
    QString levelCaption(int level) const;
    QStringList levelCaptions() const { return m_captions; }   // in level order
    ChartView* levelView(int level) const;                     // null when out of range
    ChartView* viewByName(const QString& objectName) const;
    QList<ChartView*> views() const;                           // in level order

    int activeLevel() const;                                   // -1 without levels
    void setActiveLevel(int level);                            // out of range: nothing
    // the view of the active level (null without levels)
    ChartView* focusedView() const;

    // Fills `tree` with one top-level node per level, captioned and in level order
    // (node index = level index), after clearing it.
    void fillLevelTree(QTreeWidget* tree) const;
    // Makes the level of the tree's selected node active and returns the focused view;
    // without a selected node nothing changes and null is returned.
    ChartView* activateFromTree(QTreeWidget* tree);

Q_SIGNALS:
    void activeLevelChanged(int level);

private:
    QStackedWidget* m_stack;
    QStringList m_captions;
};

} // namespace views
