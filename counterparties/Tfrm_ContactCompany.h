#pragma once
// "История контактов": every task of one counterparty that the current user may read,
// with the commands to open a task's card, start a new task for the counterparty and
// export the list. The list is the caller's list of the task card it opens, so it
// carries the task rules and keeps an open card in step.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ContactCompany; }
namespace ado { class DataSource; class Query; }
namespace grid { class TableView; }
class QAction;
class QLabel;

class Tfrm_ContactCompany : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
public:
    explicit Tfrm_ContactCompany(QWidget* Owner = nullptr);
    ~Tfrm_ContactCompany() override;

    int CompanyId = 0;   // the counterparty whose tasks are listed

    void FormShow();
    // the list text: the tasks module's base SELECT, the user's read filter and the counterparty
    static QString HistorySql(const QString& BaseSql, const QString& ReadFilter);

    void dxBarButtonNewTaskClick();   // "Назначить новую задачу"
    void dxBarButtonDetailsClick();   // "Подробней", and a double click on a task
    void dxBarButtonExportClick();    // "Экспорт"

    std::unique_ptr<Ui::Tfrm_ContactCompany> ui;
    ado::Query* ADOQuery1 = nullptr;
    ado::DataSource* DataSource1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QAction* dxBarButtonNewTask = nullptr;
    QAction* dxBarButtonDetails = nullptr;
    QAction* dxBarButtonExport = nullptr;
    QLabel* Label_empty = nullptr;   // "<Нет контактов>"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildGrid();
    void BindTaskRules();
};

extern Tfrm_ContactCompany* frm_ContactCompany;
