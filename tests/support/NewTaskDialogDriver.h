#pragma once
// Answers the task-type picker the new task dialog asks first (Tfrm_SetTipContact):
// the type is typed into its box and "Продолжить" clicked, as a user does. Needs the
// new task windows' hooks installed.
#include "FixtureWindows.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace testwin {

inline void answerTaskTypePicker(const QString& Type = QStringLiteral("Звонок"))
{
    watch(QStringLiteral("Tfrm_SetTipContact"), [Type](QDialog* picker) {
        auto* box = picker->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        auto* next = picker->findChild<QAbstractButton*>(QStringLiteral("ToolButton1"));
        QVERIFY(box && next);
        box->setCurrentText(Type);
        next->click();
    });
}

// Adds a task in the real task dialog (Tfrm_InsertContact) as a user does: the goal
// typed, the task dated Day and marked done, "Добавить" clicked. A done task leaves the
// counterparty without an open task from its start on, so the next task is offered.
inline void addDoneTask(QDialog* Dialog, const QString& Goal, const QDate& Day)
{
    auto* goal = Dialog->findChild<QPlainTextEdit*>(QStringLiteral("dxMemo1"));
    auto* endDate = Dialog->findChild<QDateEdit*>(QStringLiteral("cxDateEditFinishDate"));
    auto* startDate = Dialog->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
    auto* done = Dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox_close"));
    auto* add = Dialog->findChild<QAbstractButton*>(QStringLiteral("ToolButtonAdd"));
    QVERIFY(goal && endDate && startDate && done && add);
    goal->setPlainText(Goal);
    // the end first: the dialog keeps the start before the end
    endDate->setDate(Day);
    startDate->setDate(Day);
    done->setChecked(true);
    add->click();
}

// Answers the next-task offer a task dialog shows after its add (Tfrm_SelectTipRun_Task)
// with "Просто закрыть форму", or with "Добавить следующую задачу" when AddNext.
inline void answerNextTaskOffer(bool AddNext = false)
{
    watch(QStringLiteral("Tfrm_SelectTipRun_Task"), [AddNext](QDialog* offer) {
        auto* button = offer->findChild<QAbstractButton*>(AddNext ? QStringLiteral("cxButton1")
                                                                  : QStringLiteral("cxButton4"));
        QVERIFY(button);
        button->click();
    });
}

} // namespace testwin
