/*
 * Builds a report with one row per counterparty: counts for two chosen contact types, counts and
 * sums for two chosen document types, and the amount paid in a period. A choice in one of the four
 * boxes runs a handler that looks up the type's id by its text, keeps it in a member and renames
 * the matching columns. A search binds those ids and the two dates to ReportSql and adds the
 * condition for what the user may read. FormShow has to run first, as it fills the boxes. The grid
 * layout is restored there and stored when the dialog finishes.
 */
#include "Tfrm_ReportTaskDocFin.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportTaskDocFin.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

Tfrm_ReportTaskDocFin* frm_ReportTaskDocFin = nullptr;

// every interval from the start date up to, not including, the day after the end date
const QString Tfrm_ReportTaskDocFin::ReportSql = QStringLiteral(
    "SELECT COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME, "
    "dbo.GET_COUNT_CONTACT_BY_VID(COMPANY.ID_COMPANY, CAST(:ID_VID_CONTACT1 AS integer), "
    "CAST(:DATESTART1 AS date), CAST(:DATEEND1 AS date) + 1) AS COUNT_CONTACT_TYPE1, "
    "dbo.GET_COUNT_CONTACT_BY_VID(COMPANY.ID_COMPANY, CAST(:ID_VID_CONTACT2 AS integer), "
    "CAST(:DATESTART2 AS date), CAST(:DATEEND2 AS date) + 1) AS COUNT_CONTACT_TYPE2, "
    "dbo.GET_COUNT_DOC_BY_TYPE(COMPANY.ID_COMPANY, CAST(:ID_TIP_DOC1 AS integer), "
    "CAST(:DATESTART3 AS date), CAST(:DATEEND3 AS date) + 1) AS COUNT_DOC_TYPE1, "
    "dbo.GET_SUM_DOC_BY_TYPE(COMPANY.ID_COMPANY, CAST(:ID_TIP_DOC2 AS integer), "
    "CAST(:DATESTART4 AS date), CAST(:DATEEND4 AS date) + 1) AS SUM_DOC_TYPE1, "
    "dbo.GET_COUNT_DOC_BY_TYPE(COMPANY.ID_COMPANY, CAST(:ID_TIP_DOC3 AS integer), "
    "CAST(:DATESTART5 AS date), CAST(:DATEEND5 AS date) + 1) AS COUNT_DOC_TYPE2, "
    "dbo.GET_SUM_DOC_BY_TYPE(COMPANY.ID_COMPANY, CAST(:ID_TIP_DOC4 AS integer), "
    "CAST(:DATESTART6 AS date), CAST(:DATEEND6 AS date) + 1) AS SUM_DOC_TYPE2, "
    "dbo.GET_SUM_PAYED_FOR_COMPANY(COMPANY.ID_COMPANY, CAST(:DATESTART7 AS date), CAST(:DATEEND7 AS date) + 1) "
    "AS SUM_PAYED "
    "FROM COMPANY ");
const QString Tfrm_ReportTaskDocFin::CompanyCardFailed = QStringLiteral("Невозможно открыть карточку контрагента! ");

namespace {

const QString Title = QStringLiteral("Отчет [Соотношение активностей и продаж]");

// a chosen id as the statement takes it: a whole number, or NULL that matches nothing
QVariant typeId(const QString& Id)
{
    // Only whole numbers pass: " 12 " gives 12, while an empty string, as kept for a box with no
    // choice, gives a NULL that still carries the type int.
    bool ok = false;
    const int id = Id.trimmed().toInt(&ok);
    return ok ? QVariant(id) : QVariant(QMetaType::fromType<int>());
}

void fillBox(QComboBox* Box, ado::Query* List, const char* Text)
{
    // Adding the first item would select it and emit currentIndexChanged, which runs the choice
    // handlers with their queries and captions. Signals stay blocked until the box is back at -1,
    // so nothing counts as chosen.
    const QSignalBlocker quiet(Box);
    Box->clear();
    const int f = List->fieldIndex(QLatin1String(Text));
    List->forEachRow([&](int row) { Box->addItem(List->value(row, f).toString()); });
    Box->setCurrentIndex(-1);
}

} // namespace

