// Custom fields: the columns, card rows and vertical-grid rows of the fields an
// administrator added to a module, the module lookups of the custom-field dialog,
// the picture popup of image columns, and the reference-list buttons of the fields.
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "grid/CardView.h"
#include "grid/TableView.h"
#include "grid/VerticalGrid.h"
#include <QAbstractButton>
#include <QEvent>
#include <QRegularExpression>
#include <QWidget>

namespace {

// Both marks are Qt dynamic properties, so any view, column or row can carry them without a change
// to its class. An absent mark reads as false or invalid.
const char* const BuiltMark = "CustomFieldsBuilt";        // on a view: a build completed
// The same key is used in two ways. On a column or row it holds the module id, and only its
// presence is tested. On a view it holds the list of names that MarkBuilt stored.
const char* const FieldModuleMark = "CustomFieldModule";  // on a column or row: added by a build

// These codes tell CustomFieldEditor who is asking, because the three builders differ in registry
// checks, click handlers and button looks.
constexpr int ColumnsBuilder = 0;
constexpr int CardRowsBuilder = 1;
constexpr int GridRowsBuilder = 2;

const QString NoSourceText = QStringLiteral("Не удалось определить источник вызова справочника.");

// Which column of a module gets the list button: some modules always, the lists of
// the main window only on their own view.
bool ColumnGetsListButton(int moduleId, const grid::TableView* view)
{
    // These modules get the button on whatever view they are shown, so the view is not looked at.
    switch (moduleId) {
    case 0: case 14: case 16: case 17: case 18: case 21:
        return true;
    default:
        break;
    }
    const QWidget* window = view->window();
    const QString name = view->objectName();
    if (moduleId == 15)
        return window && QLatin1String(window->metaObject()->className()) == QLatin1String("Tfrm_InsertDoc")
            && name == QLatin1String("dxDBGridTovarDBBandedTableView1");
    // the module lists live on the main window
    auto* link = dynamic_cast<TMainWindowLink*>(const_cast<QWidget*>(window));
    // Being a main-window type is not enough: the view must sit on the very window registered in
    // MainWindowLink. A list of module 4 shown in another window therefore gets no button.
    if (!link || link != MainWindowLink)
        return false;
    // The module and the view name must match as a pair. For example, module 4 on
    // GridDBBandedTableView_DOCS gives true, while module 5 on that same view gives false.
    switch (moduleId) {
    case 1: return name == QLatin1String("dxDBGrid1DBBandedTableView1");
    case 2: return name == QLatin1String("dxDBGrid2DBBandedTableView1");
    case 3: return name == QLatin1String("DBGrid_PROGECTSDBBandedTableView1");
    case 4: return name == QLatin1String("GridDBBandedTableView_DOCS");
    case 5: return name == QLatin1String("GridDBBandedTableViewMONY");
    case 6: return name == QLatin1String("GridDBBandedTableViewStockDoc");
    case 12: return name == QLatin1String("GridDBBandedTableView_attach_doc");
    case 20: return name == QLatin1String("cxGridDBBandedTableViewDeal");
    default: return false;
    }
}

// A view on which a build completed and that still holds every column or row the
// build added (has: whether the view holds an item of that name).
template <typename Has>
bool KeepsItsBuild(const QObject* view, Has has)
{
    if (!TDataModule1::IsCustomFieldsBuilt(view))
        return false;
    // One missing name is enough to ask for a rebuild, which covers a view whose columns were
    // recreated after the build. An empty list passes, so a module without custom fields also
    // counts as built.
    for (const QVariant& name : view->property(FieldModuleMark).toList())
        if (!has(name.toString()))
            return false;
    return true;
}

// marks a view on which a build completed, with the names of what it added
void MarkBuilt(QObject* view, const QVariantList& added)
{
    // Called only after a build ran to its end. The names stored here are what KeepsItsBuild later
    // compares with the view.
    view->setProperty(FieldModuleMark, added);
    view->setProperty(BuiltMark, true);
}

// Decides whether the list button of a card or vertical-grid row gets a click handler. For other
// modules CustomFieldEditor still makes the button editor, but with no handler. The set matches
// the PickCardRowListValue handlers generated at the end of the file.
bool HasCardRowHandler(int moduleId)
{
    static const QList<int> modules = {0, 1, 2, 3, 4, 5, 6, 14, 17, 18, 20};
    return modules.contains(moduleId);
}

// The saving message of a picture by the module of its column.
QString ImageModuleCaption(int moduleId)
{
    // An empty result is meaningful: ImageFieldApplyMouseUp then takes the caption from the active
    // page instead.
    switch (moduleId) {
    case 1: return QStringLiteral("КОНТРАГЕНТЫ");
    case 2: return QStringLiteral("ЗАДАЧИ");
    case 3: return QStringLiteral("ПРОEКТЫ");   // the E is a Latin letter, as in the other messages
    case 4: return QStringLiteral("ДОКУМЕНТЫ");
    case 5: return QStringLiteral("ФИНАНСЫ");
    case 6: return QStringLiteral("СКЛАД");
    default: return QString();
    }
}

// Keeps the main window's AButton on the picture popup: anchored to the popup's left
// and bottom edges while it is shown, given back to its owner when the popup hides.
class PopupButtonKeeper : public QObject {
public:
    // QRect::bottom() is top + height - 1, so the stored gap is one more than the free pixels
    // below the button. With a popup 200 high and a button at top 170, height 25, bottom is 194
    // and the gap is 6. The popup is the keeper's parent, so the keeper cannot outlive it.
    PopupButtonKeeper(QAbstractButton* button, QWidget* home, QWidget* popup, const QRect& bounds)
        : QObject(popup), m_button(button), m_home(home), m_left(bounds.left()),
          m_bottomGap(popup->height() - bounds.bottom())
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast holds because the filter is installed on the popup widget alone.
        auto* popup = static_cast<QWidget*>(watched);
        // The button moves only while it still belongs to this popup. In the example above, a
        // resize to 300 gives 300 - 6 - 25 + 1 = 270, so the bottom is 294 and the gap is again 6.
        if (event->type() == QEvent::Resize && m_button && m_button->parent() == popup) {
            m_button->move(m_left, popup->height() - m_bottomGap - m_button->height() + 1);
        } else if (event->type() == QEvent::Hide) {
            // If something else has already taken the button over, it must not be pulled back to
            // the old owner.
            if (m_button && m_button->parent() == popup) {
                m_button->hide();
                m_button->setParent(m_home);
            }
            // One keeper serves one showing of the popup; the next opening installs a new one.
            // Deletion is deferred because the object is still running its own event handler here.
            popup->removeEventFilter(this);
            deleteLater();
        }
        // The event is only observed, so the popup still handles its own resize and hide.
        return QObject::eventFilter(watched, event);
    }
private:
    // The button and its owner belong to the main window and may be destroyed before the popup;
    // QPointer then turns null instead of dangling.
    QPointer<QAbstractButton> m_button;
    QPointer<QWidget> m_home;
    int m_left;
    int m_bottomGap;
};

} // namespace

