/*
 * Maintains the directory of document types and the templates attached to them. The list itself
 * (query, grid, save, delete) runs in TReferenceListWindow from the description that ListShape
 * returns; this class adds the dialogs for adding and editing, the template commands and the
 * stored window layout. FastReport templates are designed on a hidden document card, created
 * before the list is first shown and deleted on closing, because the designer needs the card's
 * report data sets. Word templates are opened with the desktop's program, their path coming from
 * the registry when KEY_DOC is filled and from DIR_DOC otherwise.
 */
#include "Tfrm_SelectTipDocuments.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_AddTipDocument.h"
#include "DocumentLinesTable.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_ListSprTegsMsWord.h"
#include "Tfrm_UpdateTipDocument.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "report/Report.h"
#include "ui_Tfrm_SelectTipDocuments.h"
#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

Tfrm_SelectTipDocuments* frm_SelectTipDocuments = nullptr;

const QString Tfrm_SelectTipDocuments::GridStorage =
    QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\DocTypeDirectory");
const QString Tfrm_SelectTipDocuments::GridViewName = QStringLiteral("MainGrid");
// Pairs of caption and mask. The dialog's FilterIndex counts the pairs from 1, so *.docx is 3 and
// *.tdr is 4; DirDocButtonClick relies on this order.
const QString Tfrm_SelectTipDocuments::TemplateFilter =
    QStringLiteral("MS Word|*.doc|Шаблон MS Word|*.dot|MS Word 2007|*.docx|FastReport|*.tdr");

namespace {
const QString DocTypeFormsKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");
const QString Key = QStringLiteral("ID_TIP_DOCUMENT");
} // namespace

// Describes the list for the base class. The order of Columns matters, because the constructor
// reaches the browse column by its position. The key is not among them: the base supplies its
// column, and the constructor makes it visible.
TReferenceListShape Tfrm_SelectTipDocuments::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Типы документов");
    s.SelectSql = QStringLiteral("SELECT * FROM TIP_DOCUMENTS ORDER BY ID_TIP_DOCUMENT");
    s.UpdateTable = QStringLiteral("TIP_DOCUMENTS");
    s.KeyField = Key;
    s.NameField = QStringLiteral("TIP_DOCUMENT");
    const int check = int(grid::EditorKind::CheckBox);
    const int button = int(grid::EditorKind::ButtonEdit);
    // the browse column shares DIR_DOC: only its button shows
    s.Columns = {{s.NameField, QStringLiteral("Наименование документа"), 200, 100},
                 {QStringLiteral("DIR_DOC"), QStringLiteral("Путь к файлу шаблона документа"), 220, 255, true, false,
                  int(grid::EditorKind::HyperLink)},
                 {QStringLiteral("DIR_DOC"), QString(), 24, 255, true, false, button},
                 {QStringLiteral("KEY_DOC"), QStringLiteral("Или ключ указывающий путь"), 150, 255, true, false, button},
                 {QStringLiteral("use_word"), QStringLiteral("MS Word"), 60, 0, true, false, check},
                 {QStringLiteral("use_fast"), QStringLiteral("FastReport"), 70, 0, true, false, check},
                 {QStringLiteral("ENABLED_DOC"), QStringLiteral("Активировать документ"), 90, 0, true, false, check},
                 {QStringLiteral("IS_ROUND4"), QStringLiteral("Округлять до 4х"), 80, 0, true, false, check}};
    s.FindHint = QStringLiteral("<ключевое слово для поиска>");
    s.Search = false;
    s.ChoicePanel = false;
    s.EmptyText = QStringLiteral("<Нет типов документов>");
    s.FooterFormat = QStringLiteral("Всего в списке: %1");
    s.DeleteQuestion = QStringLiteral("Вы действительно хотите удалить тип документа?");
    return s;
}

