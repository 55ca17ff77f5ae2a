// The documents page: the documents of a period with their goods lines, the card
// opener's commands, the cell edits of the list, the commands on the focused row's
// counterparty and the change of the page's tabs.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "views/ChartGrid.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace {

bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }
// Falls back to 0 without a connect window; the value fills :ID_USER_FILTER in the document
// queries.
int userId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int groupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

// Makes a named action owned by the given object, which deletes it. The caller still has to
// connect it and place it on a bar or menu.
QAction* command(QObject* owner, const char* name, const QString& text, QStyle::StandardPixmap icon, QStyle* style)
{
    auto* a = new QAction(text, owner);
    a->setObjectName(QLatin1String(name));
    a->setIcon(style->standardIcon(icon));
    return a;
}

} // namespace

// Builds the queries and their hooks first, then the commands, then the page description. The tab
// handler is run last because it uses the commands made here.
void Tfrm_MainWindow::BuildDocumentsPage()
{
    // the document states: the lookup of the state columns
    ADOQuery_select_priznak_doc = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_select_priznak_doc->setObjectName(QStringLiteral("ADOQuery_select_priznak_doc"));
    // The column order matters: the hook below reads the id from position 0 and the name from
    // position 1.
    ADOQuery_select_priznak_doc->setSql(QStringLiteral(
        "SELECT ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT FROM PRIZNAK_DOCUMENTS ORDER BY ID_PRIZNAK_DOCUMENT"));
    // Runs on each opening of the states, which ADOQuery_LIST_DOCUMENTSAfterOpen repeats with the
    // list, so a renamed state shows after the next reload. The same items serve the documents
    // list and the attached files.
    ADOQuery_select_priznak_doc->AfterOpen = [this](ado::DataSet& states) {
        QList<views::LookupItem> items;
        states.forEachRow([&](int row) {
            items.append({states.value(row, 0), states.value(row, 1).toString()});
        });
        for (grid::Column* c : {GridDBBandedTableView_DOCS->columnByName(QStringLiteral("GridDBBandedTableView_DOCSID_PRIZNZK_DOC")),
                                GridDBBandedTableView_attach_doc->columnByName(
                                    QStringLiteral("GridDBBandedTableView_attach_docID_PRIZNAK_DOCUMENT"))}) {
            // the cell shows the state's name for its id
            grid::EditorProperties p = grid::EditorProperties::ofKind(grid::EditorKind::Text);
            p.lookupItems = items;
            c->setEditor(p);
        }
    };

    // the goods lines of the listed documents; the grid under the list shows those of
    // the focused document
    ADOQuery_tovar_to_docs = new ado::Query(nullptr, this);
    ADOQuery_tovar_to_docs->setObjectName(QStringLiteral("ADOQuery_tovar_to_docs"));
    ADOQuery_tovar_to_docs->setReadOnly(true);
    DataSource_tovar_to_docs = new ado::DataSource(ADOQuery_tovar_to_docs, this);
    DataSource_tovar_to_docs->setObjectName(QStringLiteral("DataSource_tovar_to_docs"));
    Grid_DOCSDBTableView1->setDataSource(DataSource_tovar_to_docs);
    // The filter can be set before anything is open: it looks at the datasets only when called and
    // rejects the rows while the master is closed.
    Grid_DOCSDBTableView1->setRecordFilter(Grid_DOCSDBTableView1RecordFilter());
    ADOQuery_SELECT_PRIZNAK_DOC_FINAL = new ado::Query(nullptr, this);
    ADOQuery_SELECT_PRIZNAK_DOC_FINAL->setObjectName(QStringLiteral("ADOQuery_SELECT_PRIZNAK_DOC_FINAL"));
    // The sort decides which state wins when several are marked final, since
    // CheckFinalDocumentState reads just the first row.
    ADOQuery_SELECT_PRIZNAK_DOC_FINAL->setSql(QStringLiteral(
        "SELECT ID_PRIZNAK_DOCUMENT FROM PRIZNAK_DOCUMENTS WHERE FINAL = 'True' ORDER BY ID_PRIZNAK_DOCUMENT"));
    Grid_DOCS_TOVAR->setMaximumHeight(160);
    // The filter itself does not change with the row. Setting it again makes the view test its
    // records against the newly focused document.
    connect(ADOQuery_LIST_DOCUMENTS, &ado::DataSet::currentRowChanged, this,
            [this] { Grid_DOCSDBTableView1->setRecordFilter(Grid_DOCSDBTableView1RecordFilter()); });
    ADOQuery_LIST_DOCUMENTS->AfterOpen = [this](ado::DataSet&) { ADOQuery_LIST_DOCUMENTSAfterOpen(); };

    // the page's commands
    QStyle* st = style();
    BarLargeButton_about_doc = command(this, "BarLargeButton_about_doc", QStringLiteral("Подробней"),
                                       QStyle::SP_FileDialogInfoView, st);
    BarLargeButton_print_doc = command(this, "BarLargeButton_print_doc", QStringLiteral("Печать"),
                                       QStyle::SP_FileIcon, st);
    // A second print action for the popup menu; it runs the same routine as the bar's, but the tab
    // handler switches only the bar's one.
    dxBarButtonPrintDoc = command(this, "dxBarButtonPrintDoc", QStringLiteral("  Печать"), QStyle::SP_FileIcon, st);
    BarLargeButton_save_doc = command(this, "BarLargeButton_save_doc", QStringLiteral("СОХРАНИТЬ"),
                                      QStyle::SP_DialogSaveButton, st);
    dxBarButtonDocsCompany = command(this, "dxBarButtonDocsCompany", QStringLiteral("Контрагент"),
                                     QStyle::SP_DirHomeIcon, st);
    dxBarButtonDocsTask = command(this, "dxBarButtonDocsTask", QStringLiteral("Задача"),
                                  QStyle::SP_FileDialogNewFolder, st);
    dxBarButtonDocsCall = command(this, "dxBarButtonDocsCall", QStringLiteral("Звонок"), QStyle::SP_MediaPlay, st);
    BarLargeButton_attach = command(this, "BarLargeButton_attach", QStringLiteral("Прикрепить"),
                                    QStyle::SP_FileLinkIcon, st);
    // Attaching starts disabled; the tab handler enables it on the files tab.
    BarLargeButton_attach->setEnabled(false);
    connect(BarLargeButton_about_doc, &QAction::triggered, this, [this] { dxBarLargeButton73Click(); });
    connect(BarLargeButton_print_doc, &QAction::triggered, this, [this] { PrintFocusedDocument(); });
    connect(dxBarButtonPrintDoc, &QAction::triggered, this, [this] { PrintFocusedDocument(); });
    connect(BarLargeButton_save_doc, &QAction::triggered, this, [this] { BarLargeButton_save_docClick(); });
    connect(dxBarButtonDocsCompany, &QAction::triggered, this, [this] { DocumentsCompanyClick(); });
    connect(dxBarButtonDocsTask, &QAction::triggered, this, [this] { DocumentsTaskClick(); });
    connect(dxBarButtonDocsCall, &QAction::triggered, this, [this] { DocumentsCallClick(); });
    connect(BarLargeButton_attach, &QAction::triggered, this, [this] { BarLargeButton_attachClick(); });
    // The bar is looked up by name and may be absent; the popup menu below then still offers its
    // five commands.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarDocs"))) {
        // The new commands go in before the bar's second action. With fewer than two actions,
        // value(1) is null and insertActions appends them at the end.
        QAction* before = bar->actions().value(1);
        bar->insertActions(before, {BarLargeButton_about_doc, BarLargeButton_print_doc, BarLargeButton_save_doc,
                                    dxBarButtonDocsCompany, dxBarButtonDocsTask, dxBarButtonDocsCall,
                                    BarLargeButton_attach});
    }
    ui->BarPopupMenuDocs->addActions({BarLargeButton_about_doc, dxBarButtonPrintDoc, dxBarButtonDocsCompany,
                                      dxBarButtonDocsTask, dxBarButtonDocsCall});

    // the page's members of the list families: save, keys, card, export, columns
    TPageDescription& docs = PageOf(TPageId::Documents);
    // The description is a reference to the stored one and is filled before BindPageRoutines
    // receives it.
    docs.SaveButton = BarLargeButton_save_doc;
    docs.Card = &Tfrm_MainWindow::dxBarLargeButton73Click;
    docs.ListCaption = QStringLiteral("Документы");
    BindPageRoutines(docs);
    dxBarButtonDocsColumns = command(this, "dxBarButtonDocsColumns", QStringLiteral("Выбрать поля таблицы"),
                                     QStyle::SP_FileDialogDetailedView, st);
    connect(dxBarButtonDocsColumns, &QAction::triggered, this, [this] {
        // The tab is read at the click, not at build time. Index 0 chooses the documents columns
        // and any other index those of the attached files.
        ChooseVisibleColumns(PageOf(ui->PageControl_documents->currentIndex() == 0 ? TPageId::Documents
                                                                                    : TPageId::AttachedFiles));
    });
    if (auto* table = findChild<QMenu*>(QStringLiteral("dxBarSubItemDocsTableMenu")))
        table->addAction(dxBarButtonDocsColumns);

    // cell edits: the mark is stored at once, a state picked asks first
    GridDBBandedTableView_DOCS->OnEditValuePosting = [this](grid::TableView*, grid::Column* c, bool& post) {
        GridDBBandedTableView_DOCSEditValueChanged(c, post);
    };
    // The signal comes only when the tab changes, so the handler is also called once by hand to
    // set the state for the first tab.
    connect(ui->PageControl_documents, &QTabWidget::currentChanged, this, [this] { PageControl_documentsChange(); });
    PageControl_documentsChange();
}