// --- module lookups ---

int TDataModule1::GetModuleIdByName(const QString& ModuleName)
{
    ado::Query* q = ADOQuery_SETINGS_GET_ID_MODULE;
    Reopen(*q, {{QStringLiteral("MODULE_NAME"), ModuleName}});
    // -1 stands for an unknown name, because 0 is itself a module id in this file. The value is
    // read before the query is closed.
    const int id = q->isEmpty() ? -1 : q->fieldByName(QStringLiteral("ID_MODULE")).asInteger();
    q->close();
    return id;
}

// Returns a null string when the module has no row, so callers must test for empty before using
// the name in SQL.
QString TDataModule1::GetModuleTableName(int ModuleId)
{
    ado::Query* q = ADOQuery_SETINGS_GET_TABLE_NAME_MODULE;
    Reopen(*q, {{QStringLiteral("ID_MODULE"), ModuleId}});
    const QString table = q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("MODULE_TABLE")).asString();
    q->close();
    return table;
}

// The column is created by a database function that receives everything as bound parameters.
// Nothing is caught here, so a refusal by the server reaches the caller as an exception.
void TDataModule1::AddCustomFieldColumn(int ModuleId, const QString& FieldName, const QString& TypeName,
                                        int CharCount)
{
    ado::Command ddl(ADOConnection1);
    ddl.setCommandText(QStringLiteral(
        "SELECT dbo.ADD_CUSTOM_FIELD_COLUMN(:ID_MODULE, :ADD_FIELD_NAME, :ADD_FIELD_TYPE, :CHAR_COUNT)"));
    ddl.paramByName(QStringLiteral("ID_MODULE")).setValue(ModuleId);
    ddl.paramByName(QStringLiteral("ADD_FIELD_NAME")).setValue(FieldName);
    ddl.paramByName(QStringLiteral("ADD_FIELD_TYPE")).setValue(TypeName);
    // The type is set explicitly because an empty QVariant carries none. A CharCount of 50 is sent
    // as 50, while 0 is sent as NULL, meaning no length was given.
    ado::Parameter& count = ddl.paramByName(QStringLiteral("CHAR_COUNT"));
    count.setDataType(QMetaType::Int);
    count.setValue(CharCount != 0 ? QVariant(CharCount) : QVariant());
    ddl.execute();
}