Tfrm_SelectTipDocuments::Tfrm_SelectTipDocuments(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectTipDocuments>())
{
    ui->setupUi(this);
    // Needs the controls that setupUi has just created; the base constructor ran before ui existed
    // and could not bind them.
    BindControls();
    auto* conn = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOStoredProc_ADD_TIP_DOCUMENT = new ado::StoredProc(conn, this);
    ADOStoredProc_ADD_TIP_DOCUMENT->setObjectName(QStringLiteral("ADOStoredProc_ADD_TIP_DOCUMENT"));
    ADOStoredProc_ADD_TIP_DOCUMENT->setProcedureName(QStringLiteral("ADD_TIP_DOCUMENTS"));
    ADOStoredProcUPDATE_TIP_DOCUMENTS = new ado::StoredProc(conn, this);
    ADOStoredProcUPDATE_TIP_DOCUMENTS->setObjectName(QStringLiteral("ADOStoredProcUPDATE_TIP_DOCUMENTS"));
    ADOStoredProcUPDATE_TIP_DOCUMENTS->setProcedureName(QStringLiteral("UPDATE_TIP_DOCUMENTS"));

    // "Добавить" and "Изменить" open the dialogs
    dxBarButton1->disconnect(this);
    connect(dxBarButton1, &QAbstractButton::clicked, this, [this] { AddTypeClick(); });
    connect(ui->dxBarButtonEdit, &QAbstractButton::clicked, this, [this] { EditTypeClick(); });
    // the template commands
    dxBarSubItemFastReport = new QMenu(QStringLiteral("FASTREPORT"), this);
    dxBarSubItemFastReport->setObjectName(QStringLiteral("dxBarSubItemFastReport"));
    connect(dxBarSubItemFastReport->addAction(QStringLiteral("Показать шаблон")), &QAction::triggered, this,
            [this] { FastShowTemplateClick(); });
    connect(dxBarSubItemFastReport->addAction(QStringLiteral("Открыть из файла")), &QAction::triggered, this,
            [this] { FastOpenFromFileClick(); });
    connect(dxBarSubItemFastReport->addAction(QStringLiteral("Создать")), &QAction::triggered, this,
            [this] { FastCreateClick(); });
    ui->dxBarButtonFastReport->setMenu(dxBarSubItemFastReport);
    // The button has no action of its own, so a click anywhere on it opens the menu at once.
    ui->dxBarButtonFastReport->setPopupMode(QToolButton::InstantPopup);
    dxBarSubItemWord = new QMenu(QStringLiteral("MSWORD"), this);
    dxBarSubItemWord->setObjectName(QStringLiteral("dxBarSubItemWord"));
    connect(dxBarSubItemWord->addAction(QStringLiteral("Показать шаблон")), &QAction::triggered, this,
            [this] { WordShowTemplateClick(); });
    connect(dxBarSubItemWord->addAction(QStringLiteral("Список <тегов>")), &QAction::triggered, this,
            [this] { WordTagListClick(); });
    ui->dxBarButtonWord->setMenu(dxBarSubItemWord);
    ui->dxBarButtonWord->setPopupMode(QToolButton::InstantPopup);
    connect(ui->dxBarButtonExcel, &QAbstractButton::clicked, this, [this] { ExportClick(); });
    connect(ui->dxBarButtonSelectColumns, &QAbstractButton::clicked, this, [this] { SelectColumnsClick(); });
    // the pop-up menu: "Показать шаблон", "Добавить", "Изменить", "Сохранить", "Обновить", "Удалить"
    if (PopupMenu1) {
        PopupShowTemplate = new QAction(QStringLiteral("Показать шаблон"), PopupMenu1);
        PopupShowTemplate->setObjectName(QStringLiteral("PopupShowTemplate"));
        connect(PopupShowTemplate, &QAction::triggered, this, [this] { PopupShowTemplateClick(); });
        // The list is taken before anything is inserted, so positions 0 and 1 mean the inherited
        // entries. The result is "Показать шаблон", the old first entry, "Изменить", the old
        // second entry and so on. If a position does not exist, value gives null and insertAction
        // adds the entry at the end.
        const QList<QAction*> actions = PopupMenu1->actions();
        PopupMenu1->insertAction(actions.value(0), PopupShowTemplate);
        QAction* edit = new QAction(QStringLiteral("Изменить"), PopupMenu1);
        edit->setObjectName(QStringLiteral("dxBarButtonEditMenu"));
        // Routed through the button rather than the method: click does nothing on a disabled
        // button, so the menu entry follows the same gate.
        connect(edit, &QAction::triggered, ui->dxBarButtonEdit, &QAbstractButton::click);
        PopupMenu1->insertAction(actions.value(1), edit);
    }

    grid::TableView* view = cxGrid1DBTableView1;
    grid::Column* key = view->columnByFieldName(Key);
    key->setVisible(true);
    key->setCaption(QString());
    key->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    key->setReadOnly(true);
    key->setWidth(40);
    // Two columns are bound to DIR_DOC, so a search by field name cannot tell them apart. Counting
    // from 0 with the key first, the name is 1, the path 2 and the browse button 3. Adding or
    // moving a column in ListShape before it means changing this number.
    grid::Column* browse = view->column(3);
    browse->setObjectName(QStringLiteral("cxGrid1DBTableView1DIR_DOC_BUTTON"));
    // The properties are changed in a local variable and take effect through setEditor; without
    // that call the button handler would not be attached.
    grid::EditorProperties browseEditor = browse->editor();
    browseEditor.alwaysShowButton = true;
    browseEditor.onButtonClick = [this](QObject*, int) { DirDocButtonClick(); };
    browse->setEditor(browseEditor);
    grid::Column* keyDoc = view->columnByFieldName(QStringLiteral("KEY_DOC"));
    grid::EditorProperties keyEditor = keyDoc->editor();
    keyEditor.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("X")}};
    keyEditor.onButtonClick = [this](QObject*, int) { KeyDocButtonClick(); };
    keyDoc->setEditor(keyEditor);
    // Greys the activation column to make it stand out. The focused cell is left alone so that the
    // focus stays visible.
    view->OnCustomDrawCell = [](grid::TableView*, grid::TableView::CellDraw& cell) {
        if (cell.column && cell.column->fieldName().compare(QStringLiteral("ENABLED_DOC"), Qt::CaseInsensitive) == 0
            && !cell.focused)
            cell.background = QColor(0xC0, 0xC0, 0xC0);
    };
    // switching a type off asks first; "no" gives the change up; switching it on posts
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* column, bool& post) {
        if (!column || column->fieldName().compare(QStringLiteral("ENABLED_DOC"), Qt::CaseInsensitive) != 0
            || ADOQuery_SELECT->fieldByName(QStringLiteral("ENABLED_DOC")).asString() == QStringLiteral("True"))
            return;
        if (!DataModule1->AskYesNo(QStringLiteral(
                "Снятие значка [Активировать] означает, что данный тип документа не будет фигурировать в действиях "
                "связанных с выбором типа и шаблона документов."))) {
            post = false;
            ADOQuery_SELECT->cancel();
        }
    };
}

