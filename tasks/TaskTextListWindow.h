#pragma once
// The standard goals and standard results of tasks: a text list whose chosen row is
// written into the caller's memo (TargetMemo) and, for goals, into a field of the
// caller's dataset. Every gesture that picks works whether "Выбрать" is on or not;
// with no target it just closes the window.
#include "TReferenceListWindow.h"
#include <QPointer>

class TTaskTextListWindow : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(QObject* TargetMemo READ targetMemo WRITE setTargetMemo)
public:
    QPointer<QWidget> TargetMemo;

protected:
    TTaskTextListWindow(TReferenceListShape Shape, QWidget* Owner) : TReferenceListWindow(std::move(Shape), Owner) {}
    // caption, table, key and name column of a text list with the common differences
    static TReferenceListShape TextListShape(const QString& Caption, const QString& Table, const QString& Key,
                                             const QString& Name, const QString& EmptyText);
    void WriteChoice() override;

private:
    QObject* targetMemo() const { return TargetMemo.data(); }
    void setTargetMemo(QObject* o) { TargetMemo = qobject_cast<QWidget*>(o); }
};
