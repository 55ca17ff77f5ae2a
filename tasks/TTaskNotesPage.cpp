/*
 * Keeps the notes of one task in an editable grid over LIST_PRIM_CONTACTS. The first PageShown
 * opens the list and RowChanged moves it to another task. A new note is inserted by a separate
 * command and the list is read again, while a typed text stays in the row's edit state until
 * SaveClick or PostPending posts it. Posts through the query pass BeforePost, which stamps the
 * change, and the query's state switches the save button. OpenForTask cancels a pending edit, so
 * text to be kept must be posted before it is called.
 */
#include "TTaskNotesPage.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "RowEditRight.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_TTaskNotesPage.h"
#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QToolBar>

namespace {

// The key the query updates and deletes by, and the one RefreshClick finds the focused note by.
const QString KeyField = QStringLiteral("ID_LIST_PRIM_CONTACTS");

// An inserted row that is not yet posted counts as pending just like an edited one.
bool editing(const ado::DataSet* List)
{
    return List->state() == ado::DataSetState::Edit || List->state() == ado::DataSetState::Insert;
}

} // namespace

// The date follows the default locale's short format, so the stamp is text to be read by people,
// not to be parsed or sorted.
QString TTaskNotesPage::ChangeStamp()
{
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) + QLatin1Char(' ') + TaskPageUserName();
}

TTaskNotesPage::TTaskNotesPage(QWidget* Card, QWidget* Parent)
    : TTaskPageBase(Card, Parent), ui(std::make_unique<Ui::TTaskNotesPage>())
{
    ui->setupUi(this);
    ADOQuery_prim = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_prim->setObjectName(QStringLiteral("ADOQuery_prim"));
    // AddClick depends on the order by key: it goes to the last record to reach the note it has
    // just inserted.
    ADOQuery_prim->setSql(QStringLiteral(
        "SELECT ID_LIST_PRIM_CONTACTS, ID_CONTACT_COMPANY, DATE_PRIM_COMPANY, PRIM_COMPANY, MANAGER_NAME_CREATOR, "
        "MANAGER_NAME_LAST_CHANCH FROM LIST_PRIM_CONTACTS WHERE ID_CONTACT_COMPANY = :ID_CONTACT "
        "ORDER BY ID_LIST_PRIM_CONTACTS"));
    // The SQL never changes here, so the type is set once and later reads set only the value. That
    // value also tells RowChanged which task the list was read for.
    ADOQuery_prim->paramByName(QStringLiteral("ID_CONTACT")).setDataType(QMetaType::Int);
    ADOQuery_prim->setUpdateTable(QStringLiteral("LIST_PRIM_CONTACTS"));
    ADOQuery_prim->setKeyFields({KeyField});
    DataSource_prim = new ado::DataSource(ADOQuery_prim, this);
    DataSource_prim->setObjectName(QStringLiteral("DataSource_prim"));

    QToolBar* bar = ui->dxBarNotes;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The inner lambda drops the checked flag that triggered carries, as the handlers take no
    // arguments.
    auto command = [this, bar](const char* Name, const char* Text, void (TTaskNotesPage::*Handler)()) {
        QAction* a = bar->addAction(QString::fromUtf8(Text));
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
        return a;
    };
    dxBarButtonNotesAdd = command("dxBarButtonNotesAdd", "Добавить", &TTaskNotesPage::AddClick);
    dxBarButtonNotesSave = command("dxBarButtonNotesSave", "Сохранить изменения", &TTaskNotesPage::SaveClick);
    dxBarButtonNotesRefresh = command("dxBarButtonNotesRefresh", "Обновить", &TTaskNotesPage::RefreshClick);
    dxBarButtonNotesDelete = command("dxBarButtonNotesDelete", "Удалить", &TTaskNotesPage::DeleteClick);
    dxBarButtonNotesExport = command("dxBarButtonNotesExport", "Экспорт списка", &TTaskNotesPage::ExportClick);
    // Nothing is being edited yet; the stateChanged handler at the end of the constructor enables
    // the button later.
    dxBarButtonNotesSave->setEnabled(false);

    auto* v = cxGridNotesDBBandedTableView1 = new grid::BandedTableView(this);
    v->setObjectName(QStringLiteral("cxGridNotesDBBandedTableView1"));
    // The old placeholder stays a child of the page after the replacement, so it is hidden.
    ui->verticalLayout->replaceWidget(ui->cxGridNotes, v);
    ui->cxGridNotes->hide();
    const int band = v->addBand(QStringLiteral("Список примечаний"));
    // Only the note's text is opened for typing. The creator, the last change and the date are
    // written by code, so their columns are read-only.
    auto column = [v, band](const char* Field, const char* Caption, int Width, bool ReadOnly) {
        grid::Column* c = v->addColumn(v->objectName() + QLatin1String(Field));
        c->setFieldName(QLatin1String(Field));
        c->setCaption(QString::fromUtf8(Caption));
        c->setWidth(Width);
        c->setBand(band);
        c->setReadOnly(ReadOnly);
        return c;
    };
    grid::Column* text = column("PRIM_COMPANY", " Текст примечания", 380, false);
    text->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    text->setFooterSummary(grid::SummaryKind::Count);
    text->setFooterFormat(QStringLiteral("Всего: %1"));
    column("MANAGER_NAME_CREATOR", " Создал примечание", 150, true)->setFooterSummary(grid::SummaryKind::Count);
    column("MANAGER_NAME_LAST_CHANCH", " Внес изменение", 200, true);
    grid::EditorProperties moment = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    moment.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    column("DATE_PRIM_COMPANY", "Дата", 120, true)->setEditor(moment);
    column("ID_LIST_PRIM_CONTACTS", "ID_LIST_PRIM_CONTACTS", 60, true)->setVisible(false);
    v->setEditing(true);
    v->setFooter(true);
    v->setDataSource(DataSource_prim);
    // a typed text waits in the row until "Сохранить изменения" or Enter
    v->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& Post) { Post = false; };
    v->OnEditKeyDown = [this](grid::TableView* View, grid::Column*, int Key) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // The editor hands its text over before the save; in the other order the row would be
            // posted without what was just typed.
            View->postEditor();
            SaveClick();
        }
    };
    // Covers Enter pressed in the grid itself, while the handler above covers Enter inside a cell
    // editor.
    connect(v, &grid::TableView::keyPressed, this, [this](int Key) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
            SaveClick();
    });

    // The stamp hangs on the query and not on SaveClick, so a post from PostPending is stamped as
    // well.
    ADOQuery_prim->BeforePost = [](ado::DataSet& List) {
        try {
            List.fieldByName(QStringLiteral("MANAGER_NAME_LAST_CHANCH")).setValue(ChangeStamp());
        } catch (const std::exception&) {
            // stored without the stamp
        }
    };
    connect(ADOQuery_prim, &ado::DataSet::stateChanged, this,
            [this] { dxBarButtonNotesSave->setEnabled(editing(ADOQuery_prim)); });
}

