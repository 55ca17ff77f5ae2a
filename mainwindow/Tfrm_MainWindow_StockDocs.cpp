// The stock documents page: the documents of a period (or those not closed yet) with
// their goods lines under them, the lines' worked-out amounts, and the warning when no
// state of the stock documents is marked final; the page's commands, the cell edits,
// the discount of a goods line and the lines stored one at a time.
#include "ErrorText.h"
#include "StockLineSums.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// The null test comes first, so the connection is read only once the data module exists. Both
// commands that run the list ask this before they touch a query.
bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

// Joined to the end of both the document text and the goods lines text, so each must already have
// a WHERE and know LIST_STOCK_DOC. BETWEEN takes in both ends of the period.
const QString StockPeriodSql = QStringLiteral(" AND (LIST_STOCK_DOC.DATE_DOC between :DAT1 and :DAT2) ");
// A row stays when its state differs from each id in the array. A null state compares as unknown
// against a filled array, so such a document is not listed.
const QString StockNotClosedSql = QStringLiteral(" AND (LIST_STOCK_DOC.ID_STOCK_DOC_STATE <> ALL(CAST(:FINAL_IDS AS integer[]))) ");

// the ids of the final states as an array literal of whole numbers, "{0}" with none
QString finalStatesArray(const QString& ids)
{
    // Only parts that read as whole numbers get through, so the text is a well-formed array for
    // the CAST: "3, x,,7" gives "{3,7}". Repeated ids are kept, which does not change the result
    // of the comparison.
    QStringList numbers;
    for (const QString& part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            numbers << QString::number(id);
    }
    // With no final state known the array still holds one element, and the condition then keeps
    // the documents whose state id is not 0.
    if (numbers.isEmpty())
        numbers << QStringLiteral("0");
    return QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}');
}

// one of the amounts of a goods line, empty when an input is missing
QVariant lineAmount(const ado::DataSet& ds, const QVariantList& row, ado::Decimal TStockLineSums::* amount)
{
    // The values come from the row handed in, not from the data set's current record, because the
    // calculation also runs for other rows. QVariantList::value gives an invalid QVariant for an
    // index outside the row, so that input counts as missing.
    auto valueOf = [&](const char* name) { return row.value(ds.fieldIndex(QLatin1String(name))); };
    // All three amounts are worked out together and the member pointer picks one, so the three
    // calculated columns of a line always rest on the same quantity, discount and price.
    const auto sums = StockLineSums(valueOf("QNT"), valueOf("DISCOUNT"), valueOf("PRICE1_NOT_D"));
    return sums ? ((*sums).*amount).toVariant() : QVariant();
}

} // namespace

void Tfrm_MainWindow::BuildStockDocsPage()
{
    ADOQueryStockDoc->setUpdateTable(QStringLiteral("LIST_STOCK_DOC"));
    ADOQueryStockDoc->setKeyFields({QStringLiteral("ID_LIST_STOCK_DOC")});
    ADOQueryStockDocTovar->setUpdateTable(QStringLiteral("LIST_STOCK_DOC_TOVAR"));
    ADOQueryStockDocTovar->setKeyFields({QStringLiteral("ID_LIST_STOCK_DOC_TOVAR")});
    // the lines' amounts, worked out whenever a line is read or changed
    const std::pair<const char*, ado::Decimal TStockLineSums::*> amounts[] = {
        {"ITOG_PRICE", &TStockLineSums::ItogPrice},
        {"SUMMA", &TStockLineSums::Summa},
        {"ITOG_DISCOUNT", &TStockLineSums::ItogDiscount},
    };
    // The pointer is copied into the lambda by an init capture, since the lambda outlives the
    // local array and a structured binding cannot be captured by plain name before C++20.
    for (const auto& [name, amount] : amounts)
        ADOQueryStockDocTovar->addCalculatedField(
            QLatin1String(name), QMetaType::Type(qMetaTypeId<ado::Decimal>()),
            [amount = amount](const ado::DataSet& ds, const QVariantList& row) { return lineAmount(ds, row, amount); });
    // Each opening of the document list goes on from here to the lookups and the goods lines,
    // which is why the show commands open only the document query.
    ADOQueryStockDoc->AfterOpen = [this](ado::DataSet&) { ADOQueryStockDocAfterOpen(); };
    BuildStockDocCommands();
}

