#pragma once
// "Настройка списка": the values allowed to one user group from one list (departments,
// counterparty kinds, reports, OLAP reports), chosen between two lists; every move is
// written at once.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SelectValueAdminUser; }
namespace ado { class Command; class Query; }
namespace grid { class TableView; }

class Tfrm_SelectValueAdminUser : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int GroupId MEMBER GroupId)
public:
    explicit Tfrm_SelectValueAdminUser(QWidget* Owner = nullptr);
    ~Tfrm_SelectValueAdminUser() override;

    // the lists whose values the rights editor allows to a group
    enum class TAllowedList { Departments, CompanyKinds, Reports, OlapReports };
    // the four statements of one list (the departments' are set at creation)
    void UseList(TAllowedList List);

    std::unique_ptr<Ui::Tfrm_SelectValueAdminUser> ui;
    int GroupId = 0;
    // the statements, each with :ID_GROUP; the lists return ID and NAME
    ado::Query* ADOQuery1 = nullptr;                       // the values not yet allowed
    ado::Query* ADOQuery2 = nullptr;                       // the values allowed
    std::unique_ptr<ado::Command> ADOCommand_INSERT;       // :ID, :NAME, :ID_GROUP
    std::unique_ptr<ado::Command> ADOCommand_DELETE;       // :ID, :ID_GROUP
    grid::TableView* cxGrid1DBTableView1 = nullptr;        // "Выбранные"
    grid::TableView* cxGrid2DBTableView1 = nullptr;        // "Полный список"

public Q_SLOTS:
    void FormShow();
    void cxButtonAddClick();      // the current value of the full list becomes allowed
    void cxButtonRemoveClick();   // the current allowed value is taken back

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void OpenLists();
};

extern Tfrm_SelectValueAdminUser* frm_SelectValueAdminUser;