// Accepts an ASCII letter or underscore followed by up to 62 letters, digits or underscores. That
// is 63 characters in all, the length PostgreSQL keeps of an identifier. "Phone_1" passes;
// "1Phone", an empty name and a name with a space or Cyrillic letters do not. The builders skip
// registry rows that fail this test.
bool TDataModule1::IsValidCustomFieldName(const QString& Name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return identifier.match(Name).hasMatch();
}

// Accepts null, and a view that was never built reads as not built because the missing property
// converts to false.
bool TDataModule1::IsCustomFieldsBuilt(const QObject* View)
{
    return View && View->property(BuiltMark).toBool();
}

// Clears only the completion flag. The columns or rows and their marks stay, which lets the next
// builder call find the old ones and replace or hide them.
void TDataModule1::ForgetCustomFieldsBuild(QObject* View)
{
    if (View)
        View->setProperty(BuiltMark, false);
}

// --- editor choice ---

grid::EditorProperties TDataModule1::CustomFieldEditor(int Builder, int ModuleId, bool ListButton)
{
    // Reads the current record of the query shared by the builders, so the caller must have it
    // open and standing on the field's row. The query is not moved here.
    ado::Query* q = ADOQuery_SELECT_SETTING_ADD_FIELDS_MODULE;
    grid::EditorProperties editor;   // the grid's default text editor
    auto flag = [q](const char* column) { return q->fieldByName(QLatin1String(column)).asInteger(); };

    // the steps run in this order; a later step that applies replaces the editor
    if (flag("LOGIC_FIELD") == 1)
        editor = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);

    // the column builder copes with a registry made before links existed
    if (Builder != ColumnsBuilder || q->fieldIndex(QStringLiteral("HYPERLINK_FIELD")) >= 0) {
        // The flags are not exclusive and the last match wins: a field with both LOGIC_FIELD = 1
        // and HYPERLINK_FIELD = 1 becomes a link, not a check box.
        if (flag("HYPERLINK_FIELD") > 0) {
            editor = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
            editor.emptyText = QStringLiteral("[Web адрес]");
            // put only before an address that has no scheme of its own
            editor.prefix = QStringLiteral("http://");
            editor.linkColor = QColor(Qt::blue);
            editor.autoSelect = false;
        }
    }

    // When the view does not qualify for a button, the editor chosen so far is kept, so a list
    // field there normally remains plain text.
    if (flag("ID_LIST_SETTINGS_SPR") > 0 && ListButton) {
        editor = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        if (Builder == ColumnsBuilder) {
            // The module id is captured by value because the click comes long after the build has
            // ended. The column is worked out at click time from the sender.
            editor.onButtonClick = [this, ModuleId](QObject* sender, int) { PickColumnListValue(sender, ModuleId); };
        } else if (HasCardRowHandler(ModuleId)) {
            editor.onButtonClick = [this, ModuleId](QObject* sender, int) { PickCardRowListValue(sender, ModuleId); };
            editor.alwaysShowButton = true;
            // Modules 17 and 18 show a captioned button in cards and vertical grids alike, module
            // 20 only in a vertical grid.
            const bool textButton = ModuleId == 17 || ModuleId == 18 || (Builder == GridRowsBuilder && ModuleId == 20);
            if (textButton) {
                editor.buttons[0].kind = grid::EditorButton::Text;
                editor.buttons[0].caption = QStringLiteral("::Выбрать");
            }
        }
    }

    // Replacing the whole editor also drops any list button and its handler set above.
    if (flag("FULL_DATE_FIELD") > 0) {
        editor = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
        editor.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    }

    // Runs after the full-date step, so a field with both flags shows only hours and minutes.
    if (flag("TIME_FIELD") > 0) {
        editor = grid::EditorProperties::ofKind(grid::EditorKind::Time);
        editor.displayFormat = QStringLiteral("HH:mm");
    }

    // The last step, so an image flag overrides every other choice.
    if (flag("IMAGE_FIELD") > 0) {
        editor = grid::EditorProperties::ofKind(grid::EditorKind::Image);
        editor.graphicClassName = QStringLiteral("TdxSmartImage");
        editor.fileFilter = QStringLiteral("JPEG|*.jpg|PNG|*.png|BMP|*.bmp");
        editor.autoSize = false;
        if (Builder == ColumnsBuilder)
            editor.onPopup = [this, ModuleId](QObject* sender, QWidget* popup) {
                // ImageFieldPopup is not told the module, so it is remembered first; the apply
                // button needs it later to name the module in its error message.
                m_imagePopupModule = ModuleId;
                ImageFieldPopup(sender, popup);
            };
    }
    return editor;
}

