// The payments and stock documents tabs of the counterparty cards: new payments for this
// counterparty, the colour of expenses; the stock documents with their goods lines, the
// lines' amounts in exact decimals, their discount and their one-at-a-time save.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "StockLineSums.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace {


// one amount of a goods line; a missing input reads as 0
QVariant lineAmount(const ado::DataSet& ds, const QVariantList& row, ado::Decimal TStockLineSums::* amount)
{
    // Fields are found by name on each call, so the column order of the query doesn't matter. The
    // values come from the row passed in, not from the current record of the dataset.
    auto valueOf = [&](const char* name) {
        const QVariant v = row.value(ds.fieldIndex(QLatin1String(name)));
        return v.isNull() ? QVariant(0) : v;
    };
    // The three sums are worked out together and the member pointer picks one, so a row repeats
    // this work for each of its calculated fields. When StockLineSums gives no result, the field
    // is null rather than 0.
    const auto sums = StockLineSums(valueOf("QNT"), valueOf("DISCOUNT"), valueOf("PRICE1_NOT_D"));
    return sums ? ((*sums).*amount).toVariant() : QVariant();
}

} // namespace

// --- payments ---

void TCompanyCard::BuildPaymentTab()
{
    TCardTab* payments = Tab(QStringLiteral("payments"));
    // For a private person only the captions and the set of commands differ; the columns, footers
    // and colouring below are the same for both kinds.
    const bool fiz = Kind().PrivatePerson;
    payments->ColumnsButton->setText(fiz ? QStringLiteral("Поля таблицы") : QStringLiteral("Таблица колонок"));
    payments->ColumnsButton->setToolTip(QStringLiteral("Поля таблицы"));
    payments->ExportButton->setText(fiz ? QStringLiteral("Экспорт списка") : QStringLiteral("MS Excel"));
    payments->ExportButton->setToolTip(QStringLiteral("Экспорт списка"));
    // The tab calls this callback for a new payment, so the card decides what adding means and the
    // tab needs no knowledge of the payment window.
    payments->Add = [this] { PaymentAddClick(); };
    if (!fiz) {
        QAction* group = AddTabCommand(*payments, QStringLiteral("paymentsGroupBox"), QStringLiteral("Группировка"),
                                       [payments] { DataModule1->ToggleBandedGroupByBox(payments->View); }, true, false);
        group->setToolTip(QStringLiteral("Показать панель группировки"));
    }
    payments->PopupMenu->addActions({payments->SaveButton, payments->ExportButton});
    // The view must already have its NAPR_MONY and DATE_MANY columns when this method runs,
    // because the lookup results are used at once.
    grid::Column* direction = payments->View->columnByFieldName(QStringLiteral("NAPR_MONY"));
    direction->setFooterSummary(grid::SummaryKind::Count);
    direction->setFooterFormat(QStringLiteral("Всего записей: %1"));
    direction->setWidth(130);
    payments->View->columnByFieldName(QStringLiteral("DATE_MANY"))->setFooterSummary(grid::SummaryKind::Count);

    // the direction cell of an expense on light red
    payments->View->OnCustomDrawCell = [](grid::TableView* view, grid::TableView::CellDraw& cell) {
        // This runs while the grid paints, so an exception is dropped here and the cell just keeps
        // the background it had.
        try {
            // The order of the tests matters: the column is checked for null before its field name
            // is read. A focused cell returns early and keeps its own background, even in an
            // expense row.
            if (cell.focused || cell.record < 0 || !cell.column
                || cell.column->fieldName().compare(QLatin1String("NAPR_MONY"), Qt::CaseInsensitive) != 0)
                return;
            // The field name is matched without regard to case, but the cell text must equal the
            // word exactly; any other text leaves the colour alone.
            if (view->value(cell.record, cell.column).toString() == QStringLiteral("РАСХОД"))
                cell.background = QColor(255, 102, 102);
        } catch (...) {
        }
    };
}

// Prepares the payment window by component name and then shows it. Everything is set before
// ShowModal, and the window is destroyed on leaving the try block, also when an exception is
// thrown.
void TCompanyCard::PaymentAddClick()
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertMany"), true);
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("id_company"))
            .setValue(CurrentCompanyId());
        // Hands the window this card's own payments query, so that the window can reach the list
        // it was called from.
        dialog.SetObject("CallerQuery", ADOQuery_many);
        dialog.Set("CallerKind", 2);
        // the payment's counterparty is this card's: its picker buttons are hidden
        for (int button : {0, 1})
            if (QAbstractButton* b = dialog.EditorButton(QStringLiteral("cxDBButtonEdit1"), button))
                b->setVisible(false);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// --- stock documents ---

