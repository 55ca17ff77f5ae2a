/*
 * Runs a keyword search over a list that another window shows. The caller sets the list query, its
 * view and the search kind. Showing the dialog fills the column choices from that view, and the
 * search button or Enter rebuilds the list's SQL with one more condition and reopens it. Three
 * search routines share the kind's base text from ListText and finish in OpenList, which also
 * drives the caller's result strip. A map filled with the column choices later decides between a
 * substring match and equality, so the columns must be filled before a search runs.
 */
#include "Tfrm_Filter2.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_Filtr.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Filter2.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSignalBlocker>

Tfrm_Filter2* frm_Filter2 = nullptr;

namespace {

const QString NoColumn = QStringLiteral("Не удалось определить, столбец фильтрации.");
const QString WrongType = QStringLiteral("Ошибка создания фильтра, не верный тип данных: ");

// a field name that may stand in SQL text as it is
bool isIdentifier(const QString& name)
{
    // Column names are concatenated into the SQL, since a bound parameter can't stand for a name.
    // The pattern is anchored at both ends, so "ID_COMPANY" passes while "COMPANY.NAME" is refused
    // for its dot and "1NAME" for its leading digit.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// the fields of a dataset: those it has while open, else those its query would give
std::vector<ado::FieldDef> fieldsOf(ado::DataSet* dataSet)
{
    if (!dataSet)
        return {};
    if (dataSet->active())
        return dataSet->fieldDefs();
    // A closed dataset can be described only through its query text, so a closed dataset of
    // another class, a blank text or a missing connection gives an empty list, and with it no
    // column to search.
    auto* query = qobject_cast<ado::Query*>(dataSet);
    if (!query || query->SQL().text().trimmed().isEmpty() || !query->connection())
        return {};
    try {
        return query->describeFields();
    } catch (const ado::Error&) {
        return {};   // a text that cannot be described offers no column
    }
}

// editors under which a value can be typed and compared: text, memo, hyperlink and
// button editors without a lookup list (a plain text editor is every column's default)
bool searchableEditor(const grid::EditorProperties& editor)
{
    // A lookup list rules the column out whatever its editor kind, so this test must come before
    // the switch.
    if (!editor.lookupItems.isEmpty())
        return false;
    switch (editor.kind) {
    case grid::EditorKind::Text:
    case grid::EditorKind::Memo:
    case grid::EditorKind::HyperLink:
    case grid::EditorKind::ButtonEdit:
        return true;
    default:
        return false;
    }
}

void setTicked(QCheckBox* box, bool ticked)
{
    if (!box)
        return;
    // Signals are blocked while the tick changes, so handlers connected to the box's toggling
    // don't run when the search itself sets it; they react to the user's clicks only.
    const QSignalBlocker quiet(box);
    box->setChecked(ticked);
}

// Turns "abc" into "%abc%". An empty text becomes "%%", which under LIKE matches every value
// except NULL.
QString contains(const QString& text) { return QLatin1Char('%') + text + QLatin1Char('%'); }

} // namespace

Tfrm_Filter2::Tfrm_Filter2(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_Filter2>())
{
    ui->setupUi(this);
    // The dialog is the parent, so the query is destroyed with it. Without a data module the query
    // is created with no connection.
    ADOQuery_select_properties = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_select_properties->setObjectName(QStringLiteral("ADOQuery_select_properties"));
    ADOQuery_select_properties->setSql(QStringLiteral(
        "SELECT DISTINCT PROPERTIES_PROGECT FROM LIST_PROPERTIES_PROGECT_COMPANY ORDER BY PROPERTIES_PROGECT"));
    ADOQuery_select_properties->setReadOnly(true);

    connect(ui->dxBarLargeButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    // Enter in a value box starts the same search as the button, so both ways go through the
    // choice made in cxButton1Click.
    for (QLineEdit* edit : {ui->cxTextEdit1, ui->TextEdit_Param, ui->cxTextEditTovarValue})
        connect(edit, &QLineEdit::returnPressed, this, [this] { cxButton1Click(); });
    connect(ui->CheckBox_Param, &QCheckBox::toggled, this, [this] { CheckBox_ParamPropertiesChange(); });
    connect(ui->cxCheckBoxFoundInGood, &QCheckBox::toggled, this, [this] { cxCheckBoxFoundInGoodPropertiesChange(); });
}

Tfrm_Filter2::~Tfrm_Filter2()
{
    // The global is cleared only if it still points to this dialog; destroying another instance
    // must not drop a pointer to a living one.
    if (frm_Filter2 == this)
        frm_Filter2 = nullptr;
}

void Tfrm_Filter2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Running FormShow on them would refill the boxes and lose the column the user had
    // chosen.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_Filter2::FormShow()
{
    // The parameter editors start disabled for every kind; only kind 3 enables the tick box, and
    // ticking it enables the other two through SwitchSearch.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->CheckBox_Param, ui->TextEdit_Param, ui->LookupComboBox_Param})
        w->setEnabled(false);
    FillSearchColumns(SourceView, ui->LookupComboBox_collumn, ListQuery);
    if (SearchKind == 3) {
        ui->cxGroupBoxProject->show();
        // the parameter's editors wait until the box is ticked
        ui->CheckBox_Param->setEnabled(true);
        // The query is needed only to fill the box, so it is closed straight after; each showing
        // reads the parameter names again.
        DataModule1->FillComboFromQuery(ADOQuery_select_properties, ui->LookupComboBox_Param,
                                        QStringLiteral("PROPERTIES_PROGECT"));
        ADOQuery_select_properties->close();
        // The width is kept and only the height changes: 240 where a second group of search fields
        // is shown, 140 otherwise.
        resize(width(), 240);
    } else if (SearchKind == 6) {
        FillSearchColumns(DetailView, ui->cxComboBoxTovarFieldName, DetailQuery);
        ui->cxGroupBoxTovar->show();
        resize(width(), 240);
    } else {
        resize(width(), 140);
    }
}

// Offers a column only if it passes every test: customizable, a plain field name, a stored field
// of the dataset and an editor whose values can be typed. Each item carries its column object,
// which ColumnOfItem reads back, so the search doesn't depend on the caption shown.
void Tfrm_Filter2::FillSearchColumns(grid::TableView* View, QComboBox* ComboBox, ado::DataSet* Query)
{
    if (!View || !ComboBox)
        return;
    ComboBox->clear();
    const std::vector<ado::FieldDef> fields = fieldsOf(Query);
    for (grid::Column* column : View->columns()) {
        if (!column->customizable())
            continue;
        const QString name = column->fieldName();
        if (name.isEmpty() || !isIdentifier(name))
            continue;
        // Names are compared without regard to case, so a view column "ID_COMPANY" finds a field
        // reported as "id_company".
        const auto field = std::find_if(fields.begin(), fields.end(), [&name](const ado::FieldDef& f) {
            return f.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A calculated field is worked out on the client and has no counterpart in the server's
        // SELECT, so a condition on it would make the query fail.
        if (field == fields.end() || field->calculated)
            continue;
        if (!searchableEditor(column->editor()))
            continue;
        const QString caption = column->caption();
        // An empty caption, a single space or "::" tells the user nothing in a list of choices, so
        // the alternate caption takes its place.
        QString text = caption.isEmpty() || caption == QLatin1String(" ") || caption == QLatin1String("::")
                           ? column->alternateCaption()
                           : caption;
        if (text.isEmpty())
            text = name;   // a column with neither caption is named by its field
        ComboBox->addItem(text, QVariant::fromValue<QObject*>(column));
        // Remembers whether the field holds text; SearchesByContains and FieldExpression read this
        // later, when the dataset may already be closed. The list and the goods columns share the
        // one map, keyed by column object.
        m_textFields.insert(column, field->type == QMetaType::QString);
    }
    if (ComboBox->count() > 0)
        ComboBox->setCurrentIndex(0);
}

grid::Column* Tfrm_Filter2::ColumnOfItem(const QComboBox* ComboBox)
{
    if (!ComboBox || ComboBox->currentIndex() < 0)
        return nullptr;
    // Gives null when nothing is selected or the item holds no column; callers must test for it
    // before using the result.
    return qobject_cast<grid::Column*>(ComboBox->currentData().value<QObject*>());
}

void Tfrm_Filter2::CheckBox_ParamPropertiesChange()
{
    SwitchSearch(ui->CheckBox_Param->isChecked(), ui->TextEdit_Param, ui->LookupComboBox_Param);
}

void Tfrm_Filter2::cxCheckBoxFoundInGoodPropertiesChange()
{
    SwitchSearch(ui->cxCheckBoxFoundInGood->isChecked(), ui->cxTextEditTovarValue, ui->cxComboBoxTovarFieldName);
}

// Keeps the two searches exclusive: ticking the box disables the ordinary text and column boxes
// and enables the pair passed in, and clearing it does the reverse. The same tick is what
// cxButton1Click tests, so the enabled fields are the ones that are read.
void Tfrm_Filter2::SwitchSearch(bool Other, QWidget* Value, QWidget* Choice)
{
    ui->cxTextEdit1->setEnabled(!Other);
    ui->LookupComboBox_collumn->setEnabled(!Other);
    Value->setEnabled(Other);
    Choice->setEnabled(Other);
}

// Column must not be null. Text fields and memo columns are matched by substring, the rest by
// equality: a numeric field under a text editor gives "= :SEARCH_TEXT", the same field under a
// memo gives LIKE.
bool Tfrm_Filter2::SearchesByContains(grid::Column* Column) const
{
    return m_textFields.value(Column) || Column->editorKind() == grid::EditorKind::Memo;
}

QString Tfrm_Filter2::FieldExpression(grid::Column* Column) const
{
    // a memo over a value that is not text is compared by its text
    if (SearchesByContains(Column) && !m_textFields.value(Column))
        return QStringLiteral("CAST(") + Column->fieldName() + QStringLiteral(" AS text)");
    return Column->fieldName();
}

// Collects the parts a search starts from: the base SELECT, the filter to append and, for the
// module kinds, a note of where the text came from. Each search reads them anew, so conditions of
// an earlier search don't pile up.
Tfrm_Filter2::TListText Tfrm_Filter2::ListText() const
{
    TListText t;
    switch (SearchKind) {
    case 2: case 3: case 4: case 5: case 6: case 20:
        t.base = frm_MainWindow->LoadModuleMainSql(SearchKind, ListQuery);
        t.filter = DataModule1->ReadFilterOf(SearchKind);
        t.origin = QStringLiteral("SETTING_MODULE_SQL.MAIN_SQL (модуль %1)").arg(SearchKind);
        break;
    case 40:
        t.base = frm_MainWindow->SqlAttachedFiles;
        t.filter = DataModule1->ReadFilterOf(1);
        break;
    case 41: case 42: case 43:
        // Kinds 41, 42 and 43 map to indexes 0, 1 and 2 of the pivot report's texts. No filter is
        // added for them.
        t.base = frm_MainWindow->PivotReportSqlTexts.at(size_t(SearchKind - 41));
        break;
    default:
        break;
    }
    return t;
}

void Tfrm_Filter2::cxButton1Click()
{
    if (!ListQuery)
        return;
    // A tick counts only together with its own kind; in every other case the search goes by the
    // selected list column.
    if (SearchKind == 3 && ui->CheckBox_Param->isChecked())
        SearchProjectParameter();
    else if (SearchKind == 6 && ui->cxCheckBoxFoundInGood->isChecked())
        SearchGoods();
    else
        SearchColumn();
}

// Finds projects having a parameter with exactly the chosen name and a value containing the typed
// text. The condition is appended with AND, so the base text and filter must already contain a
// WHERE clause that it can extend.
void Tfrm_Filter2::SearchProjectParameter()
{
    const QString name = ui->LookupComboBox_Param->currentText();
    const QString value = contains(ui->TextEdit_Param->text());
    const TListText list = ListText();
    ListQuery->close();
    ado::SqlText& sql = ListQuery->SQL();
    sql.clear();
    sql << list.base << list.filter
        << QStringLiteral("AND LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY IN (SELECT ID_LIST_PROJECT_COMPANY FROM "
                          "LIST_PROPERTIES_PROGECT_COMPANY WHERE PROPERTIES_PROGECT = :PROPERTY_NAME AND "
                          "VALUES_PROPERTIES_PROGECT LIKE :PROPERTY_VALUE)");
    ListQuery->setReadOnlyText(list.origin);
    ListQuery->paramByName(QStringLiteral("PROPERTY_NAME")).setValue(name);
    ListQuery->paramByName(QStringLiteral("PROPERTY_VALUE")).setValue(value);
    if (DetailQuery) {
        // the parameters of the projects found; the projects page opens it with the list
        DetailQuery->close();
        ado::SqlText& detail = DetailQuery->SQL();
        detail.clear();
        // The subquery reads the parameter table again under the alias s, apart from the outer
        // one. It picks projects rather than parameter rows, so a project found by one parameter
        // is listed with all its parameters.
        detail << QStringLiteral("SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY    INNER JOIN LIST_PROJECT_COMPANY ON "
                                 "(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = "
                                 "LIST_PROPERTIES_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY)    INNER JOIN COMPANY ON "
                                 "(COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY) ")
               << QStringLiteral("WHERE LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY IN (SELECT s.ID_LIST_PROJECT_COMPANY "
                                 "FROM LIST_PROPERTIES_PROGECT_COMPANY s WHERE s.PROPERTIES_PROGECT = :PROPERTY_NAME AND "
                                 "s.VALUES_PROPERTIES_PROGECT LIKE :PROPERTY_VALUE)")
               << QStringLiteral("order by LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY, "
                                 "ID_LIST_PROPERTIES_PROGECT_COMPANY");
        DetailQuery->setReadOnlyText(QString());
        DetailQuery->paramByName(QStringLiteral("PROPERTY_NAME")).setValue(name);
        DetailQuery->paramByName(QStringLiteral("PROPERTY_VALUE")).setValue(value);
    }
    if (ResultLabel)
        ResultLabel->setText(QStringLiteral("Внимание, активирован фильтр по параметру: ") + name);
    OpenList();
}

// Finds stock documents that have at least one matching goods line. The goods text is nested as a
// subquery, and both statements are left open after the field name; AppendGoodsCondition adds the
// comparison and the closing parenthesis. An empty value or an unusable column ends the search
// before the list is touched.
void Tfrm_Filter2::SearchGoods()
{
    grid::Column* column = ColumnOfItem(ui->cxComboBoxTovarFieldName);
    if (!column || ui->cxTextEditTovarValue->text().isEmpty() || !isIdentifier(column->fieldName()))
        return;
    const QString field = FieldExpression(column);
    const QString goods = frm_MainWindow->SqlStockGoodsLines;
    const TListText list = ListText();
    ListQuery->close();
    ado::SqlText& sql = ListQuery->SQL();
    sql.clear();
    sql << list.base << list.filter
        << QStringLiteral(" AND ID_LIST_STOCK_DOC in (select distinct ID_LIST_STOCK_DOC from (") + goods
               + QStringLiteral(") as s where ") + field;
    ListQuery->setReadOnlyText(list.origin);
    if (DetailQuery) {
        // the goods lines found; the stock page opens them with the list
        DetailQuery->close();
        ado::SqlText& detail = DetailQuery->SQL();
        detail.clear();
        // The goods text appears twice: outside, with the list's filter, it supplies the lines to
        // show, and inside, as s, it picks the keys of matching lines. The detail thus shows only
        // matching lines, not every line of the documents found.
        detail << goods << list.filter
               << QStringLiteral(" AND LIST_STOCK_DOC_TOVAR.ID_LIST_STOCK_DOC_TOVAR in (select distinct "
                                 "ID_LIST_STOCK_DOC_TOVAR from (") + goods + QStringLiteral(") as s where ") + field;
        DetailQuery->setReadOnlyText(QString());
    }
    AppendGoodsCondition(column);
    // The order clause can be added only now, after AppendGoodsCondition has closed the subquery;
    // placed earlier it would end up inside the unfinished condition.
    if (DetailQuery)
        DetailQuery->SQL() << QStringLiteral(
            "order by \tLIST_STOCK_DOC_TOVAR.ID_LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR.ID_LIST_STOCK_DOC_TOVAR");
    if (ResultLabel)
        ResultLabel->setText(QStringLiteral("Внимание активирован фильтр по столбцу товара: ")
                             + ui->cxComboBoxTovarFieldName->currentText());
    OpenList();
}

void Tfrm_Filter2::AppendGoodsCondition(grid::Column* Column)
{
    const bool like = SearchesByContains(Column);
    const QString text = ui->cxTextEditTovarValue->text();
    for (ado::Query* q : {ListQuery.data(), DetailQuery.data()}) {
        if (!q)
            continue;
        // Completes the text begun in SearchGoods, for example "... as s where NAME" plus " LIKE
        // :GOODS_TEXT)". The text comes before the value, so the placeholder exists when its
        // parameter is looked up. Both queries get the same value, keeping documents and lines in
        // step.
        q->SQL() << (like ? QStringLiteral(" LIKE :GOODS_TEXT)") : QStringLiteral(" = :GOODS_TEXT)"));
        q->paramByName(QStringLiteral("GOODS_TEXT")).setValue(like ? contains(text) : text);
    }
}

void Tfrm_Filter2::SearchColumn()
{
    grid::Column* column = ColumnOfItem(ui->LookupComboBox_collumn);
    if (!column || !isIdentifier(column->fieldName())) {
        DataModule1->ShowInfoMessage(NoColumn);
        return;
    }
    const bool like = SearchesByContains(column);
    const QString text = ui->cxTextEdit1->text();
    const TListText list = ListText();
    ListQuery->close();
    ado::SqlText& sql = ListQuery->SQL();
    sql.clear();
    // The whole list text becomes a derived table named data, so the condition can use the field
    // name as the list outputs it, including aliases and computed columns, without knowing which
    // table it comes from. Searching "abc" in a text field NAME ends in "where NAME LIKE
    // :SEARCH_TEXT" with "%abc%" bound.
    sql << QStringLiteral("select * from (") << list.base << list.filter << QStringLiteral(") as data")
        << QStringLiteral("\twhere ") + FieldExpression(column)
               + (like ? QStringLiteral(" LIKE :SEARCH_TEXT") : QStringLiteral(" = :SEARCH_TEXT"));
    ListQuery->setReadOnlyText(list.origin);
    ListQuery->paramByName(QStringLiteral("SEARCH_TEXT")).setValue(like ? contains(text) : text);
    // A pivot report text may contain an ID_MANAGER parameter of its own. It is looked up rather
    // than assumed, and set only when the caller gave a positive id.
    if (SearchKind >= 41 && SearchKind <= 43 && ReportManagerId > 0)
        if (ado::Parameter* manager = ListQuery->parameters().findParam(QStringLiteral("ID_MANAGER")))
            manager->setValue(ReportManagerId);
    if (ResultLabel)
        ResultLabel->setText(ui->LookupComboBox_collumn->currentText());
    OpenList();
}

// Shared last step of the three searches; the SQL and parameters must be complete by now. The
// strip and the cancel tick are set first and taken back if opening fails, for example when typed
// text can't be compared with a numeric field. After a failure the list stays closed, because the
// search closed it beforehand.
void Tfrm_Filter2::OpenList()
{
    if (ResultPanel)
        ResultPanel->show();
    setTicked(CancelCheckBox, true);
    try {
        ListQuery->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(WrongType + ExceptionText(e));
        if (ResultPanel)
            ResultPanel->hide();
        setTicked(CancelCheckBox, false);
    }
}

// --- the fields as properties ---

QObject* Tfrm_Filter2::sourceViewObject() const { return SourceView.data(); }
// The setters cast to the expected class, so an object of another class stores null. The searches
// then skip that part, and without a list query the button does nothing.
void Tfrm_Filter2::setSourceViewObject(QObject* o) { SourceView = qobject_cast<grid::TableView*>(o); }
QObject* Tfrm_Filter2::listQueryObject() const { return ListQuery.data(); }
void Tfrm_Filter2::setListQueryObject(QObject* o) { ListQuery = qobject_cast<ado::Query*>(o); }
QObject* Tfrm_Filter2::detailQueryObject() const { return DetailQuery.data(); }
void Tfrm_Filter2::setDetailQueryObject(QObject* o) { DetailQuery = qobject_cast<ado::Query*>(o); }
QObject* Tfrm_Filter2::detailViewObject() const { return DetailView.data(); }
void Tfrm_Filter2::setDetailViewObject(QObject* o) { DetailView = qobject_cast<grid::TableView*>(o); }
QObject* Tfrm_Filter2::resultLabelObject() const { return ResultLabel.data(); }
void Tfrm_Filter2::setResultLabelObject(QObject* o) { ResultLabel = qobject_cast<QLabel*>(o); }
QObject* Tfrm_Filter2::resultPanelObject() const { return ResultPanel.data(); }
void Tfrm_Filter2::setResultPanelObject(QObject* o) { ResultPanel = qobject_cast<QWidget*>(o); }
QObject* Tfrm_Filter2::cancelCheckBoxObject() const { return CancelCheckBox.data(); }
void Tfrm_Filter2::setCancelCheckBoxObject(QObject* o) { CancelCheckBox = qobject_cast<QCheckBox*>(o); }

namespace mainwindow {
// Registers both windows by class name together with the address of their global pointer. The
// destructor resets frm_Filter2 to null, so code using that pointer must check it first.
void InstallSearchWindows()
{
    InstallWindowHook<Tfrm_Filter2>(QStringLiteral("Tfrm_Filter2"), &frm_Filter2);
    InstallWindowHook<Tfrm_Filtr>(QStringLiteral("Tfrm_Filtr"), &frm_Filtr);
}
} // namespace mainwindow