TTaskNotesPage::~TTaskNotesPage() = default;

void TTaskNotesPage::PageShown()
{
    // The list is read once, on the first showing; later showings keep the rows and any text being
    // typed.
    if (!DesignMode() && !ADOQuery_prim->active())
        OpenForTask();
}

void TTaskNotesPage::RowChanged()
{
    // A list that was never opened has nothing to move; PageShown will open it for the task
    // current by then.
    if (!ADOQuery_prim->active())
        return;
    // When the task is the same the method leaves at once, so a note being typed is not disturbed.
    if (ADOQuery_prim->paramByName(QStringLiteral("ID_CONTACT")).value().toInt() == TaskId())
        return;
    // a note being typed is stored on its own task before the list moves on
    QString error;
    // The post must come before OpenForTask, which cancels a pending edit. A failed post is
    // reported and the list still moves to the new task.
    if (!PostPending(error))
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка сохранения: ") + error);
    OpenForTask();
}

void TTaskNotesPage::OpenForTask()
{
    try {
        // The edit is ended before the query is closed and given another task.
        if (editing(ADOQuery_prim))
            ADOQuery_prim->cancel();
        ADOQuery_prim->close();
        ADOQuery_prim->paramByName(QStringLiteral("ID_CONTACT")).setValue(TaskId());
        ADOQuery_prim->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void TTaskNotesPage::AddClick()
{
    if (!HasTask())
        return;
    // The row goes straight to the table, past the query, with an empty text. The list is then
    // read again to pick up the new row with its key, and the focus goes to the end, where the
    // order by key puts it.
    try {
        ado::Command insert(DataModule1->ADOConnection1);
        insert.setCommandText(QStringLiteral(
            "INSERT INTO LIST_PRIM_CONTACTS (ID_CONTACT_COMPANY, DATE_PRIM_COMPANY, PRIM_COMPANY, MANAGER_NAME_CREATOR, "
            "MANAGER_NAME_LAST_CHANCH) VALUES (:NEW_ID_CONTACT_COMPANY, :NEW_DATE_PRIM_COMPANY, NULL, "
            ":NEW_MANAGER_NAME_CREATOR, :NEW_MANAGER_NAME_LAST_CHANCH)"));
        insert.paramByName(QStringLiteral("NEW_ID_CONTACT_COMPANY")).setValue(TaskId());
        insert.paramByName(QStringLiteral("NEW_DATE_PRIM_COMPANY")).setValue(QDateTime::currentDateTime());
        insert.paramByName(QStringLiteral("NEW_MANAGER_NAME_CREATOR")).setValue(TaskPageUserName());
        // BeforePost does not run for this command, so the first stamp is given here.
        insert.paramByName(QStringLiteral("NEW_MANAGER_NAME_LAST_CHANCH")).setValue(ChangeStamp());
        insert.execute();
        OpenForTask();
        ADOQuery_prim->last();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось добавить примечание:") + ExceptionText(e));
    }
}

void TTaskNotesPage::Save()
{
    if (!ADOQuery_prim->active() || ADOQuery_prim->isEmpty())
        return;
    // post needs a row in edit. A row nobody has changed is therefore put into edit first, and
    // BeforePost then gives it a new stamp even though its text is the same.
    if (!editing(ADOQuery_prim))
        ADOQuery_prim->edit();
    ADOQuery_prim->post();
}

void TTaskNotesPage::SaveClick()
{
    try {
        Save();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
    }
}

// Unlike Save, it leaves a row that is not being edited alone and reports success. On failure it
// shows nothing itself: the text goes into Error for the caller, and the row is not cancelled
// here.
bool TTaskNotesPage::PostPending(QString& Error)
{
    if (!editing(ADOQuery_prim))
        return true;
    try {
        ADOQuery_prim->post();
        return true;
    } catch (const std::exception& e) {
        Error = ExceptionText(e);
        return false;
    }
}

void TTaskNotesPage::RefreshClick()
{
    if (!HasTask())
        return;
    if (!ADOQuery_prim->active()) {
        OpenForTask();
        return;
    }
    // The focused note's key is taken before the reopen, so the focus can return to it; an empty
    // list gives 0.
    const int key = ADOQuery_prim->isEmpty() ? 0 : ADOQuery_prim->fieldByName(KeyField).asInteger();
    try {
        // Refreshing drops a text that has not been saved.
        if (editing(ADOQuery_prim))
            ADOQuery_prim->cancel();
        ADOQuery_prim->paramByName(QStringLiteral("ID_CONTACT")).setValue(TaskId());
        DataModule1->ReopenAndLocate(key, ADOQuery_prim, KeyField);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void TTaskNotesPage::DeleteClick()
{
    if (!ADOQuery_prim->active() || ADOQuery_prim->isEmpty())
        return;
    // a note is deleted by its author, or by a user who may edit the task
    const QString user = TaskPageUserName();
    // An empty user name never counts as the author, otherwise it would match notes whose creator
    // is blank.
    const bool author = !user.isEmpty() && ADOQuery_prim->fieldByName(QStringLiteral("MANAGER_NAME_CREATOR")).asString() == user;
    // The right to edit the task is asked for only when the user is not the author. With neither,
    // the method ends without a message.
    if (!author && !MayEditRow(2, CompanyId(), TaskId()))
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        // A pending edit is cancelled first, so the delete works on the stored row.
        if (editing(ADOQuery_prim))
            ADOQuery_prim->cancel();
        ADOQuery_prim->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  удаления: ") + ExceptionText(e));
    }
}

void TTaskNotesPage::ExportClick()
{
    // The main window does the export; without it the button does nothing.
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(cxGridNotesDBBandedTableView1, QStringLiteral("PrimTask.xlsx"));
}