Tfrm_SelectTipDocuments::~Tfrm_SelectTipDocuments()
{
    // Covers a window destroyed without passing through done; after a normal close the pointer is
    // already null and this does nothing.
    DeleteHiddenCard();
    if (frm_SelectTipDocuments == this)
        frm_SelectTipDocuments = nullptr;
}

void Tfrm_SelectTipDocuments::AfterOpen()
{
    // The list can be opened many times, for example by ReopenOn. Restoring again would undo
    // column changes made since the window appeared and move it back to the centre.
    if (m_layoutRestored)
        return;
    m_layoutRestored = true;
    // the user's layout and size; a missing value keeps the design size
    quietly([this] {
        cxGrid1DBTableView1->restoreFromRegistry(GridStorage, GridViewName);
        reg::Registry r(reg::Root::CurrentUser);
        // The size is applied only when both width and height are stored, so one value alone never
        // gives a half-restored window.
        if (r.openKey(DocTypeFormsKey, true) && r.valueExists(QStringLiteral("doctype_width"))
            && r.valueExists(QStringLiteral("doctype_height")))
            resize(r.readInteger(QStringLiteral("doctype_width")), r.readInteger(QStringLiteral("doctype_height")));
    });
    // Set after the layout is restored, so the list starts sorted by key whatever order was
    // stored. Centring comes last because it depends on the final size.
    cxGrid1DBTableView1->columnByFieldName(Key)->setSortOrder(grid::SortOrder::Ascending);
    CentreInsideScreen(this);
}

void Tfrm_SelectTipDocuments::ApplyGate(bool Allowed)
{
    // The base handles its own commands first; the loop adds those that exist only in this window.
    // Disabling the FastReport and Word buttons closes their whole menus. Choosing columns is not
    // gated, since it changes no data.
    TReferenceListWindow::ApplyGate(Allowed);
    for (QWidget* w : {static_cast<QWidget*>(ui->dxBarButtonEdit), static_cast<QWidget*>(ui->dxBarButtonFastReport),
                       static_cast<QWidget*>(ui->dxBarButtonWord), static_cast<QWidget*>(ui->dxBarButtonExcel)})
        w->setEnabled(Allowed);
    if (PopupShowTemplate)
        PopupShowTemplate->setEnabled(Allowed);
    // The menu entry is not kept in a member, so it is found by the object name given in the
    // constructor; renaming it there would silently leave it out of the gate.
    if (auto* edit = findChild<QAction*>(QStringLiteral("dxBarButtonEditMenu")))
        edit->setEnabled(Allowed);
}