// Builds the test that ties a detail grid to the focused master row. It keeps the pointers, not
// copies, so both datasets must outlive the filter; Key must name a field in both.
std::function<bool(int)> Tfrm_MainWindow::DetailRecordFilter(ado::DataSet* Master, ado::DataSet* Detail,
                                                             const QString& Key)
{
    return [Master, Detail, Key](int record) {
        // With no master row the detail grid shows nothing, instead of the lines of all documents.
        if (!Master->active() || Master->isEmpty())
            return false;
        // The field position is looked up on each call, so it stays right after the detail is
        // reopened with another text; a missing field hides the row. With document 15 focused,
        // lines with ID_DOC 15 pass and those with 16 do not.
        const int fi = Detail->fieldIndex(Key);
        return fi >= 0 && Detail->value(record, fi).toInt() == Master->fieldByName(Key).asInteger();
    };
}

std::function<bool(int)> Tfrm_MainWindow::Grid_DOCSDBTableView1RecordFilter()
{
    return DetailRecordFilter(ADOQuery_LIST_DOCUMENTS, ADOQuery_tovar_to_docs, QStringLiteral("ID_DOC"));
}

// Gives the extra condition that Button_list_docsClick adds to both the list and the goods query.
// Cases 2 and 3 contain :ID_USER_FILTER, so a new case that uses it must also be added where that
// parameter is set. A document without a state counts as not final in case 1.
QString Tfrm_MainWindow::DocumentFilterCondition() const
{
    switch (DocumentListFilter) {
    // the final mark is the text 'True'
    case 1: return QStringLiteral(" AND isnull(PRIZNAK_DOCUMENTS.FINAL,'False') <> 'True' ");
    // Unlike the marker filter of the deals page, this one keeps only the marks set by the current
    // user.
    case 2: return QStringLiteral(" AND isnull(LIST_DOCUMENTS.MARKER_ON,0) = 1 AND LIST_DOCUMENTS.ID_MANAGER_MARKER = :ID_USER_FILTER ");
    case 3: return QStringLiteral(" AND LIST_DOCUMENTS.ID_MANAGER_EXE = :ID_USER_FILTER ");
    default: return QString();
    }
}