// Creates the actions first, because both the placing of the commands and the page description
// take their pointers. The grid handlers and the period strip follow.
void Tfrm_MainWindow::BuildStockDocCommands()
{
    dxBarLargeButtonStockDocCard = NewPageCommand("dxBarLargeButtonStockDocCard", QStringLiteral("Подробнее"),
                                                  QStyle::SP_FileDialogInfoView, [this] { StockDocCardClick(); });
    dxBarLargeButtonStockDocSave = NewPageCommand("dxBarLargeButtonStockDocSave", QStringLiteral("СОХРАНИТЬ"),
                                                  QStyle::SP_DialogSaveButton, [this] { StockDocSaveClick(); });
    dxBarButtonStockDocCompany = NewPageCommand("dxBarButtonStockDocCompany", QStringLiteral("Контрагент"),
                                                QStyle::SP_DirHomeIcon,
                                                [this] { OpenRowCompanyCard(ADOQueryStockDoc, DataSourceStockDoc); });
    dxBarButtonStockDocTask = NewPageCommand("dxBarButtonStockDocTask", QStringLiteral("Задача"),
                                             QStyle::SP_FileDialogNewFolder, [this] {
        NewTaskForRowCompany(ADOQueryStockDoc, QStringLiteral(
            "Список [Складских документов] не заполнен, не удалось определить контрагента в задаче, укажите "
            "позицию, либо выберите контрагента в ручную."));
    });
    dxBarButtonStockDocDocument = NewPageCommand("dxBarButtonStockDocDocument", QStringLiteral("Выписать документ"),
                                                 QStyle::SP_FileIcon, [this] {
        NewDocumentForRowCompany(ADOQueryStockDoc,
                                 QStringLiteral("Список [складские документы] не заполнен, не удалось определить контрагента"));
    });
    dxBarButtonStockDocCall = NewPageCommand("dxBarButtonStockDocCall", QStringLiteral("Звонок"), QStyle::SP_MediaPlay,
                                             [this] { CallRowCompany(ADOQueryStockDoc); });
    dxBarButtonStockDocColumns = NewPageCommand("dxBarButtonStockDocColumns", QStringLiteral("Выбрать поля таблицы"),
                                                QStyle::SP_FileDialogDetailedView,
                                                [this] { ChooseVisibleColumns(PageOf(TPageId::StockDocuments)); });
    const QList<QAction*> row{dxBarButtonStockDocCompany, dxBarButtonStockDocTask, dxBarButtonStockDocDocument,
                              dxBarButtonStockDocCall};
    // The save command stands only in the first of the two lists; the second has the card and the
    // commands for the row's counterparty.
    PlaceRowCommands("dxBarStockDoc", "dxBarSubItemStockDocTableMenu", ui->BarPopupMenuStockDoc, ui->dxBarLargeButton90,
                     QList<QAction*>{dxBarLargeButtonStockDocCard, dxBarLargeButtonStockDocSave} + row,
                     QList<QAction*>{dxBarLargeButtonStockDocCard} + row, dxBarButtonStockDocColumns);

    // A reference, so the values land in the page's own description. They are all filled in before
    // BindPageRoutines receives it.
    TPageDescription& p = PageOf(TPageId::StockDocuments);
    p.SaveButton = dxBarLargeButtonStockDocSave;
    p.Save = &Tfrm_MainWindow::StockDocSaveClick;
    p.SaveFailure = QStringLiteral("Не удалось внести изменения: ");
    p.Card = &Tfrm_MainWindow::StockDocCardClick;
    p.Add = &Tfrm_MainWindow::dxBarLargeButton90Click;
    p.Trash = &Tfrm_MainWindow::BarButtonStockDocSendToTrashClick;
    p.TrashButton = ui->BarButtonStockDocSendToTrash;
    p.ExportFileName = QStringLiteral("StockDoc.xls");
    p.ListCaption = QStringLiteral("Складские документы");
    BindPageRoutines(p);
    grid::TableView* view = GridDBBandedTableViewStockDoc;
    view->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        GridEditKeyDown(PageOf(TPageId::StockDocuments), key);
    };
    // The flag is passed on by reference, so the routine that handles the change can also settle
    // whether the grid posts the value.
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* c, bool& post) {
        GridDBBandedTableViewStockDocEditValueChanged(c, post);
    };

    // the goods lines of the focused document; a line is stored by Enter, one at a time
    grid::TableView* lines = GridStockDocDBTableViewTovar;
    // Set once for the present row and built anew on each change of the current document; without
    // the second step the grid would go on showing the lines of the earlier document.
    lines->setRecordFilter(DetailRecordFilter(ADOQueryStockDoc, ADOQueryStockDocTovar, QStringLiteral("ID_LIST_STOCK_DOC")));
    connect(ADOQueryStockDoc, &ado::DataSet::currentRowChanged, this, [this] {
        GridStockDocDBTableViewTovar->setRecordFilter(
            DetailRecordFilter(ADOQueryStockDoc, ADOQueryStockDocTovar, QStringLiteral("ID_LIST_STOCK_DOC")));
    });
    lines->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The open cell editor has to hand over its text before the line is stored, otherwise
            // the save would run without what was just typed.
            GridStockDocDBTableViewTovar->postEditor();
            StockGoodsLineSave();
        }
    };
    lines->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) {
        // a changed cell stays in the line until Enter stores it
        post = false;
    };
    // Both columns open the same list, because one choice fills the name and the percent together.
    for (const char* field : {"DISCOUNT_NAME", "DISCOUNT"}) {
        grid::EditorProperties button = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        button.onButtonClick = [this](QObject*, int) { StockGoodsDiscountClick(); };
        lines->columnByName(QStringLiteral("GridStockDocDBTableViewTovar") + QLatin1String(field))->setEditor(button);
    }
    // The first three are calculated fields, so they follow from quantity, discount and price and
    // cannot be typed in.
    for (const char* field : {"ITOG_PRICE", "ITOG_DISCOUNT", "SUMMA", "MEASURE_NAME", "NUMBER_DOC"})
        lines->columnByName(QStringLiteral("GridStockDocDBTableViewTovar") + QLatin1String(field))->setReadOnly(true);

    // the period strip: "Период" shows today (its arrow the other periods), "НЕЗАКРЫТЫЕ"
    // the documents not closed yet
    ui->ButtonStockDocPeriod->setText(QStringLiteral("ПЕРИОД"));
    ui->ButtonShowStockDocs->setText(QStringLiteral("ПОКАЗАТЬ"));
    ui->ButtonStockDocPeriod->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ui->ButtonStockDocPeriod, &QToolButton::clicked, this, [this] { MenuItem13Click(); });
    ButtonNotClosedStockDocs = new QPushButton(QStringLiteral("НЕЗАКРЫТЫЕ"), ui->PanelPeriodStockDoc);
    ButtonNotClosedStockDocs->setObjectName(QStringLiteral("ButtonNotClosedStockDocs"));
    // The panel's layout must be a box layout: the cast is not checked at run time, and inserting
    // at an index relies on it.
    auto* strip = static_cast<QBoxLayout*>(ui->PanelPeriodStockDoc->layout());
    // Taking the index of the refresh button puts the new button directly before it.
    strip->insertWidget(strip->indexOf(ui->cxButtonRefreshStockDoc), ButtonNotClosedStockDocs);
    connect(ButtonNotClosedStockDocs, &QPushButton::clicked, this, [this] { ShowNotClosedStockDocs(); });
}

