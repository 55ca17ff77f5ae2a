/*
 * Runs a rating of goods sold over a period and shows it in one grid with totals. The constructor
 * wires the query, the grid and the period frame, and the first showing fills the two filter
 * boxes. A search turns the login's rights and the box texts into a condition on COMPANY, builds
 * the statement around it with RatingSql and binds the parameters that text carries. Text and
 * bindings have to agree, which is what the flags in TFilter are for. Refresh reruns the last
 * search.
 */
#include "Tfrm_ReportReytingTovar.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportReytingTovar.h"
#include <QMenu>
#include <QStyle>

Tfrm_ReportReytingTovar* frm_ReportReytingTovar = nullptr;

namespace {

const QString All = QStringLiteral("ВСЕ");

// Looks up one id by name with a statement that takes a single parameter. Only the first row is
// read, so the caller's ORDER BY decides between duplicate names (the lowest id wins in both
// callers); an unknown name gives 0.
int IdByName(const QString& Sql, const QString& Param, const QString& Name, const QString& Key)
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(Sql);
    q.paramByName(Param).setValue(Name);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName(Key).asInteger();
}

} // namespace

Tfrm_ReportReytingTovar::Tfrm_ReportReytingTovar(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportReytingTovar>())
{
    ui->setupUi(this);
    // This call and NewReportGrid below also set the members passed to them: DataSource1 must
    // exist before the grid is built on it, and cxGrid1 before it is handed to the frame.
    ADOQuery1 = reports::NewReportQuery(this, "ADOQuery1", DataSource1, "DataSource1", true);
    auto* view = reports::NewReportGrid(ui->GridHolder, ui->gridLayout, cxGrid1, QStringLiteral("cxGrid1"),
                                        QStringLiteral("cxGrid1DBTableView1"), DataSource1, 1);
    cxGrid1DBTableView1 = view;
    reports::AddColumns(view, {{"cxGrid1DBTableView1PRIM_TOVAR", "PRIM_TOVAR", "Наименование", 360},
                               {"cxGrid1DBTableView1SHT", "SHT", "Кол-во", 100},
                               {"cxGrid1DBTableView1SUMM", "SUMM", "Сумма", 130},
                               {"cxGrid1DBTableView1SR_PRICE", "SR_PRICE", "Сред.цена за единицу", 150}});
    view->setFooter(true);
    for (const char* name : {"cxGrid1DBTableView1SHT", "cxGrid1DBTableView1SUMM"}) {
        grid::Column* c = view->columnByName(QLatin1String(name));
        c->setFooterSummary(grid::SummaryKind::Sum);
        c->setGroupSummary(grid::SummaryKind::Sum);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    reports::ShowAsMoney(view->columnByName(QStringLiteral("cxGrid1DBTableView1SUMM")));
    // the quantity without trailing zeros, the average price to three places
    grid::Column* quantity = view->columnByName(QStringLiteral("cxGrid1DBTableView1SHT"));
    // Gives empty text for NULL or for a value that is no decimal, so a row without an average
    // shows a blank and not 0. A negative places asks for the short form, otherwise that many
    // decimals are shown. The handlers below copy this lambda, because they outlive the
    // constructor.
    const auto decimalText = [](const QVariant& v, int places) {
        if (v.isNull() || !v.isValid() || !ado::Decimal::canConvert(v))
            return QString();
        const ado::Decimal d = ado::Decimal::fromVariant(v);
        return places < 0 ? d.toShortString() : d.toString(places);
    };
    quantity->OnGetDisplayText = [decimalText](grid::Column* c, int record, QString& text) {
        text = decimalText(c->view()->value(record, c), -1);
    };
    quantity->OnGetSummaryText = [decimalText](grid::Column*, const QVariant& value, QString& text) {
        text = decimalText(value, -1);
    };
    grid::Column* average = view->columnByName(QStringLiteral("cxGrid1DBTableView1SR_PRICE"));
    average->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    average->OnGetDisplayText = [decimalText](grid::Column* c, int record, QString& text) {
        text = decimalText(c->view()->value(record, c), 3);
    };

    Frame = new reports::TPeriodReportFrame(
        this, {0, QString(), QStringLiteral("Report.xls"), QString(), QStringLiteral("ReportLinkReytingTovarGrid"), QString()});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = view;
    Frame->TableGrid = cxGrid1;
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->cxButton3);
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    ui->ButtonSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    ui->suiComboBox_otd->setEditText(All);
    ui->suiComboBox_user->setEditText(All);

    // the bar: groups, print, export, reload
    ui->dxBarManager1Bar1->addActions({ui->dxBarButtonCollapseAll, ui->dxBarButtonExpandAll});
    reports::AddMenuToBar(ui->dxBarManager1Bar1, reports::NewPrintMenu(this));
    ui->dxBarManager1Bar1->addActions({ui->ToolButton37, ui->dxBarButtonRefresh});
    connect(ui->dxBarButtonCollapseAll, &QAction::triggered, this, [this] { Frame->CollapseAll(); });
    connect(ui->dxBarButtonExpandAll, &QAction::triggered, this, [this] { Frame->ExpandAll(); });
    connect(ui->ToolButton37, &QAction::triggered, this, [this] {
        if (ui->ToolButton37->isEnabled())
            Frame->Export();
    });
    connect(ui->dxBarButtonRefresh, &QAction::triggered, this, [this] { dxBarButtonRefreshClick(); });
}

