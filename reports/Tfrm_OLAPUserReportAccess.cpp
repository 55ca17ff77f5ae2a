/*
 * Manages which users have access to one OLAP report and which of them administer it. The first
 * show reads both lists for ReportId and takes IsAdmin from the current user's own row; IsAdmin
 * gates granting and deleting. Access is granted by dragging a name out of the folding users
 * panel: the event filter starts the drag, checks the drop and passes the id to AccessDrop.
 * Granting, deleting and marking are each carried out by a server routine, after which the access
 * list is read again. Changed remembers a touched mark until it is posted by the save button or on
 * closing, or dropped by a refresh.
 */
#include "Tfrm_OLAPUserReportAccess.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TMyDragObject.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_OLAPUserReportAccess.h"
#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTableView>
#include <QTimer>

Tfrm_OLAPUserReportAccess* frm_OLAPUserReportAccess = nullptr;

namespace {

// Background of the current user's own row in the access list.
const QColor OwnRowColour(192, 220, 192);

} // namespace

Tfrm_OLAPUserReportAccess::Tfrm_OLAPUserReportAccess(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_OLAPUserReportAccess>())
{
    ui->setupUi(this);
    ADOQueryUsers = reports::NewReportQuery(this, "ADOQueryUsers", DataSourceUsers, "DataSourceUsers", true);
    ADOQueryUsers->setSql(
        QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME AS NAME FROM dbo.MANAGERS ORDER BY MANAGER_NAME, ID_MANAGER"));
    ADOQueryAccess = reports::NewReportQuery(this, "ADOQueryAccess", DataSourceAccess, "DataSourceAccess", false);
    // The left join keeps an access row whose manager is not in MANAGERS; it shows with an empty
    // name and can still be deleted.
    ADOQueryAccess->setSql(QStringLiteral(
        "SELECT r.ID_REPORT, r.ID_MANAGER, m.MANAGER_NAME, r.IS_ADMIN FROM dbo.LIST_MANAGER_OLAP_REPORTS r "
        "LEFT JOIN dbo.MANAGERS m ON m.ID_MANAGER = r.ID_MANAGER "
        "WHERE r.ID_REPORT = CAST(:ID_REPORT AS integer) ORDER BY m.MANAGER_NAME, r.ID_MANAGER"));
    // a changed mark is written by the server's function, never by the row itself
    ADOQueryAccess->BeforePost = [this](ado::DataSet& access) { PostAccessRow(static_cast<ado::Query&>(access)); };

    auto* users = reports::NewReportGrid(ui->PanelUsers, ui->usersLayout, cxGridUsers, QStringLiteral("cxGridUsers"),
                                         QStringLiteral("cxGridUsersDBTableView1"), DataSourceUsers, 1);
    cxGridUsersDBTableView1 = users;
    users->setGroupByBox(false);
    users->setHeaderVisible(false);
    users->setColumnAutoWidth(true);
    users->setEmptyText(QStringLiteral("<В списке нет пользователей>"));
    reports::AddColumns(users, {{"cxGridUsersID_MANAGER", "ID_MANAGER", "ID", 50},
                                {"cxGridUsersNAME", "NAME", "Пользователь", 200}});
    users->columnByName(QStringLiteral("cxGridUsersID_MANAGER"))->setVisible(false);
    // the hidden label that paints a dragged name stays last
    ui->usersLayout->removeWidget(ui->LabelDragName);
    ui->usersLayout->addWidget(ui->LabelDragName);

    auto* access = reports::NewReportGrid(ui->PanelAccess, ui->accessLayout, cxGridAccess,
                                          QStringLiteral("cxGridAccess"), QStringLiteral("cxGridAccessDBTableView1"),
                                          DataSourceAccess, 1);
    cxGridAccessDBTableView1 = access;
    access->setGroupByBox(false);
    access->setEditing(true);
    access->setEmptyText(QStringLiteral("<В списке доступа нет пользователей>"));
    reports::AddColumns(access, {{"cxGridAccessID_MANAGER", "ID_MANAGER", "ID", 60},
                                 {"cxGridAccessMANAGER_NAME", "MANAGER_NAME", "Пользователь", 260},
                                 {"cxGridAccessIS_ADMIN", "IS_ADMIN", "Права админа", 110}});
    // Sorting and filtering are off, so the list stays whole and in the order of the query, and
    // only the administrator mark accepts input.
    for (grid::Column* c : access->columns()) {
        c->setSortingAllowed(false);
        c->setFilteringAllowed(false);
        c->setReadOnly(c->fieldName() != QLatin1String("IS_ADMIN"));
    }
    access->columnByName(QStringLiteral("cxGridAccessIS_ADMIN"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    // only the mark, and only on other users' rows
    access->OnEditing = [this](grid::TableView*, grid::Column* column, bool& allow) {
        // The checks run from left to right: the manager is read only once the dataset is known to
        // be open and to have a row. The current user's own mark is refused, so nobody can drop
        // their own administration here.
        allow = column && column->fieldName() == QLatin1String("IS_ADMIN") && ADOQueryAccess->active()
                && !ADOQueryAccess->isEmpty()
                && ADOQueryAccess->fieldByName(QStringLiteral("ID_MANAGER")).asInteger() != CurrentUser();
    };
    access->OnEditValuePosting = [this](grid::TableView*, grid::Column*, bool& post) {
        // Clearing post keeps a clicked mark from being posted at once. It waits in the edited
        // row, and Changed tells done that it still has to be sent.
        post = false;
        Changed = true;
    };
    access->OnCustomDrawCell = [this](grid::TableView* view, grid::TableView::CellDraw& cell) {
        // The index is negative when the field is not there, and the row is then left unpainted.
        // The value is read by record number, so painting does not move the dataset's current row.
        const int field = ADOQueryAccess->fieldIndex(QStringLiteral("ID_MANAGER"));
        if (field >= 0 && ADOQueryAccess->value(cell.record, field).toInt() == CurrentUser())
            cell.background = OwnRowColour;
        Q_UNUSED(view);
    };

    ui->dxBarManager1Bar1->addActions({ui->dxBarButtonDelete, ui->dxBarButtonRefresh});
    connect(ui->dxBarButtonDelete, &QAction::triggered, this, [this] { dxBarButtonDeleteClick(); });
    connect(ui->dxBarButtonRefresh, &QAction::triggered, this, [this] { dxBarButtonRefreshClick(); });
    connect(ui->ButtonSave, &QAbstractButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(ui->ButtonUsers, &QAbstractButton::clicked, this, [this] { ButtonUsersClick(); });
    connect(ui->EditSearch, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    connect(ui->EditSearch, &QLineEdit::returnPressed, this, [this] { SearchChanged(); });

    // the drag starts in the users list only; the access list takes nothing else
    users->tableWidget()->viewport()->installEventFilter(this);
    // Mouse and drop events of an item view arrive at its viewport, key presses at the view
    // itself. That is why the access list is filtered on both.
    QWidget* target = access->tableWidget()->viewport();
    target->setAcceptDrops(true);
    target->installEventFilter(this);
    access->tableWidget()->installEventFilter(this);
}

Tfrm_OLAPUserReportAccess::~Tfrm_OLAPUserReportAccess() = default;

int Tfrm_OLAPUserReportAccess::CurrentUser() const { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

void Tfrm_OLAPUserReportAccess::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Loading happens once, at the first show, so ReportId has to be set before the dialog is
    // shown.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_OLAPUserReportAccess::FormShow()
{
    // The users panel starts folded. A first size of 0 is the folded state itself; no separate
    // flag is kept.
    ui->cxSplitter1->setSizes({0, ui->cxSplitter1->width()});
    ADOQueryUsers->close();
    ADOQueryUsers->open();
    ADOQueryAccess->close();
    // The parameter is set between closing and opening, so that the opening reads the rows of this
    // report.
    ADOQueryAccess->paramByName(QStringLiteral("ID_REPORT")).setValue(ReportId);
    ADOQueryAccess->open();
    // Stays false when the current user has no row or when the mark is anything but the exact text
    // "True", an empty mark included. The rows are scanned by number, so the current row does not
    // move.
    IsAdmin = false;
    for (int r = 0; r < ADOQueryAccess->recordCount(); ++r)
        if (ADOQueryAccess->value(r, ADOQueryAccess->fieldIndex(QStringLiteral("ID_MANAGER"))).toInt() == CurrentUser())
            IsAdmin = ADOQueryAccess->value(r, ADOQueryAccess->fieldIndex(QStringLiteral("IS_ADMIN"))).toString()
                      == QLatin1String("True");
    ui->dxBarButtonDelete->setEnabled(IsAdmin);
}

bool Tfrm_OLAPUserReportAccess::UsersPanelFolded() const { return ui->cxSplitter1->sizes().value(0) == 0; }

void Tfrm_OLAPUserReportAccess::ButtonUsersClick()
{
    const int total = ui->cxSplitter1->width();
    // The panel takes a third of the width but at least 230. With a width of 900 it gets 300 and
    // leaves 600; with 600 a third would be 200, so it gets 230 and leaves 370.
    if (UsersPanelFolded())
        ui->cxSplitter1->setSizes({std::max(230, total / 3), total - std::max(230, total / 3)});
    else
        ui->cxSplitter1->setSizes({0, total});
}

// literal: the typed text is looked for as it stands, whatever characters it holds
void Tfrm_OLAPUserReportAccess::SearchChanged()
{
    const QString text = ui->EditSearch->text();
    // An empty search removes the filter altogether, which brings back the full list.
    if (text.isEmpty()) {
        cxGridUsersDBTableView1->setRecordFilter(nullptr);
        return;
    }
    ado::Query* users = ADOQueryUsers;
    // The filter holds its own copy of the text, so each change of the search installs a new one.
    // The field is looked up at each call, so the filter does not depend on an index taken before
    // the users were read again.
    cxGridUsersDBTableView1->setRecordFilter([users, text](int record) {
        return users->value(record, users->fieldIndex(QStringLiteral("NAME"))).toString().contains(text,
                                                                                                   Qt::CaseInsensitive);
    });
}

// Watches three widgets: the users' viewport, where a drag begins, the access viewport, where it
// ends, and the access view, for its keys. Returning true stops the event there; everything else
// goes on to the base class.
bool Tfrm_OLAPUserReportAccess::eventFilter(QObject* Watched, QEvent* Event)
{
    QWidget* usersViewport = cxGridUsersDBTableView1->tableWidget()->viewport();
    QWidget* accessViewport = cxGridAccessDBTableView1->tableWidget()->viewport();
    if (Watched == usersViewport) {
        if (Event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(Event);
            // The press is only noted and not consumed, so the grid still handles it and can make
            // the pressed user current. The drag takes its id and name from that current row.
            m_pressed = e->button() == Qt::LeftButton;
            m_pressAt = e->position().toPoint();
        } else if (Event->type() == QEvent::MouseButtonRelease) {
            m_pressed = false;
        } else if (Event->type() == QEvent::MouseMove && m_pressed) {
            auto* e = static_cast<QMouseEvent*>(Event);
            // The drag waits until the mouse has moved far enough, so that a plain click is not
            // taken for one. With a start distance of 10, a move of 6 across and 4 down starts it,
            // while 6 and 3 does not.
            if ((e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()
                && ADOQueryUsers->active() && !ADOQueryUsers->isEmpty()) {
                // Cleared before exec, which blocks until the drop. The release ends the drag and
                // may not reach this viewport as a button release, so a flag left set could start
                // another drag at the next move.
                m_pressed = false;
                auto* drag = new TMyDragObject(usersViewport,
                                               ADOQueryUsers->fieldByName(QStringLiteral("ID_MANAGER")).asInteger(),
                                               ui->LabelDragName,
                                               ADOQueryUsers->fieldByName(QStringLiteral("NAME")).asString());
                drag->exec(Qt::CopyAction);
                return true;
            }
        }
    } else if (Watched == accessViewport) {
        if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* e = static_cast<QDragMoveEvent*>(Event);
            // Both are required: the drag must come from this dialog's users list and carry an id
            // above 0. Anything else is ignored, and the cursor shows that it cannot be dropped.
            if (e->source() == usersViewport && TMyDragObject::ManagerIdOf(e->mimeData()) > 0)
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        if (Event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(Event);
            if (e->source() != usersViewport)
                return true;
            const int id = TMyDragObject::ManagerIdOf(e->mimeData());
            e->acceptProposedAction();
            // The grant waits for the event loop, so the drop and the drag's blocking exec can
            // finish first. AccessDrop may show messages, which would otherwise open in the middle
            // of the drag.
            if (id > 0)
                QTimer::singleShot(0, this, [this, id] { AccessDrop(id); });
            return true;
        }
    } else if (Watched == cxGridAccessDBTableView1->tableWidget() && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // Insert is swallowed so that the grid does not act on it. Delete runs the command if it
        // is enabled and is swallowed either way, so a row can't leave the list without the
        // question and the server's function.
        if (key == Qt::Key_Insert)
            return true;
        if (key == Qt::Key_Delete) {
            if (ui->dxBarButtonDelete->isEnabled())
                dxBarButtonDeleteClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void Tfrm_OLAPUserReportAccess::AccessDrop(int ManagerId)
{
    // The drop itself is accepted from any user; the right is checked here, so that one who is not
    // an administrator gets an explanation.
    if (!IsAdmin) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас нет прав на администрирование данного отчета!\n"
                                                    "Запросите права у владельца или администратора отчета!"));
        return;
    }
    try {
        ado::StoredProc grant(DataModule1->ADOConnection1);
        grant.setProcedureName(QStringLiteral("INSERT_MANAGER_OLAP_REPORT"));
        grant.paramByName(QStringLiteral("@ID_REPORT")).setValue(ReportId);
        grant.paramByName(QStringLiteral("@ID_MANAGER")).setValue(ManagerId);
        grant.execProc();
        // A result of 0 says that the user already has access, and the list is left as it is.
        if (grant.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger() == 0) {
            DataModule1->ShowInfoMessage(QStringLiteral("У этого пользователя уже есть доступ к данному отчету!"));
            return;
        }
        // A mark still being edited is sent before the list is read again, since reopening would
        // lose it. An empty list has no row to post.
        if (!ADOQueryAccess->isEmpty())
            ADOQueryAccess->post();
        DataModule1->ReopenAndLocate(ManagerId, ADOQueryAccess, QStringLiteral("ID_MANAGER"));
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке добавления доступа!") + ExceptionText(e));
    }
}

void Tfrm_OLAPUserReportAccess::dxBarButtonDeleteClick()
{
    if (!ADOQueryAccess->active() || ADOQueryAccess->isEmpty())
        return;
    // Taken before the question and the refresh, because the row is gone once the list has been
    // read again.
    const int manager = ADOQueryAccess->fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
    const QString name = ADOQueryAccess->fieldByName(QStringLiteral("MANAGER_NAME")).asString();
    const bool own = manager == CurrentUser();
    // An administrator may remove their own access only while another one remains. The count
    // includes their own row: a count of 1 is refused, 2 goes on. Removing somebody else skips
    // this check.
    if (own && ADOQueryAccess->fieldByName(QStringLiteral("IS_ADMIN")).asString() == QLatin1String("True")) {
        int admins = 0;
        const int field = ADOQueryAccess->fieldIndex(QStringLiteral("IS_ADMIN"));
        for (int r = 0; r < ADOQueryAccess->recordCount(); ++r)
            if (ADOQueryAccess->value(r, field).toString() == QLatin1String("True"))
                ++admins;
        if (admins < 2) {
            DataModule1->ShowPlainMessage(QStringLiteral(
                "У данного отчёта нету другого администратора, поэтому Вы не можете удалить свои права доступа. "
                "Назначьте другого администратора или удалите отчёт полностью в панели [Сохранённые отчёты]."));
            return;
        }
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить доступ пользователя ") + name
                               + QStringLiteral(" к конфигурации [") + ReportName + QStringLiteral("]?")))
        return;
    try {
        ado::Query remove(DataModule1->ADOConnection1);
        remove.setSql(QStringLiteral("SELECT dbo.DELETE_MANAGER_OLAP_REPORT(CAST(:ID_REPORT AS integer), "
                                     "CAST(:ID_MANAGER AS integer))"));
        remove.paramByName(QStringLiteral("ID_REPORT")).setValue(ReportId);
        remove.paramByName(QStringLiteral("ID_MANAGER")).setValue(manager);
        // The function is called through a SELECT, so it is opening the query that runs it.
        remove.open();
    } catch (const std::exception&) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при удалении доступа пользователя ") + name
                                     + QStringLiteral(" к конфигурации [") + ReportName + QStringLiteral("]"));
        return;
    }
    dxBarButtonRefreshClick();
    if (own) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ваш доступ к данному отчёту был удалён."));
        if (MainWindowLink)
            MainWindowLink->ReloadOlapUserReports();
        // reject ends in done, which would post if Changed were still set. After losing access
        // there is nothing of this user's left to send.
        Changed = false;
        reject();
    }
}

void Tfrm_OLAPUserReportAccess::dxBarButtonRefreshClick()
{
    if (ADOQueryAccess->active() && !ADOQueryAccess->isEmpty()) {
        // A mark not yet saved is dropped here, which is why Changed is cleared below.
        if (ADOQueryAccess->state() != ado::DataSetState::Browse)
            ADOQueryAccess->cancel();
        DataModule1->ReopenAndLocate(ADOQueryAccess->fieldByName(QStringLiteral("ID_MANAGER")).asInteger(),
                                     ADOQueryAccess, QStringLiteral("ID_MANAGER"));
        Changed = false;
    }
    // The users are read again on their own account, even when the access list is empty.
    if (ADOQueryUsers->active() && !ADOQueryUsers->isEmpty())
        DataModule1->ReopenAndLocate(ADOQueryUsers->fieldByName(QStringLiteral("ID_MANAGER")).asInteger(),
                                     ADOQueryUsers, QStringLiteral("ID_MANAGER"));
}

// The mark of the row being edited goes to the server's function; the row itself is
// then read again as the server keeps it.
void Tfrm_OLAPUserReportAccess::PostAccessRow(ado::Query& Access)
{
    // Both values are read before the cancel, which puts the old mark back into the row.
    const int manager = Access.fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
    const bool admin = grid::isChecked(Access.fieldByName(QStringLiteral("IS_ADMIN")).value());
    // Cancelling inside BeforePost takes the row out of editing, so the change travels only
    // through the function call below.
    Access.cancel();
    ado::Query mark(DataModule1->ADOConnection1);
    mark.setSql(QStringLiteral("SELECT dbo.SET_MANAGER_OLAP_REPORT_ADMIN(CAST(:ID_REPORT AS integer), "
                               "CAST(:ID_MANAGER AS integer), CAST(:IS_ADMIN AS text))"));
    mark.paramByName(QStringLiteral("ID_REPORT")).setValue(ReportId);
    mark.paramByName(QStringLiteral("ID_MANAGER")).setValue(manager);
    // The mark is sent as the text "True" or "False", the same form the other methods compare
    // with.
    mark.paramByName(QStringLiteral("IS_ADMIN")).setValue(admin ? QStringLiteral("True") : QStringLiteral("False"));
    try {
        mark.open();
    } catch (...) {
        // The dataset is still in the middle of its post, so it is reopened only from the event
        // loop. The key is captured by value, and with the dialog as context the call is dropped
        // if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this, manager] {
            DataModule1->ReopenAndLocate(manager, ADOQueryAccess, QStringLiteral("ID_MANAGER"));
        });
        // Passed on so that the caller of post can show the message. The reopening queued above
        // still replaces the refused mark with the server's.
        throw;
    }
    QTimer::singleShot(0, this, [this, manager] {
        DataModule1->ReopenAndLocate(manager, ADOQueryAccess, QStringLiteral("ID_MANAGER"));
    });
}

void Tfrm_OLAPUserReportAccess::ButtonSaveClick()
{
    try {
        // The key is read first, since the post cancels the row and the list is then reopened; 0
        // stands for a list with no rows.
        const int manager = ADOQueryAccess->active() && !ADOQueryAccess->isEmpty()
                                ? ADOQueryAccess->fieldByName(QStringLiteral("ID_MANAGER")).asInteger()
                                : 0;
        // Goes through BeforePost, so PostAccessRow does the writing.
        ADOQueryAccess->post();
        Changed = false;
        DataModule1->ReopenAndLocate(manager, ADOQueryAccess, QStringLiteral("ID_MANAGER"));
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_OLAPUserReportAccess::done(int Result)
{
    // A touched mark is posted without a question, whichever way the dialog is closed. A failure
    // is shown and the dialog closes all the same.
    if (Changed && ADOQueryAccess->active()) {
        try {
            ADOQueryAccess->post();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
        Changed = false;
    }
    QDialog::done(Result);
}
