#pragma once
// One requisites row in a vertical grid ("Реквизиты"): lines by category, buttons that copy
// the counterparty's name or address, pickers that fill lines (banks, positions, contact
// persons, phones, e-mail), custom lines, export, and the counterparty's edit right asked
// before every post. After a save the caller's list is re-read on the same row.
#include "RequisitesRules.h"
#include <QDialog>
#include <QPointer>

class QPushButton;
class QVBoxLayout;
namespace ado { class DataSet; class Query; class DataSource; }
namespace grid { class VerticalGrid; }

class TRequisitesRowWindow : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int RequisitesId MEMBER RequisitesId)
    Q_PROPERTY(QObject* CallerListQuery READ callerListQuery WRITE setCallerListQuery)
    Q_PROPERTY(QObject* CallerQuery READ callerListQuery WRITE setCallerListQuery)
public:
    ~TRequisitesRowWindow() override;

    int RequisitesId = 0;
    QPointer<ado::DataSet> CallerListQuery;
    ado::Query* ADOQuery_SELECT = nullptr;     // the row, parameter ID
    ado::DataSource* DataSource1 = nullptr;
    ado::Query* ADOQuery_COMPANY = nullptr;    // ADRES and FS_COMPANY_NAME of the row's counterparty
    grid::VerticalGrid* cxDBVerticalGrid1 = nullptr;
    QPushButton* cxButtonSave = nullptr;       // "Сохранить"
    QPushButton* cxButtonExport = nullptr;     // "Экспорт"
    bool Saved() const { return m_saved; }

public Q_SLOTS:
    void FormShow();
    bool SaveClick();                          // false: nothing was written
    void ExportClick();
    void CopyInto(const QString& Field);       // "::Перенести" of the line
    void PickInto(const QString& Field);       // "::Выбрать" of the line

protected:
    TRequisitesRowWindow(const counterparties::RequisitesTable& Table, QWidget* Owner);
    void Build(QWidget* GridPlace, QVBoxLayout* Layout, QPushButton* Save, QPushButton* Export);
    void showEvent(QShowEvent* Event) override;
    void reject() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool Editing() const;
    int RowCompanyId() const;
    void OpenPicker(const counterparties::RequisitesLine& Line);
    QObject* callerListQuery() const;
    void setCallerListQuery(QObject* Query);
    const counterparties::RequisitesTable& m_table;
    bool m_saved = false;
    bool m_closing = false;
};
