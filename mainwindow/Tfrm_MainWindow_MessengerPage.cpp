// The messenger page of the dock: the incoming and outgoing messages of a period or
// the unread ones, the text and the state history of the selected message, the reply,
// the author's delete, the state edited in the list, and the commands that open it.
#include "ErrorText.h"
#include "EventHook.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

// Wires the page's queries, grid, buttons and tabs together, then handles what they raise. Loads
// requested here go through ReloadMessengerList, and each open of the list runs its AfterOpen
// handler, which picks a current row, refills the state choices and decides whether older unread
// messages are offered. Incoming and outgoing are two views of the same loaded rows:
// m_messengerIncoming selects the user column that the grid filter and MessengerMessageSelected
// compare with the current user. Reply, delete and history ask MessengerMessageSelected first,
// because the dataset can stand on a row the filter hides. BuildMessengerPage has to run before
// the other methods, since it creates the count query and the delete command.
const QString IdField = QStringLiteral("ID_NOTEPAD_TXT");
// The list and the table of states both carry this column, so one name serves to match a message's
// state with its row among the states.
const QString StateField = QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE");

// the user's unread messages sent before the period's first day
const QString OldUnreadSql = QStringLiteral(
    "SELECT count(*) AS C FROM LIST_NOTEPAD_TXT\n"
    "WHERE LIST_NOTEPAD_TXT.DATA_TXT < CAST(:DATA_LAST AS timestamp)\n"
    "  AND LIST_NOTEPAD_TXT.ID_PRIZNAK_NOTEPAD_MESSAGE = 2 AND LIST_NOTEPAD_TXT.ID_MANAGER = :ID_MANAGER");

// A message is deleted by its author only: the condition stands in the statement
// itself, so a list that went stale can never delete another author's message.
const QString DeleteMessageSql = QStringLiteral(
    "DELETE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = :ID_NOTEPAD_TXT AND ID_MANAGER_SEND = :ID_MANAGER_SEND");

// the states a message took: date (day, month name, year), time (hours, minutes), state
QString historySql()
{
    // The hour is cast to int and loses its leading zero, while MI keeps two digits: 09:07 becomes
    // "9:07". The outer join keeps a history entry whose state has no row in the state table; its
    // name is then empty. Ordering by the history key lists the entries by ascending key.
    return QStringLiteral(
               "SELECT LIST_HISTORY_NOTEPAD.ID_HISTOR_NOTEPAD, LIST_PRIZNAK_NOTEPAD_MESSAGE.PRIZNAK_NOTEPAD_MESSAGE,\n"
               "       extract(day FROM LIST_HISTORY_NOTEPAD.DATA_STATUS)::int || '.' || %1 || '.'\n"
               "         || extract(year FROM LIST_HISTORY_NOTEPAD.DATA_STATUS)::int AS DATA_STATUS,\n"
               "       extract(hour FROM LIST_HISTORY_NOTEPAD.TIME_STATUS)::int || ':'\n"
               "         || to_char(LIST_HISTORY_NOTEPAD.TIME_STATUS, 'MI') AS TIME_STATUS\n"
               "FROM LIST_HISTORY_NOTEPAD\n"
               "LEFT OUTER JOIN LIST_PRIZNAK_NOTEPAD_MESSAGE ON\n"
               "  (LIST_PRIZNAK_NOTEPAD_MESSAGE.ID_PRIZNAK_NOTEPAD_MESSAGE = LIST_HISTORY_NOTEPAD.ID_PRIZNAK_NOTEPAD_MESSAGE)\n"
               "WHERE LIST_HISTORY_NOTEPAD.ID_NOTEPAD_TXT = :ID_NOTEPAD_TXT\n"
               "ORDER BY LIST_HISTORY_NOTEPAD.ID_HISTOR_NOTEPAD")
        .arg(MonthNameSql.arg(QStringLiteral("LIST_HISTORY_NOTEPAD.DATA_STATUS")));
}

// the look of "Входящие" and "Исходящие": link-like buttons, the chosen one framed
QString directionStyle(const QColor& border)
{
    // name() gives the colour as #rrggbb without alpha, so the silver 0xc0, 0xc0, 0xc0 goes into
    // the style sheet as #c0c0c0.
    return QStringLiteral("QPushButton { color: #1f5fbf; text-decoration: underline; padding: 2px 8px;"
                          " border: 1px solid %1; }")
        .arg(border.name());
}

} // namespace

