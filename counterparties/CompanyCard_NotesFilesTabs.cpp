// The notes and attached files tabs of the counterparty cards: notes added from the
// box above the list, stamped on every change and deleted by their author or by whoever
// may edit the counterparty; the files opened, their folders, restored copies, links to
// documents and changed paths through the shared file routines.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "RowEditRight.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/DataEditor.h"
#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QGroupBox>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>

namespace {

// The name is empty when no connection window exists. Notes created or stamped then carry no user
// name, and NoteDeleteClick has to treat an empty name as nobody's, or such a user would count as
// the author of notes with a blank creator.
QString currentUserName() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString(); }

} // namespace

// --- notes ---

void TCompanyCard::BuildNotesTab()
{
    // The page is found by object name and must exist already, without a layout of its own,
    // because the new layout is installed on it. The order in it is box, tool bar, grid, and the
    // grid takes the spare height through its stretch of 1.
    QWidget* page = findChild<QWidget*>(QStringLiteral("cxTabSheet_notes"));
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(2, 2, 2, 2);
    // both cards take the new note's text from a box above the list
    auto* group = new QGroupBox(QStringLiteral("Текст нового примечания"), page);
    group->setObjectName(QStringLiteral("GroupBoxNewNote"));
    auto* groupBox = new QVBoxLayout(group);
    MemoNewNote = new QPlainTextEdit(group);
    MemoNewNote->setObjectName(QStringLiteral("MemoNewNote"));
    MemoNewNote->setMaximumHeight(70);
    groupBox->addWidget(MemoNewNote);
    box->addWidget(group);

    auto* bar = new QToolBar(page);
    bar->setObjectName(QStringLiteral("notesToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    box->addWidget(bar);
    auto* menu = new QMenu(page);
    menu->setObjectName(QStringLiteral("notesPopupMenu"));
    // One action serves both the tool bar and the pop-up menu, so disabling NotesSave greys it in
    // both places. The lambda takes the method's locals by reference and is therefore used only
    // while the tab is built; the handler itself is moved into the connection, which ends when the
    // card is destroyed.
    auto command = [&](const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
        menu->addAction(a);
        return a;
    };
    ado::Query* list = ADOQuery_SELECT_PRIM_COMPANY;
    auto* g = new grid::Grid(page);
    g->setObjectName(QStringLiteral("Grid_LIST_PRIM_COMPANY"));
    auto* view = g->addView<grid::BandedTableView>(QStringLiteral("Grid_LIST_PRIM_COMPANYDBBandedTableView1"));
    Grid_LIST_PRIM_COMPANYDBBandedTableView1 = view;
    view->setEmptyText(QStringLiteral(" <Нет примечаний>"));
    NotesAdd = command("NotesAdd", QStringLiteral("Добавить"), [this] { NoteAddClick(); });
    NotesSave = command("NotesSave", QStringLiteral("Сохранить"), [this, list] {
        if (MainWindowLink)
            MainWindowLink->PageSave(list);
    });
    // The key is read before the reopening, since the current row is gone once the list closes.
    // With note 57 focused, ReopenAndLocate gets 57; a closed or empty list gives 0.
    command("NotesRefresh", QStringLiteral("Обновить"), [list] {
        const int key = list->active() && !list->isEmpty()
                            ? list->fieldByName(QStringLiteral("ID_LIST_PRIM_COMPANY")).asInteger()
                            : 0;
        DataModule1->ReopenAndLocate(key, list, QStringLiteral("ID_LIST_PRIM_COMPANY"));
    });
    command("NotesDelete", QStringLiteral("Удалить"), [this] { NoteDeleteClick(); });
    command("NotesExport", QStringLiteral("Экпорт списка"), [view] {
        if (MainWindowLink)
            MainWindowLink->ExportGridToExcel(view, QStringLiteral("PrimCompany.xls"));
    });

    const int band = view->addBand(QStringLiteral("Список примечаний"));
    const char* const columns[][2] = {{"ID_LIST_PRIM_COMPANY", ""},
                                      {"ID_COMPANY", ""},
                                      {"PRIM_COMPANY", " Текст примечания"},
                                      {"MANAGER_NAME_CREATOR", " Создал примечание"},
                                      {"MANAGER_NAME_LAST_CHANCH", " Внес изменение"},
                                      {"DATE_PRIM_COMPANY", "Дата"}};
    for (const auto& [field, caption] : columns) {
        grid::Column* c = view->addColumn(view->objectName() + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setCaption(QString::fromUtf8(caption));
        c->setBand(band);
        if (c->caption().isEmpty()) {
            c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            c->setReadOnly(true);
        }
    }
    // With the two blank-captioned columns made read-only above, this leaves PRIM_COMPANY as the
    // one column not locked. The creator and the date are written by the INSERT in NoteAddClick,
    // and the last change by NoteBeforePost.
    for (const char* field : {"MANAGER_NAME_CREATOR", "MANAGER_NAME_LAST_CHANCH", "DATE_PRIM_COMPANY"})
        view->columnByFieldName(QLatin1String(field))->setReadOnly(true);
    grid::Column* text = view->columnByFieldName(QStringLiteral("PRIM_COMPANY"));
    text->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    text->setFooterSummary(grid::SummaryKind::Count);
    text->setFooterFormat(QStringLiteral("Всего: %1"));
    view->columnByFieldName(QStringLiteral("MANAGER_NAME_CREATOR"))->setFooterSummary(grid::SummaryKind::Count);
    view->setEditing(true);
    view->setFooter(true);
    view->setDataSource(new ado::DataSource(list, this));
    box->addWidget(g, 1);
    QTableView* table = view->tableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [table, menu](const QPoint& pos) { menu->popup(table->mapToGlobal(pos)); });

    // a change waits for "Сохранить" or Enter; every post is stamped
    view->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    // postEditor must come first: it moves the typed text out of the cell editor, and a save
    // triggered before it would miss that text. Enter goes through the NotesSave action, so the
    // key and the button share one path.
    view->OnEditKeyDown = [this](grid::TableView* v, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            v->postEditor();
            NotesSave->trigger();
        }
    };
    // The handler hangs on the dataset rather than on the save button, so a post started elsewhere
    // is stamped as well. A note added by NoteAddClick goes through its own command and does not
    // pass here.
    list->BeforePost = [this](ado::DataSet&) { NoteBeforePost(); };
    if (MainWindowLink)
        MainWindowLink->BindSaveButtonState(list, NotesSave, !Kind().PrivatePerson);
}

void TCompanyCard::NoteAddClick()
{
    const QString text = MemoNewNote->toPlainText();
    // an empty note is of no use to anyone
    if (text.trimmed().isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось добавить примечание: текст примечания пуст."));
        return;
    }
    try {
        // The values travel as parameters, so quotes and line breaks in the note need no escaping.
        // The text is stored as typed: the trimmed copy serves just the empty test, so "  call
        // back " keeps its blanks.
        ado::Command insert(DataModule1->ADOConnection1);
        insert.setCommandText(QStringLiteral(
            "INSERT INTO LIST_PRIM_COMPANY (ID_COMPANY, DATE_PRIM_COMPANY, PRIM_COMPANY, MANAGER_NAME_CREATOR, "
            "MANAGER_NAME_LAST_CHANCH) VALUES (:NEW_ID_COMPANY, :NEW_DATE_PRIM_COMPANY, :NEW_PRIM_COMPANY, "
            ":NEW_MANAGER_NAME_CREATOR, :NEW_MANAGER_NAME_LAST_CHANCH)"));
        insert.paramByName(QStringLiteral("NEW_ID_COMPANY")).setValue(CurrentCompanyId());
        insert.paramByName(QStringLiteral("NEW_DATE_PRIM_COMPANY")).setValue(QDateTime::currentDateTime());
        insert.paramByName(QStringLiteral("NEW_PRIM_COMPANY")).setValue(text);
        insert.paramByName(QStringLiteral("NEW_MANAGER_NAME_CREATOR")).setValue(currentUserName());
        insert.paramByName(QStringLiteral("NEW_MANAGER_NAME_LAST_CHANCH")).setValue(QString());
        insert.execute();
        // The insert bypassed the open list, so the list is read again before it moves to its last
        // row. The box is cleared at the end, which keeps the typed text when the insert throws.
        ReopenForCompany(ADOQuery_SELECT_PRIM_COMPANY);
        ADOQuery_SELECT_PRIM_COMPANY->last();
        MemoNewNote->clear();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось добавить примечание:") + ExceptionText(e));
    }
}

void TCompanyCard::NoteBeforePost()
{
    try {
        // The stamp is text, not a date: date and time in the application's default locale, a
        // blank, then the user name. Its form follows the locale, so it cannot be sorted or
        // compared as a time.
        const QString stamp = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)
                              + QLatin1Char(' ') + currentUserName();
        ADOQuery_SELECT_PRIM_COMPANY->fieldByName(QStringLiteral("MANAGER_NAME_LAST_CHANCH")).setValue(stamp);
    } catch (const std::exception&) {
        // the note is stored without the stamp
    }
}