void Tfrm_SelectTipDocuments::ReportDeleteFailure(const QString& Message, const QString&)
{
    // Presents a failed delete as a matter of linked records and appends the message it was given;
    // the second argument is not used.
    DataModule1->ShowPlainMessage(QStringLiteral("Запись не удалена: имеются активные связи ") + Message);
}

void Tfrm_SelectTipDocuments::AddTypeClick()
{
    // Checked here as well as in ApplyGate, so the method refuses even when it is called other
    // than by its button.
    if (!m_editAllowed)
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_AddTipDocument"), true);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_SelectTipDocuments::EditTypeClick()
{
    if (!m_editAllowed || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_UpdateTipDocument"), true);
        // The dialog is prepared before it is shown: the radio button is chosen from use_word, and
        // a row without that flag starts as FastReport. DocTypeId tells the dialog which type it
        // edits.
        const bool word = ADOQuery_SELECT->fieldByName(QStringLiteral("use_word")).asString() == QStringLiteral("True");
        dialog.Component<QRadioButton>(word ? QStringLiteral("RadioButtonWord") : QStringLiteral("RadioButtonFast"))
            ->setChecked(true);
        dialog.Set("DocTypeId", ADOQuery_SELECT->fieldByName(Key).asInteger());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Re-reads the list and puts the cursor on a given type. A key such as 12 is located; 0 or less
// goes to the last row, which by the query's ORDER BY has the highest key.
void Tfrm_SelectTipDocuments::ReopenOn(int TypeKey)
{
    ADOQuery_SELECT->close();
    ADOQuery_SELECT->open();
    if (TypeKey > 0)
        ADOQuery_SELECT->locate(Key, TypeKey);
    else
        ADOQuery_SELECT->last();
    // Brings the grid's focused row in line with the data set after the cursor was moved in code.
    cxGrid1DBTableView1->setFocusedRecord(ADOQuery_SELECT->recNo());
}

void Tfrm_SelectTipDocuments::KeyDocButtonClick()
{
    if (!m_editAllowed || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Очистить ?")))
        return;
    try {
        // A row already being edited is not put in edit again. The post below then stores its
        // other pending changes together with the cleared key.
        if (ADOQuery_SELECT->state() == ado::DataSetState::Browse)
            ADOQuery_SELECT->edit();
        // An empty QVariant stores NULL, not a text; with no key the template is looked up by
        // DIR_DOC again.
        ADOQuery_SELECT->fieldByName(QStringLiteral("KEY_DOC")).setValue(QVariant());
        ADOQuery_SELECT->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения ") + ExceptionText(e));
    }
}

void Tfrm_SelectTipDocuments::DirDocButtonClick()
{
    if (!m_editAllowed || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = TemplateFilter;
    // Preselects the mask that fits the row's format: 3 is *.docx and 4 is *.tdr. When both flags
    // are set Word wins, and with neither the dialog keeps its default.
    if (ADOQuery_SELECT->fieldByName(QStringLiteral("use_word")).asString() == QStringLiteral("True"))
        dialog.FilterIndex = 3;
    else if (ADOQuery_SELECT->fieldByName(QStringLiteral("use_fast")).asString() == QStringLiteral("True"))
        dialog.FilterIndex = 4;
    if (!dialog.Execute(this))
        return;
    // left in edit: "Сохранить" or closing store it
    if (ADOQuery_SELECT->state() == ado::DataSetState::Browse)
        ADOQuery_SELECT->edit();
    ADOQuery_SELECT->fieldByName(QStringLiteral("DIR_DOC")).setValue(dialog.FileName);
}

void Tfrm_SelectTipDocuments::SelectColumnsClick()
{
    ChooseColumnsOf(cxGrid1DBTableView1, QStringLiteral("Типы документов"));
}

void Tfrm_SelectTipDocuments::ExportClick()
{
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(cxGrid1DBTableView1, QStringLiteral("ListTegWord"));
}

void Tfrm_SelectTipDocuments::StoreLayout()
{
    // The counterpart of AfterOpen: the same registry paths and value names must be used in both,
    // or the layout is stored but not found again.
    quietly([this] {
        cxGrid1DBTableView1->storeToRegistry(GridStorage, GridViewName);
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(DocTypeFormsKey, true)) {
            r.writeInteger(QStringLiteral("doctype_width"), width());
            r.writeInteger(QStringLiteral("doctype_height"), height());
        }
    });
}

void Tfrm_SelectTipDocuments::done(int result)
{
    // The base decides whether the window may close, so visibility is tested only after it
    // returns. Deleting the card earlier would take it away from a window that stays open.
    TReferenceListWindow::done(result);
    // stored only once the window has closed (a failed save keeps it open)
    if (!isVisible()) {
        DeleteHiddenCard();
        StoreLayout();
    }
}

// --- templates ---

void Tfrm_SelectTipDocuments::showEvent(QShowEvent* event)
{
    // before the list opens (the list's set-up runs when it is shown)
    CreateHiddenCard();
    // The base opens the list while handling this event, so the card has to exist by then. Later
    // show events find the card already made and create nothing.
    TReferenceListWindow::showEvent(event);
}

void Tfrm_SelectTipDocuments::CreateHiddenCard()
{
    // a document card that is never shown, with its own lines on today's date, so that
    // the report data sets exist with their fields; a failure leaves the list usable
    if (m_hiddenCard)
        return;
    try {
        // Created without a parent, so nothing deletes it automatically; DeleteHiddenCard is its
        // owner's only clean-up. If the constructor throws, the pointer stays null and
        // DesignOnHiddenCard tries again.
        m_hiddenCard = new Tfrm_InsertDoc(nullptr);
        m_hiddenCard->setObjectName(QStringLiteral("HiddenDocumentCard"));
        // The table for the card's lines has to be created before the lines can be read into the
        // card.
        m_hiddenCard->LinesTable().Create();
        m_hiddenCard->RefreshLines();
    } catch (const std::exception&) {
    }
}

void Tfrm_SelectTipDocuments::DeleteHiddenCard()
{
    delete m_hiddenCard;   // frm_InsertDoc no longer names it
    // Cleared because deletion is requested both from done and from the destructor; deleting null
    // does nothing, deleting the same card twice would crash.
    m_hiddenCard = nullptr;
}

// Runs one designer action on the hidden card. The three FastReport commands pass their own steps
// as Load and share the late creation and the error message. If the card cannot be created on the
// second attempt either, the action is skipped.
void Tfrm_SelectTipDocuments::DesignOnHiddenCard(const std::function<void(Tfrm_InsertDoc&)>& Load)
{
    if (!m_hiddenCard)
        CreateHiddenCard();
    if (!m_hiddenCard)
        return;
    try {
        Load(*m_hiddenCard);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка редактирования шаблона: ") + ExceptionText(e));
    }
}

namespace {

// Reads a yes/no field as text and accepts only "True", so any other content counts as off. A
// closed or empty list gives false too, which lets callers ask without checking for a current row.
bool rowFlag(ado::DataSet* Types, const char* Field)
{
    return Types->active() && !Types->isEmpty()
        && Types->fieldByName(QLatin1String(Field)).asString() == QLatin1String("True");
}

// Opens a template file with the desktop's program for it: only an existing regular file
// that runs nothing. False when there is no such file (nothing said).
bool openTemplateFile(const QString& Path)
{
    if (Path.isEmpty())
        return false;
    // The canonical path follows symbolic links, so the checks below apply to the real file and
    // not to the link. For a path that does not exist it is empty, and the next test gives false.
    const QFileInfo target(QFileInfo(Path).canonicalFilePath());
    if (!target.exists() || !target.isFile())
        return false;
    if (target.isExecutable()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Файл шаблона ") + target.fileName()
                                      + QStringLiteral(" не открыт: это программа или сценарий, а не документ."));
        // True means the user has already been told, not that the file was opened. With false here
        // the caller would add its own message that the file was not found.
        return true;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath())))
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось открыть файл ") + target.fileName()
                                      + QStringLiteral(": на компьютере нет программы, которая его показывает."));
    // Also true when no program could show the file, for the same reason: the message has been
    // given.
    return true;
}

} // namespace

