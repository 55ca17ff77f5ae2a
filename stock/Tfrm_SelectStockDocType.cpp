/*
 * Lists the document types in an editable grid and ties each one to a movement kind and a print
 * template. The constructor replaces the inherited add action, builds the template menu and
 * installs the cell buttons and the posting hook; each opening of the main query then reloads the
 * kinds that the grid shows as lookup text. Template commands borrow the report of the stock print
 * window or create one, then start the designer. The grid layout and window size are restored on
 * the first opening and stored after the window closes.
 */
#include "Tfrm_SelectStockDocType.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "report/Report.h"
#include "ui_Tfrm_SelectStockDocType.h"
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

const QString Tfrm_SelectStockDocType::GridStorage =
    QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\StockDocTypeDirectory");
// Restoring and storing must use the same key and view name, otherwise a saved layout is not found
// again.
const QString Tfrm_SelectStockDocType::GridViewName = QStringLiteral("MainGrid");

namespace {
const QString FormsKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");
const QString TemplateFilter = QStringLiteral("Шаблон отчета|*.tdr");
} // namespace

TReferenceListShape Tfrm_SelectStockDocType::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Типы складских документов");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_STOCK_DOC_TYPE");
    s.UpdateTable = QStringLiteral("LIST_SPR_STOCK_DOC_TYPE");
    s.KeyField = QStringLiteral("ID_STOCK_DOC_TYPE");
    s.NameField = QStringLiteral("NAME");
    // The kind column stores only a number; its readable names are supplied later, when the opened
    // handler fills the column's lookup items.
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 220},
                 {QStringLiteral("ID_STOCK_DOC_ENTITY"), QStringLiteral("Вид движения"), 130},
                 {QStringLiteral("DIR_REPORT"), QStringLiteral("Путь к файлу шаблона документа"), 220, 0, true, false,
                  int(grid::EditorKind::ButtonEdit)},
                 {QStringLiteral("KEY_REPORT"), QStringLiteral("Или ключ указывающий путь"), 150, 0, true, false,
                  int(grid::EditorKind::ButtonEdit)},
                 {QStringLiteral("IS_ENABLED"), QStringLiteral("Активировать документ"), 90, 0, true, false,
                  int(grid::EditorKind::CheckBox)}};
    s.FindHint = QStringLiteral("<ключевое слово для поиска>");
    s.ChoiceButton = QStringLiteral("ToolButtonSelect");
    s.EmptyText = QStringLiteral("<В списке нет документов>");
    s.DeleteQuestion = QStringLiteral("Вы действительно хотите удалить тип складского документа?");
    s.DoubleClick = TReferenceListShape::Gesture::Always;   // and nothing happens
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    return s;
}