// --- builders ---

bool TDataModule1::AddCustomFieldColumns(int ModuleId, grid::TableView* View)
{
    // a view built once keeps its columns; a build that failed on it is replaced whole
    if (KeepsItsBuild(View, [View](const QString& name) { return View->columnByName(name) != nullptr; })) {
        // The early return leaves the shared query untouched, yet still sets the member flag,
        // since that flag reports the latest call and not a particular view.
        CustomFieldsBuilt = true;
        return true;
    }
    // Cleared before any change, so a build that fails halfway leaves the view unmarked and the
    // next call starts again.
    View->setProperty(BuiltMark, false);
    for (grid::Column* column : View->columns())
        if (column->property(FieldModuleMark).isValid())
            View->removeColumn(column);

    QVariantList added;
    try {
        ado::Query* q = ADOQuery_SELECT_SETTING_ADD_FIELDS_MODULE;
        Reopen(*q, {{QStringLiteral("ID_MODULE"), ModuleId}});
        // The answer depends on the module and the view only, so it is worked out once for all
        // fields.
        const bool listButton = ColumnGetsListButton(ModuleId, View);
        for (q->first(); !q->eof(); q->next()) {
            const QString fieldName = q->fieldByName(QStringLiteral("ADD_FIELD_NAME")).asString();
            if (!IsValidCustomFieldName(fieldName))
                continue;
            // The view's name is put in front of the field's, so a view "V1" and a field "Phone"
            // give "V1Phone", and the same field can be shown on several views under different
            // names.
            grid::Column* column = View->addColumn(View->objectName() + fieldName);
            // Marked at once, before the steps that may throw, so that even a half-configured
            // column is recognised and removed by the next build.
            column->setProperty(FieldModuleMark, ModuleId);
            added << column->objectName();
            column->setFieldName(fieldName);
            column->setWidth(q->fieldByName(QStringLiteral("ADD_FIELD_SIZE")).asInteger());
            column->setCaption(q->fieldByName(QStringLiteral("ADD_FIELD_CAPTION")).asString());
            // Must be called while the query stands on this field's row, because the editor is
            // chosen from that record.
            column->setEditor(CustomFieldEditor(ColumnsBuilder, ModuleId, listButton));
            const QString type = q->fieldByName(QStringLiteral("ADD_FIELD_TYPE")).asString();
            if (type == QLatin1String("float") || type == QLatin1String("int"))   // case counts
                column->setFooterSummary(grid::SummaryKind::Sum);
        }
    } catch (const std::exception& e) {
        // Columns added before the failure stay on the view, without its completion mark, until
        // the next call removes them.
        CustomFieldsError[CustomFieldsGridError] = ExceptionText(e);
        CustomFieldsBuilt = false;
        return false;
    }
    MarkBuilt(View, added);
    CustomFieldsBuilt = true;
    return true;
}

