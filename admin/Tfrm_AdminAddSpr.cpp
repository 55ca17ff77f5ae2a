/*
 * Shows the rows of SETTING_LIST_SPR in a grid, from which a list is opened, created, reconfigured
 * or handed to a caller's query. One dataset holds the whole table; Mode and the search text only
 * choose which loaded rows are visible, through a record filter that OpenList sets again after a
 * reload. A typed category stays pending in the dataset, so refreshing, creating, opening and
 * closing go through PostEdit first and stop when it returns false. Mode has to be set before the
 * first show, when the title and the list are built from it.
 */
#include "Tfrm_AdminAddSpr.h"
#include "CustomFieldsAdministration.h"
#include "ErrorText.h"
#include "ListCommandMenu.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AdminAddSpr.h"
#include <QDateTime>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

Tfrm_AdminAddSpr* frm_AdminAddSpr = nullptr;

namespace {
const QString SaveFailed = QStringLiteral("Ошибка  сохранения: ");   // two blanks
const QString BuiltInRefused = QStringLiteral(
    "Справочник является встроенным, изменение настроек - Не разрешено. Вы можете изменять настройки в "
    "дополнительно созданных справочниках. ");   // ends with a blank
} // namespace

Tfrm_AdminAddSpr::Tfrm_AdminAddSpr(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AdminAddSpr>())
{
    ui->setupUi(this);
    // The null test lets the window be constructed before DataModule1 exists; FormShow and the
    // button handlers use DataModule1 untested, so it must be there by the time the window is
    // shown.
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setSql(QStringLiteral("SELECT * FROM SETTING_LIST_SPR ORDER BY ID"));
    ADOQuery1->setUpdateTable(QStringLiteral("SETTING_LIST_SPR"));
    ADOQuery1->setKeyFields({QStringLiteral("ID")});
    // whoever saves the row, the grid or the parameters window, signs it
    ADOQuery1->BeforePost = [](ado::DataSet& d) {
        d.fieldByName(QStringLiteral("USER_NAME_CORECT")).setValue(admin::SignedInUserName());
        d.fieldByName(QStringLiteral("DATE_CORECT")).setValue(QDateTime::currentDateTime());
    };

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBBandedTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBBandedTableView1"));
    // Caption holds UTF-8 text and is converted with fromUtf8 below; Field is plain ASCII and also
    // ends the column's own name, as in cxGrid1DBBandedTableView1ID.
    struct ColumnDef {
        const char* Field;
        const char* Caption;
        int Width;
        bool Visible;
    };
    // DEFAULT_SPR is hidden, yet ApplyFilter still works with it, because the filter reads the
    // dataset and not the grid's columns.
    const ColumnDef columns[] = {{"DEFAULT_SPR", "", 30, false},         {"ID", "ID", 50, true},
                                 {"SPR_NAME", "Наименование", 260, true}, {"ACTIVE", "Активировать", 80, false},
                                 {"KATEGORY", "Категория", 140, true},     {"USER_NAME_CREATE", "Добавил", 130, true},
                                 {"DATE_CREATE", "Дата", 130, true},       {"USER_NAME_CORECT", "Изменил", 130, true},
                                 {"DATE_CORECT", "Дата", 130, true}};
    for (const ColumnDef& c : columns) {
        grid::Column* column =
            cxGrid1DBBandedTableView1->addColumn(QStringLiteral("cxGrid1DBBandedTableView1") + QLatin1String(c.Field));
        column->setFieldName(QLatin1String(c.Field));
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setWidth(c.Width);
        column->setVisible(c.Visible);
        // only the category is typed in place
        column->setReadOnly(QLatin1String(c.Field) != QLatin1String("KATEGORY"));
    }
    // The result is used untested, so SPR_NAME must stay in the table above.
    grid::Column* name = cxGrid1DBBandedTableView1->columnByFieldName(QStringLiteral("SPR_NAME"));
    name->setFooterSummary(grid::SummaryKind::Count);
    cxGrid1DBBandedTableView1->setFooter(true);
    cxGrid1DBBandedTableView1->setEmptyText(QStringLiteral("<Список пуст>"));
    cxGrid1DBBandedTableView1->setEditing(true);
    cxGrid1DBBandedTableView1->setDataSource(new ado::DataSource(ADOQuery1, this));
    // a typed category waits in the row until the grid leaves it or the window closes
    cxGrid1DBBandedTableView1->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    // Errors the grid meets itself get the same prefix as those PostEdit reports, so a failed save
    // reads alike on both paths.
    cxGrid1DBBandedTableView1->setOwnEditErrorHandler(
        [](const QString& message) { DataModule1->ShowInfoMessage(SaveFailed + message); });
    // Moving to another row posts what was typed in the last one. PostEdit reports a refusal
    // itself, so its result is not used here, and with nothing pending it returns at once.
    connect(cxGrid1DBBandedTableView1, &grid::TableView::focusedRecordChanged, this, [this] { PostEdit(); });

    PopupMenu1 = admin::NewListCommandMenu(
        this, QStringLiteral("PopupMenu1"), cxGrid1DBBandedTableView1,
        {ui->dxBarButtonCreate, ui->dxBarButtonOpen, ui->dxBarButtonSettings, ui->dxBarButtonRefresh});

    connect(ui->dxBarButtonCreate, &QPushButton::clicked, this, &Tfrm_AdminAddSpr::dxBarButtonCreateClick);
    connect(ui->dxBarButtonOpen, &QPushButton::clicked, this, &Tfrm_AdminAddSpr::dxBarButtonOpenClick);
    connect(ui->dxBarButtonSettings, &QPushButton::clicked, this, &Tfrm_AdminAddSpr::dxBarButtonSettingsClick);
    connect(ui->dxBarButtonGroupPanel, &QPushButton::clicked, this, &Tfrm_AdminAddSpr::dxBarButtonGroupPanelClick);
    connect(ui->dxBarButtonRefresh, &QPushButton::clicked, this, &Tfrm_AdminAddSpr::dxBarButtonRefreshClick);
    connect(ui->ToolButton1, &QPushButton::clicked, this, &Tfrm_AdminAddSpr::ToolButton1Click);
    connect(cxGrid1DBBandedTableView1, &grid::TableView::cellDoubleClicked, this,
            &Tfrm_AdminAddSpr::dxBarButtonOpenClick);
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_AdminAddSpr::ButtonEdit_findChange);
}