Tfrm_ReportTaskDocFin::Tfrm_ReportTaskDocFin(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportTaskDocFin>())
{
    ui->setupUi(this);
    // The call also sets the data source member passed to it, and DataSource_REPORT has to exist
    // before the grid below is built on it.
    ADOQuery_REPORT = reports::NewReportQuery(this, "ADOQuery_REPORT", DataSource_REPORT, "DataSource_REPORT", true);
    ADOQuery_SELECT_VID_CONTACT = reports::NewReportQuery(this, "ADOQuery_SELECT_VID_CONTACT",
                                                          DataSource_SELECT_VID_CONTACT, "DataSource_SELECT_VID_CONTACT",
                                                          true);
    ADOQuery_SELECT_TIP_DOCUMENT = reports::NewReportQuery(this, "ADOQuery_SELECT_TIP_DOCUMENT",
                                                           DataSource_SELECT_TIP_DOCUMENT,
                                                           "DataSource_SELECT_TIP_DOCUMENT", true);
    ADOQuery_SELECT_VID_CONTACT->setSql(QStringLiteral(
        "SELECT ID_VID_CONTACT, DISCRIPTION_VID_CONTCT FROM VID_CONTACT ORDER BY DISCRIPTION_VID_CONTCT, ID_VID_CONTACT"));
    ADOQuery_SELECT_TIP_DOCUMENT->setSql(QStringLiteral(
        "SELECT ID_TIP_DOCUMENT, TIP_DOCUMENT FROM TIP_DOCUMENTS ORDER BY TIP_DOCUMENT, ID_TIP_DOCUMENT"));

    auto* view = reports::NewReportGrid(ui->cxTabSheet1, ui->tableLayout, cxGrid1, QStringLiteral("cxGrid1"),
                                        QStringLiteral("cxGrid1DBTableView1"), DataSource_REPORT, 1);
    cxGrid1DBTableView1 = view;
    reports::AddColumns(view, {
        {"cxGrid1DBTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 260},
        {"cxGrid1DBTableView1COUNT_CONTACT_TYPE1", "COUNT_CONTACT_TYPE1", "Контакт 1 [Кол-во]", 120},
        {"cxGrid1DBTableView1COUNT_CONTACT_TYPE2", "COUNT_CONTACT_TYPE2", "Контакт 2 [Кол-во]", 120},
        {"cxGrid1DBTableView1COUNT_DOC_TYPE1", "COUNT_DOC_TYPE1", "Док-т 1 [Кол-во]", 120},
        {"cxGrid1DBTableView1SUM_DOC_TYPE1", "SUM_DOC_TYPE1", "Док-т 1 [Сумма]", 120},
        {"cxGrid1DBTableView1COUNT_DOC_TYPE2", "COUNT_DOC_TYPE2", "Док-т 2 [Кол-во]", 120},
        {"cxGrid1DBTableView1SUM_DOC_TYPE2", "SUM_DOC_TYPE2", "Док-т 2 [Сумма]", 120},
        {"cxGrid1DBTableView1SUM_PAYED", "SUM_PAYED", "Оплачено", 120}});
    for (const char* name : {"cxGrid1DBTableView1COUNT_CONTACT_TYPE1", "cxGrid1DBTableView1COUNT_CONTACT_TYPE2",
                             "cxGrid1DBTableView1COUNT_DOC_TYPE1", "cxGrid1DBTableView1COUNT_DOC_TYPE2"})
        view->columnByName(QLatin1String(name))->setFooterSummary(grid::SummaryKind::Sum);
    for (const char* name : {"cxGrid1DBTableView1SUM_DOC_TYPE1", "cxGrid1DBTableView1SUM_DOC_TYPE2",
                             "cxGrid1DBTableView1SUM_PAYED"}) {
        reports::ShowAsMoney(view->columnByName(QLatin1String(name)));
        view->columnByName(QLatin1String(name))->setFooterSummary(grid::SummaryKind::Sum);
    }
    grid::Column* count = view->columnByName(QStringLiteral("cxGrid1DBTableView1COMPANY_NAME"));
    count->setFooterSummary(grid::SummaryKind::Count);
    count->setFooterFormat(QStringLiteral("Всего: %1"));
    view->setFooter(true);
    // A double click goes through the same method as the first bar button, so a failure to open
    // the card is reported in one place.
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        dxBarButton1Click();
    };

    Frame = new reports::TPeriodReportFrame(
        this, {12, QStringLiteral("Grid12"), QStringLiteral("Reports.xlsx"), Title,
               QStringLiteral("ReportLinkTaskDocFinGrid"), QString()});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = view;
    Frame->TableGrid = cxGrid1;
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->cxButton3);
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    const std::pair<QComboBox*, void (Tfrm_ReportTaskDocFin::*)()> boxes[] = {
        {ui->Contact1Box, &Tfrm_ReportTaskDocFin::cxLookupComboBox1PropertiesEditValueChanged},
        {ui->Contact2Box, &Tfrm_ReportTaskDocFin::cxLookupComboBox2PropertiesEditValueChanged},
        {ui->Doc1Box, &Tfrm_ReportTaskDocFin::cxLookupComboBox3PropertiesEditValueChanged},
        {ui->Doc2Box, &Tfrm_ReportTaskDocFin::cxLookupComboBox4PropertiesEditValueChanged}};
    // The init-capture copies the member pointer into the lambda, because the table of boxes is a
    // local array that is gone once the constructor returns.
    for (const auto& [box, handler] : boxes)
        connect(box, &QComboBox::currentIndexChanged, this, [this, handler = handler] { (this->*handler)(); });

    QMenu* print = reports::NewPrintMenu(this);
    QToolBar* bar = ui->dxBarManager1Bar1;
    bar->addActions({ui->dxBarButton1, ui->dxBarButton4, ui->dxBarButton3});
    reports::AddMenuToBar(bar, print);
    bar->addAction(ui->dxBarButton2);
    // The popup holds the same actions and the same print menu as the bar, so text, enabled state
    // and handler are shared, and connecting each action once below serves both.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu->addActions({ui->dxBarButton1, ui->dxBarButton4, ui->dxBarButton3});
    PopupMenu->addMenu(print);
    PopupMenu->addAction(ui->dxBarButton2);
    reports::BindGridMenu(view, PopupMenu);
    const std::pair<QAction*, void (Tfrm_ReportTaskDocFin::*)()> commands[] = {
        {ui->dxBarButton1, &Tfrm_ReportTaskDocFin::dxBarButton1Click},
        {ui->dxBarButton4, &Tfrm_ReportTaskDocFin::dxBarButton4Click},
        {ui->dxBarButton3, &Tfrm_ReportTaskDocFin::dxBarButton3Click},
        {ui->dxBarButton2, &Tfrm_ReportTaskDocFin::dxBarButton2Click}};
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportTaskDocFin::~Tfrm_ReportTaskDocFin()
{
    if (frm_ReportTaskDocFin == this)
        frm_ReportTaskDocFin = nullptr;
}