void Tfrm_SelectTipDocuments::FastShowTemplateClick()
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    if (!rowFlag(ADOQuery_SELECT, "use_fast")) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("У данного шаблона не указан параметр принадлежности к формату [FastReport]"));
        return;
    }
    // The card takes the template from the current row, so the row must stay the same until the
    // designer returns.
    DesignOnHiddenCard([this](Tfrm_InsertDoc& Card) { Card.DesignTemplate(*ADOQuery_SELECT, this); });
}

void Tfrm_SelectTipDocuments::FastOpenFromFileClick()
{
    // Works on a file of the user's choice and does not touch the current row, so neither a row
    // nor the use_fast flag is required.
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = QStringLiteral("FastReport|*.tdr");
    if (!dialog.Execute(this))
        return;
    const QString file = dialog.FileName;
    DesignOnHiddenCard([this, file](Tfrm_InsertDoc& Card) {
        // The report is loaded first, then the functions its expressions may call are registered,
        // and only then does the designer open. FastCreateClick keeps the same order after clear.
        Card.frxReport1->loadFromFile(file);
        Card.RegisterReportFunctions();
        Card.frxReport1->design(this);
    });
}

void Tfrm_SelectTipDocuments::FastCreateClick()
{
    DesignOnHiddenCard([this](Tfrm_InsertDoc& Card) {
        // The card and its report object are reused between commands, so whatever the previous one
        // loaded has to be removed for a new template to start empty.
        Card.frxReport1->clear();
        Card.RegisterReportFunctions();
        Card.frxReport1->design(this);
    });
}

