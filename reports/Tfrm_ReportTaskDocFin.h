#pragma once
// "Отчет [Соотношение активностей и продаж]": for each counterparty the user may read
// outside the recycle bin, its tasks of two chosen task types, the number and the sum of
// its documents of two chosen document types, and what it paid, in the period.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportTaskDocFin; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QComboBox;
class QMenu;

class Tfrm_ReportTaskDocFin : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportTaskDocFin(QWidget* Owner = nullptr);
    ~Tfrm_ReportTaskDocFin() override;
    std::unique_ptr<Ui::Tfrm_ReportTaskDocFin> ui;

    ado::Query* ADOQuery_REPORT;
    ado::DataSource* DataSource_REPORT;
    ado::Query* ADOQuery_SELECT_VID_CONTACT;
    ado::DataSource* DataSource_SELECT_VID_CONTACT;
    ado::Query* ADOQuery_SELECT_TIP_DOCUMENT;
    ado::DataSource* DataSource_SELECT_TIP_DOCUMENT;
    grid::Grid* cxGrid1;
    grid::TableView* cxGrid1DBTableView1;
    QMenu* PopupMenu;
    reports::TPeriodReportFrame* Frame;

    // the chosen ids as text, empty until a choice
    QString TaskTypeId1;
    QString TaskTypeId2;
    QString DocTypeId1;
    QString DocTypeId2;

    static const QString ReportSql;
    static const QString CompanyCardFailed;

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void cxLookupComboBox1PropertiesEditValueChanged();
    void cxLookupComboBox2PropertiesEditValueChanged();
    void cxLookupComboBox3PropertiesEditValueChanged();
    void cxLookupComboBox4PropertiesEditValueChanged();
    void dxBarButton1Click();   // "Контрагент"
    void dxBarButton4Click();   // "Поля таблицы"
    void dxBarButton3Click();   // "Экспорт"
    void dxBarButton2Click();   // "Обновить"

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void TaskTypeChosen(QComboBox* Box, QString& Id, const char* Column);
    void DocTypeChosen(QComboBox* Box, QString& Id, const char* CountColumn, const char* SumColumn);
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportTaskDocFin* frm_ReportTaskDocFin;