// Works like the column builder, but failures are collected in a result instead of returning from
// the catch, so that endUpdate always balances beginUpdate.
bool TDataModule1::AddCustomFieldCardRows(int ModuleId, grid::CardView* View)
{
    if (KeepsItsBuild(View, [View](const QString& name) { return View->rowByName(name) != nullptr; })) {
        CustomFieldsBuilt = true;
        return true;
    }
    View->setProperty(BuiltMark, false);

    bool result = true;
    QVariantList added;
    View->beginUpdate();
    try {
        // Only marked rows are taken out; rows that belong to the card's own design carry no mark
        // and stay.
        for (grid::CardRow* row : View->rows())
            if (row->property(FieldModuleMark).isValid())
                View->removeRow(row);
        ado::Query* q = ADOQuery_SELECT_SETTING_ADD_FIELDS_MODULE;
        Reopen(*q, {{QStringLiteral("ID_MODULE"), ModuleId}});
        for (q->first(); !q->eof(); q->next()) {
            const QString fieldName = q->fieldByName(QStringLiteral("ADD_FIELD_NAME")).asString();
            if (!IsValidCustomFieldName(fieldName))
                continue;
            grid::CardRow* row = View->addRow(View->objectName() + fieldName);
            row->setProperty(FieldModuleMark, ModuleId);
            added << row->objectName();
            row->setFieldName(fieldName);
            row->setCaption(q->fieldByName(QStringLiteral("ADD_FIELD_CAPTION")).asString());
            // The list button is allowed on every card; which modules can react to it is settled
            // in CustomFieldEditor.
            row->setEditor(CustomFieldEditor(CardRowsBuilder, ModuleId, true));
            if (ModuleId == 17 || ModuleId == 18)
                if (q->fieldByName(QStringLiteral("ID_LIST_SETTINGS_SPR")).asInteger() > 0)
                    row->setCaptionAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    } catch (const std::exception& e) {
        CustomFieldsError[CustomFieldsCardError] = ExceptionText(e);
        result = false;
    }
    View->endUpdate();
    // The mark comes last and only on success, otherwise KeepsItsBuild would accept an incomplete
    // card.
    if (result)
        MarkBuilt(View, added);
    CustomFieldsBuilt = result;
    return result;
}

// Only the completion flag is checked here, not the names of the rows. After
// ForgetCustomFieldsBuild a new category and rows are added, and the earlier ones remain in the
// grid, hidden.
bool TDataModule1::AddCustomFieldGridRows(int ModuleId, grid::VerticalGrid* Grid)
{
    if (IsCustomFieldsBuilt(Grid)) {
        CustomFieldsBuilt = true;
        return true;
    }
    // rows of a build that failed cannot be taken out of a vertical grid: they are hidden
    for (grid::VerticalGridRow* row : Grid->rows())
        if (row->property(FieldModuleMark).isValid())
            row->setVisible(false);

    bool result = true;
    try {
        ado::Query* q = ADOQuery_SELECT_SETTING_ADD_FIELDS_MODULE;
        Reopen(*q, {{QStringLiteral("ID_MODULE"), ModuleId}});
        // Leaving here keeps an empty category off the grid. The grid is not marked either, so the
        // next call asks the registry again.
        if (q->isEmpty())
            return true;
        grid::VerticalGridRow* category = Grid->addCategory(QStringLiteral("Дополнительно"));
        // The category carries the mark too, so a later rebuild hides the heading together with
        // its rows.
        category->setProperty(FieldModuleMark, ModuleId);
        for (q->first(); !q->eof(); q->next()) {
            const QString fieldName = q->fieldByName(QStringLiteral("ADD_FIELD_NAME")).asString();
            if (!IsValidCustomFieldName(fieldName))
                continue;
            grid::VerticalGridRow* row = Grid->addEditorRow(category, Grid->objectName() + fieldName);
            row->setProperty(FieldModuleMark, ModuleId);
            row->setHeaderAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->setFieldName(fieldName);
            row->setCaption(q->fieldByName(QStringLiteral("ADD_FIELD_CAPTION")).asString());
            row->setEditor(CustomFieldEditor(GridRowsBuilder, ModuleId, true));
        }
    } catch (const std::exception& e) {
        // Shares the error slot with the card builder, so the text there is from whichever of the
        // two failed last.
        CustomFieldsError[CustomFieldsCardError] = ExceptionText(e);
        result = false;
    }
    if (result)
        Grid->setProperty(BuiltMark, true);
    CustomFieldsBuilt = result;
    return result;
}

// --- picture popup of image columns ---

void TDataModule1::ImageFieldPopup(QObject* Sender, QWidget* Popup)
{
    try {
        // the picture belongs to the row of the view whose editor opened the popup
        grid::TableView* view = grid::TableView::ownerOfEditor(Sender);
        // Stored before the early returns, so a data set from an earlier popup is never left
        // behind. Null makes the apply handler fall back to the active page.
        m_imagePopupDataSet = view ? view->dataSet() : nullptr;
        if (!Popup || !MainWindowLink)
            return;
        // There is a single such button, owned by the main window and lent to the popup while it
        // is shown.
        QAbstractButton* button = MainWindowLink->AButton();
        if (!button)
            return;
        // the button takes the place of the popup's third control, which keeps its room
        Popup->adjustSize();
        QRect bounds;
        const QList<QWidget*> controls = Popup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Only direct children count, and the third has index 2. The button itself is excluded,
        // since on a repeated opening it may already be a child of the popup and must not be
        // hidden as the control it replaces.
        if (controls.size() >= 3 && controls.at(2) != button) {
            QWidget* third = controls.at(2);
            QSizePolicy policy = third->sizePolicy();
            // Without this the layout would close the gap when the control is hidden, and the
            // button would cover its neighbours.
            policy.setRetainSizeWhenHidden(true);
            third->setSizePolicy(policy);
            bounds = third->geometry();
            third->hide();
        } else {
            // With no third control the button goes to the lower left corner: a popup 200 high and
            // a size hint 25 high give a top of 175.
            bounds = QRect(QPoint(0, Popup->height() - button->sizeHint().height()), button->sizeHint());
        }
        // The owner has to be read before setParent below changes it. If the button is already on
        // the popup, a keeper is not added a second time.
        QWidget* home = button->parentWidget();
        if (home != Popup)
            Popup->installEventFilter(new PopupButtonKeeper(button, home, Popup, bounds));
        // Qt hides a widget when its parent changes, and its position is relative to the parent,
        // so the geometry and show() must come after this.
        button->setParent(Popup);
        button->setGeometry(bounds);
        button->raise();
        button->setText(QStringLiteral("&Применить"));
        // The button is reused on each opening; without dropping the earlier connection one click
        // would save once per opening. This removes every link from its released signal to this
        // data module.
        QObject::disconnect(button, &QAbstractButton::released, this, nullptr);
        connect(button, &QAbstractButton::released, this, [this, button] { ImageFieldApplyMouseUp(button); });
        button->show();
    } catch (...) {
        // the popup works without its apply button
    }
}

// Saves the record whose picture was edited, using the data set and module remembered when the
// popup opened.
void TDataModule1::ImageFieldApplyMouseUp(QObject* /*Sender*/)
{
    ado::DataSet* dataSet = m_imagePopupDataSet;
    QString caption = ImageModuleCaption(m_imagePopupModule);
    // The active page is consulted only for what is missing, and each gap is filled on its own: a
    // known data set with an unnamed module keeps the data set and borrows just the caption.
    if (MainWindowLink && (!dataSet || caption.isEmpty())) {
        const TMainWindowLink::TActivePageList page = MainWindowLink->ActivePageList();
        if (!dataSet)
            dataSet = page.DataSet;
        if (caption.isEmpty())
            caption = page.ModuleCaption;
    }
    if (!dataSet)
        return;
    try {
        // post() needs a data set in edit or insert mode. One already being edited is posted as it
        // is, so its other pending changes are saved along with the picture.
        if (dataSet->state() == ado::DataSetState::Browse)
            dataSet->edit();
        dataSet->post();
    } catch (const std::exception&) {
        ShowInfoMessage(QStringLiteral("НЕ удалось сохранить изображение в модуле [") + caption + QStringLiteral("]!"));
    }
}

// --- reference lists ---

void TDataModule1::ShowReferenceList(int ListId, bool Selectable, ado::DataSet* TargetDataSet, QWidget* TargetControl,
                                     std::optional<ado::Field> TargetField, QWidget* TargetControl2)
{
    // The SQL text is copied out and the query closed before the window opens, so the shared query
    // is not held while the user chooses.
    ado::Query* q = ADOQuery_SETTINGS_GET_SQL_SPR;
    Reopen(*q, {{QStringLiteral("ID"), ListId}});
    const QString sql = q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("SQL_TEXT")).asString();
    q->close();
    if (sql.isEmpty()) {
        ShowInfoMessage(QStringLiteral("Вызов справочника прерван, в списке настроек не найден [текст SQL скрипта] "
                                       "для данного справочника."));
        return;
    }
    // both controls receive the same text; the window's first target is the caller's second
    if (NeighbourServices().ShowReferenceListWindow)
        NeighbourServices().ShowReferenceListWindow(sql, Selectable, TargetDataSet, TargetControl2, TargetField,
                                                    TargetControl);
}

