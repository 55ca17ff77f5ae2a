#pragma once
// "История проекта": the project's header and its history rows (date, status, user),
// with the focused row's action in words below. The caller's project data source is
// the master: the window shows the history of its current project.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_HistoryProject; }
namespace ado { class DataSource; class Query; }
namespace grid { class TableView; }
class QLabel;

class Tfrm_HistoryProject : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* MasterDataSource READ masterDataSource WRITE setMasterDataSource)
public:
    explicit Tfrm_HistoryProject(QWidget* Owner = nullptr);
    ~Tfrm_HistoryProject() override;

    QPointer<ado::DataSource> MasterDataSource;

    void FormShow();

    std::unique_ptr<Ui::Tfrm_HistoryProject> ui;
    ado::Query* ADOQuery_select_project = nullptr;   // the project's header, :ID_LIST_PROJECT_COMPANY
    ado::Query* ADOQuery_HISTORY = nullptr;          // its history rows
    ado::DataSource* DataSource_HISTORY = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QLabel* Label_empty = nullptr;                   // "<Нет истории>"

    QObject* masterDataSource() const;
    void setMasterDataSource(QObject* Source);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowHeader();
    void ShowAction();
};

extern Tfrm_HistoryProject* frm_HistoryProject;
