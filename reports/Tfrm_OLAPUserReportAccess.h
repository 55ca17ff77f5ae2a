#pragma once
// "Доступ к пользовательскому OLAP-отчету": the users who may see one user pivot
// report. An admin of the report adds users by dragging them from the list of all
// users, removes them and marks other admins; the server checks each of these itself.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_OLAPUserReportAccess; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }

class Tfrm_OLAPUserReportAccess : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ReportId MEMBER ReportId)
    Q_PROPERTY(QString ReportName MEMBER ReportName)
public:
    explicit Tfrm_OLAPUserReportAccess(QWidget* Owner = nullptr);
    ~Tfrm_OLAPUserReportAccess() override;
    std::unique_ptr<Ui::Tfrm_OLAPUserReportAccess> ui;

    int ReportId = 0;
    QString ReportName;

    ado::Query* ADOQueryUsers;          // every user
    ado::DataSource* DataSourceUsers;
    ado::Query* ADOQueryAccess;         // the report's access rows
    ado::DataSource* DataSourceAccess;
    grid::Grid* cxGridUsers;
    grid::TableView* cxGridUsersDBTableView1;
    grid::Grid* cxGridAccess;
    grid::TableView* cxGridAccessDBTableView1;

    bool IsAdmin = false;               // read once, when the window opens
    bool Changed = false;               // an admin mark changed and not yet saved

    void FormShow();
    // a user dropped on the access list
    void AccessDrop(int ManagerId);
    void dxBarButtonDeleteClick();      // "Удалить" and the Delete key
    void dxBarButtonRefreshClick();     // "Обновить"
    void ButtonSaveClick();             // "Сохранить"
    void ButtonUsersClick();            // "Пользователи": folds or unfolds the users
    void SearchChanged();
    bool UsersPanelFolded() const;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void done(int Result) override;

private:
    void PostAccessRow(ado::Query& Access);
    int CurrentUser() const;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_shown = false;
};

extern Tfrm_OLAPUserReportAccess* frm_OLAPUserReportAccess;