// Prepares two queries with the same conditions, so the goods lines loaded are those of the listed
// documents, then opens only the list. The goods query is opened by the list's AfterOpen hook.
void Tfrm_MainWindow::Button_list_docsClick()
{
    if (!connected())
        return;
    const QString condition = DocumentFilterCondition();
    const QString readFilter = DataModule1->ReadFilterOf(4);
    // BETWEEN includes both ends, so a document dated exactly at the start or the finish is
    // listed.
    const QString period = QStringLiteral(" AND LIST_DOCUMENTS.DATA_DOC between :DAT1 and :DAT2 ");
    ADOQuery_LIST_DOCUMENTS->close();
    ADOQuery_LIST_DOCUMENTS->setConnection(DataModule1->ADOConnection1);
    ADOQuery_LIST_DOCUMENTS->setSql(LoadModuleMainSql(4, ADOQuery_LIST_DOCUMENTS) + readFilter + period + condition);
    ADOQuery_tovar_to_docs->close();
    ADOQuery_tovar_to_docs->setConnection(DataModule1->ADOConnection1);
    // The joins are needed by the shared conditions: LIST_DOCUMENTS for the date, marker and
    // manager, PRIZNAK_DOCUMENTS for the final mark. The left join keeps goods of documents that
    // have no state.
    ADOQuery_tovar_to_docs->setSql(
        QStringLiteral(" select LIST_TOVAR_DOC.* from LIST_TOVAR_DOC "
                       " inner join LIST_DOCUMENTS on (LIST_DOCUMENTS.ID_DOC = LIST_TOVAR_DOC.ID_DOC) "
                       " inner join COMPANY on (LIST_DOCUMENTS.ID_COMPANY = COMPANY.ID_COMPANY) "
                       " left join PRIZNAK_DOCUMENTS on (LIST_DOCUMENTS.ID_PRIZNZK_DOC = PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT) ")
        + readFilter + period + condition);
    // Must come before the dates are read below, because it may correct them.
    PreparePeriod(ui->DateEdit_doc1, ui->DateEdit_doc2);
    const QDateTime start(ui->DateEdit_doc1->date(), ui->cxTimeEdit1->time());
    const QDateTime finish(ui->DateEdit_doc2->date(), ui->cxTimeEdit2->time());
    for (ado::Query* q : {ADOQuery_LIST_DOCUMENTS, ADOQuery_tovar_to_docs}) {
        q->paramByName(QStringLiteral("DAT1")).setValue(start);
        q->paramByName(QStringLiteral("DAT2")).setValue(finish);
        // The parameter stands in the text only for these two filters, so it is looked up only
        // then.
        if (DocumentListFilter == 2 || DocumentListFilter == 3)
            q->paramByName(QStringLiteral("ID_USER_FILTER")).setValue(userId());
    }
    // The goods parameters must already be set at this point, since opening the list opens the
    // goods query as well.
    ADOQuery_LIST_DOCUMENTS->open();
    // said after every run of the list (not after the reloads that keep the row)
    CheckFinalDocumentState();
}