// Common end of the three pick workers: finds the list assigned to the field in the module and
// opens it with the field as target. PlainZeroMessage only selects how the refusal is shown.
void TDataModule1::PickListTail(const QString& FieldName, int ModuleId, ado::DataSet* DataSet, bool PlainZeroMessage)
{
    ado::Query* q = ADOQuery_SETTINGS_GET_ID_SPR;
    Reopen(*q, {{QStringLiteral("ADD_FIELD_NAME"), FieldName}, {QStringLiteral("ID_MODULE"), ModuleId}});
    // deleted and disabled fields count: a field still shown keeps its list
    const int listId = q->isEmpty() ? 0 : q->fieldByName(QStringLiteral("ID_LIST_SETTINGS_SPR")).asInteger();
    // Zero covers both a field with no registry row and a row with no list assigned. No controls
    // are passed on, so the choice is directed at the data set's field alone.
    if (listId != 0) {
        ShowReferenceList(listId, true, DataSet, nullptr, DataSet->fieldByName(FieldName), nullptr);
        return;
    }
    const QString text = QStringLiteral("Вызов справочника прерван, не определен назначенный справочник.");
    if (PlainZeroMessage)
        ShowPlainMessage(text);
    else
        ShowInfoMessage(text);
}

// Finds the field from the view that owns the clicked editor. The column being edited is preferred
// to the focused one, which serves when no editor column is reported.
void TDataModule1::PickColumnListValue(QObject* Sender, int ModuleId)
{
    grid::TableView* view = Sender ? grid::TableView::ownerOfEditor(Sender) : nullptr;
    grid::Column* column = view ? (view->editorColumn() ? view->editorColumn() : view->focusedColumn()) : nullptr;
    if (!view || !column || !view->dataSet()) {
        ShowInfoMessage(NoSourceText);
        return;
    }
    // the cell's editor is done before the list writes the row
    view->hideEditor();
    PickListTail(column->fieldName(), ModuleId, view->dataSet(), false);
}

