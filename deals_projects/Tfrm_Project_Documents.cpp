// The project card's paperwork and correspondence: the page "ДОКУМЕНТЫ" (the project's
// documents with the goods lines of the focused one, added, opened and printed through
// the document card) and what "СООБЩЕНИЯ" adds to the card's own message commands (the
// read mark, "Новое").
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ado/DataSource.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolBar>
#include <exception>

namespace {

// Both the document list and the goods lines take the project under this parameter name, and so
// does the message list, so all of them are opened with the same ProjectId.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");

// Adds a column that is read-only until the caller lifts that. Its object name is the view's name
// plus the field, for example GridDBBandedTableView_DOCS and SUMMA give
// GridDBBandedTableView_DOCSSUMMA, so the view must have its final name first and a field may
// appear once per view. ChooserName gives a name to columns whose header is left blank.
grid::Column* AddDocColumn(grid::TableView* View, const char* Field, const QString& Caption, bool Shown,
                           const QString& ChooserName = QString())
{
    grid::Column* c = View->addColumn(View->objectName() + QLatin1String(Field));
    c->setFieldName(QLatin1String(Field));
    c->setCaption(Caption);
    c->setVisible(Shown);
    c->setReadOnly(true);
    if (!ChooserName.isEmpty())
        c->setAlternateCaption(ChooserName);
    return c;
}

// Changes only what is displayed; the field keeps its value. Text that does not parse as a
// decimal, such as an empty cell, stays as it is.
void ShowAsMoney(grid::Column* Column, bool Footer)
{
    Column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Column->OnGetDisplayText = [](grid::Column*, int, QString& text) {
        if (const auto d = ado::Decimal::fromString(text))
            text = ProjectMoneyText(*d);
    };
    if (!Footer)
        return;
    // The footer total is not a cell and does not pass through the display hook above, so it needs
    // its own formatting. A total that cannot be converted keeps the grid's text.
    Column->setFooterSummary(grid::SummaryKind::Sum);
    Column->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) {
        if (ado::Decimal::canConvert(value))
            text = ProjectMoneyText(ado::Decimal::fromVariant(value));
    };
}

} // namespace

// --- "ДОКУМЕНТЫ" ---

