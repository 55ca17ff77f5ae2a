/*
 * Lists exchange rates for a period or in full, and can hand the chosen rate to an editor supplied
 * by the caller. The search, today and all buttons only set the condition fields, and Reopen turns
 * those into the query, so a refresh or a deletion repeats the last condition. RateEdit, PickMode
 * and CurrencyId steer the window and have to be set before it is first shown, because the first
 * show decides on the choice panel and loads today's rates. Adding, deleting and importing depend
 * on the reference-list right.
 */
#include "Tfrm_ListExchange.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "Tfrm_AddKurs.h"
#include "Tfrm_ImportExchange.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListExchange.h"
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QTableView>

Tfrm_ListExchange* frm_ListExchange = nullptr;

namespace {
// The rate is rounded to four decimals in the query, so the grid and the chosen value agree. The
// inner join leaves out a rate whose currency is not in the classifier. Reopen appends its WHERE
// clause to this text, so it must not end with a clause that has to come after WHERE.
const QString SelectRates = QStringLiteral(
    "SELECT r.EXCHANGEID, r.CURRENCYID, c.CURRENCYNomSg, r.EXCHANGEDate, "
    "round(r.EXCHANGERate, 4)::numeric(19,4) AS EXCHANGERate, r.EXCHANGECBRF, r.EXCHANGECoefficient "
    "FROM LIST_EXCHANGE_RATES r JOIN LIST_CURRENCY c ON c.CURRENCYID = r.CURRENCYID");
}

// Builds the query, the grid and its columns in code and wires the buttons, but opens nothing; the
// first data arrives with the first show.
Tfrm_ListExchange::Tfrm_ListExchange(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListExchange>())
{
    ui->setupUi(this);
    CHOICE_PANEL = ui->CHOICE_PANEL;
    // Without a data module the query is still created, only with no connection.
    ADOQuery_SELECT = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    DataSource1 = new ado::DataSource(ADOQuery_SELECT, this);
    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    struct Col { const char* field; const char* caption; int width; grid::EditorKind kind; };
    // A width of 0 marks a column that is needed for its value and not for display: the key is
    // loaded with the row but hidden by the loop below.
    const Col columns[] = {{"EXCHANGEID", "", 0, grid::EditorKind::Text},
                           {"CURRENCYNomSg", "Валюта", 220, grid::EditorKind::Text},
                           {"EXCHANGEDate", "Дата", 100, grid::EditorKind::Date},
                           {"EXCHANGERate", "Курс", 100, grid::EditorKind::Text},
                           {"EXCHANGECBRF", "Курс ЦБ РФ", 90, grid::EditorKind::CheckBox},
                           {"EXCHANGECoefficient", "Коэф-т", 80, grid::EditorKind::Text}};
    for (const Col& c : columns) {
        grid::Column* column = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1")
                                                              + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        // The grid is for viewing only; rows change through the add, delete and import commands.
        column->setReadOnly(true);
        grid::EditorProperties editor = grid::EditorProperties::ofKind(c.kind);
        if (c.kind == grid::EditorKind::Date)
            editor.displayFormat = QStringLiteral("dd.MM.yyyy");
        column->setEditor(editor);
        if (c.width == 0) {
            column->setVisible(false);
            // Keeps the hidden key out of the user's column customization as well.
            column->setCustomizable(false);
        }
    }
    grid::Column* names = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("CURRENCYNomSg"));
    // The row count sits under the currency name, the first visible column.
    names->setFooterSummary(grid::SummaryKind::Count);
    names->setFooterFormat(QStringLiteral("Всего в списке: %1"));
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setEditing(false);
    cxGrid1DBTableView1->setEmptyText(QStringLiteral("<Нет курсов валют в списке>"));
    cxGrid1DBTableView1->setDataSource(DataSource1);
    // Two filters are needed because Qt delivers key presses to the table itself but mouse events
    // to its viewport.
    cxGrid1DBTableView1->tableWidget()->installEventFilter(this);
    cxGrid1DBTableView1->tableWidget()->viewport()->installEventFilter(this);

    ui->DateEdit1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ui->DateEdit2->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { SearchClick(); });
    connect(ui->ButtonToday, &QAbstractButton::clicked, this, [this] { TodayClick(); });
    connect(ui->ButtonAll, &QAbstractButton::clicked, this, [this] { AllClick(); });
    connect(ui->dxBarButtonRefresh, &QAbstractButton::clicked, this, [this] { RefreshClick(); });
    connect(ui->dxBarButtonDelete, &QAbstractButton::clicked, this, [this] { DeleteClick(); });
    connect(ui->dxBarButtonAdd, &QAbstractButton::clicked, this, [this] { AddClick(); });
    connect(ui->dxBarButtonExcel, &QAbstractButton::clicked, this, [this] { ExcelClick(); });
    connect(ui->dxBarButtonImport, &QAbstractButton::clicked, this, [this] { ImportClick(); });
    connect(ui->ToolButtonSelect, &QAbstractButton::clicked, this, [this] { ChooseClick(); });
}

