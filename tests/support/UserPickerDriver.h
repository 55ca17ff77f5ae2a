#pragma once
// Answers the real user picker (Tfrm_SelectUserToContact) as a user does: the user's
// name typed into its search box, the user's row made current in its grid and
// "Выбрать" clicked; with Checked "Все отмеченные в списке задачи" is ticked first. With
// no name the picker is closed unused. Installs the picker's
// hook (the users administration's windows); the test links tavrin_admin.
#include "FixtureWindows.h"
#include "Tfrm_SelectUserToContact.h"
#include "UsersAdministration.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace testwin {

inline void answerUserPicker(const QString& Name = QString(), bool Checked = false)
{
    admin::InstallUsersAdministration();
    watch(QStringLiteral("Tfrm_SelectUserToContact"), [Name, Checked](QDialog* w) {
        if (Name.isEmpty())
            return;
        auto* picker = qobject_cast<Tfrm_SelectUserToContact*>(w);
        QVERIFY(picker);
        auto* find = picker->findChild<QLineEdit*>(QStringLiteral("ButtonEdit_find"));
        auto* choose = picker->findChild<QAbstractButton*>(QStringLiteral("cxButton2"));
        QVERIFY(find && choose);
        if (Checked) {
            auto* all = picker->findChild<QAbstractButton*>(QStringLiteral("CheckBox_check_contact"));
            QVERIFY(all && all->isVisible());
            all->setChecked(true);
        }
        find->setText(Name);
        QVERIFY2(picker->ADOQuery_users->locate(QStringLiteral("MANAGER_NAME"), Name), qPrintable(Name));
        picker->cxGrid1DBTableView1->setFocusedRecord(picker->ADOQuery_users->recNo());
        choose->click();
    });
}

} // namespace testwin
