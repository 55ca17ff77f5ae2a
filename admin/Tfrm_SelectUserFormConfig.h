#pragma once
// "Выбор пользователя": every user of the system with whether he already has access to
// the layout configuration ConfigId; the ticked users, or all users at once, are given
// access, and the forms master's access list is read again.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SelectUserFormConfig; }
namespace ado { class Query; class StoredProc; }
namespace grid { class Grid; class TableView; class Column; }

class Tfrm_SelectUserFormConfig : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ConfigId MEMBER ConfigId)
public:
    explicit Tfrm_SelectUserFormConfig(QWidget* Owner = nullptr);
    ~Tfrm_SelectUserFormConfig() override;

    std::unique_ptr<Ui::Tfrm_SelectUserFormConfig> ui;
    // the configuration row to grant access to
    int ConfigId = 0;

    // ID, NAME, ACCESS_EXISTS and the tick (CH_ADD, held in the client only)
    ado::Query* ADOQuery_SELECT = nullptr;
    ado::StoredProc* ADOStoredProc_INSERT_USER_FORM_CONFIG = nullptr;
    ado::StoredProc* ADOStoredProc_INSERT_ALL_USERS_FORM_CONFIG = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    grid::Column* ColumnADD = nullptr;

public Q_SLOTS:
    void FormShow();
    void ButtonEdit_findPropertiesChange();
    void SelectButtonClick();       // "Добавить", Enter in the grid
    void dxBarLargeButton1Click();  // "Добавить всех"

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void OpenUsers();
    // the list read again on the same user and the master's access list refreshed
    void ReopenOnSameRow();

    bool m_shown = false;
};

extern Tfrm_SelectUserFormConfig* frm_SelectUserFormConfig;
