#pragma once
// Answers the counterparty picker (Tfrm_SerchCompanyInDoc) as a user does: the name
// typed into its search box, "ИСКАТЬ" clicked, the counterparty's row chosen and
// "Выбрать" clicked. Needs the picker's hook installed and a main window link (the
// picker reads its lists through it).
#include "FixtureWindows.h"
#include "Tfrm_SerchCompanyInDoc.h"
#include "ado/Query.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace testwin {

inline void answerCompanyPicker(const QString& Name, int CompanyId)
{
    watch(QStringLiteral("Tfrm_SerchCompanyInDoc"), [Name, CompanyId](QDialog* w) {
        auto* picker = qobject_cast<Tfrm_SerchCompanyInDoc*>(w);
        QVERIFY(picker);
        auto* area = picker->findChild<QComboBox*>(QStringLiteral("suiComboBox1"));
        auto* text = picker->findChild<QLineEdit*>(QStringLiteral("suiEdit1"));
        auto* search = picker->findChild<QAbstractButton*>(QStringLiteral("cxButtonSearch"));
        auto* choose = picker->findChild<QAbstractButton*>(QStringLiteral("cxButtonSelect"));
        QVERIFY(area && text && search && choose);
        area->setCurrentIndex(0);   // the name
        text->setText(Name);
        search->click();
        QVERIFY(picker->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), CompanyId));
        choose->click();
    });
}

} // namespace testwin