Tfrm_SelectStockDocType::Tfrm_SelectStockDocType(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectStockDocType>())
{
    ui->setupUi(this);
    BindControls();
    // The window is passed as the query's parent, so its lifetime follows the window. The kinds
    // are not loaded here but in the opened handler below.
    ADOQueryStockDocEntity = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQueryStockDocEntity->setObjectName(QStringLiteral("ADOQueryStockDocEntity"));
    ADOQueryStockDocEntity->setSql(QStringLiteral("SELECT * FROM LIST_SPR_STOCK_DOC_ENTITY"));
    ADOQueryStockDocEntity->setReadOnly(true);

    // "Добавить" asks the kind first
    dxBarButton1->disconnect(this);
    connect(dxBarButton1, &QAbstractButton::clicked, this, [this] { dxBarButtonAddClick(); });

    // the template menu and the column chooser
    dxBarSubItemFastReport = new QMenu(QStringLiteral("FASTREPORT"), this);
    dxBarSubItemFastReport->setObjectName(QStringLiteral("dxBarSubItemFastReport"));
    dxBarButtonShowTemplate = dxBarSubItemFastReport->addAction(QStringLiteral("Показать шаблон"));
    dxBarButtonShowTemplate->setObjectName(QStringLiteral("dxBarButtonShowTemplate"));
    dxBarButtonOpenTemplate = dxBarSubItemFastReport->addAction(QStringLiteral("Открыть из файла"));
    dxBarButtonOpenTemplate->setObjectName(QStringLiteral("dxBarButtonOpenTemplate"));
    dxBarButtonNewTemplate = dxBarSubItemFastReport->addAction(QStringLiteral("Создать"));
    dxBarButtonNewTemplate->setObjectName(QStringLiteral("dxBarButtonNewTemplate"));
    // The mode numbers do not follow the menu order: show is 1, create is 2 and open from file is
    // 3. EditStockDocTemplate branches on them.
    connect(dxBarButtonShowTemplate, &QAction::triggered, this, [this] { EditStockDocTemplate(1); });
    connect(dxBarButtonNewTemplate, &QAction::triggered, this, [this] { EditStockDocTemplate(2); });
    connect(dxBarButtonOpenTemplate, &QAction::triggered, this, [this] { EditStockDocTemplate(3); });
    // The same menu object serves the toolbar button and the context menu, so its actions and
    // their enabled state are shared by both.
    ui->dxBarButtonFastReport->setMenu(dxBarSubItemFastReport);
    ui->dxBarButtonFastReport->setPopupMode(QToolButton::InstantPopup);
    dxBarButtonSelectColumns = new QAction(QStringLiteral("Поля таблицы"), this);
    dxBarButtonSelectColumns->setObjectName(QStringLiteral("dxBarButtonSelectColumns"));
    connect(dxBarButtonSelectColumns, &QAction::triggered, this, [this] { dxBarButtonSelectColumnsClick(); });
    ui->dxBarButtonSelectColumns->setDefaultAction(dxBarButtonSelectColumns);
    // the context menu: "Добавить", "Удалить" and "FASTREPORT"
    if (PopupMenu1) {
        // Commands are kept by object name, so renaming either of the two would hide it. The
        // template submenu is added after the loop and is therefore not hidden by it.
        for (QAction* a : PopupMenu1->actions())
            if (a->objectName() != QStringLiteral("dxBarButton1Menu") && a->objectName() != QStringLiteral("dxBarButton3Menu"))
                a->setVisible(false);
        PopupMenu1->addMenu(dxBarSubItemFastReport);
    }

    grid::TableView* view = cxGrid1DBTableView1;
    grid::Column* dir = view->columnByFieldName(QStringLiteral("DIR_REPORT"));
    // The properties are changed in a local copy and take effect only through setEditor; the path
    // and key columns both follow this pattern.
    grid::EditorProperties dirEditor = dir->editor();
    dirEditor.onButtonClick = [this](QObject*, int) { DirReportButtonClick(); };
    dir->setEditor(dirEditor);
    grid::Column* key = view->columnByFieldName(QStringLiteral("KEY_REPORT"));
    grid::EditorProperties keyEditor = key->editor();
    // The button list is replaced, not extended, so the key column shows a single button marked X.
    keyEditor.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("X")}};
    keyEditor.onButtonClick = [this](QObject*, int) { KeyReportButtonClick(); };
    key->setEditor(keyEditor);
    // switching a type off asks first; "no" gives the change up; switching it on posts
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* column, bool& post) {
        // The field already carries the new value: 1 means the type was switched on and needs no
        // question, while 0 or NULL goes on to the question below.
        if (!column || column->fieldName().compare(QStringLiteral("IS_ENABLED"), Qt::CaseInsensitive) != 0
            || ADOQuery_SELECT->fieldByName(QStringLiteral("IS_ENABLED")).asInteger() == 1)
            return;
        if (!DataModule1->AskYesNo(QStringLiteral(
                "Снятие значка [Активировать] означает, что данный тип документа не будет фигурировать в действиях "
                "связанных с выбором типа и шаблона документов."))) {
            post = false;
            ADOQuery_SELECT->cancel();
        }
    };
    connect(ADOQuery_SELECT, &ado::DataSet::opened, this, [this] {
        // the kinds are read again whenever the types are
        try {
            // Closing first makes the open run the SELECT again, so kinds added since the last
            // load appear.
            ADOQueryStockDocEntity->close();
            ADOQueryStockDocEntity->open();
            QList<views::LookupItem> kinds;
            // Each kind becomes a pair of key and name: a type row holding 2 is shown with the
            // NAME of the kind whose ID_STOCK_DOC_ENTITY is 2. An empty table gives an empty
            // lookup list.
            for (int r = 0; r < ADOQueryStockDocEntity->recordCount(); ++r)
                kinds << views::LookupItem{ADOQueryStockDocEntity->value(r, ADOQueryStockDocEntity->fieldIndex(QStringLiteral("ID_STOCK_DOC_ENTITY"))),
                                           ADOQueryStockDocEntity->value(r, ADOQueryStockDocEntity->fieldIndex(QStringLiteral("NAME"))).toString()};
            grid::Column* kind = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ID_STOCK_DOC_ENTITY"));
            grid::EditorProperties e = kind->editor();
            e.lookupItems = kinds;
            kind->setEditor(e);
        } catch (const std::exception& e) {
            // The error is reported here because the handler runs from the opened signal and
            // should not throw into it. If reading fails, the lookup items set earlier stay in
            // place, since setEditor comes last.
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    });
}