Tfrm_ListExchange::~Tfrm_ListExchange()
{
    // The global is cleared only when it refers to this window, so destroying a second instance
    // does not detach the first.
    if (frm_ListExchange == this)
        frm_ListExchange = nullptr;
}

void Tfrm_ListExchange::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows stop here, so hiding and showing the window again keeps the user's period and
    // does not repeat the query.
    if (!CentreOnFirstShow(this, m_shown))
        return;
    // without a caller's editor there is nothing to choose into
    if (!RateEdit)
        CHOICE_PANEL->hide();
    // A missing data module counts as no right. The handlers test the enabled state of these
    // buttons, so disabling them blocks the commands themselves too.
    const bool allowed = DataModule1 && DataModule1->GeneralRights.UseSpr;
    for (QAbstractButton* b : {ui->dxBarButtonAdd, ui->dxBarButtonDelete, ui->dxBarButtonImport})
        b->setEnabled(allowed);
    // Comes last because it runs the query, which depends on the caller's settings.
    TodayClick();
}

// Rebuilds the SQL from m_condition and opens it. The full list has no WHERE clause at all, so it
// ignores the currency as well as the dates. Database errors are left to the callers, which catch
// and show them.
void Tfrm_ListExchange::Reopen()
{
    QString sql = SelectRates;
    if (m_condition == Condition::Period) {
        // the to-date's whole day, and not the next midnight
        sql += QStringLiteral(" WHERE r.EXCHANGEDate >= :DAT1 AND r.EXCHANGEDate < :DAT2");
        // In PickMode rates of all currencies in the period are listed, otherwise only those of
        // CurrencyId. The same test guards the parameter below; the two must stay in step, because
        // the parameter exists only when this text was added.
        if (!PickMode)
            sql += QStringLiteral(" AND r.CURRENCYID = :ID_CURRENCY");
    }
    // The old result is closed before its SQL is replaced.
    if (ADOQuery_SELECT->active())
        ADOQuery_SELECT->close();
    ADOQuery_SELECT->setSql(sql);
    if (m_condition == Condition::Period) {
        ADOQuery_SELECT->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(m_from, QTime(0, 0)));
        // The upper bound is the midnight after the last day and is itself excluded. For 5 March
        // to 5 March the range runs from 5 March 00:00 up to but not including 6 March 00:00, so a
        // rate stamped 5 March 15:00 is found.
        ADOQuery_SELECT->paramByName(QStringLiteral("DAT2")).setValue(QDateTime(m_to.addDays(1), QTime(0, 0)));
        if (!PickMode)
            ADOQuery_SELECT->paramByName(QStringLiteral("ID_CURRENCY")).setValue(CurrencyId);
    }
    ADOQuery_SELECT->open();
}