// Serves both cards and vertical grids. The two locals stay empty unless every check passes, so
// the single test at the end covers a missing owner, no focused row and a row without a button
// editor.
void TDataModule1::PickCardRowListValue(QObject* Sender, int ModuleId)
{
    QString fieldName;
    ado::DataSet* dataSet = nullptr;
    if (grid::CardView* card = Sender ? grid::CardView::ownerOfEditor(Sender) : nullptr) {
        grid::CardRow* row = card->focusedRow();
        if (row && row->editor().kind == grid::EditorKind::ButtonEdit) {
            fieldName = row->fieldName();
            dataSet = card->dataSet();
        }
    } else if (grid::VerticalGrid* vgrid = Sender ? grid::VerticalGrid::ownerOfEditor(Sender) : nullptr) {
        // the requisites windows: the focused editor row of the vertical grid
        grid::VerticalGridRow* row = vgrid->focusedRow();
        // Category rows can have the focus too but have no field to fill, so the row kind is
        // checked first.
        if (row && row->kind() == grid::VerticalGridRow::Editor
            && row->editor().kind == grid::EditorKind::ButtonEdit) {
            fieldName = row->fieldName();
            dataSet = vgrid->dataSet();
        }
    }
    if (fieldName.isEmpty() || !dataSet) {
        ShowInfoMessage(NoSourceText);
        return;
    }
    PickListTail(fieldName, ModuleId, dataSet, false);
}

