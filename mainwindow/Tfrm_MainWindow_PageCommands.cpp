// Commands of the module pages that do more than open a window: the totals of the
// finance list, the status of the ticked documents, all of one's messages read, the
// display text of a deal's chance, the counterparties hidden from a search, the
// analytics pivot's refresh and layout file, printing a stock document and a new one
// based on it, and the chart set-up the report windows borrow.
#include "ErrorText.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

namespace {

int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

// A sum as the totals window writes it: the shortest general form with at most 15
// significant digits, the user's decimal separator, no digit grouping; with more than 15
// digits before the point, a mantissa and a power of ten ("1,5E17").
QString totalText(const ado::Decimal& value)
{
    const QString point = QLocale().decimalPoint();
    const ado::Decimal magnitude = value.isNegative() ? -value : value;
    const QString sign = value.isNegative() ? QStringLiteral("-") : QString();
    const QString digits = magnitude.toShortString();
    const QString whole = digits.section(QLatin1Char('.'), 0, 0);
    if (whole.size() > 15) {
        const ado::Decimal mantissa =
            ado::Decimal::fromStringOrZero(whole.left(1) + QLatin1Char('.') + whole.mid(1)).rounded(14);
        int exponent = int(whole.size()) - 1;
        QString m = mantissa.toShortString();
        if (m == QLatin1String("10")) {   // 9.99… rounded up
            m = QStringLiteral("1");
            ++exponent;
        }
        return sign + m.replace(QLatin1Char('.'), point) + QStringLiteral("E") + QString::number(exponent);
    }
    // 15 significant digits: the places after the point that keeps, the zeros that lead
    // a fraction below 1 not counted
    int places = 15 - int(whole.size());
    if (whole == QLatin1String("0")) {
        const QString fraction = digits.section(QLatin1Char('.'), 1);
        int zeros = 0;
        while (zeros < fraction.size() && fraction.at(zeros) == QLatin1Char('0'))
            ++zeros;
        places = 15 + zeros;
    }
    QString text = (magnitude.scale() > places ? magnitude.rounded(places) : magnitude).toShortString();
    if (text == QLatin1String("0"))
        return text;
    return sign + text.replace(QLatin1Char('.'), point);
}

} // namespace

