// Client web-cabinet access from the counterparty cards: the "Кабинет" sub-menus of the
// documents, files, payments and projects grids set the rows' AllowCabinet flag (the
// column exists in the database), and the contact persons' bar invites a person.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>

void TCompanyCard::BuildCabinetMenus()
{
    const struct { const char* tab; } tabs[] = {{"documents"}, {"files"}, {"payments"}, {"projects"}};
    for (const auto& t : tabs) {
        TCardTab* tab = Tab(QLatin1String(t.tab));
        tab->CabinetMenu = tab->PopupMenu->addMenu(QStringLiteral("Кабинет"));
        tab->CabinetMenu->setObjectName(tab->Name + QStringLiteral("CabinetMenu"));
        const struct { const char* name; const char* caption; bool allow, all; } commands[] = {
            {"CabinetOpen", "Открыть доступ", true, false},
            {"CabinetClose", "Закрыть доступ", false, false},
            {"CabinetOpenAll", "Открыть ко всем", true, true},
            {"CabinetCloseAll", "Закрыть ко всем", false, true},
        };
        for (const auto& c : commands) {
            QAction* a = tab->CabinetMenu->addAction(QString::fromUtf8(c.caption));
            a->setObjectName(tab->Name + QLatin1String(c.name));
            connect(a, &QAction::triggered, this,
                    [this, tab, allow = c.allow, all = c.all] { SetCabinetAccess(*tab, allow, all); });
        }
    }
    // the invitation of the focused contact person
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ContactManToolBar"))) {
        QAction* invite = bar->addAction(Kind().PrivatePerson ? QStringLiteral("Пригласить в личный кабинет")
                                                              : QStringLiteral("Пригласить в кабинет"));
        invite->setObjectName(QStringLiteral("ContactManInvite"));
        connect(invite, &QAction::triggered, this, [this] { InviteToCabinetClick(); });
    }
}

void TCompanyCard::SetCabinetAccess(TCardTab& Tab, bool Allow, bool AllRows)
{
    ado::Query* list = Tab.List;
    grid::TableView* view = Tab.View;
    if (!list->active() || view->rowCount() == 0)
        return;
    const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int groupId = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    // a row is shown to the client only by a user who may edit it; others are passed over
    auto setFlag = [&] {
        const QVariant company = list->fieldByName(QStringLiteral("ID_COMPANY")).value();
        const int key = list->fieldByName(Tab.KeyField).asInteger();
        if (!DataModule1->CanEditRecord(Tab.Module, userId, groupId, company.isNull() ? CurrentCompanyId() : company.toInt(),
                                        key))
            return;
        list->edit();
        list->fieldByName(QStringLiteral("AllowCabinet")).setValue(Allow);
        list->post();
    };
    auto focusRow = [&](int row) {
        view->setFocusedRowIndex(row);
        const int record = view->recordOfRow(row);
        if (record >= 0)
            list->setRecNo(record);
    };
    try {
        if (!AllRows) {
            if (view->focusedRecord() < 0)
                return;
            setFlag();
            return;
        }
        // every row the view shows, in its order: a filter or a grouping limits the command
        focusRow(0);
        for (int row = 0; row < view->rowCount(); ++row) {
            focusRow(row);
            setFlag();
        }
        // the private card's documents stay on their last row
        if (!(Kind().PrivatePerson && Tab.Name == QLatin1String("documents")))
            focusRow(0);
    } catch (const std::exception&) {
        if (list->state() != ado::DataSetState::Browse)
            list->cancel();
        DataModule1->ShowPlainMessage(AllRows ? (Allow ? QStringLiteral("Ошибка при открытии доступа.")
                                                       : QStringLiteral("Ошибка при закрытии доступа."))
                                              : (Allow ? QStringLiteral("Ошибка при попытке открыть доступ к документу.")
                                                       : QStringLiteral("Ошибка при попытке закрыть доступ к документу.")));
    }
}

void TCompanyCard::InviteToCabinetClick()
{
    // nothing to invite on an empty list of contact persons
    if (!ADOQuery2->active() || ADOQuery2->isEmpty())
        return;
    try {
        TModalWindow window(QStringLiteral("Tfrm_InviteToDashboard"), true);
        window.Set("ContactManId", ADOQuery2->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger());
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}