void TCompanyCard::BuildStockTab()
{
    TCardTab* stock = Tab(QStringLiteral("stock"));
    const bool fiz = Kind().PrivatePerson;
    stock->OpenButton->setText(fiz ? QStringLiteral("Подробнее") : QStringLiteral("Подробней"));
    stock->ColumnsButton->setText(fiz ? QStringLiteral("Поля таблицы") : QStringLiteral("Таблица колонок"));
    stock->ColumnsButton->setToolTip(QStringLiteral("Поля таблицы"));
    stock->ExportButton->setText(fiz ? QStringLiteral("Экспорт списка") : QStringLiteral("Excel"));
    stock->ExportButton->setToolTip(QStringLiteral("Экспорт списка"));
    QAction* group = AddTabCommand(*stock, QStringLiteral("stockGroupBox"), QStringLiteral("Группировка"),
                                   [stock] { DataModule1->ToggleBandedGroupByBox(stock->View); }, true, false);
    group->setToolTip(QStringLiteral("Показать панель группировки"));
    stock->PopupMenu->addAction(stock->SaveButton);
    if (!fiz)
        stock->PopupMenu->addAction(stock->ExportButton);
    // the document's own counterparty opens its card
    stock->Open = [this, stock] {
        // The counterparty and the document key are read from the focused row at the moment of
        // opening, not when the tab is built. An empty ID_COMPANY turns into 0 through toInt.
        DataModule1->OpenStockDocCard(stock->List, FocusedValue(*stock, QStringLiteral("ID_COMPANY")).toInt(), false,
                                      false, 0, false, FocusedKey(*stock));
    };
    for (const char* sum : {"SUMM_FULL", "SUMM_DISCOUNT"})
        stock->View->columnByFieldName(QLatin1String(sum))->setFooterSummary(grid::SummaryKind::Sum);

    // the goods lines: their columns, the amounts worked out, the discount, Enter stores a line
    ado::Query* lines = ADOQueryStockDocTovar;
    lines->setReadOnly(false);
    // The lines are written to this one table, and a row is identified by the key field set next.
    // Fields shown in the grid from elsewhere are made read-only further down.
    lines->setUpdateTable(QStringLiteral("LIST_STOCK_DOC_TOVAR"));
    lines->setKeyFields({QStringLiteral("ID_LIST_STOCK_DOC_TOVAR")});
    // Pairs each calculated field with the member of TStockLineSums that fills it; a further
    // amount needs a row here and a column in the list below.
    const std::pair<const char*, ado::Decimal TStockLineSums::*> amounts[] = {
        {"ITOG_PRICE", &TStockLineSums::ItogPrice},
        {"SUMMA", &TStockLineSums::Summa},
        {"ITOG_DISCOUNT", &TStockLineSums::ItogDiscount},
    };
    // The member pointer is copied into each lambda, because the calculations run long after this
    // local array is gone.
    for (const auto& [name, amount] : amounts)
        lines->addCalculatedField(
            QLatin1String(name), QMetaType::Type(qMetaTypeId<ado::Decimal>()),
            [amount = amount](const ado::DataSet& ds, const QVariantList& row) { return lineAmount(ds, row, amount); });
    grid::TableView* view = GridStockDocTovarView;
    // Field and caption pairs, added to the grid in this order. Two columns share the caption
    // "Скидка" (PRICE1_DISCOUNT and ITOG_DISCOUNT), so code must look columns up by field name,
    // never by caption.
    const char* const columns[][2] = {
        {"PRIM_TOVAR", "Наименование"}, {"QNT", "Кол-во"},        {"MEASURE_NAME", "Ед.изм."},
        {"PRICE1_NOT_D", "Цена"},       {"PRICE1_DISCOUNT", "Скидка"}, {"DISCOUNT_NAME", "Тип скидки"},
        {"PRICE2_DISCOUNT", ""},        {"DISCOUNT", "[%]"},      {"ITOG_PRICE", "Цена п.п."},
        {"ITOG_DISCOUNT", "Скидка"},    {"SUMMA", "Сумма"},       {"NUMBER_DOC", "Документ"},
        {"ID_LIST_STOCK_DOC", "Код документа"}, {"ID_LIST_STOCK_DOC_TOVAR", "Код позиции документа"}};
    for (const auto& [field, caption] : columns) {
        // The object name is the view's name followed by the field, for example the view's name
        // plus QNT, which keeps the names distinct within the view.
        grid::Column* c = view->addColumn(view->objectName() + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        // Captions hold Cyrillic text and are decoded as UTF-8; the field names are plain ASCII,
        // so Latin-1 is enough for them.
        c->setCaption(QString::fromUtf8(caption));
    }
    view->setEditing(true);
    view->setFooter(true);
    grid::Column* name = view->columnByFieldName(QStringLiteral("PRIM_TOVAR"));
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setFooterFormat(QStringLiteral("Позиций: %1"));
    for (const char* sum : {"QNT", "ITOG_DISCOUNT", "SUMMA"})
        view->columnByFieldName(QLatin1String(sum))->setFooterSummary(grid::SummaryKind::Sum);
    // The three amounts are derived from QNT, DISCOUNT and PRICE1_NOT_D, so they change only
    // through those fields. The keys stay fixed so that a line cannot be moved to another document
    // by typing.
    for (const char* field : {"ITOG_PRICE", "ITOG_DISCOUNT", "SUMMA", "MEASURE_NAME", "NUMBER_DOC",
                              "ID_LIST_STOCK_DOC", "ID_LIST_STOCK_DOC_TOVAR"})
        view->columnByFieldName(QLatin1String(field))->setReadOnly(true);
    // Both discount columns open the same choice, whichever button is pressed, since the handler
    // ignores its arguments.
    for (const char* field : {"DISCOUNT_NAME", "DISCOUNT"}) {
        grid::EditorProperties button = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        button.onButtonClick = [this](QObject*, int) { StockLineDiscountClick(); };
        view->columnByFieldName(QLatin1String(field))->setEditor(button);
    }
    // Sets the filter for the document that is current now; the connection below builds it anew at
    // each move in the document list. Passing the view as context ends the connection when the
    // view is destroyed.
    view->setRecordFilter(TMainWindowLink::DetailRecordFilter(stock->List, lines, QStringLiteral("ID_LIST_STOCK_DOC")));
    connect(stock->List, &ado::DataSet::currentRowChanged, view, [this, stock, view] {
        view->setRecordFilter(
            TMainWindowLink::DetailRecordFilter(stock->List, ADOQueryStockDocTovar, QStringLiteral("ID_LIST_STOCK_DOC")));
    });
    // a changed cell stays in the line until Enter stores it
    view->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    view->OnEditKeyDown = [this](grid::TableView* v, grid::Column*, int key) {
        // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
        // tested. The editor must be posted before the save, otherwise the text still being typed
        // would not be in the line.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            v->postEditor();
            StockLineSave();
        }
    };
    // a line is edited under the right on the document it belongs to
    view->OnEditing = [this, stock](grid::TableView*, grid::Column*, bool& allow) {
        try {
            // Without the connection window, user and group are both 0, and the right is still
            // asked for with those values.
            const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
            const int groupId = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
            ado::Query* l = ADOQueryStockDocTovar;
            // The document is taken from the goods line itself, not from the document list. A
            // closed or empty query gives 0; active() is tested first so that a closed query is
            // not asked for its rows.
            const int document = l->active() && !l->isEmpty()
                                     ? l->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC")).asInteger()
                                     : 0;
            allow = DataModule1->CanEditRecord(6, userId, groupId, CurrentCompanyId(), document);
            // The note is optional; where it exists, it appears as soon as editing is refused and
            // goes away on the next permitted attempt.
            if (stock->ReadOnlyNote)
                stock->ReadOnlyNote->setVisible(!allow);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(
                QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ") + ExceptionText(e));
            // If the right cannot be determined, editing is refused, whatever value the grid
            // passed in.
            allow = false;
        }
    };

    // after each opening: the lines read again, the final states looked up
    ChainAfter(stock->List->AfterOpen, [this](ado::DataSet&) {
        // A failure to reopen the lines is swallowed here, so the final states below are still
        // loaded.
        try {
            ReopenForCompany(ADOQueryStockDocTovar);
        } catch (const std::exception&) {
        }
        DataModule1->LoadStockDocFinalStates();
        // The list must be loaded just before this test. While no status is marked as final, the
        // notice appears after each opening of the documents.
        if (DataModule1->StockDocFinalStateIds.isEmpty())
            DataModule1->ShowInfoMessage(QStringLiteral(
                "ВНИМАНИЕ в справочнике [Статусы складских документов] не отмечен статус,  являющийся показателем "
                "выполнения [Складского документа]. Для избежание не корректного определения статусов, укажите в Вашем "
                "справочнике [Статусы складских документов] какой именно статус является показателем выполнения. "
                "Закладка  [Справочники][Склад][Статусы складских документов]."));
    });
}

// Reached from the Enter handler after the editor is posted. The query itself is handed over, so
// its current row has to be the edited line; without a main window link nothing is stored.
void TCompanyCard::StockLineSave()
{
    if (MainWindowLink)
        MainWindowLink->SaveStockGoodsLine(ADOQueryStockDocTovar);
}

// Called by the buttons in the DISCOUNT_NAME and DISCOUNT cells; like the save, it does nothing
// without a main window link.
void TCompanyCard::StockLineDiscountClick()
{
    if (MainWindowLink)
        MainWindowLink->PickStockLineDiscount(ADOQueryStockDocTovar);
}
