/*
 * Shows a modal picker of documents, with the lines of the focused document below, narrowed to one
 * counterparty or by a keyword search. PickFor hands the mode, counterparty and data sets to the
 * window. The first show runs FormShow, which opens the lists and restores the grid layout.
 * Search, reset and filter handlers all end in OpenLists, which rebuilds the SQL of both queries
 * with one shared condition, so documents and lines stay under the same restriction. Double click,
 * Enter in the grid and the button lead to ToolButton1Click, and closing saves the layout once.
 */
#include "Tfrm_SetDocNaOsnov.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SetDocNaOsnov.h"
#include <QKeyEvent>
#include <QShowEvent>
#include <QTableView>

Tfrm_SetDocNaOsnov* frm_SetDocNaOsnov = nullptr;

// The order is a contract: the combo box index goes straight to KeywordCondition, and index 2 is
// also tested by number in suiEdit1PropertiesButtonClick. Reordering these texts means changing
// both places.
const QStringList Tfrm_SetDocNaOsnov::SearchAreas = {QStringLiteral(" Номер"), QStringLiteral(" Тип"),
                                                     QStringLiteral(" Сумма"), QStringLiteral(" Дата"),
                                                     QStringLiteral(" Ответственный")};
const QString Tfrm_SetDocNaOsnov::NoAreaText = QStringLiteral("Не указана область поиска, укажите и повторите поиск.");
const QString Tfrm_SetDocNaOsnov::CopyFailedText =
    QStringLiteral("Не удалось скопировать список услуг, товаров из выбранного Вами документа ");

namespace {

const QString DocKey = QStringLiteral("ID_DOC");
const QString CompanyParam = QStringLiteral("ID_COMPANY");
const QString KeywordParam = QStringLiteral("KEYWORD");
// This piece and the other conditions begin with AND because they are appended to SQL that already
// ends in a WHERE clause.
const QString CompanyCondition = QStringLiteral("\n AND (LIST_DOCUMENTS.ID_COMPANY=:ID_COMPANY)");
// the lines of the focused document only: the detail follows the document list
const QString FocusedDocument = QStringLiteral("\n AND LIST_TOVAR_DOC.ID_DOC = :ID_DOC");
// Sorts by key, not by DATA_DOC, so a document entered last stands first even when it carries an
// earlier date.
const QString NewestFirst = QStringLiteral("\nORDER BY LIST_DOCUMENTS.ID_DOC DESC");
// Key and view name are used for both restoring and saving. Changing either one leaves the users'
// stored column layouts unread.
const QString LayoutKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\4");
const QString LayoutView = QStringLiteral("GridDocNaOsn");

// the documents the user may read (the documents' read filter), never those in the bin
QString ReadableDocuments()
{
    // The filter has to bring its own WHERE, since the bin condition and the later pieces start
    // with AND. A blank filter or a null DataModule1 is therefore replaced by a full WHERE clause
    // and not by an empty string. A document without a counterparty passes that fallback, because
    // the LEFT JOIN gives a null TRASH, which counts as 0.
    QString filter = DataModule1 ? DataModule1->ReadFilterOf(4) : QString();
    if (filter.trimmed().isEmpty())
        filter = QStringLiteral(" WHERE (isnull(COMPANY.TRASH,0) = 0)");
    return QStringLiteral("\n") + filter + QStringLiteral("\n AND isnull(LIST_DOCUMENTS.TRASH,0) = 0");
}

} // namespace