void Tfrm_MainWindow::BuildPageCommands()
{
    auto on = [this](QAction* action, void (Tfrm_MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    auto barOf = [this](const char* name) { return findChild<QToolBar*>(QLatin1String(name)); };

    // "Итоги" in the finance grid's menu
    ui->BarPopupMenu_mony->addSeparator();
    ui->BarPopupMenu_mony->addAction(ui->Button_FIN_SUM);
    on(ui->Button_FIN_SUM, &Tfrm_MainWindow::Button_FIN_SUMClick);
    // "Сменить статус" in the documents' "Изменить"
    ui->dxBarSubItem41->addSeparator();
    ui->dxBarSubItem41->addAction(ui->dxBarButtonDocumentsChangeState);
    on(ui->dxBarButtonDocumentsChangeState, &Tfrm_MainWindow::dxBarButtonDocumentsChangeStateClick);
    // "Отметить все как прочитанные" among the messenger's commands
    auto* allRead = new QPushButton(QStringLiteral("Отметить все как прочитанные"), ui->PanelNotepadCommands);
    allRead->setObjectName(QStringLiteral("cxButton_all_read"));
    if (auto* commands = qobject_cast<QBoxLayout*>(ui->PanelNotepadCommands->layout()))
        commands->insertWidget(commands->count() - 1, allRead);
    connect(allRead, &QPushButton::clicked, this, [this] { cxButton_all_readClick(); });
    // the deals' chance in words, on screen and in an export
    grid::Column* chance =
        cxGridDBBandedTableViewDeal->columnByName(QStringLiteral("cxGridDBBandedTableViewDealColumn_CHANCE"));
    chance->OnGetDisplayText = [](grid::Column*, int, QString& text) { text = ChanceDisplayText(text); };
    chance->OnExportValue = [](grid::Column* column, int record) -> QVariant {
        return column->view()->displayText(record, column);
    };
    // the counterparties hidden from the last search
    connect(ui->cxButton15, &QPushButton::clicked, this, [this] { cxButton15Click(); });
    // the analytics page: "Обновить" on its bar, "Сохранить в ini файл" in the pivot's menu
    ui->dxBarButton214->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    if (QToolBar* olap = barOf("dxBarOlapReports"))
        olap->insertAction(olap->actions().value(0), ui->dxBarButton214);
    on(ui->dxBarButton214, &Tfrm_MainWindow::dxBarButton214Click);
    on(ui->dxBarButtonOLAPSaveToIniFile, &Tfrm_MainWindow::dxBarButtonOLAPSaveToIniFileClick);
    // the stock page: "ПЕЧАТЬ" on its bar, "Создать на основании" in its grid menu
    ui->dxBarLargeButtonPrintStockDoc->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    if (QToolBar* stock = barOf("dxBarStockDoc"))
        stock->addAction(ui->dxBarLargeButtonPrintStockDoc);
    ui->BarPopupMenuStockDoc->insertAction(ui->BarPopupMenuStockDoc->actions().value(0),
                                          ui->dxBarButtonStockDocCreateOnBasis);
    on(ui->dxBarLargeButtonPrintStockDoc, &Tfrm_MainWindow::dxBarLargeButtonPrintStockDocClick);
    on(ui->dxBarButtonStockDocCreateOnBasis, &Tfrm_MainWindow::dxBarButtonStockDocCreateOnBasisClick);
}

// Every chart view of a report window gets the caption style on all eight diagram
// kinds; a view that refuses it does not keep the others from theirs.
void Tfrm_MainWindow::PrepareReportCharts(QWidget* Form)
{
    views::applyValueCaptionStyle(Form, ChartCaptionStyle);
}

// --- finance totals ---

void Tfrm_MainWindow::Button_FIN_SUMClick()
{
    grid::BandedTableView* view = GridDBBandedTableViewMONY;
    if (!view->groupedColumns().isEmpty()) {
        if (!DataModule1->AskYesNo(QStringLiteral("Необходимо предварительно отменить группировку. Отменить ?")))
            return;
        view->clearGrouping();
    }
    ado::Decimal incomeRub, expenseRub, incomeValuta, expenseValuta;
    const ado::DataSet* list = view->dataSet();
    if (list && list->active()) {
        // the fields once; then the rows the view shows after its filter, first to last
        auto fieldOf = [view, list](const char* column) {
            return list->fieldIndex(view->columnByName(QLatin1String(column))->fieldName());
        };
        const int direction = fieldOf("GridDBBandedTableViewMONYNAPR_MONY");
        const int rub = fieldOf("GridDBBandedTableViewMONYSUM_RUB");
        const int valuta = fieldOf("GridDBBandedTableViewMONYSUM_VALUTA");
        const QString income = QStringLiteral("ПРИХОД");
        const QString expense = QStringLiteral("РАСХОД");
        auto add = [list](ado::Decimal& sum, int record, int field) {
            if (field < 0)
                return;
            // a NULL amount adds nothing (fromVariant gives zero)
            sum += ado::Decimal::fromVariant(list->value(record, field));
        };
        const int rows = direction < 0 ? 0 : view->rowCount();
        for (int row = 0; row < rows; ++row) {
            const int record = view->recordOfRow(row);
            const QString kind = list->value(record, direction).toString();
            if (kind == income) {
                add(incomeRub, record, rub);
                add(incomeValuta, record, valuta);
            } else if (kind == expense) {
                add(expenseRub, record, rub);
                add(expenseValuta, record, valuta);
            }
        }
    }
    TModalWindow totals(QStringLiteral("Tfrm_SumFinans"), true);
    const std::pair<const char*, QString> tiles[] = {
        {"dxTileControl1Item1", QStringLiteral("+") + totalText(incomeRub)},
        {"dxTileControl1Item2", totalText(expenseRub)},
        {"dxTileControl1Item3", totalText(incomeRub + expenseRub)},
        {"dxTileControl1Item5", QStringLiteral("+") + totalText(incomeValuta)},
        {"dxTileControl1Item6", totalText(expenseValuta)},
        {"dxTileControl1Item4", totalText(incomeValuta + expenseValuta)},
    };
    for (const auto& [tile, text] : tiles)
        totals.Component(QLatin1String(tile))->setProperty("valueText", text);
    totals.ShowModal();
}

// --- the status of the ticked documents ---

void Tfrm_MainWindow::dxBarButtonDocumentsChangeStateClick()
{
    int status = -1;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectPriznakDocuments"), true);
        picker.Set("ChangeStateMode", 1);
        if (picker.ShowModal() == 1)
            status = picker.Get("SelectedStatusId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
    if (status < 0)
        return;
    grid::TableView* view = GridDBBandedTableView_DOCS;
    ado::Query* list = ADOQuery_LIST_DOCUMENTS;
    view->beginUpdate();
    try {
        const int current = list->fieldByName(QStringLiteral("ID_DOC")).asInteger();
        // the ticked rows as the view shows them, taken before any of them changes
        TRightsReadOnce rights;
        for (int record : TickedRecords(view, list)) {
            list->setRecNo(record);
            // a ticked row the user may not edit keeps its status, as in every bulk change
            if (!DataModule1->CanEditRecord(4, currentUserId(), currentGroupId(),
                                            list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(),
                                            list->fieldByName(QStringLiteral("ID_DOC")).asInteger()))
                continue;
            list->edit();
            list->fieldByName(QStringLiteral("ID_PRIZNZK_DOC")).setValue(status);
            list->post();
        }
        list->locate(QStringLiteral("ID_DOC"), current);
    } catch (const std::exception& e) {
        // the rows saved before keep their new status; the failed one shows what is stored
        if (list->state() == ado::DataSetState::Edit)
            list->cancel();
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка смены статуса ") + ExceptionText(e));
    }
    view->endUpdate();
}

// --- the messenger ---

void Tfrm_MainWindow::cxButton_all_readClick()
{
    if (!DataModule1->AskYesNo(QStringLiteral("Все сообщения за весь период будут отмечены как прочитанные. Продолжаем?")))
        return;
    try {
        ado::Command* command = DataModule1->ADOCommand_ALL_FREE;
        command->setCommandText(QStringLiteral("UPDATE LIST_NOTEPAD_TXT SET ID_PRIZNAK_NOTEPAD_MESSAGE = 1 "
                                               "WHERE LIST_NOTEPAD_TXT.ID_MANAGER = :ID_MANAGER"));
        command->paramByName(QStringLiteral("ID_MANAGER")).setValue(currentUserId());
        command->execute();
        // the list shown is read again; a list never opened stays closed
        if (ADOQuery_SELECT_LIST_NOTEPAD->active()) {
            ADOQuery_SELECT_LIST_NOTEPAD->close();
            ADOQuery_SELECT_LIST_NOTEPAD->open();
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка: ") + ExceptionText(e));
    }
}

// --- the deals' chance ---

QString Tfrm_MainWindow::ChanceDisplayText(const QString& Text)
{
    const QString text = Text.isEmpty() ? QStringLiteral("0") : Text;
    const int n = text.toInt();
    const char* word = n < 25 ? "Низкая" : n < 40 ? "Ниже средней" : n < 65 ? "Средняя" : n < 80 ? "Выше средней" : "Высокая";
    return text + QStringLiteral("% ") + QString::fromUtf8(word);
}

// --- the counterparties hidden from a search ---

void Tfrm_MainWindow::cxButton15Click() { DataModule1->ShowHiddenCompanies(HiddenCompanyIds); }

// --- the analytics pivot ---

void Tfrm_MainWindow::dxBarButton214Click()
{
    ADOQuery_OLAP_test->close();
    ADOQuery_OLAP_test->open();
}

void Tfrm_MainWindow::dxBarButtonOLAPSaveToIniFileClick()
{
    ado::Query* reports = ADOQuery_SELECT_OLAP_REPORTS;
    if (!reports->active() || reports->recNo() < 0)
        return;
    SavePivotLayoutToIni(QStringLiteral("rep") + QString::number(reports->fieldByName(QStringLiteral("ID_REPORT")).asInteger())
                         + QStringLiteral(".ini"));
}

// --- stock documents ---

void Tfrm_MainWindow::dxBarLargeButtonPrintStockDocClick()
{
    const int document = ADOQueryStockDoc->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC")).asInteger();
    const int company = ADOQueryStockDoc->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    DataModule1->OpenStockDocCard(ADOQueryStockDoc, company, true, false, 0, false, document);
}

void Tfrm_MainWindow::dxBarButtonStockDocCreateOnBasisClick()
{
    if (DataModule1->ModuleRights.value(6).BlockAddButton)
        return;
    if (ADOQueryStockDoc->active() && ADOQueryStockDoc->recNo() >= 0) {
        DataModule1->OpenStockDocCard(ADOQueryStockDoc, ADOQueryStockDoc->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(),
                                      false, false, 1, true,
                                      ADOQueryStockDoc->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC")).asInteger());
        return;
    }
    DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
}
