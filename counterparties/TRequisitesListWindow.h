#pragma once
// The requisites of one counterparty in one table, as a list edited in place ("Реквизиты"):
// add, open in the row window, save, re-read, delete, and the default mark, which keeps one
// default row per counterparty. Every write asks the counterparty's edit right (once per
// window). The legal and the private form differ only in their table and columns.
#include "RequisitesRules.h"
#include <QDialog>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QVBoxLayout;
namespace ado { class Query; class DataSource; }
namespace grid { class TableView; }

class TRequisitesListWindow : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
public:
    ~TRequisitesListWindow() override;

    int CompanyId = 0;
    ado::Query* ADOQuery1 = nullptr;           // the counterparty's rows, parameter ID_COMPANY
    ado::DataSource* DataSource1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QToolBar* dxBarManager1Bar1 = nullptr;
    QAction* dxBarButtonAdd = nullptr;         // "Добавить"
    QAction* dxBarButtonDetails = nullptr;     // "Подробней"
    QAction* dxBarButtonSave = nullptr;        // "Сохранить"
    QAction* dxBarButtonRefresh = nullptr;     // "Обновить"
    QAction* dxBarButtonDelete = nullptr;      // "Удалить"
    QPushButton* ButtonClose = nullptr;        // "Закрыть"
    QLabel* Label_empty = nullptr;             // "<Нет реквизитов>"

public Q_SLOTS:
    void FormShow();
    void AddClick();
    void DetailsClick();
    bool SaveClick();                          // false: nothing was written (refused or failed)
    void RefreshClick();
    void DeleteClick();
    void DefaultMarkClicked();                 // the "По умолчанию" cell of the current row

protected:
    struct ListColumn { const char* Field; const char* Caption; };
    TRequisitesListWindow(const counterparties::RequisitesTable& Table, const QString& RowWindowClass, QWidget* Owner);
    // builds the list into the form's grid placeholder and bottom button
    void Build(QWidget* GridPlace, QVBoxLayout* Layout, QPushButton* Close, const std::vector<ListColumn>& Columns,
               const char* NameField, const char* BankField, bool ContextMenu);
    void showEvent(QShowEvent* Event) override;
    void reject() override;

private:
    bool EditAllowed();
    bool Editing() const;
    void UpdateEmptyText();
    const counterparties::RequisitesTable& m_table;
    QString m_rowWindow;
    std::optional<bool> m_right;               // the edit right, asked once
};