// For editors on card layouts, which have no owning view: the data source and field name are read
// from the sender's properties. The cast gives null when the property is missing or holds another
// kind of object, and the user then gets a message.
void TDataModule1::PickCustomFieldValue(QObject* Sender, int ModuleId)
{
    auto* source = Sender ? qobject_cast<ado::DataSource*>(Sender->property("DataSource").value<QObject*>()) : nullptr;
    const QString fieldName = Sender ? Sender->property("DataField").toString() : QString();
    if (!source || !source->dataSet() || fieldName.isEmpty()) {
        ShowInfoMessage(NoSourceText);
        return;
    }
    PickListTail(fieldName, ModuleId, source->dataSet(), true);
}

// --- button-click handlers, one per module id ---

#define TAVRIN_PICK_HANDLER(Worker, Module) \
    void TDataModule1::Worker##Module(QObject* Sender, int /*ButtonIndex*/) { Worker(Sender, Module); }

// The macro pastes the number into the method name and passes the same number as the module, so
// the two cannot differ: the first line defines PickColumnListValue0, which calls
// PickColumnListValue(Sender, 0). The button index is dropped. A new module needs a line here and
// a declaration in the class. AddCustomFieldItems uses the PickCustomFieldValue group.
TAVRIN_PICK_HANDLER(PickColumnListValue, 0)
TAVRIN_PICK_HANDLER(PickColumnListValue, 1)
TAVRIN_PICK_HANDLER(PickColumnListValue, 2)
TAVRIN_PICK_HANDLER(PickColumnListValue, 3)
TAVRIN_PICK_HANDLER(PickColumnListValue, 4)
TAVRIN_PICK_HANDLER(PickColumnListValue, 5)
TAVRIN_PICK_HANDLER(PickColumnListValue, 6)
TAVRIN_PICK_HANDLER(PickColumnListValue, 12)
TAVRIN_PICK_HANDLER(PickColumnListValue, 14)
TAVRIN_PICK_HANDLER(PickColumnListValue, 15)
TAVRIN_PICK_HANDLER(PickColumnListValue, 16)
TAVRIN_PICK_HANDLER(PickColumnListValue, 17)
TAVRIN_PICK_HANDLER(PickColumnListValue, 18)
TAVRIN_PICK_HANDLER(PickColumnListValue, 20)
TAVRIN_PICK_HANDLER(PickColumnListValue, 21)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 0)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 1)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 2)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 3)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 4)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 5)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 6)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 14)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 17)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 18)
TAVRIN_PICK_HANDLER(PickCardRowListValue, 20)
TAVRIN_PICK_HANDLER(PickCustomFieldValue, 1)
TAVRIN_PICK_HANDLER(PickCustomFieldValue, 2)
TAVRIN_PICK_HANDLER(PickCustomFieldValue, 3)
TAVRIN_PICK_HANDLER(PickCustomFieldValue, 4)
TAVRIN_PICK_HANDLER(PickCustomFieldValue, 5)
TAVRIN_PICK_HANDLER(PickCustomFieldValue, 6)
TAVRIN_PICK_HANDLER(PickCustomFieldValue, 14)
TAVRIN_PICK_HANDLER(PickCustomFieldValue, 20)

#undef TAVRIN_PICK_HANDLER