// Runs after each opening of the list, whoever opened it, and brings the state names and goods
// lines up to date with it.
void Tfrm_MainWindow::ADOQuery_LIST_DOCUMENTSAfterOpen()
{
    ADOQuery_select_priznak_doc->close();
    // The connection is set again because the query may have been built with none.
    ADOQuery_select_priznak_doc->setConnection(DataModule1->ADOConnection1);
    ADOQuery_select_priznak_doc->open();
    ADOQuery_tovar_to_docs->close();
    // The list can be opened before Button_list_docsClick has given the goods query a text, and a
    // query without text cannot be opened.
    if (ADOQuery_tovar_to_docs->SQL().count() > 0)
        ADOQuery_tovar_to_docs->open();
    Grid_DOCSDBTableView1->setRecordFilter(Grid_DOCSDBTableView1RecordFilter());
}

// Finds the state that marks a document as finished and keeps its id in DataModule1; 0 stands for
// none marked. With states 4 and 7 both marked, 4 is kept.
void Tfrm_MainWindow::CheckFinalDocumentState()
{
    // final is a special word in C++ only in certain places, so it is allowed as a variable name.
    ado::Query* final = ADOQuery_SELECT_PRIZNAK_DOC_FINAL;
    final->close();
    final->setConnection(DataModule1->ADOConnection1);
    final->open();
    DataModule1->FinalDocumentStateId =
        final->isEmpty() ? 0 : final->fieldByName(QStringLiteral("ID_PRIZNAK_DOCUMENT")).asInteger();
    final->close();
    // The message returns with each run of the list until a state is marked final; the list is
    // already open and stays usable.
    if (DataModule1->FinalDocumentStateId == 0)
        DataModule1->ShowInfoMessage(QStringLiteral(
            "ВНИМАНИЕ в справочнике [Статусы документа] не отмечен статус,  являющийся показателем закрытия "
            "[Документа]. Для исключения не корректного определения статусов, укажите в Вашем справочнике "
            "[Статусы документов] какой именно статус является показателем завершения. Закладка  [Справочники]"
            "[Формирование документов][Статусы документов]."));
}

void Tfrm_MainWindow::dxBarLargeButton72Click()
{
    // With adding blocked the click does nothing and says nothing. The zeros pass no counterparty,
    // project or deal, and the two flags are the reverse of those PrintFocusedDocument passes.
    if (!DataModule1->ModuleRights.value(4).BlockAddButton)
        OpenDocumentCard(0, ADOQuery_LIST_DOCUMENTS, true, false, 0, 0);
}