void Tfrm_ReportTaskDocFin::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Qt sends a show event at every showing. FormShow resets the ids, dates and boxes, so it runs
    // the first time only and a later showing keeps the user's choices.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ReportTaskDocFin::done(int Result)
{
    // In QDialog, accept, reject and closing the visible window all come through done, so this one
    // call covers each way out and stores the layout before the dialog is hidden.
    FormCloseQuery();
    QDialog::done(Result);
}

// Today in both editors and the two type lists read; no search until the user asks.
void Tfrm_ReportTaskDocFin::FormShow()
{
    // The ids are cleared together with the boxes, which fillBox leaves at -1; an id left over
    // would go into the search with no choice showing for it.
    TaskTypeId1.clear();
    TaskTypeId2.clear();
    DocTypeId1.clear();
    DocTypeId2.clear();
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    try {
        for (ado::Query* list : {ADOQuery_SELECT_VID_CONTACT, ADOQuery_SELECT_TIP_DOCUMENT}) {
            list->close();
            list->setConnection(DataModule1->ADOConnection1);
            list->open();
        }
        // Both lists are open by now, so a failure to open either leaves all four boxes unfilled.
        // Each list feeds two boxes, whose choices are independent.
        fillBox(ui->Contact1Box, ADOQuery_SELECT_VID_CONTACT, "DISCRIPTION_VID_CONTCT");
        fillBox(ui->Contact2Box, ADOQuery_SELECT_VID_CONTACT, "DISCRIPTION_VID_CONTCT");
        fillBox(ui->Doc1Box, ADOQuery_SELECT_TIP_DOCUMENT, "TIP_DOCUMENT");
        fillBox(ui->Doc2Box, ADOQuery_SELECT_TIP_DOCUMENT, "TIP_DOCUMENT");
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // This stands outside the try, so the layout and the print links are set up even when the type
    // lists could not be read.
    Frame->RestoreLayout();
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

void Tfrm_ReportTaskDocFin::FormCloseQuery()
{
    // A dialog that was never shown has not restored its layout, and storing it would replace the
    // saved one with the constructor's defaults. The other flag keeps a repeated call from storing
    // again.
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    Frame->StoreLayout();
}

// Turns the chosen text into an id, because the boxes hold texts alone. Among equal descriptions
// the lowest id is taken. A text not found leaves Id empty, which typeId later turns into NULL.
// The column is renamed at once, so the choice Звонок gives the caption [Звонок](кол-во), while
// the numbers beneath wait for the next search.
void Tfrm_ReportTaskDocFin::TaskTypeChosen(QComboBox* Box, QString& Id, const char* Column)
{
    const QString text = Box->currentText();
    try {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT ID_VID_CONTACT FROM VID_CONTACT WHERE DISCRIPTION_VID_CONTCT = :VID_CONTACT "
                                "ORDER BY ID_VID_CONTACT"));
        q.paramByName(QStringLiteral("VID_CONTACT")).setValue(text);
        q.open();
        Id = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("ID_VID_CONTACT")).asString();
        cxGrid1DBTableView1->columnByName(QLatin1String(Column))
            ->setCaption(QLatin1Char('[') + text + QStringLiteral("](кол-во)"));
    } catch (const std::exception&) {
        // the choice and the caption stay as they were
    }
}