Tfrm_ReportReytingTovar::~Tfrm_ReportReytingTovar()
{
    // Only the instance the global pointer refers to clears it, so destroying another dialog does
    // not lose the one still in use.
    if (frm_ReportReytingTovar == this)
        frm_ReportReytingTovar = nullptr;
}

void Tfrm_ReportReytingTovar::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

int Tfrm_ReportReytingTovar::GetDepartmentIdByName(const QString& Name)
{
    return IdByName(QStringLiteral("SELECT id_group_company FROM GROUPS_COMPANY WHERE DISCRIPT_GROUP_COMPANY = "
                                   ":DISCRIPT_GROUP_COMPANY ORDER BY id_group_company"),
                    QStringLiteral("DISCRIPT_GROUP_COMPANY"), Name, QStringLiteral("id_group_company"));
}

int Tfrm_ReportReytingTovar::GetManagerIdByName(const QString& Name)
{
    return IdByName(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME = :MANAGER_NAME ORDER BY ID_MANAGER"),
                    QStringLiteral("MANAGER_NAME"), Name, QStringLiteral("ID_MANAGER"));
}

Tfrm_ReportReytingTovar::TFilter Tfrm_ReportReytingTovar::CounterpartyFilter(bool DbAdmin, int GroupId,
                                                                             const QString& Visibility,
                                                                             const QString& DepartmentText,
                                                                             const QString& UserText)
{
    TFilter f;
    if (DbAdmin && (GroupId == 1 || GroupId == 2)) {
        if (DepartmentText != All) {
            f.Department = true;
            f.Text = QStringLiteral(" WHERE COMPANY.id_group_company =:id_group_company ");
        }
        if (UserText != All) {
            f.User = true;
            f.Text += f.Department ? QStringLiteral(" AND COMPANY.ID_MANAGER =:ID_MANAGER ")
                                   : QStringLiteral(" WHERE COMPANY.ID_MANAGER =:ID_MANAGER ");
        }
    } else if (DbAdmin) {
        // The user condition below is joined with AND, so the visibility text has to bring its own
        // WHERE.
        f.Text = Visibility;
        if (UserText != All) {
            f.User = true;
            f.Text += QStringLiteral(" AND COMPANY.ID_MANAGER =:ID_MANAGER ");
        }
    } else {
        f.Text = Visibility;
    }
    return f;
}