Tfrm_SelectStockDocType::~Tfrm_SelectStockDocType() = default;

void Tfrm_SelectStockDocType::AfterOpen()
{
    // This window has nothing to choose, so the button is disabled again at every opening, before
    // the early return below.
    ChoiceButton->setEnabled(false);
    if (m_layoutRestored)
        return;
    // The flag is set before the restore, so a failing restore is not tried again, and later
    // openings keep the columns and size the user has changed meanwhile.
    m_layoutRestored = true;
    // the user's layout and size; a missing value keeps the design size
    quietly([this] {
        cxGrid1DBTableView1->restoreFromRegistry(GridStorage, GridViewName);
        // Hidden after the restore, because a stored layout could make the key column visible
        // again.
        cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ID_STOCK_DOC_TYPE"))->setVisible(false);
        reg::Registry r(reg::Root::CurrentUser);
        // Both values must exist: with a stored width but no height the window keeps its design
        // size instead of mixing the two.
        if (r.openKey(FormsKey, true) && r.valueExists(QStringLiteral("stockdoctype_width"))
            && r.valueExists(QStringLiteral("stockdoctype_height")))
            resize(r.readInteger(QStringLiteral("stockdoctype_width")), r.readInteger(QStringLiteral("stockdoctype_height")));
    });
    // Centring follows the resize so that the position is worked out from the final size.
    CentreInsideScreen(this);
}

void Tfrm_SelectStockDocType::ApplyGate(bool Allowed)
{
    // The inherited controls are gated first, then the template menu and its button, so template
    // commands follow the same permission as editing.
    TReferenceListWindow::ApplyGate(Allowed);
    dxBarSubItemFastReport->setEnabled(Allowed);
    ui->dxBarButtonFastReport->setEnabled(Allowed);
}

void Tfrm_SelectStockDocType::ReportDeleteFailure(const QString& Message, const QString&)
{
    DataModule1->ShowPlainMessage(QStringLiteral("Запись не удалена: имеются активные связи ") + Message);
}

void Tfrm_SelectStockDocType::dxBarButtonAddClick()
{
    if (!m_editAllowed)
        return;
    // Zero stands for no choice: it remains when the dialog is cancelled, and also results when
    // the Entity value is not a number. Both end without a new row.
    int kind = 0;
    try {
        TModalWindow chooser(QStringLiteral("Tfrm_SetStockDocEntity"), false);
        if (chooser.ShowModal() == QDialog::Accepted)
            kind = chooser.Get("Entity").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    if (kind <= 0)
        return;
    try {
        // A row still being edited is saved before the insert; if that save fails, the add stops
        // and the user stays on the unsaved row.
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse && !SaveClick())
            return;
        ADOQuery_SELECT->insert();
        // The new type is stored at once with a placeholder name, switched on, and with the chosen
        // kind; the user renames it in the grid afterwards.
        ADOQuery_SELECT->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("..."));
        ADOQuery_SELECT->fieldByName(QStringLiteral("IS_ENABLED")).setValue(1);
        ADOQuery_SELECT->fieldByName(QStringLiteral("ID_STOCK_DOC_ENTITY")).setValue(kind);
        ADOQuery_SELECT->post();
    } catch (const std::exception& e) {
        // Only a row still in insert state is dropped, so the failed new row does not linger as a
        // pending change and block later commands.
        if (ADOQuery_SELECT->state() == ado::DataSetState::Insert)
            ADOQuery_SELECT->cancel();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return;
    }
    cxGrid1DBTableView1->setFocusedRecord(ADOQuery_SELECT->recNo());
}