// The result ends inside the WHERE clause, so a caller can add AND conditions and then the ORDER
// BY. The joined tables supply display names and are also what the search conditions refer to.
// LEFT JOIN keeps a document whose type, currency or manager is not filled in.
QString Tfrm_SetDocNaOsnov::DocumentBaseSql()
{
    return QStringLiteral(
               "SELECT LIST_DOCUMENTS.ID_DOC, LIST_DOCUMENTS.ID_COMPANY, LIST_DOCUMENTS.ID_TIP_DOC,"
               " LIST_DOCUMENTS.ID_PRIZNZK_DOC, LIST_DOCUMENTS.NUMBER_DOC, LIST_DOCUMENTS.DATA_DOC,"
               " LIST_DOCUMENTS.PRIM_DOC, LIST_DOCUMENTS.ID_SPR_REQUIS, LIST_DOCUMENTS.ID_VALUTA,"
               " LIST_DOCUMENTS.ID_CONTACT_MAN, LIST_DOCUMENTS.SUMMA, LIST_DOCUMENTS.ID_PRIZNAK_INCLUDE_TOVAR,"
               " LIST_DOCUMENTS.ID_REQUIS_COMPANY, LIST_DOCUMENTS.ID_DOC_OSNOV, LIST_DOCUMENTS.ID_LIST_REQUIS_FIZ,"
               " LIST_DOCUMENTS.SUM_PROPIS, LIST_DOCUMENTS.SUM_PROPIS AS VARCHAR, LIST_DOCUMENTS.NA_OSNOV_COMPANY,"
               " LIST_DOCUMENTS.NA_OSNOV_CLIENT, LIST_DOCUMENTS.ID_MANAGER,"
               " LIST_CURRENCY.CURRENCYNomSg AS NAME_VALUTA, TIP_DOCUMENTS.TIP_DOCUMENT,"
               " PRIZNAK_DOCUMENTS.PRIZNAK_DOCUMENT, LIST_CONTACT_MAN.CONTACT_MAN_NAME, MANAGERS.MANAGER_NAME,"
               " COMPANY.COMPANY_NAME\n"
               "FROM LIST_DOCUMENTS\n"
               " LEFT JOIN LIST_CURRENCY ON LIST_CURRENCY.CURRENCYID = LIST_DOCUMENTS.ID_VALUTA\n"
               " LEFT JOIN TIP_DOCUMENTS ON LIST_DOCUMENTS.ID_TIP_DOC = TIP_DOCUMENTS.ID_TIP_DOCUMENT\n"
               " LEFT JOIN PRIZNAK_DOCUMENTS ON LIST_DOCUMENTS.ID_PRIZNZK_DOC = PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT\n"
               " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_DOCUMENTS.ID_CONTACT_MAN\n"
               " LEFT OUTER JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_DOCUMENTS.ID_MANAGER\n"
               " LEFT JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_DOCUMENTS.ID_COMPANY")
        + ReadableDocuments();
}

// MANAGERS and COMPANY give no columns here but have to stay joined: OpenLists appends the same
// condition to this SQL as to the document list, and the manager search and the fallback read
// filter name those tables.
QString Tfrm_SetDocNaOsnov::LinesBaseSql()
{
    return QStringLiteral(
               "SELECT LIST_TOVAR_DOC.ID_TOVAR_DOC, LIST_TOVAR_DOC.ID_DOC, LIST_TOVAR_DOC.TOVAR_DOC,"
               " LIST_TOVAR_DOC.KOL_VO, LIST_TOVAR_DOC.PRICE, LIST_TOVAR_DOC.SUMMA, LIST_TOVAR_DOC.ED_IZM_TOVAR,"
               " LIST_TOVAR_DOC.DISCOUNT, LIST_TOVAR_DOC.PRICE1_DISCOUNT, LIST_TOVAR_DOC.DISCOUNT_NAME,"
               " LIST_TOVAR_DOC.PRICE1_NOT_D, LIST_DOCUMENTS.NUMBER_DOC, LIST_DOCUMENTS.DATA_DOC,"
               " LIST_DOCUMENTS.ID_PRIZNZK_DOC, TIP_DOCUMENTS.TIP_DOCUMENT, PRIZNAK_DOCUMENTS.PRIZNAK_DOCUMENT\n"
               "FROM LIST_TOVAR_DOC\n"
               " INNER JOIN LIST_DOCUMENTS ON LIST_DOCUMENTS.ID_DOC = LIST_TOVAR_DOC.ID_DOC\n"
               " LEFT JOIN TIP_DOCUMENTS ON LIST_DOCUMENTS.ID_TIP_DOC = TIP_DOCUMENTS.ID_TIP_DOCUMENT\n"
               " LEFT JOIN PRIZNAK_DOCUMENTS ON LIST_DOCUMENTS.ID_PRIZNZK_DOC = PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT\n"
               " LEFT OUTER JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_DOCUMENTS.ID_MANAGER\n"
               " LEFT JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_DOCUMENTS.ID_COMPANY")
        + ReadableDocuments();
}

