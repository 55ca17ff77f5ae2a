// The information library: a tree of sections, each with a formatted text and
// attached files. Every user sees and edits the same library.
#include "AttachmentUpload.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "EventHook.h"
#include "Tfrm_MainWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/DBTreeList.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The action belongs to the given owner, not to a toolbar. Without a hint no tooltip is set, and
// Qt then shows one made from the action's text.
QAction* command(QObject* owner, QStyle* st, const char* name, const QString& text, QStyle::StandardPixmap icon,
                 const QString& hint = QString())
{
    auto* a = new QAction(st->standardIcon(icon), text, owner);
    a->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

// The toolbar belongs to its parent, while addActions only shows the actions and does not take
// ownership of them. The object name matters: BuildLibraryPage finds the sections' bar by it again
// to measure its width.
QToolBar* bar(QWidget* parent, const char* name, const QList<QAction*>& actions)
{
    auto* b = new QToolBar(parent);
    b->setObjectName(QLatin1String(name));
    b->setMovable(false);
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->addActions(actions);
    return b;
}

// the save command follows its dataset: on while a change is pending
void followEditState(ado::DataSet* data, QAction* save)
{
    // The save action is the context object of the connection, so the lambda is dropped together
    // with the action and can't call it after its destruction.
    QObject::connect(data, &ado::DataSet::stateChanged, save, [data, save] {
        save->setEnabled(data->state() == ado::DataSetState::Edit || data->state() == ado::DataSetState::Insert);
    });
    // The signal reports later changes only, so the starting state has to be set by hand.
    save->setEnabled(false);
}

} // namespace