Tfrm_AdminAddSpr::~Tfrm_AdminAddSpr()
{
    // Cleared only when it points at this window, so destroying one instance does not lose the
    // pointer to another.
    if (frm_AdminAddSpr == this)
        frm_AdminAddSpr = nullptr;
}

QObject* Tfrm_AdminAddSpr::targetQuery() const { return TargetQuery.data(); }

// An object of another class becomes null in the cast, and ToolButton1Click then closes without
// reopening anything. The QPointer also turns null if the query is destroyed while this window is
// open.
void Tfrm_AdminAddSpr::setTargetQuery(QObject* Query) { TargetQuery = qobject_cast<ado::Query*>(Query); }

void Tfrm_AdminAddSpr::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Qt sends a show event again when a hidden or minimized window returns; the flag keeps that
    // from reloading the list and losing the position.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_AdminAddSpr::FormShow()
{
    setWindowTitle(Mode == 1 ? QStringLiteral("Общий список справочников")
                             : QStringLiteral("Список дополнительных справочников"));
    // The button's enabled state carries the right from here on: dxBarButtonCreateClick tests the
    // button, not the right.
    ui->dxBarButtonCreate->setEnabled(DataModule1->GeneralRights.UseCreateSpr);
    OpenList();
}

void Tfrm_AdminAddSpr::OpenList()
{
    try {
        // A pending edit is discarded here, so a caller that wants it kept must post first, as
        // dxBarButtonRefreshClick does. A failed open returns before ApplyFilter, which needs the
        // fields of an open dataset.
        if (ADOQuery1->active() && ADOQuery1->state() != ado::DataSetState::Browse)
            ADOQuery1->cancel();
        ADOQuery1->close();
        ADOQuery1->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    ApplyFilter();
}

void Tfrm_AdminAddSpr::ApplyFilter()
{
    const QString text = ui->ButtonEdit_find->text();
    // The indexes are looked up once and captured, since the filter runs for record after record.
    // A missing column gives a negative index, tested in the filter.
    const int kind = ADOQuery1->fieldIndex(QStringLiteral("DEFAULT_SPR"));
    const int name = ADOQuery1->fieldIndex(QStringLiteral("SPR_NAME"));
    const bool extraOnly = Mode != 1;
    // Pick mode without search text has nothing to hide, so the filter is removed.
    if (!extraOnly && text.isEmpty()) {
        cxGrid1DBBandedTableView1->setRecordFilter({});
        return;
    }
    // the typed text is taken literally, in any case
    cxGrid1DBBandedTableView1->setRecordFilter([this, text, kind, name, extraOnly](int record) {
        // Both tests must pass. In mode 2 with "гор" typed, "Города" with DEFAULT_SPR 1 fails
        // here, while the same name with DEFAULT_SPR 2 goes on to the name test and is shown.
        if (extraOnly && (kind < 0 || ADOQuery1->value(record, kind).toInt() != 2))
            return false;
        return text.isEmpty()
               || (name >= 0 && ADOQuery1->value(record, name).toString().contains(text, Qt::CaseInsensitive));
    });
}

// the filter applies to the list read again
void Tfrm_AdminAddSpr::ButtonEdit_findChange() { dxBarButtonRefreshClick(); }

int Tfrm_AdminAddSpr::CurrentListId() const
{
    // Rows in the dataset are not enough: the filter may hide them all, so the grid must have a
    // focused record too.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty() || cxGrid1DBBandedTableView1->focusedRecord() < 0)
        return 0;
    return ADOQuery1->fieldByName(QStringLiteral("ID")).asInteger();
}

bool Tfrm_AdminAddSpr::PostEdit()
{
    // A closed list or one without an edit counts as saved, so callers need not check the state
    // first.
    if (!ADOQuery1->active() || ADOQuery1->state() == ado::DataSetState::Browse)
        return true;
    try {
        ADOQuery1->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(SaveFailed + ExceptionText(e));
        return false;
    }
    return true;
}

void Tfrm_AdminAddSpr::dxBarButtonCreateClick()
{
    if (!ui->dxBarButtonCreate->isEnabled() || !PostEdit())
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_CreateNewAddSpr"), true);
        dialog.SetObject("CallerQuery", ADOQuery1);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // The dialog worked on this very query, so the filter is built again afterwards, even when the
    // dialog failed.
    ApplyFilter();
}

void Tfrm_AdminAddSpr::dxBarButtonOpenClick()
{
    // The ID is read before the post, so the list opened is the one that was current when the
    // command was given.
    const int list = CurrentListId();
    if (list <= 0 || !PostEdit())
        return;
    // the values are edited, nothing is chosen
    DataModule1->ShowReferenceList(list, false, nullptr, nullptr, std::nullopt, nullptr);
}

void Tfrm_AdminAddSpr::dxBarButtonSettingsClick()
{
    if (CurrentListId() <= 0)
        return;
    // Built-in lists are met in pick mode; in administration mode the filter leaves only rows with
    // DEFAULT_SPR 2.
    if (ADOQuery1->fieldByName(QStringLiteral("DEFAULT_SPR")).asInteger() == 1) {
        DataModule1->ShowInfoMessage(BuiltInRefused);
        return;
    }
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_UpdateAddSpr"), true);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_AdminAddSpr::dxBarButtonGroupPanelClick()
{
    cxGrid1DBBandedTableView1->setGroupByBox(!cxGrid1DBBandedTableView1->groupByBox());
    // The mark is copied from the view after the switch, so button and panel cannot disagree.
    ui->dxBarButtonGroupPanel->setChecked(cxGrid1DBBandedTableView1->groupByBox());
}

void Tfrm_AdminAddSpr::dxBarButtonRefreshClick()
{
    // Must come before OpenList, which would cancel the edit. Typing in the search box also
    // arrives here, so each change of the text saves, reloads and filters.
    if (!PostEdit())
        return;
    const int key = CurrentListId();
    OpenList();
    // Reloading loses the position, so the row is found again by its ID. If ID 7 was current and
    // is gone after the reload, locate fails and the focus stays where the reload left it.
    if (key > 0 && ADOQuery1->locate(QStringLiteral("ID"), key))
        cxGrid1DBBandedTableView1->setFocusedRecord(ADOQuery1->recNo());
}

void Tfrm_AdminAddSpr::ToolButton1Click()
{
    const int list = CurrentListId();
    // Without a target query or a current row the window simply closes as accepted. If reopening
    // the query fails, it stays open so that another list can be tried.
    if (TargetQuery && list > 0) {
        try {
            TargetQuery->close();
            TargetQuery->paramByName(QStringLiteral("ID")).setValue(list);
            TargetQuery->open();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
            return;
        }
    }
    accept();
}

// a change still waiting is saved first; a refused save keeps the window open
void Tfrm_AdminAddSpr::done(int Result)
{
    // Accepting, rejecting and the title bar's close button all end in this method, so one test
    // covers each way out.
    if (!PostEdit())
        return;
    QDialog::done(Result);
}