// The fields are read only when the list is open and has a row. Otherwise the card is called with
// 0 for both the counterparty and the document.
void Tfrm_MainWindow::StockDocCardClick()
{
    ado::DataSet* list = ADOQueryStockDoc;
    const bool row = list->active() && !list->isEmpty();
    DataModule1->OpenStockDocCard(list, row ? list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0, false,
                                  false, 0, false,
                                  row ? list->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC")).asInteger() : 0);
}

void Tfrm_MainWindow::StockDocSaveClick() { PageSave(PageOf(TPageId::StockDocuments)); }

void Tfrm_MainWindow::GridDBBandedTableViewStockDocEditValueChanged(grid::Column* Column, bool& Post)
{
    SaveTickOrAskKeyChange(ADOQueryStockDoc, Column, Post, QStringLiteral("ID_STOCK_DOC_STATE"),
                           &Tfrm_MainWindow::dxBarButton258Click);
}

void Tfrm_MainWindow::StockGoodsLineSave()
{
    SaveStockGoodsLine(ADOQueryStockDocTovar);
}

// Stores the current line of whichever goods lines data set is given, and does nothing when it is
// closed or empty. An exception from edit or post ends here as a message, and no cancel follows
// it.
void Tfrm_MainWindow::SaveStockGoodsLine(ado::DataSet* Lines)
{
    if (!Lines->active() || Lines->isEmpty())
        return;
    try {
        Lines->edit();
        Lines->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::StockGoodsDiscountClick()
{
    PickStockLineDiscount(ADOQueryStockDocTovar);
}

// Creating the window and starting the edit both stand inside the try, so a failure of either is
// shown as a message and does not leave the button's handler.
void Tfrm_MainWindow::PickStockLineDiscount(ado::DataSet* Lines)
{
    try {
        TModalWindow discounts(QStringLiteral("Tfrm_ListDescauntTovar"), false);
        // the list writes the chosen percent and name into the line; Enter stores it
        discounts.SetObject("FieldsDataSet", Lines);
        discounts.Set("PercentField", QStringLiteral("DISCOUNT"));
        discounts.Set("NameField", QStringLiteral("DISCOUNT_NAME"));
        // The line goes into edit before the window runs, because the window writes into its
        // fields. No post follows; the chosen discount waits in the line for StockGoodsLineSave.
        Lines->edit();
        discounts.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// Needs both lookup queries open, so ADOQueryStockDocAfterOpen calls it right after reopening
// them.
void Tfrm_MainWindow::FillStockLookupColumns()
{
    const struct {
        const char* column;
        ado::DataSet* list;
        const char* key;
    } lookups[] = {
        {"GridDBBandedTableViewStockDocID_STOCK_DOC_TYPE", DataModule1->ADOQueryStockDocType, "ID_STOCK_DOC_TYPE"},
        {"GridDBBandedTableViewStockDocID_STOCK_DOC_STATE", DataModule1->ADOQueryStockDocState, "ID_STOCK_DOC_STATE"},
    };
    for (const auto& l : lookups) {
        grid::Column* c = GridDBBandedTableViewStockDoc->columnByName(QLatin1String(l.column));
        // This is a copy of the column's editor: the other settings are kept, only the items are
        // replaced, and the copy takes effect when it is set back.
        grid::EditorProperties e = c->editor();
        e.lookupItems = LookupItemsOf(l.list, QLatin1String(l.key), QStringLiteral("NAME"));
        c->setEditor(e);
    }
}

// Gives both queries the same read filter and condition, so the lines belong to the documents
// listed. It leaves them closed with the condition's parameters still to be set: the caller must
// fill these in both queries and then open the document list.
void Tfrm_MainWindow::SetStockDocListsSql(const QString& Condition)
{
    const QString readFilter = DataModule1->ReadFilterOf(6);
    ADOQueryStockDoc->close();
    ADOQueryStockDoc->setConnection(DataModule1->ADOConnection1);
    ADOQueryStockDoc->setSql(LoadModuleMainSql(6, ADOQueryStockDoc) + readFilter + Condition);
    // the lines of exactly the listed documents
    ADOQueryStockDocTovar->close();
    ADOQueryStockDocTovar->setConnection(DataModule1->ADOConnection1);
    ADOQueryStockDocTovar->setSql(SqlStockGoodsLines + readFilter + Condition);
}

// The order matters: the new text brings the parameters, the period is prepared before the dates
// are read, and the values are set before the list opens.
void Tfrm_MainWindow::ButtonShowStockDocsClick()
{
    if (!connected())
        return;
    SetStockDocListsSql(StockPeriodSql);
    PreparePeriod(ui->DateEditStockDoc1, ui->DateEditStockDoc2);
    // Date and time come from separate editors and form one moment. The 1st at 08:00 and the 2nd
    // at 18:00 give one unbroken span, not the hours from 8 to 18 of each day.
    const QDateTime start(ui->DateEditStockDoc1->date(), ui->cxTimeEdit1->time());
    const QDateTime finish(ui->DateEditStockDoc2->date(), ui->cxTimeEdit2->time());
    // The goods lines get the values too, although only the documents are opened below: the
    // AfterOpen handler opens the lines during that call.
    for (ado::Query* q : {ADOQueryStockDoc, ADOQueryStockDocTovar}) {
        q->paramByName(QStringLiteral("DAT1")).setValue(start);
        q->paramByName(QStringLiteral("DAT2")).setValue(finish);
    }
    ADOQueryStockDoc->open();
    // said after every run of the list (not after the reloads that keep the row)
    CheckFinalStockDocState();
}

void Tfrm_MainWindow::ShowNotClosedStockDocs()
{
    if (!connected())
        return;
    // The final states are loaded first because their ids become the parameter of the condition.
    // The period editors play no part in this list.
    DataModule1->LoadStockDocFinalStates();
    SetStockDocListsSql(StockNotClosedSql);
    // The ids travel as one text value, such as "{4,9}", which the CAST in the condition turns
    // into an array.
    const QString ids = finalStatesArray(DataModule1->StockDocFinalStateIds);
    for (ado::Query* q : {ADOQueryStockDoc, ADOQueryStockDocTovar})
        q->paramByName(QStringLiteral("FINAL_IDS")).setValue(ids);
    ADOQueryStockDoc->open();
    CheckFinalStockDocState();
}

void Tfrm_MainWindow::ADOQueryStockDocAfterOpen()
{
    // The lookups are closed and opened again with each opening of the list, so the state and type
    // names are read afresh before the columns are filled.
    for (ado::Query* lookup : {DataModule1->ADOQueryStockDocState, DataModule1->ADOQueryStockDocType}) {
        if (lookup->active())
            lookup->close();
        lookup->open();
    }
    FillStockLookupColumns();
    ADOQueryStockDocTovar->close();
    // The lines have no text until one is set, for instance by SetStockDocListsSql; if the
    // document list opens earlier, they simply stay closed.
    if (ADOQueryStockDocTovar->SQL().count() > 0)
        ADOQueryStockDocTovar->open();
}

// Loads the states anew, so a mark set in the directory since the last run is taken into account.
// It only warns: the list is already open by then and stays as it is.
void Tfrm_MainWindow::CheckFinalStockDocState()
{
    DataModule1->LoadStockDocFinalStates();
    if (DataModule1->StockDocFinalStateIds.isEmpty())
        DataModule1->ShowInfoMessage(QStringLiteral(
            "ВНИМАНИЕ в справочнике [Статусы складских документов] не отмечен статус,  являющийся показателем "
            "выполнения [Складского документа]. Для исключения не корректного определения статусов, укажите в Вашем "
            "справочнике [Статусы складских документов] какой именно статус является показателем выполнения. "
            "Закладка  [Справочники][Склад][Статусы складских документов]."));
}