// Meant to run once, after the form's widgets, the list query and the grid view exist. The slots
// are lambdas, which Qt cannot recognise as duplicates, so a second call would make every click
// run its command twice.
void Tfrm_MainWindow::BuildMessengerPage()
{
    ADOQuery_count_old_contact = new ado::Query(nullptr, this);
    ADOQuery_count_old_contact->setObjectName(QStringLiteral("ADOQuery_count_old_contact"));
    ADOQuery_count_old_contact->setSql(OldUnreadSql);
    ADOQuery_count_old_contact->setReadOnly(true);
    // The unique_ptr owns the command; the plain pointer taken from it on the next line is an
    // alias and is valid only as long as m_commandDeleteMessage keeps this object.
    m_commandDeleteMessage = std::make_unique<ado::Command>();
    ADOCommand_delete_notepan_txt = m_commandDeleteMessage.get();
    ADOCommand_delete_notepan_txt->setCommandText(DeleteMessageSql);

    ado::Query* list = ADOQuery_SELECT_LIST_NOTEPAD;
    list->AfterOpen = [this](ado::DataSet&) { ADOQuery_SELECT_LIST_NOTEPADAfterOpen(); };
    // the colour column follows the state a row was given
    list->AfterPost = [this](ado::DataSet& d) {
        ado::Query* states = DataModule1->ADOQuery_PRZNAK_MESSAGE;
        const int colour = d.fieldIndex(QStringLiteral("COLOR_SCHLURER"));
        // Without a colour column, or before the states have been opened, there is nothing to look
        // up and the row keeps the colour it has.
        if (colour < 0 || !states->active())
            return;
        const QVariant state = d.fieldByName(StateField).value();
        QVariant value;
        states->forEachRow([&](int row) {
            if (states->value(row, states->fieldIndex(StateField)) == state)
                value = states->value(row, states->fieldIndex(QStringLiteral("COLOR_SCHLURER")));
        });
        // If no state row matched, value is still an invalid QVariant, so the former state's
        // colour is replaced by an empty one instead of staying behind.
        d.setClientValue(d.recNo(), colour, value);
    };

    grid::BandedTableView* view = dxDBGrid_notepadDBBandedTableView1;
    grid::EditorProperties remove = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    remove.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("✕")}};
    remove.alwaysShowButton = true;
    remove.onButtonClick = [this](QObject*, int) { DeleteMessengerMessage(); };
    view->columnByName(QStringLiteral("dxDBGrid_notepadDBBandedTableView1Delete"))->setEditor(remove);
    view->setOwnEditErrorHandler([this](const QString& message) { NotepadStatusPostFailed(message); });
    connect(view, &grid::TableView::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Insert)
            ToolButton2Click();
        else if (key == Qt::Key_Delete)
            DeleteMessengerMessage();
    });
    // Runs while the memo's signals below are not yet connected; it sets the memo itself, so the
    // page starts in a consistent incoming state even with the list closed.
    ApplyMessengerDirection(true);

    // the memo shows the text of the selected message
    auto showText = [this] {
        // A row that belongs to the other direction counts as not selected, so the memo goes blank
        // instead of showing the text of a message the grid hides.
        ui->Memo_notepad->setPlainText(
            MessengerMessageSelected()
                ? ADOQuery_SELECT_LIST_NOTEPAD->fieldByName(QStringLiteral("TEXT_MESSAGE")).asString()
                : QString());
    };
    // A braced list in a range-for needs elements of one type, so only signals with the same
    // signature can be looped over here; others need a connect of their own.
    for (auto signal : {&ado::DataSet::opened, &ado::DataSet::closed, &ado::DataSet::rowsReset})
        connect(list, signal, this, showText);
    connect(list, &ado::DataSet::currentRowChanged, this, showText);
    connect(list, &ado::DataSet::rowChanged, this, showText);
    connect(view, &grid::TableView::focusedRecordChanged, this, showText);

    // the commands of the page
    ui->URLLabel_IN->setToolTip(QStringLiteral("Сообщения, адресованные Вам"));
    ui->URLLabel_OUT->setToolTip(QStringLiteral("Сообщения, написанные Вами"));
    connect(ui->URLLabel_IN, &QPushButton::clicked, this, [this] { URLLabel_INClick(); });
    connect(ui->URLLabel_OUT, &QPushButton::clicked, this, [this] { URLLabel_OUTClick(); });
    connect(ui->ToolButton81, &QPushButton::clicked, this, [this] { ToolButton81Click(); });
    // The button triggers its default action when clicked, so the connection to the action below
    // also covers the button; connecting clicked as well would run the refresh twice.
    ui->ToolButton283->setDefaultAction(ui->dxBarButton283);
    connect(ui->dxBarButton283, &QAction::triggered, this, [this] { dxBarButton283Click(); });
    // the today button: a click lists today's messages, its arrow offers the named periods
    ui->suiButton5->setText(QStringLiteral("Сегодня"));
    // In this mode only the arrow opens the menu, and a click on the rest of the button still
    // emits clicked.
    ui->suiButton5->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ui->suiButton5, &QToolButton::clicked, this, [this] { suiButton5Click(); });
    // the message tab shown, and the history tab chosen
    auto* tabShown = new TEventHook(this, [this](QObject*, QEvent* event) {
        // Show events also come when the page reappears after being hidden, so the handler has to
        // tolerate repeated calls.
        if (event->type() == QEvent::Show)
            cxTabSheet22Show();
    });
    tabShown->Watch(ui->cxTabSheet22);
    // The signal passes an index; comparing the widget at that index keeps this right if the tabs
    // are reordered.
    connect(ui->cxPageControlNotepad, &QTabWidget::currentChanged, this, [this](int index) {
        if (ui->cxPageControlNotepad->widget(index) == ui->cxTabSheet9)
            cxTabSheet9Show();
    });

    // the commands that open the messenger: the ribbon's "СООБЩЕНИЯ" and the counter
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarMessenger")))
        bar->addAction(ui->dxBarButton_open_new_message);
    connect(ui->dxBarButton_open_new_message, &QAction::triggered, this,
            [this] { dxBarButton_open_new_messageClick(); });
    connect(ui->ButtonInMessage, &QToolButton::clicked, this, [this] { dxBarButton_open_new_messageClick(); });
}

