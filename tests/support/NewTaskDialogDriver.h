#pragma once
// Answers the task-type picker the new task dialog asks first (Tfrm_SetTipContact):
// the type is typed into its box and "Продолжить" clicked, as a user does. Needs the
// new task windows' hooks installed.
#include "FixtureWindows.h"
#include <QAbstractButton>
#include <QComboBox>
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