// Works as TaskTypeChosen does, except that one document type drives two columns: the count and
// the sum take their captions from the same text. Both names passed in must be columns created in
// the constructor.
void Tfrm_ReportTaskDocFin::DocTypeChosen(QComboBox* Box, QString& Id, const char* CountColumn, const char* SumColumn)
{
    const QString text = Box->currentText();
    try {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT ID_TIP_DOCUMENT FROM TIP_DOCUMENTS WHERE TIP_DOCUMENT = :TIP_DOCUMENT "
                                "ORDER BY ID_TIP_DOCUMENT"));
        q.paramByName(QStringLiteral("TIP_DOCUMENT")).setValue(text);
        q.open();
        Id = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("ID_TIP_DOCUMENT")).asString();
        cxGrid1DBTableView1->columnByName(QLatin1String(CountColumn))
            ->setCaption(QLatin1Char('[') + text + QStringLiteral("](кол-во)"));
        cxGrid1DBTableView1->columnByName(QLatin1String(SumColumn))
            ->setCaption(QLatin1Char('[') + text + QStringLiteral("](сумма р.)"));
    } catch (const std::exception&) {
        // the choice and the captions stay as they were
    }
}

void Tfrm_ReportTaskDocFin::cxLookupComboBox1PropertiesEditValueChanged()
{
    TaskTypeChosen(ui->Contact1Box, TaskTypeId1, "cxGrid1DBTableView1COUNT_CONTACT_TYPE1");
}

void Tfrm_ReportTaskDocFin::cxLookupComboBox2PropertiesEditValueChanged()
{
    TaskTypeChosen(ui->Contact2Box, TaskTypeId2, "cxGrid1DBTableView1COUNT_CONTACT_TYPE2");
}

// One id serves both DOC_TYPE1 columns, so the count and the sum cannot be asked for different
// document types.
void Tfrm_ReportTaskDocFin::cxLookupComboBox3PropertiesEditValueChanged()
{
    DocTypeChosen(ui->Doc1Box, DocTypeId1, "cxGrid1DBTableView1COUNT_DOC_TYPE1", "cxGrid1DBTableView1SUM_DOC_TYPE1");
}