void Tfrm_SelectStockDocType::KeyReportButtonClick()
{
    // The cell button can be pressed without edit permission or on an empty list, so both are
    // checked before the question is asked.
    if (!m_editAllowed || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Очистить ?")))
        return;
    try {
        ADOQuery_SELECT->edit();
        // An invalid QVariant stands for NULL. Unlike the path button, this change is posted
        // immediately.
        ADOQuery_SELECT->fieldByName(QStringLiteral("KEY_REPORT")).setValue(QVariant());
        ADOQuery_SELECT->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения ") + ExceptionText(e));
    }
}

void Tfrm_SelectStockDocType::DirReportButtonClick()
{
    if (!m_editAllowed || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = TemplateFilter;
    // Cancelling the dialog leaves before edit is called, so the row does not become modified.
    if (!dialog.Execute(this))
        return;
    // left in edit: "Сохранить", Enter or closing store it
    ADOQuery_SELECT->edit();
    ADOQuery_SELECT->fieldByName(QStringLiteral("DIR_REPORT")).setValue(dialog.FileName);
}

void Tfrm_SelectStockDocType::EditStockDocTemplate(int Mode)
{
    try {
        // the stock print window holds the report and its data sets
        std::unique_ptr<TModalWindow> printer;
        // The report pointer owns nothing: it refers either to a component of the print window or
        // to the report held by own. Both owners are declared in this block, so the report
        // outlives the design call at its end.
        report::Report* report = nullptr;
        std::unique_ptr<report::Report> own;
        // Mode 1 cannot do without the print window, because that window loads the current type's
        // template. Modes 2 and 3 use it when it is registered and otherwise fall back to a
        // standalone report.
        if (Mode == 1 || HasWindowHook(QStringLiteral("Tfrm_StockDocCardReport"))) {
            printer = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_StockDocCardReport"), false);
            report = printer->Component<report::Report>(QStringLiteral("frxReportStockDoc"));
        } else {
            // without the print window a new or opened template is edited on its own
            own = std::make_unique<report::Report>();
            report = own.get();
        }
        if (Mode == 1) {
            bool loaded = false;
            // The loader is called by name, so this code needs no header of the print window; its
            // name and argument types must match exactly. A direct connection is required to get
            // the return value. A false result from invokeMethod means the call could not be made
            // and raises an error, while loaded being false only ends the command.
            if (!QMetaObject::invokeMethod(printer->Window(), "LoadStockDocTemplate", Qt::DirectConnection,
                                           Q_RETURN_ARG(bool, loaded), Q_ARG(QObject*, ADOQuery_SELECT)))
                throw TWindowError(QStringLiteral("Tfrm_StockDocCardReport: нет обработчика LoadStockDocTemplate."));
            if (!loaded)
                return;
        } else if (Mode == 2) {
            // The borrowed report may already hold a template of its own, so it is emptied to
            // start from a blank one.
            report->clear();
        } else {
            TFileDialog dialog(TFileDialog::Open, this);
            dialog.Filter = TemplateFilter;
            if (!dialog.Execute(this))
                return;
            report->loadFromFile(dialog.FileName);
        }
        report->design(this);
    } catch (const std::exception& e) {
        // Modes 1 and 3 share the editing text; only creating an empty template has its own.
        DataModule1->ShowInfoMessage((Mode == 2 ? QStringLiteral("Ошибка создания шаблона: ")
                                                : QStringLiteral("Ошибка редактирования шаблона: "))
                                     + ExceptionText(e));
    }
}

void Tfrm_SelectStockDocType::dxBarButtonSelectColumnsClick()
{
    ChooseColumnsOf(cxGrid1DBTableView1, QStringLiteral("Типы складских документов"));
}

void Tfrm_SelectStockDocType::StoreLayout()
{
    quietly([this] {
        cxGrid1DBTableView1->storeToRegistry(GridStorage, GridViewName);
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(FormsKey, true)) {
            // These two value names are read back by AfterOpen, which needs both of them.
            r.writeInteger(QStringLiteral("stockdoctype_width"), width());
            r.writeInteger(QStringLiteral("stockdoctype_height"), height());
        }
    });
}

void Tfrm_SelectStockDocType::done(int result)
{
    // The inherited close must run first, since visibility afterwards shows whether the window
    // really closed.
    TReferenceListWindow::done(result);
    // stored only once the window has closed (a failed save keeps it open)
    if (!isVisible())
        StoreLayout();
}
