#pragma once
// "Настройка прав доступа группы пользователей": the rights of one user group, per
// module (which rows its users see and change, what they may do with the module) and
// in general, and the values allowed to the group. It only edits rows that exist; the
// users of the group get the changes at their next log-in.
#include "Tfrm_SelectValueAdminUser.h"
#include <QDialog>
#include <QMap>
#include <memory>

class QCheckBox;
class QLabel;
namespace Ui { class Tfrm_AdminUser; }
namespace ado { class DataSet; class DataSource; class Query; }

class Tfrm_AdminUser : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int GroupId MEMBER GroupId)
    Q_PROPERTY(bool RightsChanged MEMBER RightsChanged)
public:
    explicit Tfrm_AdminUser(QWidget* Owner = nullptr);
    ~Tfrm_AdminUser() override;

    std::unique_ptr<Ui::Tfrm_AdminUser> ui;
    int GroupId = 0;              // the group edited (set by the caller)
    bool RightsChanged = false;   // a row was saved while the window was open

    ado::Query* ADOQuery_GROUP = nullptr;            // the group's GROUPS row, read only
    ado::Query* ADOQuery_MODULES = nullptr;          // the modules offered
    ado::Query* ADOQuery_MODULE_RIGHTS = nullptr;    // SETTINGS_ADMIN_USER_MODULE of the group and module
    ado::Query* ADOQuery_OTHER_RIGHTS = nullptr;     // SETTINGS_ADMIN_USER_OTHER of the group
    // the check box of each flag column, by column name
    QMap<QString, QCheckBox*> ModuleBoxes;
    QMap<QString, QCheckBox*> OtherBoxes;

    // ID_MODULE of the module shown, 0 before the list opened
    int CurrentModuleId() const { return m_moduleId; }
    // whether the group has the rights row shown in each part
    bool HasModuleRow() const;
    bool HasOtherRow() const;

public Q_SLOTS:
    void FormShow();
    void cxButton1Click();   // "Сохранить"
    // the module list moved to another row
    void ModuleChange();
    // the chooser of the values allowed to the group
    void OpenValueChooser(Tfrm_SelectValueAdminUser::TAllowedList List);

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    bool SaveRights();       // posts both rows; false when one could not be written (said why)
    void CancelRights();     // drops the pending edits of both rows
    void BoxClicked(ado::DataSet* Row, const QString& Column, bool Checked);
    void ShowRows();         // the boxes from the rows, enabled by the module and the rows' presence
    void UpdateSaveButton();
    void OpenModuleRow(int ModuleId);

    ado::DataSource* m_modulesSource = nullptr;
    int m_moduleId = 0;
    QString m_moduleName;
    bool m_switching = false;
    bool m_refused = false;
};

extern Tfrm_AdminUser* frm_AdminUser;
