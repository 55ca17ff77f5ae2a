// The commands on the counterparty of a list's current row that several pages share
// (documents, attached files, finance, stock documents): its card, a new task and a
// new document for it, a call to it.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace {

// The row commands read the counterparty id from the current row of the list they are given, with
// 0 standing for no row, and then go on to the card, task, document or call. They treat 0
// differently: the document command stops with a message, the task command still opens its dialog,
// and the call passes the 0 on. NewPageCommand and PlaceRowCommands create such actions and put
// them on a page's bar and menus.
int userId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int groupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }
// The order matters: the null test guards the calls, and a closed data set is not asked whether it
// is empty.
bool holdsRows(const ado::DataSet* ds) { return ds && ds->active() && !ds->isEmpty(); }
int rowCompany(ado::DataSet* ds) { return holdsRows(ds) ? ds->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0; }

} // namespace

void Tfrm_MainWindow::OpenRowCompanyCard(ado::Query* List, ado::DataSource* Source)
{
    if (!holdsRows(List)) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
        return;
    }
    // reading the counterparty is enough to open its card
    const int company = rowCompany(List);
    if (!DataModule1->CanReadRecord(1, userId(), groupId(), company, company)) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    // The right was checked for the row of List, but the card is opened from Source, so both must
    // stand on the same record.
    OpenCompanyCard(Source);
}

void Tfrm_MainWindow::NewTaskForRowCompany(ado::Query* List, const QString& NoCompanyText)
{
    // The message does not end the command; the task dialog opens afterwards without a
    // counterparty set.
    if (rowCompany(List) == 0)
        DataModule1->ShowInfoMessage(NoCompanyText);
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        if (holdsRows(List))
            dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
                ->paramByName(QStringLiteral("ID_COMPANY"))
                .setValue(rowCompany(List));
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::NewDocumentForRowCompany(ado::Query* List, const QString& NoCompanyText)
{
    const int company = rowCompany(List);
    if (company == 0) {
        DataModule1->ShowInfoMessage(NoCompanyText);
        return;
    }
    OpenDocumentCard(company, nullptr, true, false, 0, 0);
}

void Tfrm_MainWindow::CallRowCompany(ado::Query* List)
{
    DialPhoneNumber(rowCompany(List), 0, GetCurrentUserId(), QString());
}

QAction* Tfrm_MainWindow::NewPageCommand(const char* Name, const QString& Text, int Icon, std::function<void()> Run)
{
    auto* a = new QAction(Text, this);
    a->setObjectName(QLatin1String(Name));
    a->setIcon(style()->standardIcon(QStyle::StandardPixmap(Icon)));
    connect(a, &QAction::triggered, this, std::move(Run));
    return a;
}

void Tfrm_MainWindow::PlaceRowCommands(const char* Bar, const char* TableMenu, QMenu* GridMenu, QAction* Add,
                                       const QList<QAction*>& BarCommands, const QList<QAction*>& MenuCommands,
                                       QAction* Columns)
{
    // on the bar after "Добавить"; first in the grid's menu; the chooser in "Таблица"
    if (auto* bar = findChild<QToolBar*>(QLatin1String(Bar)))
        bar->insertActions(bar->actions().value(1), BarCommands);
    if (auto* table = findChild<QMenu*>(QLatin1String(TableMenu)))
        table->insertAction(table->actions().value(0), Columns);
    // Taken before anything is inserted, so both insertions land ahead of the old first entry: a
    // menu of X, Y becomes Add, the menu commands, a separator, X, Y. In an empty menu this is
    // null and Qt appends instead.
    QAction* first = GridMenu->actions().value(0);
    GridMenu->insertActions(first, QList<QAction*>{Add} + MenuCommands);
    GridMenu->insertSeparator(first);
}
