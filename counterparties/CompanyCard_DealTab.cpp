// The deals tab of the counterparty cards: the deal rule on every post, new deals with
// their type, the hand-over of one deal and the colours of the deal states.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QToolBar>

// Sets up the deals tab of a counterparty card and hands a single deal over to another user. The
// build step relabels the tab's commands, refills its context menu and hooks into the deal query's
// post and the grid's cell painting. Adding a deal and the rule applied on post are passed on to
// the main window, and both are skipped while MainWindowLink is null. The hand-over checks the
// edit right, opens a picker that shares the tab's query, and reloads the grid afterwards.
void TCompanyCard::BuildDealTab()
{
    TCardTab* deals = Tab(QStringLiteral("deals"));
    deals->OpenButton->setText(QStringLiteral("Открыть"));
    deals->OpenButton->setToolTip(QStringLiteral("Открыть сделку"));
    deals->ColumnsButton->setText(QStringLiteral("Поля таблицы"));
    deals->SaveButton->setToolTip(Kind().PrivatePerson ? QStringLiteral("Сохранить") : QStringLiteral("Сохранить изменения"));
    deals->RefreshButton->setToolTip(QStringLiteral("Обновить данные"));
    deals->Add = [this, deals] {
        if (MainWindowLink)
            MainWindowLink->AddDealWithType(deals->List, CurrentCompanyId());
    };
    auto* bar = deals->Page->findChild<QToolBar*>(QStringLiteral("dealsToolBar"));
    QAction* handOver = AddTabCommand(*deals, QStringLiteral("dealsHandOver"), QStringLiteral("Поручить"),
                                      [this] { DealHandOverClick(); }, false, false);
    bar->insertAction(deals->SaveButton, handOver);
    // QMenu::clear deletes actions that the menu owns and no other widget shows, so pointers to
    // those end here. Extra items for this menu have to be added after this step.
    deals->PopupMenu->clear();
    deals->PopupMenu->addActions({deals->AddButton, deals->OpenButton, handOver, deals->TrashButton});

    // a deal taken out of the open state gets its finish date, by the deals page's rule
    ado::Query* list = deals->List;
    list->BeforePost = [](ado::DataSet& ds) {
        if (MainWindowLink)
            MainWindowLink->ADOQuery_DealBeforePost(ds);
    };

    // the state cells: one colour per state, white text
    deals->View->OnCustomDrawCell = [](grid::TableView* view, grid::TableView::CellDraw& cell) {
        try {
            if (!cell.column || cell.column->fieldName().compare(QLatin1String("ID_STATUS_DEAL"), Qt::CaseInsensitive) != 0)
                return;
            // Set before the focus test, so a focused state cell gets white text too but keeps the
            // grid's own background.
            cell.text = Qt::white;
            if (cell.focused || cell.record < 0)
                return;
            // State 2, for example, gives the green (0, 107, 0). A null state converts to 0 and,
            // like an unknown one, keeps the default background.
            switch (view->value(cell.record, cell.column).toInt()) {
            case 1: cell.background = QColor(81, 114, 174); break;
            case 2: cell.background = QColor(0, 107, 0); break;
            case 3: cell.background = QColor(179, 33, 16); break;
            default: break;
            }
        } catch (...) {
        }
    };
}

void TCompanyCard::DealHandOverClick()
{
    TCardTab* deals = Tab(QStringLiteral("deals"));
    ado::Query* list = deals->List;
    if (!list->active() || list->isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список сделок пуст, добавьте сначала новую сделку"));
        return;
    }
    const int dealId = FocusedValue(*deals, QStringLiteral("ID_DEAL")).toInt();
    const int companyId = FocusedValue(*deals, QStringLiteral("ID_COMPANY")).toInt();
    const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int groupId = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    if (!DataModule1->CanEditRecord(20, userId, groupId, companyId, dealId)) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас нету прав на редактирование данной сделки!"));
        return;
    }
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("DealId", dealId);
        picker.Set("CompanyName", FocusedValue(*deals, QStringLiteral("COMPANY_NAME")).toString());
        auto* box = picker.Component<QAbstractButton>(QStringLiteral("CheckBox_check_contact"));
        box->setEnabled(true);
        box->setChecked(false);
        picker.SetObject("CallerDataSet", list);
        picker.Set("ApplyToChecked", 0);
        // The picker works on the same query, so pending edits of the tab are offered for saving
        // before it opens.
        OfferTabSave(*deals, QStringLiteral("Сохранить изменения в сделке?"));
        picker.Set("Mode", 20);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
        return;
    }
    // Reached however the picker was closed, but not after an exception. ID_DEAL is the key for
    // finding the row again.
    RefreshKeepPosition(deals->View, list, QStringLiteral("ID_DEAL"));
}