// A CompanyId of 0 or less means no counterparty, and the picker then opens over all readable
// documents. The window is created by its class name and filled through named properties, so the
// strings must match the property names. An error while creating or showing it ends here as a
// message and does not reach the caller.
void Tfrm_SetDocNaOsnov::PickFor(int Mode, int CompanyId, ado::DataSet* BaseDocQuery, ado::DataSet* CompanyQuery)
{
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetDocNaOsnov"), true);
        picker.Set("Mode", Mode);
        if (CompanyId > 0)
            picker.Set("CompanyId", CompanyId);
        else
            picker.Set("ShowAllDocuments", true);
        picker.SetObject("BaseDocQuery", BaseDocQuery).SetObject("CompanyQuery", CompanyQuery);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Returns the SQL piece for a search area, with :KEYWORD left for OpenLists to bind. An unknown
// index gives an empty string, which restricts nothing.
QString Tfrm_SetDocNaOsnov::KeywordCondition(int Area)
{
    switch (Area) {
    case 0: return QStringLiteral("\n AND LIST_DOCUMENTS.NUMBER_DOC LIKE :KEYWORD ESCAPE '\\'");
    case 1: return QStringLiteral("\n AND TIP_DOCUMENTS.TIP_DOCUMENT LIKE :KEYWORD ESCAPE '\\'");
    // the sum's shortest decimal text: 1500.0000 reads "1500", 99.5000 reads "99.5"
    case 2: return QStringLiteral("\n AND CAST(trim_scale(LIST_DOCUMENTS.SUMMA) AS varchar(100)) = :KEYWORD");
    // The date is searched as text, so part of it is enough: 03.2024 finds the documents of March
    // 2024, and 15.03 finds that day in every year.
    case 3: return QStringLiteral("\n AND to_char(LIST_DOCUMENTS.DATA_DOC, 'DD.MM.YYYY') LIKE :KEYWORD ESCAPE '\\'");
    case 4: return QStringLiteral("\n AND MANAGERS.MANAGER_NAME LIKE :KEYWORD ESCAPE '\\'");
    default: return QString();
    }
}

Tfrm_SetDocNaOsnov::Tfrm_SetDocNaOsnov(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetDocNaOsnov>())
{
    ui->setupUi(this);
    // The company condition is present from the start so that :ID_COMPANY exists before the window
    // is shown. FormShow reads it as a second way to name the counterparty.
    ADOQuery_LIST_DOCUMENTS = NewCardQuery(this, "ADOQuery_LIST_DOCUMENTS", DocumentBaseSql() + CompanyCondition);
    // a long list: the rows a view shows are read as it shows them
    ADOQuery_LIST_DOCUMENTS->setFetchOnDemand(true);
    ADOQuery_LIST_DOCUMENTS->setKeyFields({DocKey});
    ADOQuery_tovar_to_docs = NewCardQuery(this, "ADOQuery_tovar_to_docs", LinesBaseSql() + CompanyCondition + FocusedDocument);
    for (ado::Query* q : {ADOQuery_LIST_DOCUMENTS, ADOQuery_tovar_to_docs})
        q->paramByName(CompanyParam).setDataType(QMetaType::Int);
    // Reads the lines of one document in key order, including ID_TOVAR and UNITID, which the query
    // behind the lines grid leaves out.
    ADOQuery_tovar2 = NewCardQuery(this, "ADOQuery_tovar2", QStringLiteral(
        "SELECT ID_TOVAR_DOC, ID_DOC, TOVAR_DOC, ID_TOVAR, KOL_VO, PRICE, SUMMA, ED_IZM_TOVAR, UNITID, DISCOUNT,"
        " PRICE1_DISCOUNT, DISCOUNT_NAME, PRICE1_NOT_D FROM LIST_TOVAR_DOC WHERE ID_DOC = :ID_DOC ORDER BY ID_TOVAR_DOC"));
    ADOQuery_tovar2->paramByName(DocKey).setDataType(QMetaType::Int);
    // Returns a row when the document would take at least one product below its minimum stock.
    // Lines of the same product are summed first: with 10 in stock, lines of 4 and 3 and a minimum
    // of 5, 10 - 7 = 3 is below 5, so a row comes back. Landing exactly on the minimum gives none.
    // Null stock, quantity or minimum counts as 0, and lines without a product are skipped. LIMIT
    // 1 is enough because one such product settles the question.
    ADOQueryCheckCreateClosedStocDoc = NewCardQuery(this, "ADOQueryCheckCreateClosedStocDoc", QStringLiteral(
        "SELECT LIST_TOVAR_DOC.ID_TOVAR FROM LIST_TOVAR_DOC\n"
        " INNER JOIN LIST_TOVAR ON LIST_TOVAR.ID_TOVAR = LIST_TOVAR_DOC.ID_TOVAR\n"
        "WHERE LIST_TOVAR_DOC.ID_DOC = :ID_DOC AND coalesce(LIST_TOVAR_DOC.ID_TOVAR, 0) <> 0\n"
        "GROUP BY LIST_TOVAR_DOC.ID_TOVAR, LIST_TOVAR.MIN_QNT\n"
        "HAVING coalesce(dbo.GET_REMAINS_TOVAR_ON_DATE(LIST_TOVAR_DOC.ID_TOVAR, NULL, CAST(:DATE_DOC AS timestamp)), 0)\n"
        "  - coalesce(sum(LIST_TOVAR_DOC.KOL_VO), 0) < coalesce(LIST_TOVAR.MIN_QNT, 0)\n"
        "LIMIT 1"));
    ADOQueryCheckCreateClosedStocDoc->paramByName(DocKey).setDataType(QMetaType::Int);
    DataSource_documents = new ado::DataSource(ADOQuery_LIST_DOCUMENTS, this);
    DataSource_documents->setObjectName(QStringLiteral("DataSource_documents"));
    DataSource_tovar = new ado::DataSource(ADOQuery_tovar_to_docs, this);
    DataSource_tovar->setObjectName(QStringLiteral("DataSource_tovar"));
    // the lines follow the focused document: only the documents looked at are read
    ADOQuery_LIST_DOCUMENTS->addDetail(ADOQuery_tovar_to_docs, {DocKey});
    BuildGrids();

    ui->suiComboBox1->addItems(SearchAreas);
    ui->suiComboBox1->setCurrentIndex(0);
    ui->cxButtonClear->hide();
    ui->cxButtonCancelSearch->hide();
    // Hidden, but still in use: its checked state decides in CheckBox_filtrClick whether the
    // counterparty condition applies.
    ui->cxButtonFilterCompanyAll->hide();
    ui->PanelFiltr->hide();
    connect(ui->cxButtonClear, &QAbstractButton::clicked, this, [this] { suiEdit1PropertiesButtonClick(0); });
    connect(ui->cxButtonSearch, &QAbstractButton::clicked, this, [this] { suiEdit1PropertiesButtonClick(1); });
    connect(ui->suiEdit1, &QLineEdit::returnPressed, this, [this] { suiEdit1PropertiesButtonClick(1); });
    connect(ui->cxButtonFilterCompanyAll, &QAbstractButton::clicked, this, [this] { cxButtonFilterCompanyAllClick(); });
    // The clicked signal comes from a user's click and not from setChecked, so code that changes a
    // check state has to call the handler itself when it wants the lists reopened.
    connect(ui->CheckBox_filtr, &QAbstractButton::clicked, this, [this] { CheckBox_filtrClick(); });
    connect(ui->cxButton4, &QAbstractButton::clicked, this, [this] { ToolButton1Click(); });
    ui->Splitter1->setStretchFactor(0, 3);
    ui->Splitter1->setStretchFactor(1, 1);
}

Tfrm_SetDocNaOsnov::~Tfrm_SetDocNaOsnov()
{
    // The global is cleared only if it still points here, so destroying this window leaves the
    // pointer to another, later shown one intact.
    if (frm_SetDocNaOsnov == this)
        frm_SetDocNaOsnov = nullptr;
}

QObject* Tfrm_SetDocNaOsnov::baseDocQuery() const { return BaseDocQuery.data(); }
// An object of another class turns into null through qobject_cast, with no error raised.
void Tfrm_SetDocNaOsnov::setBaseDocQuery(QObject* DataSet) { BaseDocQuery = qobject_cast<ado::DataSet*>(DataSet); }
QObject* Tfrm_SetDocNaOsnov::companyQuery() const { return CompanyQuery.data(); }
void Tfrm_SetDocNaOsnov::setCompanyQuery(QObject* DataSet) { CompanyQuery = qobject_cast<ado::DataSet*>(DataSet); }

void Tfrm_SetDocNaOsnov::BuildGrids()
{
    struct ColumnDef { const char* field; const char* caption; int width; };
    // Creates the columns in the given order and names each one after its view and field, for
    // example cxGrid4DBTableView1SUMMA. Captions go through fromUtf8 because they are Cyrillic,
    // while field names are plain ASCII.
    auto build = [](grid::TableView* view, const QString& prefix, std::initializer_list<ColumnDef> columns) {
        for (const ColumnDef& c : columns) {
            grid::Column* column = view->addColumn(prefix + QLatin1String(c.field));
            column->setFieldName(QLatin1String(c.field));
            column->setCaption(QString::fromUtf8(c.caption));
            column->setWidth(c.width);
        }
        view->setEditing(false);
        view->setEmptyText(QStringLiteral("<Нет данных в списке>"));
    };
    auto* documents = new grid::Grid(ui->PanelDocuments);
    documents->setObjectName(QStringLiteral("cxGrid4"));
    ui->PanelDocuments->layout()->addWidget(documents);
    grid::TableView* view = cxGrid4DBTableView1 = documents->addView<grid::TableView>(QStringLiteral("cxGrid4DBTableView1"));
    build(view, QStringLiteral("cxGrid4DBTableView1"),
          {{"NUMBER_DOC", "№ Док.", 80}, {"TIP_DOCUMENT", "Тип документа", 150}, {"DATA_DOC", "Дата", 80},
           {"SUMMA", "Сумма", 100}, {"NAME_VALUTA", "Валюта", 110}, {"PRIZNAK_DOCUMENT", "Признак", 110},
           {"COMPANY_NAME", "Контрагент", 190}, {"MANAGER_NAME", "Выписал", 130}});
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    // The column is looked up by field name, so this has to follow build, which creates it.
    view->columnByFieldName(QStringLiteral("DATA_DOC"))->setEditor(date);
    view->setDataSource(DataSource_documents);
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        // Marks the double click as dealt with before the choice is made, so the grid does not
        // process it as well.
        handled = true;
        ToolButton1Click();
    };
    // Lets eventFilter see Enter before the table does.
    view->tableWidget()->installEventFilter(this);

    auto* lines = new grid::Grid(ui->PanelTovar);
    lines->setObjectName(QStringLiteral("cxGrid4Lines"));
    ui->PanelTovar->layout()->addWidget(lines);
    grid::TableView* detail = cxGrid4DBTableView2 = lines->addView<grid::TableView>(QStringLiteral("cxGrid4DBTableView2"));
    build(detail, QStringLiteral("cxGrid4DBTableView2"),
          {{"TOVAR_DOC", "Наименование", 330}, {"KOL_VO", "Кол-во", 70}, {"ED_IZM_TOVAR", "Единица", 70},
           {"PRICE", "Стоимость", 100}, {"DISCOUNT", "Скидка %", 70}, {"SUMMA", "Итого", 110}});
    // Totals the SUMMA column over the lines of the focused document.
    detail->columnByFieldName(QStringLiteral("SUMMA"))->setFooterSummary(grid::SummaryKind::Sum);
    detail->setFooter(true);
    detail->setDataSource(DataSource_tovar);
}