// True only if the list is open, has a current row, and that row's user column for the chosen
// direction holds the current user. For user 7, a row with ID_MANAGER 3 and ID_MANAGER_SEND 7 is
// not selected under incoming (3 against 7) but is under outgoing. A missing column gives false.
bool Tfrm_MainWindow::MessengerMessageSelected() const
{
    ado::Query* list = ADOQuery_SELECT_LIST_NOTEPAD;
    if (!list->active() || list->isEmpty() || list->recNo() < 0)
        return false;
    const int field = list->fieldIndex(m_messengerIncoming ? QStringLiteral("ID_MANAGER")
                                                           : QStringLiteral("ID_MANAGER_SEND"));
    return field >= 0 && list->value(list->recNo(), field).toInt() == GetCurrentUserId();
}

void Tfrm_MainWindow::ApplyMessengerDirection(bool Incoming)
{
    // Set before anything else, because MessengerMessageSelected, called further down, reads this
    // flag.
    m_messengerIncoming = Incoming;
    ado::Query* list = ADOQuery_SELECT_LIST_NOTEPAD;
    const QString field = Incoming ? QStringLiteral("ID_MANAGER") : QStringLiteral("ID_MANAGER_SEND");
    grid::BandedTableView* view = dxDBGrid_notepadDBBandedTableView1;
    // The column index is looked up on each call, not captured, so the filter stays right when the
    // list is reopened with another statement, and hides every record while the column is absent.
    view->setRecordFilter([this, list, field](int record) {
        const int column = list->fieldIndex(field);
        return column >= 0 && list->value(record, column).toInt() == GetCurrentUserId();
    });
    view->setBandCaption(0, Incoming ? ui->URLLabel_IN->text() : ui->URLLabel_OUT->text());
    const QColor chosen = palette().color(QPalette::Highlight);
    const QColor other(0xc0, 0xc0, 0xc0);   // silver
    ui->URLLabel_IN->setStyleSheet(directionStyle(Incoming ? chosen : other));
    ui->URLLabel_OUT->setStyleSheet(directionStyle(Incoming ? other : chosen));
    ui->URLLabel_IN->setProperty("borderColor", Incoming ? chosen : other);
    ui->URLLabel_OUT->setProperty("borderColor", Incoming ? other : chosen);
    // the list stands on a message it shows
    if (list->active() && !MessengerMessageSelected() && view->rowCount() > 0)
        view->setFocusedRowIndex(0);
    // Written directly, since switching direction can leave the current row where it was, and then
    // no row signal need arrive to refresh the text.
    ui->Memo_notepad->setPlainText(
        MessengerMessageSelected() ? list->fieldByName(QStringLiteral("TEXT_MESSAGE")).asString() : QString());
}

void Tfrm_MainWindow::URLLabel_INClick() { ApplyMessengerDirection(true); }