void Tfrm_MainWindow::PrintFocusedDocument()
{
    ado::DataSet* list = ADOQuery_LIST_DOCUMENTS;
    // The fields are read only when there is a row; otherwise the card is still called, with zeros
    // for counterparty, project and deal.
    const bool row = list->active() && !list->isEmpty();
    OpenDocumentCard(row ? list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0, list, false, true,
                     row ? list->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger() : 0,
                     row ? list->fieldByName(QStringLiteral("ID_DEAL")).asInteger() : 0);
}

void Tfrm_MainWindow::GridDBBandedTableView_DOCSEditValueChanged(grid::Column* Column, bool& Post)
{
    // Post is handed on by reference, so the shared routine decides about the posting. The field
    // name must keep this spelling, which is also the column name used in the SQL join above.
    SaveTickOrAskKeyChange(ADOQuery_LIST_DOCUMENTS, Column, Post, QStringLiteral("ID_PRIZNZK_DOC"),
                           &Tfrm_MainWindow::dxBarButton232Click);
}

ado::Query* Tfrm_MainWindow::DocumentsTabList() const
{
    // The chart tab, index 2, also falls to the attached files, since only index 0 is tested.
    return ui->PageControl_documents->currentIndex() == 0 ? ADOQuery_LIST_DOCUMENTS : ADOQuery_LIST_ATTACH_DOC;
}

void Tfrm_MainWindow::DocumentsCompanyClick()
{
    ado::Query* list = DocumentsTabList();
    // The data source is chosen by comparing the list pointer, so that the two passed on belong
    // together.
    OpenRowCompanyCard(list, list == ADOQuery_LIST_DOCUMENTS ? DataSource_LIST_DOCUMENTS : DataSource_LIST_ATTACH_DOC);
}

void Tfrm_MainWindow::DocumentsTaskClick()
{
    ado::Query* list = DocumentsTabList();
    // The text differs only so that it names the list the user is looking at.
    NewTaskForRowCompany(list, list == ADOQuery_LIST_DOCUMENTS
                                   ? QStringLiteral("Список [документов] не заполнен, не удалось определить контрагента в "
                                                    "задаче, укажите документ либо выберите контрагента в ручную.")
                                   : QStringLiteral("Список [файлов] не заполнен, не удалось определить контрагента в "
                                                    "задаче, укажите файл, либо выберите контрагента в ручную."));
}

void Tfrm_MainWindow::DocumentsCallClick()
{
    ado::Query* list = DocumentsTabList();
    const bool row = list->active() && !list->isEmpty();
    const int company = row ? list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0;
    // The contact is asked only of the documents list; for an attached file it stays 0 and only
    // the counterparty is passed on.
    const int contact = row && list == ADOQuery_LIST_DOCUMENTS
                            ? list->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger()
                            : 0;
    DialPhoneNumber(company, contact, GetCurrentUserId(), QString());
}


void Tfrm_MainWindow::PageControl_documentsChange()
{
    const int tab = ui->PageControl_documents->currentIndex();
    const bool files = tab == 1;
    // These commands are off on the files tab alone, so they stay enabled on the chart tab.
    for (QAction* a : {ui->dxBarLargeButton72, BarLargeButton_about_doc, BarLargeButton_print_doc, BarLargeButton_save_doc})
        a->setEnabled(!files);
    // one upload at a time: attaching stays off while one runs, whatever the tab
    BarLargeButton_attach->setEnabled(files && !MainWindowUpload.Running());
    // the switch tiles offer the other tabs only
    ui->box_menu_tab5->setFixedWidth(tab == 0 ? 0 : 112);
    // A width of 0 hides a tile without removing it from the layout. On tab 1 the widths are 112
    // for the list, 112 for the charts and 0 for the files.
    ui->box_menu_chart5->setFixedWidth(tab == 2 ? 0 : 112);
    ui->box_menu_tab_file->setFixedWidth(tab == 1 ? 0 : 112);
    if (tab != 2) {
        // the charts let go of the documents list while it is not shown
        const QList<views::ChartView*> charts = ChartTab(4).grid->views();
        // Stops at five charts or at the number the grid holds, whichever is smaller, so a shorter
        // list is not read past its end.
        for (int i = 0; i < 5 && i < charts.size(); ++i)
            charts[i]->setDataSource(nullptr);
        // The filter panel is hidden on the list and files tabs; switching to the charts leaves it
        // as it is.
        HideFilterPanel();
    }
}