QString Tfrm_ReportReytingTovar::RatingSql(const QString& Base, const QString& Filter, const QString& StockReadFilter)
{
    // Base must stop before any WHERE of its own. The first fixed condition is joined with WHERE
    // when the filter is blank, spaces included, and with AND when the filter has already opened
    // one.
    QString sql = Base + Filter + (Filter.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "));
    sql += QStringLiteral("\n\tLIST_STOCK_DOC_TOVAR.ID_TOVAR is not null ");
    // A NULL in TRASH counts as not in the bin, while a NULL in IS_FINAL below counts as not
    // final, so such a document is left out.
    sql += QStringLiteral("\n\tAND isnull(LIST_STOCK_DOC.TRASH,0) = 0 ");
    sql += QStringLiteral("\n\tAND ID_STOCK_DOC_ENTITY = 2");
    sql += QStringLiteral("\n\tAND isnull(IS_FINAL,0) = 1");
    // the whole end day: up to the next midnight
    sql += QStringLiteral("\n\tAND LIST_STOCK_DOC.DATE_DOC >= :DAT1 AND LIST_STOCK_DOC.DATE_DOC < :DAT2 ");
    // only the documents the user may read
    if (!StockReadFilter.trimmed().isEmpty())
        sql += QStringLiteral("\n\tAND LIST_STOCK_DOC.ID_LIST_STOCK_DOC IN (SELECT LIST_STOCK_DOC.ID_LIST_STOCK_DOC "
                              "FROM LIST_STOCK_DOC LEFT JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_STOCK_DOC.ID_COMPANY ")
               + StockReadFilter + QStringLiteral(") ");
    sql += QStringLiteral("\nGROUP BY LIST_TOVAR.DISCRIPTION_TOVAT");
    // Position 2 refers to the select list, so a column put before the second one would change
    // what the rating is sorted by. SR_PRICE goes in after SUMM and leaves the earlier positions
    // alone.
    sql += QStringLiteral("\nORDER BY  2 DESC ");
    return sql;
}

void Tfrm_ReportReytingTovar::FormShow()
{
    try {
        // The main window supplies the statement for each list; an empty one leaves ВСЕ as the
        // only choice. One try covers both boxes, so a failure on the first also leaves the second
        // unfilled.
        for (const auto& [box, sql, field] :
             {std::tuple{ui->suiComboBox_otd, MainWindowLink ? MainWindowLink->BuildDepartmentWhere() : QString(),
                         QStringLiteral("DISCRIPT_GROUP_COMPANY")},
              std::tuple{ui->suiComboBox_user, MainWindowLink ? MainWindowLink->BuildDepartmentGroupsWhere() : QString(),
                         QStringLiteral("MANAGER_NAME")}}) {
            box->clear();
            box->addItem(All);
            if (!sql.isEmpty()) {
                ado::Query list(DataModule1->ADOConnection1);
                list.setSql(sql);
                list.open();
                const int column = list.fieldIndex(field);
                list.forEachRow([&](int row) { box->addItem(list.value(row, column).toString()); });
            }
            box->setCurrentIndex(0);
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL: ") + ExceptionText(e));
    }
    Frame->ApplyPreset(reports::TPeriodPreset::Today);
    Frame->BindPrintLinks();
}

void Tfrm_ReportReytingTovar::ButtonSearchClick()
{
    const bool dbAdmin = frm_ConectWindow && frm_ConectWindow->DbAdminPrivilege;
    const int groupId = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    const TFilter filter = CounterpartyFilter(dbAdmin, groupId,
                                              MainWindowLink ? MainWindowLink->BuildCompanyVisibilityWhere() : QString(),
                                              ui->suiComboBox_otd->currentText(), ui->suiComboBox_user->currentText());
    ADOQuery1->close();
    ADOQuery1->setConnection(DataModule1->ADOConnection1);
    const QString base = MainWindowLink ? MainWindowLink->ReportSqlText(TMainWindowLink::TReportSql::GoodsSold) : QString();
    // the average price per unit; empty where nothing was counted
    QString select = base;
    // Adds SR_PRICE by text replacement, so the base statement has to contain " AS SUMM " with
    // exactly those spaces. The price is weighted by quantity: 2 units at 100 with 10% off and 1
    // unit at 100 without discount give (180 + 100) / 3 = 93.333. A total quantity of 0 becomes
    // NULL through NULLIF, which avoids a division by zero and shows as a blank.
    select.replace(QStringLiteral(" AS SUMM "),
                   QStringLiteral(" AS SUMM, SUM(LIST_STOCK_DOC_TOVAR.QNT * (PRICE1_NOT_D -(PRICE1_NOT_D * DISCOUNT)/100)) / "
                                  "NULLIF(SUM(LIST_STOCK_DOC_TOVAR.QNT), 0) AS SR_PRICE "));
    ADOQuery1->setSql(RatingSql(select, filter.Text, DataModule1->ReadFilterOf(6)));
    ADOQuery1->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(ui->DateEdit1->date(), QTime(0, 0)));
    // The midnight after the last day goes with the strict "< :DAT2" in RatingSql: for 1 to 31
    // March the bound is 1 April 00:00, so a document of 31 March 18:30 is counted.
    ADOQuery1->paramByName(QStringLiteral("DAT2")).setValue(QDateTime(ui->DateEdit2->date().addDays(1), QTime(0, 0)));
    if (filter.Department)
        ADOQuery1->paramByName(QStringLiteral("id_group_company")).setValue(GetDepartmentIdByName(ui->suiComboBox_otd->currentText()));
    if (filter.User)
        ADOQuery1->paramByName(QStringLiteral("ID_MANAGER")).setValue(GetManagerIdByName(ui->suiComboBox_user->currentText()));
    ADOQuery1->open();
}

void Tfrm_ReportReytingTovar::dxBarButtonRefreshClick()
{
    // No text means no search has been made yet. Otherwise the same statement runs again, and
    // dates or boxes changed since then are not read; that takes ButtonSearchClick.
    if (ADOQuery1->SQL().text().isEmpty())
        return;
    ADOQuery1->close();
    ADOQuery1->open();
}
