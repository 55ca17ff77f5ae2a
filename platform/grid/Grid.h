#pragma once
// A grid control: holds one or more views (table, banded table, card views) and
// shows the active one.
#include <QList>
#include <QWidget>

class QStackedLayout;

namespace grid {

class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    template <class T>
    T* addView(const QString& objectName = QString())
    {
        T* view = new T(this);
        view->setObjectName(objectName);
        addViewWidget(view);
        return view;
    }
    void addViewWidget(QWidget* view);        // takes ownership; the first view becomes active
    QList<QWidget*> views() const { return m_views; }
    QWidget* activeView() const;
    void setActiveView(QWidget* view);
    template <class T>
    T* viewByName(const QString& objectName) const
    {
        for (QWidget* v : m_views)
            if (v->objectName() == objectName)
                return qobject_cast<T*>(v);
        return nullptr;
    }
Q_SIGNALS:
    void activeViewChanged(QWidget* view);
private:
    QStackedLayout* m_stack;
    QList<QWidget*> m_views;
};

} // namespace grid