void Tfrm_SelectTipDocuments::WordShowTemplateClick()
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    if (!rowFlag(ADOQuery_SELECT, "use_word")) {
        DataModule1->ShowInfoMessage(QStringLiteral("У данного шаблона не указан параметр принадлежности к формату [MS Word]"));
        return;
    }
    const QString key = ADOQuery_SELECT->fieldByName(QStringLiteral("KEY_DOC")).asString();
    // A filled key decides alone: its branch always returns, and DIR_DOC is not tried as a
    // fallback. A key made up of spaces counts as empty.
    if (!key.trimmed().isEmpty()) {
        const QString constant = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");
        reg::Registry r(reg::Root::LocalMachine);
        // Opened read-only, which needs no administrator rights on the machine-wide branch.
        if (!r.keyExists(constant) || !r.openKeyReadOnly(constant)) {
            DataModule1->ShowPlainMessage(QStringLiteral(
                "Не могу получить доступ к ветке в реестре Windows [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary "
                "Tessora\\Constant] "));
            return;
        }
        // a value naming no file: nothing
        openTemplateFile(r.readString(key));
        return;
    }
    // Unlike the key branch, a missing file is reported here. Other failures have been told inside
    // openTemplateFile, which then returns true.
    if (!openTemplateFile(ADOQuery_SELECT->fieldByName(QStringLiteral("DIR_DOC")).asString()))
        DataModule1->ShowPlainMessage(QStringLiteral("Файл в указанной директории не найден"));
}

void Tfrm_SelectTipDocuments::WordTagListClick()
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    // The use_fast flag alone decides: a type that has it is refused even if use_word is set as
    // well.
    if (rowFlag(ADOQuery_SELECT, "use_fast")) {
        DataModule1->ShowPlainMessage(QStringLiteral("Доступно только для шаблонов MS Word.."));
        return;
    }
    try {
        TModalWindow tags(QStringLiteral("Tfrm_ListSprTegsMsWord"), true);
        // The label shows which type the tags are tried on, and the tag window also uses its text
        // in the name of the test document. The template itself is not passed: that window reads
        // it from this list's current row.
        tags.Component<QLabel>(QStringLiteral("name_doc"))
            ->setText(ADOQuery_SELECT->fieldByName(QStringLiteral("TIP_DOCUMENT")).asString());
        tags.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_SelectTipDocuments::PopupShowTemplateClick()
{
    // Without a current row the flag is false and the Word branch is taken, which returns at once
    // on an empty list. A type with both flags shows its FastReport template.
    if (rowFlag(ADOQuery_SELECT, "use_fast"))
        FastShowTemplateClick();
    else
        WordShowTemplateClick();
}