// Works in three stages whose order matters: the datasets first, because the tree and the grid are
// bound to them, then the controls, then the connections that need both. It creates members and
// moves widgets of the form, so it is meant to run once per window. No query is opened here;
// cxTabSheetLibraryShow does that.
void Tfrm_MainWindow::BuildLibraryPage()
{
    // --- datasets ---
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    // Creates a query with its data source and stores both in the members passed by reference; the
    // window owns them. The connection may be null when the data module does not exist yet, and
    // cxTabSheetLibraryShow fills it in later.
    auto query = [this, connection](ado::Query*& q, ado::DataSource*& source, const char* name, const char* sourceName,
                                    const QString& sql) {
        q = new ado::Query(connection, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        source = new ado::DataSource(q, this);
        source->setObjectName(QLatin1String(sourceName));
    };
    // Only keys and titles are read for the whole tree. The text and picture columns come from the
    // second query, for one section at a time.
    query(ADOQuery_info_base, DataSource_info_base, "ADOQuery_info_base", "DataSource_info_base",
          QStringLiteral("SELECT ID_INFO_BASE, ID_RAZDEL_INFO_BASE, TEMA_NAME FROM LIST_INFO_BASE ORDER BY ID_INFO_BASE"));
    ADOQuery_info_base->setUpdateTable(QStringLiteral("LIST_INFO_BASE"));
    ADOQuery_info_base->setKeyFields({QStringLiteral("ID_INFO_BASE")});
    // The :ID_INFO_BASE parameter has the same name as the master's key field; the addDetail call
    // below ties the two together. It reads the same table as the tree, so a section's row and its
    // text are edited through two separate datasets.
    query(ADOQuery_text_info_base, DataSource_text_info_base, "ADOQuery_text_info_base", "DataSource_text_info_base",
          QStringLiteral("SELECT ID_INFO_BASE, TEXT_INFO_BASE, PICTURE_INFO_BASE FROM LIST_INFO_BASE "
                         "WHERE ID_INFO_BASE = :ID_INFO_BASE"));
    ADOQuery_text_info_base->setUpdateTable(QStringLiteral("LIST_INFO_BASE"));
    ADOQuery_text_info_base->setKeyFields({QStringLiteral("ID_INFO_BASE")});
    // files in the recycle bin leave the section's list
    query(ADOQuery_SELECT_ATCH_DOC_INFO_BASE, DataSource_SELECT_ATCH_DOC_INFO_BASE, "ADOQuery_SELECT_ATCH_DOC_INFO_BASE",
          "DataSource_SELECT_ATCH_DOC_INFO_BASE",
          QStringLiteral("SELECT ID_LIST_ATACH_DOC, DATA_ATACH_DOC, DATA_RESAVE_DOC, DIR_DOC, ID_PRIZNAK_DOCUMENT, "
                         "ID_COMPANY, FILE_NAME_ATACH, ID_LIST_PROJECT_COMPANY FROM LIST_ATACH_DOCUMENTS "
                         "WHERE ID_INFO_BASE = :ID_INFO_BASE AND (TRASH = 0 OR TRASH IS NULL) ORDER BY ID_LIST_ATACH_DOC"));
    // The list is for display only. Files are added, restored and removed through the upload and
    // the data module, after which the list is read again.
    ADOQuery_SELECT_ATCH_DOC_INFO_BASE->setReadOnly(true);
    // Makes the text and the file list follow the current section: the master's ID_INFO_BASE
    // supplies the parameter of both detail queries.
    ADOQuery_info_base->addDetail(ADOQuery_text_info_base, {QStringLiteral("ID_INFO_BASE")});
    ADOQuery_info_base->addDetail(ADOQuery_SELECT_ATCH_DOC_INFO_BASE, {QStringLiteral("ID_INFO_BASE")});

    // --- controls ---
    QStyle* st = style();
    auto* page = ui->cxTabSheetLibrary;
    // The cast is not checked, so the page must keep a vertical box layout in the form.
    auto* pageLayout = static_cast<QVBoxLayout*>(page->layout());
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setObjectName(QStringLiteral("cxSplitterLibrary"));
    // removeWidget takes the two widgets out of the layout but leaves them children of the page.
    // They get their new parents further down, when the text toolbar and the right-hand layout
    // take them in.
    pageLayout->removeWidget(ui->BarDockLibrary);
    pageLayout->removeWidget(ui->RichEdit_info_base);
    pageLayout->addWidget(splitter, 1);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    dxBarButtonNewSection = command(this, st, "dxBarButtonNewSection", QStringLiteral("РАЗДЕЛ"),
                                    QStyle::SP_FileDialogNewFolder, QStringLiteral("Создать новый раздел"));
    dxBarButtonNewSubSection = command(this, st, "dxBarButtonNewSubSection", QStringLiteral("ПОДРАЗДЕЛ"),
                                       QStyle::SP_FileDialogToParent, QStringLiteral("Создать подраздел"));
    dxBarButtonSaveSection = command(this, st, "dxBarButtonSaveSection", QStringLiteral("СОХРАНИТЬ"),
                                     QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить изменения"));
    dxBarButtonDeleteSection = command(this, st, "dxBarButtonDeleteSection", QStringLiteral("УДАЛИТЬ"),
                                       QStyle::SP_TrashIcon);
    dxBarButtonRefreshSections = command(this, st, "dxBarButtonRefreshSections", QStringLiteral("ОБНОВИТЬ"),
                                         QStyle::SP_BrowserReload);
    leftLayout->addWidget(bar(left, "dxBarLibrarySections", {dxBarButtonNewSection, dxBarButtonNewSubSection,
                                                             dxBarButtonSaveSection, dxBarButtonDeleteSection,
                                                             dxBarButtonRefreshSections}));
    cxDBTreeList1 = new grid::DBTreeList(left);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    cxDBTreeList1->setCaption(QStringLiteral("Разделы библиотеки"));
    // The three names are the node's key, the key of its parent and the title shown. A section
    // hangs under the one whose ID_INFO_BASE equals its ID_RAZDEL_INFO_BASE.
    cxDBTreeList1->setDataSet(ADOQuery_info_base, QStringLiteral("ID_INFO_BASE"), QStringLiteral("ID_RAZDEL_INFO_BASE"),
                              QStringLiteral("TEMA_NAME"));
    // The hook has to run before the focus moves: the text dataset must still stand on the section
    // being left, or its text would be saved to the wrong row.
    cxDBTreeList1->BeforeFocusedNodeChange = [this] { cxDBTreeList1FocusedNodeChanging(); };
    leftLayout->addWidget(cxDBTreeList1, 1);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    dxBarButtonSaveText = command(this, st, "dxBarButtonSaveText", QStringLiteral("СОХРАНИТЬ"),
                                  QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить текст раздела"));
    cxBarEditItemFontSize = new QComboBox(right);
    cxBarEditItemFontSize->setObjectName(QStringLiteral("cxBarEditItemFontSize"));
    // Editable, so sizes outside the listed 8 to 30 can be typed; SetLibraryFontSize checks what
    // was entered.
    cxBarEditItemFontSize->setEditable(true);
    for (int size = 8; size <= 30; ++size)
        cxBarEditItemFontSize->addItem(QString::number(size));
    // This sets only what the box shows. The text in the editor keeps its own format until the
    // user picks or enters a value.
    cxBarEditItemFontSize->setCurrentText(QStringLiteral("10"));
    cxBarEditItemFontName = new QFontComboBox(right);
    cxBarEditItemFontName->setObjectName(QStringLiteral("cxBarEditItemFontName"));
    cxBarEditItemFontName->setCurrentFont(QFont(QStringLiteral("Verdana")));
    cxBarEditItemFontName->setEditText(QStringLiteral("Verdana"));
    QToolBar* textBar = bar(right, "dxBarLibraryText", {dxBarButtonSaveText});
    textBar->addWidget(new QLabel(QStringLiteral(" Размер: "), textBar));
    textBar->addWidget(cxBarEditItemFontSize);
    textBar->addWidget(new QLabel(QStringLiteral(" Шрифт: "), textBar));
    textBar->addWidget(cxBarEditItemFontName);
    textBar->addWidget(ui->BarDockLibrary);
    rightLayout->addWidget(textBar);
    // The editor has stretch 3 and the file group below it 2, so of 500 spare pixels in height
    // about 300 go to the text and 200 to the files.
    rightLayout->addWidget(ui->RichEdit_info_base, 3);
    ui->RichEdit_info_base->setAcceptRichText(true);

    auto* files = new QGroupBox(QStringLiteral("К данному разделу, прикреплены файлы"), right);
    files->setObjectName(QStringLiteral("cxGroupBoxInfoBaseFiles"));
    auto* filesLayout = new QVBoxLayout(files);
    dxBarButtonLibraryAttach = command(this, st, "dxBarButtonLibraryAttach", QStringLiteral("Прикрепить файл"),
                                       QStyle::SP_FileLinkIcon);
    dxBarButtonLibraryOpen = command(this, st, "dxBarButtonLibraryOpen", QStringLiteral("Открыть по ссылке"),
                                     QStyle::SP_DialogOpenButton);
    dxBarButtonLibraryFolder = command(this, st, "dxBarButtonLibraryFolder", QStringLiteral("Открыть папку"),
                                       QStyle::SP_DirOpenIcon);
    dxBarButtonLibraryRestore = command(this, st, "dxBarButtonLibraryRestore", QStringLiteral("Восстановить"),
                                        QStyle::SP_DriveHDIcon);
    dxBarButtonLibraryDeleteFile = command(this, st, "dxBarButtonLibraryDeleteFile", QStringLiteral("Удалить файл"),
                                           QStyle::SP_TrashIcon);
    dxBarButtonLibraryRefreshFiles = command(this, st, "dxBarButtonLibraryRefreshFiles", QStringLiteral("Обновить"),
                                             QStyle::SP_BrowserReload);
    filesLayout->addWidget(bar(files, "dxBarLibraryFiles",
                               {dxBarButtonLibraryAttach, dxBarButtonLibraryOpen, dxBarButtonLibraryFolder,
                                dxBarButtonLibraryRestore, dxBarButtonLibraryDeleteFile, dxBarButtonLibraryRefreshFiles}));
    cxGridInfoBaseFiles = new grid::Grid(files);
    cxGridInfoBaseFiles->setObjectName(QStringLiteral("cxGridInfoBaseFiles"));
    filesLayout->addWidget(cxGridInfoBaseFiles);
    cxGridInfoBaseFilesDBTableView1 = cxGridInfoBaseFiles->addView<grid::TableView>(
        QStringLiteral("cxGridInfoBaseFilesDBTableView1"));
    // The field must match a column of the file query. ID_COMPANY and ID_LIST_PROJECT_COMPANY are
    // selected there too but get no column here.
    const struct {
        const char* field;
        const char* caption;
        int width;
    } fileColumns[] = {{"DATA_ATACH_DOC", "Прикреплен", 110}, {"DATA_RESAVE_DOC", "Перезаписан", 110},
                       {"FILE_NAME_ATACH", "Имя файла", 160},  {"DIR_DOC", "Путь к документу", 240},
                       {"ID_PRIZNAK_DOCUMENT", "Признак", 70}, {"ID_LIST_ATACH_DOC", "ID", 50}};
    for (const auto& c : fileColumns) {
        // The column's name is the view's name followed by the field, for example
        // cxGridInfoBaseFilesDBTableView1DIR_DOC, so it stays unique as long as no field is listed
        // twice.
        grid::Column* column = cxGridInfoBaseFilesDBTableView1->addColumn(
            QStringLiteral("cxGridInfoBaseFilesDBTableView1") + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        // The captions are Cyrillic in plain char strings and need decoding as UTF-8; the field
        // names are ASCII, for which QLatin1String is enough.
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setReadOnly(true);
    }
    cxGridInfoBaseFilesDBTableView1->setColumnAutoWidth(true);
    cxGridInfoBaseFilesDBTableView1->setDataSource(DataSource_SELECT_ATCH_DOC_INFO_BASE);
    rightLayout->addWidget(files, 2);
    // the sections' bar fits whole beside the tree
    left->setMinimumWidth(left->findChild<QToolBar*>(QStringLiteral("dxBarLibrarySections"))->sizeHint().width());
    // The indexes follow the order in which the two panes were created with the splitter as
    // parent: 0 is the tree, 1 the text with its files. Extra width is shared 1 to 3.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    // the page has no entry in the left menu: "Библиотека" on the analytics ribbon tab opens
    // it (the main tab is full on a small screen)
    dxBarButtonLibrary = command(this, st, "dxBarButtonLibrary", QStringLiteral("Библиотека"), QStyle::SP_DirIcon);
    AddBar(ui->dxRibbon1TabAnalytics, QStringLiteral("dxBarLibrary"), {dxBarButtonLibrary}, true);
    // Switching to the page makes it visible, and its show event then opens the datasets through
    // the hook at the end of this method.
    connect(dxBarButtonLibrary, &QAction::triggered, this,
            [this] { ui->suiPageControl1->setCurrentWidget(ui->cxTabSheetLibrary); });

    // --- behaviour ---
    followEditState(ADOQuery_info_base, dxBarButtonSaveSection);
    // The enabled state of this command is also read by cxDBTreeList1FocusedNodeChanging as the
    // sign of unsaved text, so nothing else should switch it.
    followEditState(ADOQuery_text_info_base, dxBarButtonSaveText);
    // False adds a section beside the focused one, true adds it beneath.
    connect(dxBarButtonNewSection, &QAction::triggered, this, [this] { AddLibrarySection(false); });
    connect(dxBarButtonNewSubSection, &QAction::triggered, this, [this] { AddLibrarySection(true); });
    connect(dxBarButtonSaveSection, &QAction::triggered, this, [this] { dxBarButtonSaveSectionClick(); });
    connect(dxBarButtonDeleteSection, &QAction::triggered, this, [this] { dxBarButtonDeleteSectionClick(); });
    connect(dxBarButtonRefreshSections, &QAction::triggered, this, [this] {
        // The key is remembered before the query is reopened so that the same section can be found
        // again. With a closed or empty list there is no row to read, and 0 is passed instead.
        const int key = ADOQuery_info_base->active() && !ADOQuery_info_base->isEmpty()
                            ? ADOQuery_info_base->fieldByName(QStringLiteral("ID_INFO_BASE")).asInteger()
                            : 0;
        DataModule1->ReopenAndLocate(key, ADOQuery_info_base, QStringLiteral("ID_INFO_BASE"));
    });
    connect(dxBarButtonSaveText, &QAction::triggered, this, [this] { dxBarButtonSaveTextClick(); });
    // textActivated comes only from a user's choice or entry, not from setCurrentText, so filling
    // the box in code never reformats the text.
    connect(cxBarEditItemFontSize, &QComboBox::textActivated, this, [this](const QString& t) { SetLibraryFontSize(t); });
    connect(cxBarEditItemFontName, &QComboBox::textActivated, this, [this](const QString& t) { SetLibraryFontName(t); });
    connect(dxBarButtonLibraryAttach, &QAction::triggered, this, [this] { dxBarButtonLibraryAttachClick(); });
    connect(dxBarButtonLibraryOpen, &QAction::triggered, this, [this] {
        // The pair is read at the moment of the click, so the command acts on the file that is
        // current then.
        const auto [key, path] = FocusedLibraryFile();
        DataModule1->OpenAttachmentFile(key, path);
    });
    connect(dxBarButtonLibraryFolder, &QAction::triggered, this, [this] {
        const auto [key, path] = FocusedLibraryFile();
        DataModule1->OpenAttachmentFolder(key, path);
    });
    connect(dxBarButtonLibraryRestore, &QAction::triggered, this, [this] {
        const auto [key, path] = FocusedLibraryFile();
        DataModule1->RestoreAttachmentFile(key, path, true);
    });
    connect(dxBarButtonLibraryDeleteFile, &QAction::triggered, this, [this] { dxBarButtonLibraryDeleteFileClick(); });
    connect(dxBarButtonLibraryRefreshFiles, &QAction::triggered, this, [this] { RefreshLibraryFiles(); });
    // the text follows the focused section; a change marks the text's save command
    connect(ADOQuery_text_info_base, &ado::DataSet::opened, this, [this] { LoadLibraryText(); });
    // Closing needs a reload as well: it empties the editor and locks it, so the text of a section
    // no longer loaded does not stay on screen.
    connect(ADOQuery_text_info_base, &ado::DataSet::closed, this, [this] { LoadLibraryText(); });
    connect(ADOQuery_text_info_base, &ado::DataSet::rowsReset, this, [this] { LoadLibraryText(); });
    connect(ui->RichEdit_info_base, &QTextEdit::textChanged, this, [this] {
        // Filling the editor in LoadLibraryText also emits textChanged. Without the flag, merely
        // showing a section would put its row into edit state and later ask the user to save.
        // Without a row there is nothing to edit.
        if (LoadingLibraryText || !ADOQuery_text_info_base->active() || ADOQuery_text_info_base->isEmpty())
            return;
        // The first change puts the row into edit state, which enables the save command; later
        // keystrokes find it there already and do nothing. The text itself reaches the field only
        // on saving.
        if (ADOQuery_text_info_base->state() == ado::DataSetState::Browse)
            ADOQuery_text_info_base->edit();
    });
    // the lists open the first time the page is shown and stay open
    auto* shown = new TEventHook(ui->cxTabSheetLibrary, [this](QObject*, QEvent* e) {
        // Spontaneous show events come from the window system, for example when a minimized window
        // is restored, and don't mean that the user turned to this page.
        if (e->type() == QEvent::Show && !e->spontaneous())
            cxTabSheetLibraryShow();
    });
    shown->Watch(ui->cxTabSheetLibrary);
}

// Runs at each show of the page and can be repeated without harm, since it opens only what is
// still closed. If there is no connection yet, or an open fails, the next show tries again.
void Tfrm_MainWindow::cxTabSheetLibraryShow()
{
    if (!DataModule1 || !DataModule1->ADOConnection1->connected())
        return;
    // the data module (and its connection) comes after the main window at start
    for (ado::Query* q : {ADOQuery_info_base, ADOQuery_text_info_base, ADOQuery_SELECT_ATCH_DOC_INFO_BASE})
        if (!q->connection())
            q->setConnection(DataModule1->ADOConnection1);
    try {
        // The sections go first because the two detail queries take their parameter from the
        // current section. The active checks also cover a dataset that is already open.
        if (!ADOQuery_info_base->active())
            ADOQuery_info_base->open();
        if (!ADOQuery_text_info_base->active())
            ADOQuery_text_info_base->open();
        if (!ADOQuery_SELECT_ATCH_DOC_INFO_BASE->active())
            ADOQuery_SELECT_ATCH_DOC_INFO_BASE->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия библиотеки: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::LoadLibraryText()
{
    // Raised before the first change to the editor and lowered after the last, so that the
    // textChanged handler takes none of them for the user's typing.
    LoadingLibraryText = true;
    ado::Query* text = ADOQuery_text_info_base;
    if (text->active() && !text->isEmpty()) {
        const QString html = text->fieldByName(QStringLiteral("TEXT_INFO_BASE")).asString();
        // Both kinds of stored text are accepted. "<p>Note</p>" is shown as formatted text, while
        // a plain note of two lines goes through setPlainText, because as HTML it would lose its
        // line break. Once saved here, a text is stored as HTML.
        if (Qt::mightBeRichText(html))
            ui->RichEdit_info_base->setHtml(html);
        else
            ui->RichEdit_info_base->setPlainText(html);
    } else {
        ui->RichEdit_info_base->clear();
    }
    // With no section loaded, typed text would have no row to go to, so the editor is locked.
    ui->RichEdit_info_base->setReadOnly(!text->active() || text->isEmpty());
    LoadingLibraryText = false;
}

// Settles a pending text change before the tree moves on. With nothing pending it returns without
// asking. Yes posts the text to the section being left; No cancels the edit, and the dataset's
// return to browsing turns the save command off.
void Tfrm_MainWindow::cxDBTreeList1FocusedNodeChanging()
{
    if (!dxBarButtonSaveText->isEnabled())
        return;
    if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в тексте раздела?")))
        dxBarButtonSaveTextClick();
    else
        ADOQuery_text_info_base->cancel();
}

void Tfrm_MainWindow::dxBarButtonSaveTextClick()
{
    try {
        ado::Query* text = ADOQuery_text_info_base;
        // The row must be in edit state before the field can take a value, and post ends that
        // state, which disables the save command through followEditState.
        text->edit();
        // Only here does the editor's content enter the dataset. toHtml stores the whole document
        // with its formatting, not just the changed part.
        text->fieldByName(QStringLiteral("TEXT_INFO_BASE")).setValue(ui->RichEdit_info_base->toHtml());
        text->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

// Posts the section's own row, not its text, which has its own dataset and save command. If the
// post fails, the user gets the error message.
void Tfrm_MainWindow::dxBarButtonSaveSectionClick()
{
    try {
        ADOQuery_info_base->edit();
        ADOQuery_info_base->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

// Adds a section under the focused one or beside it. With section 12 focused, whose parent is 5,
// Child gives the new section parent 12, otherwise 5. In an empty library both commands create a
// top-level section with parent -1.
void Tfrm_MainWindow::AddLibrarySection(bool Child)
{
    ado::Query* sections = ADOQuery_info_base;
    if (!sections->active())
        return;
    const bool focused = !sections->isEmpty();
    int parent = -1;
    if (Child && focused) {
        parent = sections->fieldByName(QStringLiteral("ID_INFO_BASE")).asInteger();
    } else if (!Child && focused) {
        const ado::Field p = sections->fieldByName(QStringLiteral("ID_RAZDEL_INFO_BASE"));
        // A parent that is null or 0 counts as top level too and becomes -1, the value this method
        // gives to new top-level sections.
        parent = p.isNull() || p.asInteger() == 0 ? -1 : p.asInteger();
    }
    try {
        // A change still pending on the current section is saved first, so that its error, if any,
        // stops the method before a new row is begun.
        if (sections->state() != ado::DataSetState::Browse)
            sections->post();
        sections->insert();
        sections->fieldByName(QStringLiteral("ID_RAZDEL_INFO_BASE")).setValue(parent);
        sections->post();
        // The code never sets the new key itself, so it is read only after the post and then used
        // to move the tree to the new section.
        cxDBTreeList1->focusKey(sections->fieldByName(QStringLiteral("ID_INFO_BASE")).value());
    } catch (const std::exception& e) {
        // Only an unfinished new row is dropped. If the earlier post of an edited section failed,
        // that edit stays pending and the user can correct it.
        if (sections->state() == ado::DataSetState::Insert)
            sections->cancel();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarButtonDeleteSectionClick()
{
    ado::Query* sections = ADOQuery_info_base;
    if (!sections->active() || sections->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить раздел ?")))
        return;
    // The key is taken before anything changes the row, as both counts below depend on it.
    const int key = sections->fieldByName(QStringLiteral("ID_INFO_BASE")).asInteger();
    try {
        // a section keeps its subsections and files: it goes only once they are gone
        ado::Query used(DataModule1->ADOConnection1);
        // Two scalar subqueries give one row with both counts, so the result can be read without
        // testing for empty. The files are counted without the TRASH filter of the visible list: a
        // section that shows no files but has one in the recycle bin still counts 1 and is kept.
        used.setSql(QStringLiteral(
            "SELECT (SELECT count(*) FROM LIST_INFO_BASE WHERE ID_RAZDEL_INFO_BASE = :ID1) AS SUBSECTIONS, "
            "(SELECT count(*) FROM LIST_ATACH_DOCUMENTS WHERE ID_INFO_BASE = :ID2) AS FILES"));
        used.paramByName(QStringLiteral("ID1")).setValue(key);
        used.paramByName(QStringLiteral("ID2")).setValue(key);
        used.open();
        if (used.fieldByName(QStringLiteral("SUBSECTIONS")).asInteger() > 0
            || used.fieldByName(QStringLiteral("FILES")).asInteger() > 0) {
            DataModule1->ShowInfoMessage(QStringLiteral(
                "Раздел не удален: в нем есть подразделы или прикрепленные файлы (в том числе в корзине). "
                "Сначала удалите или перенесите их."));
            return;
        }
        // An unsaved change to the section is thrown away, since its row is about to be deleted.
        if (sections->state() != ado::DataSetState::Browse)
            sections->cancel();
        sections->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления раздела: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::SetLibraryFontSize(const QString& Text)
{
    bool ok = false;
    const double size = Text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || size <= 0)
        return;   // a text that is no number is ignored
    // The format holds nothing but the size. As it is merged and not set, bold, colour and font
    // family in the text remain as they were.
    QTextCharFormat format;
    format.setFontPointSize(std::round(size));
    ApplyLibraryFormat(format);
}

void Tfrm_MainWindow::SetLibraryFontName(const QString& Name)
{
    // The box is editable, so its text can be blank; that leaves the font alone.
    if (Name.trimmed().isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamilies({Name});
    ApplyLibraryFormat(format);
}

void Tfrm_MainWindow::ApplyLibraryFormat(const QTextCharFormat& Format)
{
    // the selection when there is one, otherwise the whole text and what is typed next
    QTextEdit* editor = ui->RichEdit_info_base;
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection()) {
        // A second cursor selects the whole document, so the user's own cursor stays where it is
        // and no selection appears on screen.
        QTextCursor all(editor->document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(Format);
    } else {
        cursor.mergeCharFormat(Format);
    }
    // The editor keeps a separate format for the text typed next, and this sets it too. Applying a
    // format counts as a text change, so with a section loaded it also enables the save command.
    editor->mergeCurrentCharFormat(Format);
}

// Gives the key and path of the current row in the file list. A key of 0 or less is treated as no
// file by dxBarButtonLibraryDeleteFileClick.
std::pair<int, QString> Tfrm_MainWindow::FocusedLibraryFile() const
{
    return FocusedStoredFile(ADOQuery_SELECT_ATCH_DOC_INFO_BASE);
}

void Tfrm_MainWindow::RefreshLibraryFiles()
{
    ado::Query* files = ADOQuery_SELECT_ATCH_DOC_INFO_BASE;
    if (!files->active())
        return;
    // Remembers the current file so that it can be found again after reopening. When that file has
    // just gone to the recycle bin, its key is no longer in the result, because the query leaves
    // such files out.
    const int key = files->isEmpty() ? 0 : files->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger();
    DataModule1->ReopenAndLocate(key, files, QStringLiteral("ID_LIST_ATACH_DOC"));
}

void Tfrm_MainWindow::dxBarButtonLibraryAttachClick()
{
    // The window has one upload object for its attachments, so a click while it is still busy is
    // ignored.
    if (MainWindowUpload.Running())
        return;
    ado::Query* sections = ADOQuery_info_base;
    // A file is attached by the section's key, so a current section is needed before the user is
    // asked for a file.
    if (!sections->active() || sections->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Раздел не выбран. Создайте раздел, затем прикрепите к нему файл."));
        return;
    }
    if (!OpenDialog_ATTACH_FILE->Execute(this))
        return;
    TAttachmentUpload upload;
    upload.Path = OpenDialog_ATTACH_FILE->FileName;
    // The section is fixed before the upload starts; moving to another one meanwhile doesn't
    // change where the file is attached.
    upload.InfoBaseId = sections->fieldByName(QStringLiteral("ID_INFO_BASE")).asInteger();
    // The list is read again for the section that is current when this callback runs, which may
    // differ from the one the file went to.
    StartMainWindowUpload(upload, [this] {
        ado::Query* files = ADOQuery_SELECT_ATCH_DOC_INFO_BASE;
        files->close();
        files->open();
    });
}

// Moves the current file to the recycle bin after a question and reads the list again only if that
// succeeded. The file still counts as belonging to its section, so dxBarButtonDeleteSectionClick
// goes on refusing to delete the section while the file is in the bin.
void Tfrm_MainWindow::dxBarButtonLibraryDeleteFileClick()
{
    const auto [key, path] = FocusedLibraryFile();
    if (key <= 0)
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить прикрепленный к разделу файл ?")))
        return;
    // to the recycle bin, from where it can be restored
    if (DataModule1->SendToTrash(12, key))
        RefreshLibraryFiles();
}
