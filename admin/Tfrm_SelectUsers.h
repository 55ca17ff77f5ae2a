#pragma once
// "Список пользователей системы": the users of the system, edited in place (group,
// department, activation, hidden modules, marker colour, SIP line, telephony switches),
// with the new-user window, the user card, the group and department lists, the VoIP
// lines, the export and a counterparty made for a user.
#include <QDialog>
#include <QVariant>
#include <memory>

class QMenu;
class QAction;
namespace Ui { class Tfrm_SelectUsers; }
namespace ado { class Query; }
namespace grid { class Grid; class BandedTableView; class Column; }

class Tfrm_SelectUsers : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SelectUsers(QWidget* Owner = nullptr);
    ~Tfrm_SelectUsers() override;

    std::unique_ptr<Ui::Tfrm_SelectUsers> ui;
    ado::Query* ADOQuery_users = nullptr;     // every user with his phone-settings row
    grid::Grid* cxGrid1 = nullptr;
    grid::BandedTableView* cxGrid1DBBandedTableView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* MenuVoip = nullptr;                // "Телефония"
    QMenu* MenuAccess = nullptr;              // "Уровни доступа"
    QAction* dxBarButtonShowVoipFields = nullptr;   // "Показать поля в таблице"
    QAction* dxBarButtonVoipLines = nullptr;        // "Справочник VoIP линий"
    QAction* dxBarButtonGroups = nullptr;           // "Группы пользователей"
    QAction* dxBarButtonDepartments = nullptr;      // "Отделы компании"

    // the users read again (the lookups with them), standing on Key when it is there
    void OpenUsers(int Key = 0);
    // every user without a phone-settings row gets one
    void AddMissingPhoneSettings();
    int CurrentUserId() const;
    // the lookup lists of groups, SIP lines and departments read again
    void ReadLookups();

public Q_SLOTS:
    void FormShow();
    void dxBarButtonAddClick();
    void dxBarButtonDiscriptClick();
    void dxBarButtonCompanyClick();
    void dxBarButtonShowVoipFieldsClick();
    void dxBarButtonVoipLinesClick();
    void dxBarButtonGroupsClick();
    void dxBarButtonDepartmentsClick();
    void dxBarButtonSaveClick();
    void dxBarButtonExportClick();
    void dxBarButtonRefreshClick();
    void ButtonEdit_findChange();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool PostEdit();
    void EditValuePosting(grid::Column* Column, bool& Post);
    void HiddenModulesClick();
    bool m_refused = false;
    bool m_voipShown = false;
    QVariant m_valueBeforeEdit;
};

extern Tfrm_SelectUsers* frm_SelectUsers;
