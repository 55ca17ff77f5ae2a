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

} // namespace testwin