void Tfrm_Project::BuildDocumentsPage()
{
    // The renaming comes before any column is added, because AddDocColumn builds each column's
    // object name from the view's.
    grid::TableView* v = cxGridDocumentsView;
    v->setObjectName(QStringLiteral("GridDBBandedTableView_DOCS"));
    // The toolbar is looked up by its earlier name and only then renamed, so this must run once,
    // after the bar has been created.
    auto* bar = findChild<QToolBar*>(QStringLiteral("cxGridDocumentsViewBar"));
    bar->setObjectName(QStringLiteral("GridDBBandedTableView_DOCSBar"));
    bar->setWindowTitle(QStringLiteral("Документы"));
    // Builds one toolbar action wired to a member function and returns it, so that the actions
    // enabled or tested later can be kept in fields. "Обновить" is not kept because nothing here
    // switches it.
    auto command = [this, bar](const char* name, const QString& caption, auto handler) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    DocumentsAdd = command("DocumentsAdd", QStringLiteral("Добавить"), &Tfrm_Project::DocumentsAddClick);
    DocumentsOpen = command("DocumentsOpen", QStringLiteral("Подробней"), &Tfrm_Project::DocumentsOpenClick);
    DocumentsPrint = command("DocumentsPrint", QStringLiteral("Печать"), &Tfrm_Project::DocumentsPrintClick);
    command("DocumentsRefresh", QStringLiteral("Обновить"), &Tfrm_Project::DocumentsRefreshClick);
    // Off until the page is first shown; cxTabSheet2Show() then sets it from the user's rights.
    DocumentsAdd->setEnabled(false);

    ado::Query* list = ADOQuery_LIST_DOCUMENTS;
    // Tells the query where an edited row is written and which field identifies it. Status and
    // note edits are posted through this.
    list->setUpdateTable(QStringLiteral("LIST_DOCUMENTS"));
    list->setKeyFields({QStringLiteral("ID_DOC")});
    grid::Column* check = AddDocColumn(v, "ID_CH", QString(), true, QStringLiteral("Отметить"));
    check->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    // The mark, the status and the note are the three columns opened for editing; the rest keep
    // the read-only default.
    check->setReadOnly(false);
    AddDocColumn(v, "ID_DOC", QString(), false, QStringLiteral("ID документа"));
    AddDocColumn(v, "TIP_DOCUMENT", QStringLiteral("Документ"), true)->setFooterSummary(grid::SummaryKind::Count);
    AddDocColumn(v, "NUMBER_DOC", QStringLiteral("№ док."), true);
    AddDocColumn(v, "COLOR_SCHLURER", QString(), true, QStringLiteral("Метка цветом статуса"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    AddDocColumn(v, "DATA_DOC", QStringLiteral("Дата"), true)->setEditor(date);
    ShowAsMoney(AddDocColumn(v, "SUMMA", QStringLiteral("Сумма"), true), true);
    ShowAsMoney(AddDocColumn(v, "SUMM_PRIHOD", QStringLiteral("Оплачено"), true), true);
    ShowAsMoney(AddDocColumn(v, "SUMM_PRIHOD_VAL", QStringLiteral("Оплачено валюта"), false), false);
    AddDocColumn(v, "NAME_VALUTA", QStringLiteral("Валюта"), false);
    AddDocColumn(v, "TIP_DOCUMENT_NA_OSNOV", QStringLiteral("На основании"), false);
    AddDocColumn(v, "ID_COMPANY", QString(), false, QStringLiteral("ID Контрагента"));
    AddDocColumn(v, "COMPANY_NAME", QStringLiteral("Контрагент"), false);
    AddDocColumn(v, "CONTACT_MAN_NAME", QStringLiteral("Контактное лицо контрагента"), false);
    // The field holds the status key. The names shown for it are filled in after each opening of
    // the list, from ADOQuery_DocStates.
    grid::Column* state = AddDocColumn(v, "ID_PRIZNZK_DOC", QStringLiteral("Статус док."), true);
    state->setReadOnly(false);
    grid::Column* note = AddDocColumn(v, "PRIM_DOC", QStringLiteral("Примечание"), true);
    note->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    note->setReadOnly(false);
    AddDocColumn(v, "MANAGER_NAME", QStringLiteral("Выписал"), true);
    AddDocColumn(v, "MANAGER_NAME_EXE", QStringLiteral("Ответственный"), false);
    AddDocColumn(v, "DISCRIPT_GROUP_COMPANY", QStringLiteral("Отдел"), false);
    ShowAsMoney(AddDocColumn(v, "SALDO_RUR", QStringLiteral("Остаток"), true), false);
    v->setEmptyText(QStringLiteral(" <Нет документов>"));

    // the document statuses offered in "Статус док."
    ADOQuery_DocStates = NewCardQuery(this, "ADOQuery_select_priznak_doc", QStringLiteral(
        "SELECT ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT, COLOR_SCHLURER FROM PRIZNAK_DOCUMENTS ORDER BY ID_PRIZNAK_DOCUMENT"));

    // the goods lines of the project's documents, the focused document's shown below it
    ADOQuery_tovar_to_docs = NewCardQuery(this, "ADOQuery_tovar_to_docs", QStringLiteral(
        "SELECT LIST_TOVAR_DOC.* FROM LIST_TOVAR_DOC\n"
        " INNER JOIN LIST_DOCUMENTS ON (LIST_DOCUMENTS.ID_DOC = LIST_TOVAR_DOC.ID_DOC)\n"
        "WHERE LIST_DOCUMENTS.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY\n"
        "ORDER BY LIST_TOVAR_DOC.ID_DOC, LIST_TOVAR_DOC.ID_TOVAR_DOC"));
    // The type is fixed now, while the value is set only when the document list opens.
    ADOQuery_tovar_to_docs->paramByName(ProjectKey).setDataType(QMetaType::Int);
    QWidget* page = ui->cxTabSheetDocuments;
    auto* box = qobject_cast<QBoxLayout*>(page->layout());
    auto* caption = new QLabel(QStringLiteral("Товары документа"), page);
    caption->setObjectName(QStringLiteral("LabelDocumentLines"));
    box->addWidget(caption);
    auto* lines = new grid::Grid(page);
    lines->setObjectName(QStringLiteral("Grid_DOCS_LINES"));
    Grid_DOCSDBTableView1 = lines->addView<grid::TableView>(QStringLiteral("Grid_DOCSDBTableView1"));
    Grid_DOCSDBTableView1->setDataSource(new ado::DataSource(ADOQuery_tovar_to_docs, this));
    Grid_DOCSDBTableView1->setFooter(true);
    // The goods lines are for viewing only; changes to them go through the document card.
    Grid_DOCSDBTableView1->setEditing(false);
    Grid_DOCSDBTableView1->setColumnAutoWidth(true);
    AddDocColumn(Grid_DOCSDBTableView1, "TOVAR_DOC", QStringLiteral("Наименование"), true)
        ->setFooterSummary(grid::SummaryKind::Count);
    AddDocColumn(Grid_DOCSDBTableView1, "ED_IZM_TOVAR", QStringLiteral("Ед.изм."), true);
    grid::Column* quantity = AddDocColumn(Grid_DOCSDBTableView1, "KOL_VO", QStringLiteral("Кол-во"), true);
    quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    quantity->setFooterSummary(grid::SummaryKind::Sum);
    ShowAsMoney(AddDocColumn(Grid_DOCSDBTableView1, "PRICE", QStringLiteral("Цена"), true), false);
    ShowAsMoney(AddDocColumn(Grid_DOCSDBTableView1, "SUMMA", QStringLiteral("Сумма"), true), true);
    Grid_DOCSDBTableView1->setEmptyText(QStringLiteral("<Список товаров пуст>"));
    box->addWidget(lines, 1);
    // the lines of the focused document only
    auto showLines = [this] {
        // All goods lines of the project are loaded once, and moving through the documents changes
        // only the filter, without a query. With document 41 focused, the lines whose ID_DOC is 41
        // pass. With no document the key is -1, which also keeps out lines with a null ID_DOC,
        // since those read as 0.
        ado::Query* docs = ADOQuery_LIST_DOCUMENTS;
        const int record = cxGridDocumentsView->focusedRecord();
        const QVariant doc = docs->active() && record >= 0 ? docs->value(record, docs->fieldIndex(QStringLiteral("ID_DOC")))
                                                           : QVariant();
        ado::Query* goods = ADOQuery_tovar_to_docs;
        const int column = goods->fieldIndex(QStringLiteral("ID_DOC"));
        const int key = doc.isNull() ? -1 : doc.toInt();
        // The filter holds the column index by value, so it has to be set again after the goods
        // query is reopened.
        Grid_DOCSDBTableView1->setRecordFilter(
            [goods, column, key](int r) { return column >= 0 && goods->value(r, column).toInt() == key; });
    };
    connect(v, &grid::TableView::focusedRecordChanged, this, showLines);

    // list opened: its lines and the statuses read again
    list->AfterOpen = [this, showLines](ado::DataSet&) {
        // Closed first so that the new project value takes effect at the open. This hook runs on
        // each opening of the document list, so refreshing the documents also refreshes their
        // goods lines.
        quietly([this] {
            ADOQuery_tovar_to_docs->close();
            ADOQuery_tovar_to_docs->paramByName(ProjectKey).setValue(ProjectId);
            ADOQuery_tovar_to_docs->open();
        });
        quietly([this] {
            ADOQuery_DocStates->close();
            ADOQuery_DocStates->open();
            // The lookup is rebuilt from the rows just read, so a status added or renamed in the
            // table appears after a refresh.
            FillLookupColumn(cxGridDocumentsView->columnByFieldName(QStringLiteral("ID_PRIZNZK_DOC")), ADOQuery_DocStates,
                             QStringLiteral("ID_PRIZNAK_DOCUMENT"), QStringLiteral("PRIZNAK_DOCUMENT"));
        });
        // Comes last: the filter needs the column index of the reopened goods query and the
        // document now focused.
        showLines();
    };
    // a status chosen is stored and the list read again; the other cells wait for "Сохранить"
    v->OnEditValuePosting = [this](grid::TableView*, grid::Column* Column, bool& Post) {
        // Turned off before the column is examined, so the grid does not post the row by itself
        // for any column. For a status, DocumentsSaveClick() does the posting, and it writes the
        // whole row: a note typed there earlier is stored along with the status.
        Post = false;
        if (Column->fieldName().compare(QStringLiteral("ID_PRIZNZK_DOC"), Qt::CaseInsensitive) != 0)
            return;
        // Only after a successful save. Refreshing closes the list, and after a failed save that
        // would take away the edit the user still has to correct.
        if (DocumentsSaveClick())
            DocumentsRefreshClick();
    };
    // Marked as handled even when "Подробней" is disabled, so a double click never falls through
    // to the grid's own action.
    v->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& Handled) {
        Handled = true;
        if (DocumentsOpen->isEnabled())
            DocumentsOpenClick();
    };
    // the list opens the first time its page is shown
    connect(ui->cxPageControl1, &QStackedWidget::currentChanged, this, [this] {
        // The call is made on every visit to the page; it is cxTabSheet2Show() that leaves an open
        // list alone.
        if (ui->cxPageControl1->currentWidget() == ui->cxTabSheetDocuments)
            cxTabSheet2Show();
    });
}

void Tfrm_Project::cxTabSheet2Show()
{
    ado::Query* list = ADOQuery_LIST_DOCUMENTS;
    // Opens the list only if it is closed and has a query text. After a failed opening the list is
    // still closed, so the next visit to the page tries again.
    if (!list->active() && !list->SQL().text().isEmpty())
        try {
            list->paramByName(ProjectKey).setValue(ProjectId);
            list->open();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка документов: ") + ExceptionText(e));
        }
    // Set on every visit, whether or not the list could be opened.
    DocumentsAdd->setEnabled(!DataModule1->ModuleRights.value(4).BlockAddButton);
}

void Tfrm_Project::DocumentsAddClick()
{
    // The button's state is tested here as well, so a direct call respects the same right as a
    // click.
    if (!DocumentsAdd->isEnabled() || !MainWindowLink)
        return;
    // The company comes from the project card because there is no document yet to take it from. Of
    // the two flags, the first is set only when adding and the second only when printing. The deal
    // is 0 for a new document.
    MainWindowLink->OpenDocumentCard(CompanyKey(), ADOQuery_LIST_DOCUMENTS, true, false, ProjectId, 0);
}

void Tfrm_Project::DocumentsOpenClick()
{
    if (!MainWindowLink)
        return;
    ado::Query* list = ADOQuery_LIST_DOCUMENTS;
    const int record = cxGridDocumentsView->focusedRecord();
    // Reads from the row focused in the grid. A closed list, no focused row or a null field all
    // give 0, so the card may be called with company 0 and deal 0.
    auto value = [&](const char* field) {
        return list->active() && record >= 0 ? list->value(record, list->fieldIndex(QLatin1String(field))).toInt() : 0;
    };
    MainWindowLink->OpenDocumentCard(value("ID_COMPANY"), list, false, false, ProjectId, value("ID_DEAL"));
}

void Tfrm_Project::DocumentsPrintClick()
{
    if (!MainWindowLink)
        return;
    ado::Query* list = ADOQuery_LIST_DOCUMENTS;
    const int record = cxGridDocumentsView->focusedRecord();
    auto value = [&](const char* field) {
        return list->active() && record >= 0 ? list->value(record, list->fieldIndex(QLatin1String(field))).toInt() : 0;
    };
    // The same call as for opening, with the print flag raised; the company and deal again come
    // from the focused row.
    MainWindowLink->OpenDocumentCard(value("ID_COMPANY"), list, false, true, ProjectId, value("ID_DEAL"));
}

// Used by the save command and by the status column, which relies on the result to decide whether
// to refresh. An error is shown here and turned into false, so callers need no handler of their
// own.
bool Tfrm_Project::DocumentsSaveClick()
{
    try {
        // Moves the text still in the cell editor into the row. Without it PostIfModified could
        // miss the last value typed.
        cxGridDocumentsView->postEditor();
        PostIfModified(ADOQuery_LIST_DOCUMENTS);
        // Reached only when the post succeeded; after an error the button stays enabled for
        // another try.
        dxBarButton45->setEnabled(false);
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
        return false;
    }
}

void Tfrm_Project::DocumentsRefreshClick()
{
    ado::Query* list = ADOQuery_LIST_DOCUMENTS;
    if (list->SQL().text().isEmpty())
        return;
    try {
        const int record = cxGridDocumentsView->focusedRecord();
        // The document is remembered by key, because its position may change with the new read:
        // document 120 at record 3 may come back at record 5. Taken before the close, while the
        // rows can still be read. A key of 0 means no document was focused, and the search is then
        // skipped.
        const int key = list->active() && record >= 0 ? list->value(record, list->fieldIndex(QStringLiteral("ID_DOC"))).toInt() : 0;
        list->close();
        list->paramByName(ProjectKey).setValue(ProjectId);
        // Opening also fires the AfterOpen hook, which reads the goods lines and statuses again.
        list->open();
        if (key > 0)
            list->locate(QStringLiteral("ID_DOC"), key);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка документов: ") + ExceptionText(e));
    }
}

// --- "СООБЩЕНИЯ" ---

void Tfrm_Project::MarkMessageRead()
{
    ado::Query* list = ADOQuery_MESSAGES;
    // The refresh at the end can move the focused message and lead back here; the flag stops that
    // second pass.
    if (m_markingRead || !list->active() || list->isEmpty())
        return;
    // only a message waiting for its reader, and only when that reader looks at it
    if (list->fieldByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).asInteger() != 2
        || list->fieldByName(QStringLiteral("ID_MANAGER")).asInteger() != CurrentUserId() || CurrentUserId() <= 0)
        return;
    m_markingRead = true;
    quietly([this, list] {
        ado::Command mark(DataModule1->ADOConnection1);
        // State 2 is tested again in the database, since the list may be older than the stored
        // row. A message changed in the meantime is then not overwritten.
        mark.setCommandText(QStringLiteral(
            "UPDATE LIST_NOTEPAD_TXT SET ID_PRIZNAK_NOTEPAD_MESSAGE = 1 "
            "WHERE ID_NOTEPAD_TXT = :ID_NOTEPAD_TXT AND ID_PRIZNAK_NOTEPAD_MESSAGE = 2"));
        mark.paramByName(QStringLiteral("ID_NOTEPAD_TXT"))
            .setValue(list->fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger());
        mark.execute();
    });
    // The list is read again while the flag is still up; lowering it earlier would let the refresh
    // start another marking.
    MessagesRefreshClick();
    m_markingRead = false;
}

void Tfrm_Project::Button_new_messageClick()
{
    ado::Query* list = ADOQuery_MESSAGES;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_NewTxtNotePad"), true);
        dialog.Set("ChooseRecipients", 1);
        dialog.Set("ProjectId", ProjectId);
        // With a message focused, the new one is passed its key as the message replied to. In an
        // empty or closed list the property is not set at all.
        if (list->active() && !list->isEmpty())
            dialog.Set("ReplyToMessageId", list->fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    quietly([this] {
        // An open list is refreshed to take in the new message. If it is still closed after that,
        // it is opened here for this project, so that last() has rows to move in.
        MessagesRefreshClick();
        if (!ADOQuery_MESSAGES->active()) {
            ADOQuery_MESSAGES->paramByName(ProjectKey).setValue(ProjectId);
            ADOQuery_MESSAGES->open();
        }
        ADOQuery_MESSAGES->last();
    });
}