void Tfrm_ListExchange::SearchClick()
{
    const QDate from = ui->DateEdit1->date();
    const QDate to = ui->DateEdit2->date();
    // Equal dates are accepted and mean one day. A refused period leaves the previous condition
    // and the rows on screen unchanged.
    if (!from.isValid() || !to.isValid() || from > to) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(QStringLiteral("Неверно задан период."));
        return;
    }
    // The dates are copied from the editors only now, so a later refresh uses the last accepted
    // period and not a half-edited one.
    m_condition = Condition::Period;
    m_from = from;
    m_to = to;
    try {
        Reopen();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

// Goes through SearchClick, so today is an ordinary period of one day and a later refresh keeps
// that date even after midnight.
void Tfrm_ListExchange::TodayClick()
{
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    SearchClick();
}

void Tfrm_ListExchange::AllClick()
{
    // The stored period and the date editors keep their values; they just do not take part until
    // the next search.
    m_condition = Condition::All;
    try {
        Reopen();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_ListExchange::RefreshClick()
{
    try {
        // The key has to be read before Reopen closes the data set. An empty or closed list gives
        // an invalid key, and then no row is looked for.
        const QVariant key = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()
                                 ? ADOQuery_SELECT->fieldByName(QStringLiteral("EXCHANGEID")).value()
                                 : QVariant();
        Reopen();
        // The row may have been deleted or may no longer match the condition; the focus is then
        // left where the reopened list puts it.
        if (key.isValid() && ADOQuery_SELECT->locate(QStringLiteral("EXCHANGEID"), key))
            cxGrid1DBTableView1->setFocusedRecord(ADOQuery_SELECT->recNo());
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_ListExchange::DeleteClick()
{
    // The button state is tested again because it carries the access right, and the method can be
    // called without the button.
    if (!ui->dxBarButtonDelete->isEnabled() || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить позицию?")))
        return;
    try {
        // The deletion runs as a separate command by key, so the joined query of the grid does not
        // have to be updatable.
        ado::Query command(DataModule1->ADOConnection1);
        command.setSql(QStringLiteral("DELETE FROM LIST_EXCHANGE_RATES WHERE EXCHANGEID = :ID_EXCHANGE"));
        command.paramByName(QStringLiteral("ID_EXCHANGE"))
            .setValue(ADOQuery_SELECT->fieldByName(QStringLiteral("EXCHANGEID")).asInteger());
        command.execSql();
        Reopen();
    } catch (const std::exception& e) {
        TApplication::ShowException(QStringLiteral("Запись не удалена: имеются активные связи ") + ExceptionText(e));
    }
}

void Tfrm_ListExchange::AddClick()
{
    if (!ui->dxBarButtonAdd->isEnabled())
        return;
    try {
        Tfrm_AddKurs dialog(this);
        // The dialog lives on the stack, so the global may point to it only while it runs. Both
        // the normal and the exception path reset it, or it would be left pointing to a destroyed
        // window.
        frm_AddKurs = &dialog;
        dialog.exec();
        frm_AddKurs = nullptr;
    } catch (const std::exception& e) {
        frm_AddKurs = nullptr;
        TApplication::ShowException(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_ListExchange::ExcelClick()
{
    // The export belongs to the main window; without that link the button does nothing.
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(cxGrid1DBTableView1, QStringLiteral("Kurs.xls"));
}

void Tfrm_ListExchange::ImportClick()
{
    if (!ui->dxBarButtonImport->isEnabled())
        return;
    // a window of its own; the long-lived one stays for the next log-in
    Tfrm_ImportExchange dialog(this);
    dialog.exec();
}

// Serves the button, Enter and the double click alike. It writes the rate of the current row into
// the caller's editor and closes the dialog as accepted, so the caller can tell a choice from a
// cancel.
void Tfrm_ListExchange::ChooseClick()
{
    // without a caller's editor choosing writes nowhere and leaves the list open
    if (!RateEdit || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    // Taken as a decimal and not as floating point, so the digits in the list are the ones passed
    // on: 92.5123 arrives as 92,5123 where the separator is a comma.
    const ado::Decimal rate = ADOQuery_SELECT->fieldByName(QStringLiteral("EXCHANGERate")).asDecimal();
    // the workstation's decimal separator
    SetControlText(RateEdit, rate.toString(4).replace(QLatin1Char('.'), QLocale().decimalPoint()));
    accept();
}

bool Tfrm_ListExchange::eventFilter(QObject* watched, QEvent* event)
{
    if (cxGrid1DBTableView1) {
        if (watched == cxGrid1DBTableView1->tableWidget() && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return is the main key and Enter the one on the numeric keypad; Qt reports them as
            // different keys.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ChooseClick();
                // The key is consumed even when nothing could be chosen, so it does not travel on
                // to the dialog and press its default button.
                return true;
            }
        }
        if (watched == cxGrid1DBTableView1->tableWidget()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            ChooseClick();
            return true;
        }
    }
    // Events not handled above go to the base class, so arrow keys, clicks and scrolling work in
    // the table as usual.
    return QDialog::eventFilter(watched, event);
}