void Tfrm_MainWindow::URLLabel_OUTClick() { ApplyMessengerDirection(false); }

void Tfrm_MainWindow::suiButton4Click()
{
    PreparePeriod(ui->DateEdit_notpad1, ui->DateEdit_notpad2);
    ReloadMessengerList(SqlMessagesPeriod, true, 0);
    // The unread list disables this button; a period list can hold messages in both directions, so
    // it is enabled again here.
    ui->URLLabel_OUT->setEnabled(true);
    URLLabel_INClick();
}

void Tfrm_MainWindow::suiButton5Click()
{
    // Both ends get the same day, which makes a one-day period, and the ordinary period command
    // does the rest.
    ui->DateEdit_notpad1->setDate(Today());
    ui->DateEdit_notpad2->setDate(Today());
    suiButton4Click();
}

void Tfrm_MainWindow::cxTabSheet22Show()
{
    // the messenger's opening command lists the messages itself
    if (m_openingMessenger)
        return;
    // Only a closed list is loaded, so coming back to the tab keeps the period or unread list the
    // user had chosen.
    if (!ADOQuery_SELECT_LIST_NOTEPAD->active())
        suiButton5Click();
}

void Tfrm_MainWindow::ToolButton71Click()
{
    ReloadMessengerList(SqlMessagesUnread, false, 0);
    // Stays disabled until a period is listed again through suiButton4Click.
    ui->URLLabel_OUT->setEnabled(false);
    // the unread messages are the user's incoming ones: an outgoing filter left from
    // before would hide them all
    URLLabel_INClick();
    dxDBGrid_notepadDBBandedTableView1->setBandCaption(0, ui->URLLabel_IN->text());
}

void Tfrm_MainWindow::ADOQuery_SELECT_LIST_NOTEPADAfterOpen()
{
    ado::Query* list = ADOQuery_SELECT_LIST_NOTEPAD;
    // the list stands on a message the incoming or outgoing filter shows
    if (!MessengerMessageSelected()) {
        // The same choice of column as in the grid filter; the two must agree, or the list would
        // be placed on a row the grid does not show.
        const int field = list->fieldIndex(m_messengerIncoming ? QStringLiteral("ID_MANAGER")
                                                               : QStringLiteral("ID_MANAGER_SEND"));
        int first = -1;
        // The loop visits every row, and the first < 0 test keeps the earliest match: with
        // ID_MANAGER values 3, 7, 7 and user 7, first becomes 1. With no match it stays -1 and the
        // position is left alone.
        list->forEachRow([&](int row) {
            if (first < 0 && field >= 0 && list->value(row, field).toInt() == GetCurrentUserId())
                first = row;
        });
        if (first >= 0)
            list->setRecNo(first);
    }

    // the states, for the "Статус" column
    ado::Query* states = DataModule1->ADOQuery_PRZNAK_MESSAGE;
    // Reopened on each load to pick up changed states, and left open afterwards, because the
    // list's AfterPost handler takes its colours from this query.
    states->close();
    states->open();
    QList<views::LookupItem> items;
    states->forEachRow([&](int row) {
        items.append({states->value(row, states->fieldIndex(StateField)),
                      states->value(row, states->fieldIndex(QStringLiteral("PRIZNAK_NOTEPAD_MESSAGE"))).toString()});
    });
    grid::Column* stateColumn = dxDBGrid_notepadDBBandedTableView1->columnByFieldName(StateField);
    // The present properties are taken first and only the items replaced, so the column's other
    // editor settings survive.
    grid::EditorProperties editor = stateColumn->editor();
    editor.lookupItems = items;
    stateColumn->setEditor(editor);

    // older unread messages are offered by "Не прочитанные"
    if (!MessengerUsePeriod) {
        // The offer depends on a period's first day, which the unread list does not have.
        ui->suiButton7->hide();
        return;
    }
    ado::Query* old = ADOQuery_count_old_contact;
    old->close();
    // the tasks page counts its forgotten tasks with the same query
    old->setSql(OldUnreadSql);
    // Midnight at the start of the first day, compared with a strict less-than: for a period from
    // 10 March, a message of 9 March 23:59 is counted and one of 10 March 00:00 is not.
    old->paramByName(QStringLiteral("DATA_LAST")).setValue(QDateTime(ui->DateEdit_notpad1->date(), QTime(0, 0)));
    old->paramByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
    old->open();
    ui->suiButton7->setVisible(old->fieldByName(QStringLiteral("C")).asInteger() > 0);
    old->close();
}