void Tfrm_SetDocNaOsnov::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends show events again, for instance when a minimized window is restored. Without the
    // flag each of them would reopen the lists and drop the current search.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_SetDocNaOsnov::FormShow()
{
    frm_SetDocNaOsnov = this;
    // a caller may name the counterparty through the lists' parameter in place of CompanyId
    if (CompanyId == 0) {
        // Has to be read before OpenLists replaces the SQL. A CompanyId set by the caller takes
        // precedence, and an unset or null parameter leaves it at 0.
        const QVariant given = ADOQuery_LIST_DOCUMENTS->paramByName(CompanyParam).value();
        if (given.isValid() && !given.isNull())
            CompanyId = given.toInt();
    }
    try {
        if (ShowAllDocuments) {
            // setChecked does not emit clicked, so the handler is called directly two lines down.
            // The button is disabled to keep the window on all counterparties.
            ui->cxButtonFilterCompanyAll->setChecked(true);
            ui->cxButtonFilterCompanyAll->setEnabled(false);
            cxButtonFilterCompanyAllClick();
        } else {
            OpenLists(CompanyCondition, QString());
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // Stands after the catch, so the layout is restored even when the lists failed to open.
    quietly([this] { RestoreGridLayout(cxGrid4DBTableView1, LayoutKey, LayoutView); });
}

// Condition is empty or starts with AND, and may use :ID_COMPANY and :KEYWORD. An empty one lists
// all readable documents. Errors pass to the callers, which show them.
void Tfrm_SetDocNaOsnov::OpenLists(const QString& Condition, const QString& Keyword)
{
    ado::Query* documents = ADOQuery_LIST_DOCUMENTS;
    ado::Query* lines = ADOQuery_tovar_to_docs;
    // Both queries are closed before their SQL changes, so neither shows rows of the old condition
    // beside the new one.
    documents->close();
    lines->close();
    documents->setSql(DocumentBaseSql() + Condition + NewestFirst);
    lines->setSql(LinesBaseSql() + Condition + FocusedDocument);
    lines->paramByName(DocKey).setDataType(QMetaType::Int);
    for (ado::Query* q : {documents, lines}) {
        // A parameter is set only if the condition names it, as the new SQL has no such parameter
        // otherwise. Both queries carry the condition, so each gets its own value.
        if (Condition.contains(QLatin1Char(':') + CompanyParam)) {
            q->paramByName(CompanyParam).setDataType(QMetaType::Int);
            q->paramByName(CompanyParam).setValue(CompanyId);
        }
        if (Condition.contains(QLatin1Char(':') + KeywordParam))
            q->paramByName(KeywordParam).setValue(Keyword);
    }
    // Only the document list is opened here. The lines are attached to it as a detail by ID_DOC
    // and follow its current row.
    documents->open();
    // the newest document stands current: it heads the list, which shows at once
    // without the whole result counted first
    documents->first();
}

// Index 0 clears the text and resets the list, index 1 searches. With text present, any other
// index does nothing.
void Tfrm_SetDocNaOsnov::suiEdit1PropertiesButtonClick(int ButtonIndex)
{
    if (ButtonIndex == 0) {
        // Keeps the edit from signalling the change, since the reset below already reopens the
        // list.
        const QSignalBlocker block(ui->suiEdit1);
        ui->suiEdit1->clear();
        ui->cxButtonClear->hide();
    }
    // Reached after a clear and also when the user searches with an empty box; both mean leaving
    // the search. The filter box is unticked first because CheckBox_filtrClick returns at once
    // while it is ticked.
    if (ui->suiEdit1->text().isEmpty()) {
        ui->CheckBox_filtr->setChecked(false);
        CheckBox_filtrClick();
        ui->cxButtonClear->hide();
        return;
    }
    if (ButtonIndex != 1)
        return;
    ui->cxButtonClear->show();
    if (ui->suiComboBox1->currentText().isEmpty()) {
        DataModule1->ShowInfoMessage(NoAreaText);
        return;
    }
    const int area = ui->suiComboBox1->currentIndex();
    const QString text = ui->suiEdit1->text();
    // the sum is compared whole; the other areas contain the text, taken literally
    const QString keyword = area == 2 ? text : LiteralLikePattern(text);
    try {
        // The keyword condition takes the place of the counterparty condition, so a search covers
        // all readable documents even when the window was opened for one counterparty.
        OpenLists(KeywordCondition(area), keyword);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    // Ticked only after the lists opened, so a failed search does not mark the filter as active.
    // Unticking the box is then the user's way back to the unsearched list.
    ui->CheckBox_filtr->setChecked(true);
}

// Goes through the clear path, so switching the scope also drops the search text. The list is then
// reopened according to the button's new state.
void Tfrm_SetDocNaOsnov::cxButtonFilterCompanyAllClick() { suiEdit1PropertiesButtonClick(0); }

void Tfrm_SetDocNaOsnov::CheckBox_filtrClick()
{
    // Ticking the box by hand starts no search; only unticking has an effect. The search text
    // stays in the edit, ready to be run again.
    if (ui->CheckBox_filtr->isChecked())
        return;
    try {
        OpenLists(ui->cxButtonFilterCompanyAll->isChecked() ? QString() : CompanyCondition, QString());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// Reads a field of the current document. An invalid QVariant comes back if the list is closed or
// empty or lacks the field, so callers need no check of their own before asking.
QVariant Tfrm_SetDocNaOsnov::Value(const QString& Field) const
{
    ado::Query* q = ADOQuery_LIST_DOCUMENTS;
    if (!q->active() || q->isEmpty() || q->fieldIndex(Field) < 0)
        return {};
    return q->fieldByName(Field).value();
}

bool Tfrm_SetDocNaOsnov::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == cxGrid4DBTableView1->tableWidget() && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ToolButton1Click();
            // Returning true stops the key here, so it reaches neither the table nor the dialog's
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void Tfrm_SetDocNaOsnov::FormClose()
{
    // One closing can come through both closeEvent and done, because QDialog::closeEvent rejects a
    // visible dialog. The flag makes the layout be saved once.
    if (m_closed)
        return;
    m_closed = true;
    quietly([this] { SaveGridLayout(cxGrid4DBTableView1, LayoutKey, LayoutView); });
}

void Tfrm_SetDocNaOsnov::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void Tfrm_SetDocNaOsnov::done(int Result)
{
    // Accepting or rejecting the dialog arrives here without a close event, so the layout has to
    // be saved on this path too.
    FormClose();
    QDialog::done(Result);
}