void Tfrm_ReportTaskDocFin::cxLookupComboBox4PropertiesEditValueChanged()
{
    DocTypeChosen(ui->Doc2Box, DocTypeId2, "cxGrid1DBTableView1COUNT_DOC_TYPE2", "cxGrid1DBTableView1SUM_DOC_TYPE2");
}

// The period checked first; the counterparties the user may read outside the bin with
// their counts and sums. A failure is said and the rows shown stay.
void Tfrm_ReportTaskDocFin::ButtonSearchClick()
{
    Frame->CheckPeriod();
    // The text appended below begins with AND, so the filter has to bring its own WHERE; the
    // replacement for a blank filter does so too.
    QString filter = DataModule1->ReadFilterOf(1);
    // no filter held: nothing may be read
    if (filter.trimmed().isEmpty())
        filter = QStringLiteral(" WHERE (1 = 0) ");
    try {
        ADOQuery_REPORT->setConnection(DataModule1->ADOConnection1);
        ADOQuery_REPORT->setSql(ReportSql);
        // Sorting by id after the name keeps counterparties with equal names in the same order
        // from one search to the next.
        ADOQuery_REPORT->SQL() << filter
                               << QStringLiteral(" AND (COMPANY.TRASH IS NULL OR COMPANY.TRASH = 0) "
                                                 "ORDER BY COMPANY.COMPANY_NAME, COMPANY.ID_COMPANY ");
        // ReportSql has seven numbered pairs of dates, one for each function call in its select
        // list, and all of them get the same period. A function call added there needs its own
        // pair and a higher limit here.
        for (int i = 1; i <= 7; ++i) {
            ado::Parameter& start = ADOQuery_REPORT->paramByName(QStringLiteral("DATESTART%1").arg(i));
            start.setDataType(QMetaType::QDate);
            start.setValue(ui->DateEdit1->date());
            ado::Parameter& end = ADOQuery_REPORT->paramByName(QStringLiteral("DATEEND%1").arg(i));
            end.setDataType(QMetaType::QDate);
            end.setValue(ui->DateEdit2->date());
        }
        // Six placeholders share four ids, since the count and the sum of one document type are
        // separate calls in ReportSql. If the first document box stands for id 5, both ID_TIP_DOC1
        // and ID_TIP_DOC2 get 5; the second box serves ID_TIP_DOC3 and ID_TIP_DOC4 in the same
        // way.
        const std::pair<const char*, const QString*> types[] = {
            {"ID_VID_CONTACT1", &TaskTypeId1}, {"ID_VID_CONTACT2", &TaskTypeId2}, {"ID_TIP_DOC1", &DocTypeId1},
            {"ID_TIP_DOC2", &DocTypeId1},      {"ID_TIP_DOC3", &DocTypeId2},      {"ID_TIP_DOC4", &DocTypeId2}};
        for (const auto& [name, id] : types) {
            ado::Parameter& p = ADOQuery_REPORT->paramByName(QLatin1String(name));
            // The type is set explicitly because the value may be NULL, which has no content to
            // tell an integer by.
            p.setDataType(QMetaType::Int);
            p.setValue(typeId(*id));
        }
        ADOQuery_REPORT->requery();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL: ") + ExceptionText(e));
    }
}

void Tfrm_ReportTaskDocFin::dxBarButton1Click()
{
    // Without a main window link the command does nothing; an exception while the card opens ends
    // here as a message.
    try {
        if (MainWindowLink)
            MainWindowLink->OpenCompanyCard(DataSource_REPORT);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(CompanyCardFailed + ExceptionText(e));
    }
}

void Tfrm_ReportTaskDocFin::dxBarButton4Click() { Frame->ChooseColumns(); }

void Tfrm_ReportTaskDocFin::dxBarButton3Click()
{
    if (ui->dxBarButton3->isEnabled())
        Frame->Export();
}

void Tfrm_ReportTaskDocFin::dxBarButton2Click()
{
    // ID_COMPANY is the key field handed to the frame. No grid column shows it, so it may look
    // unused in the select list of ReportSql, but this call depends on it being there.
    Frame->Refresh(ADOQuery_REPORT, QStringLiteral("ID_COMPANY"));
}