void Tfrm_MainWindow::ToolButton81Click()
{
    if (!MessengerMessageSelected()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбрано входящие сообщение."));
        return;
    }
    ado::Query* list = ADOQuery_SELECT_LIST_NOTEPAD;
    const int messageId = list->fieldByName(IdField).asInteger();
    // The two lambdas read the list's current row at the moment they are called, whereas the id is
    // a copy taken beforehand.
    WriteMessageTo([list] { return list->fieldByName(QStringLiteral("MANAGER_NAME_SENDER")).asString(); },
                   [list](QPlainTextEdit* memo) {
                       QuoteMessage(memo, list->fieldByName(QStringLiteral("TEXT_MESSAGE")).asString());
                   },
                   messageId);
}

void Tfrm_MainWindow::DeleteMessengerMessage()
{
    ado::Query* list = ADOQuery_SELECT_LIST_NOTEPAD;
    const int userId = GetCurrentUserId();
    // Being selected is not enough: under incoming it only proves the user is the recipient. A
    // message from someone else is refused here, while one the user sent to themselves passes both
    // tests.
    if (!MessengerMessageSelected() || list->fieldByName(QStringLiteral("ID_MANAGER_SEND")).asInteger() != userId) {
        DataModule1->ShowPlainMessage(QStringLiteral("Удалить запись может только автор сообщения."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись?")))
        return;
    const int messageId = list->fieldByName(IdField).asInteger();
    // the message after it in the list, where the list stands afterwards (none after
    // the last one: the list stands on its first message)
    grid::TableView* view = dxDBGrid_notepadDBBandedTableView1;
    // Goes from dataset record to grid row, one row down, and back to a record, so "next" means
    // next as displayed, skipping rows the filter hides.
    const int next = view->recordOfRow(view->rowOfRecord(list->recNo()) + 1);
    // An id is kept because record numbers shift after the reload. With 41, 57, 12 displayed,
    // deleting 57 leads to 12; deleting 12 finds no next row and passes 12 itself, which the
    // reloaded list no longer contains.
    const int nextId = next >= 0 ? list->value(next, list->fieldIndex(IdField)).toInt() : messageId;
    ADOCommand_delete_notepan_txt->paramByName(QStringLiteral("ID_NOTEPAD_TXT")).setValue(messageId);
    ADOCommand_delete_notepan_txt->paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(userId);
    ADOCommand_delete_notepan_txt->execute();
    // Passes the stored statement and period flag, not fixed ones, so deleting from the unread
    // list does not switch the page to a period.
    ReloadMessengerList(MessengerSql, MessengerUsePeriod, nextId);
}

void Tfrm_MainWindow::NotepadStatusPostFailed(const QString& Message)
{
    DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + Message);
}

void Tfrm_MainWindow::cxTabSheet9Show()
{
    // Cleared before the check, so leaving early does not keep the history of a message viewed
    // earlier.
    ui->Memo_history->clear();
    if (!MessengerMessageSelected()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не выбрано сообщение..."));
        return;
    }
    ado::Query* history = ADOQuery2;
    history->close();
    // The statement is assigned on each call, before its parameter is set, so whatever the query
    // held before does not matter.
    history->setSql(historySql());
    history->paramByName(IdField).setValue(ADOQuery_SELECT_LIST_NOTEPAD->fieldByName(IdField).asInteger());
    history->open();
    QStringList lines;
    for (history->first(); !history->eof(); history->next())
        lines << history->fieldByName(QStringLiteral("DATA_STATUS")).asString() + QLatin1Char(' ')
                     + history->fieldByName(QStringLiteral("TIME_STATUS")).asString() + QLatin1Char(' ')
                     + history->fieldByName(QStringLiteral("PRIZNAK_NOTEPAD_MESSAGE")).asString();
    history->close();
    ui->Memo_history->setPlainText(lines.join(QLatin1Char('\n')));
}

void Tfrm_MainWindow::dxBarButton283Click()
{
    ado::Query* today = ADOQuery_new_message_notpad_today;
    // The id is taken before reopening, so the refreshed list can be put back on the same message;
    // 0 is passed when there is no current one.
    const int current = today->active() && !today->isEmpty() ? today->fieldByName(IdField).asInteger() : 0;
    DataModule1->ReopenAndLocate(current, today, IdField);
}

void Tfrm_MainWindow::dxBarButton_open_new_messageClick()
{
    dxStart_CommunityClick();
    ui->LeftMenuPanelCaption->hide();
}