void TCompanyCard::NoteDeleteClick()
{
    ado::Query* list = ADOQuery_SELECT_PRIM_COMPANY;
    if (!list->active() || list->isEmpty())
        return;
    // a note is deleted by its author, or by a user who may edit the counterparty
    const bool author = list->fieldByName(QStringLiteral("MANAGER_NAME_CREATOR")).asString() == currentUserName()
                        && !currentUserName().isEmpty();
    // The right to edit the counterparty is asked only when the user is not the author, as the &&
    // stops at the first false. The question to the user comes after both checks, so somebody
    // without the right is not asked to confirm a deletion that would not happen.
    if (!author && !MayEditRow(1, CurrentCompanyId(), CurrentCompanyId()))
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    list->deleteRecord();
}

// --- attached files ---

void TCompanyCard::BuildFilesTab()
{
    TCardTab* files = Tab(QStringLiteral("files"));
    const bool fiz = Kind().PrivatePerson;
    files->ColumnsButton->setText(fiz ? QStringLiteral("Поля таблицы") : QStringLiteral("Таблица колонок"));
    BuildCardUpload();
    SaveDialog_ATTTACH_FILE = new TFileDialog(TFileDialog::Save, this);
    SaveDialog_ATTTACH_FILE->setObjectName(QStringLiteral("SaveDialog_ATTTACH_FILE"));
    GetOpenDialog();
    auto* bar = files->Page->findChild<QToolBar*>(QStringLiteral("filesToolBar"));
    QAction* open = AddTabCommand(*files, QStringLiteral("filesOpenFile"),
                                  fiz ? QStringLiteral("Открыть") : QStringLiteral("Открыть файл"),
                                  [this] { FileOpenClick(); }, false);
    QAction* folder = AddTabCommand(*files, QStringLiteral("filesOpenFolder"), QStringLiteral("Открыть папку"),
                                    [this] { FileFolderClick(); }, false);
    QAction* restore = AddTabCommand(*files, QStringLiteral("filesRestore"), QStringLiteral("Восстановить"),
                                     [this] { FileRestoreClick(); }, false);
    // insertActions takes an action already on the bar out of its old place, so the three end up
    // in this order directly before the columns button.
    bar->insertActions(files->ColumnsButton, {open, folder, restore});
    QAction* group = AddTabCommand(*files, QStringLiteral("filesGroupBox"), QStringLiteral("Группировка"),
                                   [files] { DataModule1->ToggleBandedGroupByBox(files->View); }, !fiz, false);
    group->setToolTip(QStringLiteral("Показать панель группировки"));
    // The menu filled by BuildTabs is emptied and rebuilt in an order of its own. The actions
    // survive clear() because they belong to the tool bar, not to the menu; the new ones must
    // exist before this point.
    files->PopupMenu->clear();
    files->PopupMenu->addActions({BarButton_attach, open, folder, restore, files->ColumnsButton, files->SaveButton,
                                  files->RefreshButton, files->TrashButton});
    // the path and the document have their buttons
    auto button = [files](const char* field, std::function<void()> handler) {
        // The editor and the button index passed by the click are ignored: the button has one
        // meaning in each of the two columns, and the handlers work on the file list's query
        // instead.
        grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        e.onButtonClick = [handler = std::move(handler)](QObject*, int) { handler(); };
        files->View->columnByFieldName(QLatin1String(field))->setEditor(e);
    };
    button("DIR_DOC", [this] { FilePathClick(); });
    button("DOC", [this] { FileLinkDocumentClick(); });

    // beside the grid: the focused file's note, edited in place
    auto* box = qobject_cast<QBoxLayout*>(files->Page->layout());
    // The grid's place is noted before it is taken out, so the holder goes back to the same spot:
    // with the tool bar at 0 and the grid at 1, the holder is inserted at 1. removeWidget only
    // frees the layout slot; adding the grid to the row gives it the holder as its parent.
    const int at = box->indexOf(files->Grid);
    box->removeWidget(files->Grid);
    auto* holder = new QWidget(files->Page);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(files->Grid, 1);
    auto* noteBox = new QGroupBox(QStringLiteral("Примечание"), holder);
    noteBox->setObjectName(QStringLiteral("GroupBoxAttachNote"));
    auto* groupBox = new QVBoxLayout(noteBox);
    auto* memo = new layout::DataEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo), noteBox);
    memo->setObjectName(QStringLiteral("cxDBMemoAttachNote"));
    memo->setDataBinding(files->Source, QStringLiteral("PRIM_ATTACH_DOC"));
    groupBox->addWidget(memo);
    noteBox->setFixedWidth(240);
    row->addWidget(noteBox);
    box->insertWidget(at, holder, 1);
}

void TCompanyCard::FileOpenClick()
{
    // The key and the path come from the focused row as one pair; the open, folder and restore
    // commands differ just in the shared routine they hand the pair to.
    const auto [key, path] = TMainWindowLink::FocusedStoredFile(ADOQuery_SELECT_ATCH_DOC);
    DataModule1->OpenAttachmentFile(key, path);
}

void TCompanyCard::FileFolderClick()
{
    const auto [key, path] = TMainWindowLink::FocusedStoredFile(ADOQuery_SELECT_ATCH_DOC);
    DataModule1->OpenAttachmentFolder(key, path);
}

void TCompanyCard::FileRestoreClick()
{
    const auto [key, path] = TMainWindowLink::FocusedStoredFile(ADOQuery_SELECT_ATCH_DOC);
    DataModule1->RestoreAttachmentFile(key, path);
}

void TCompanyCard::FileLinkDocumentClick()
{
    if (MainWindowLink)
        MainWindowLink->LinkAttachmentToDocument(ADOQuery_SELECT_ATCH_DOC);
}

void TCompanyCard::FilePathClick()
{
    if (MainWindowLink)
        MainWindowLink->ChangeAttachmentPath(ADOQuery_SELECT_ATCH_DOC, GetOpenDialog());
}
