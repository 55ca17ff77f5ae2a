// The messenger dock of the main window and the users online: opening the dock,
// marking a focused message read, replying to a message of today and writing to
// a user of the users-online tree; the list and history operations other windows
// call; the datasets and timers of a session. The page's own commands are in
// Tfrm_MainWindow_MessengerPage.cpp.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/AlertWindow.h"
#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// today's messages to the user, newest last
const QString MessagesTodaySql = QStringLiteral(
    "SELECT LIST_NOTEPAD_TXT.*, MANAGERS.MANAGER_NAME, MANAGER_SENDER_NOTEPAD.MANAGER_NAME AS MANAGER_NAME_SENDER,\n"
    "       GETDATE() AS DAT, LIST_PRIZNAK_NOTEPAD_MESSAGE.COLOR_SCHLURER\n"
    "FROM LIST_NOTEPAD_TXT\n"
    "LEFT OUTER JOIN MANAGERS ON (LIST_NOTEPAD_TXT.ID_MANAGER = MANAGERS.ID_MANAGER)\n"
    "LEFT OUTER JOIN MANAGER_SENDER_NOTEPAD ON (LIST_NOTEPAD_TXT.ID_MANAGER_SEND = MANAGER_SENDER_NOTEPAD.ID_MANAGER)\n"
    "LEFT OUTER JOIN LIST_PRIZNAK_NOTEPAD_MESSAGE ON\n"
    "  (LIST_NOTEPAD_TXT.ID_PRIZNAK_NOTEPAD_MESSAGE = LIST_PRIZNAK_NOTEPAD_MESSAGE.ID_PRIZNAK_NOTEPAD_MESSAGE)\n"
    "WHERE (LIST_NOTEPAD_TXT.ID_MANAGER = :ID_MANAGER OR LIST_NOTEPAD_TXT.ID_MANAGER = :ID_MANAGER_SEND)\n"
    "  AND LIST_NOTEPAD_TXT.DATA_TXT >= CAST(:DAT1 AS timestamp) AND LIST_NOTEPAD_TXT.DATA_TXT < ")
    + PeriodEndSql
    + QStringLiteral("\nORDER BY LIST_NOTEPAD_TXT.DATA_TXT, LIST_NOTEPAD_TXT.TIME_TXT, LIST_NOTEPAD_TXT.ID_NOTEPAD_TXT");

// the user's due tasks of today: open, not in the recycle bin, their hour and minute
// before the server's current hour and minute
const QString DueTasksSql = QStringLiteral(
    "SELECT 1 as count_c, LIST_CONTACT_COMPANY.ID_CONTACT, COMPANY.id_company, COMPANY.company_name,\n"
    "       VID_CONTACT.DISCRIPTION_VID_CONTCT, VID_CONTACT.IMAGE_VID_CONTCT, LIST_CONTACT_COMPANY.data_contact,\n"
    "       to_char(LIST_CONTACT_COMPANY.TIME_CONTACT, 'FMHH24') || ':' || to_char(LIST_CONTACT_COMPANY.TIME_CONTACT, "
    "'FMMI') AS time_contact,\n"
    "       PRIZNAK_CONTACT.DISCRIPTION_PRIZNAK_CONTACT, LIST_CONTACT_COMPANY.PRIMECHANIE,\n"
    "       LIST_CONTACT_COMPANY.REZULTAT_CONTACT, LIST_CONTACT_COMPANY.ID_CONTACT_MAN,\n"
    "       LIST_CONTACT_COMPANY.DATA_END_CONTACT, MANAGERS.MANAGER_NAME, LIST_CONTACT_COMPANY.ID_MANAGER,\n"
    "       GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, LIST_CONTACT_COMPANY.ID_CH, LIST_CONTACT_MAN.CONTACT_MAN_NAME\n"
    "FROM LIST_CONTACT_COMPANY\n"
    "INNER JOIN COMPANY ON (LIST_CONTACT_COMPANY.ID_COMPANY = COMPANY.ID_COMPANY)\n"
    "LEFT OUTER JOIN MANAGERS ON (LIST_CONTACT_COMPANY.ID_MANAGER = MANAGERS.ID_MANAGER)\n"
    "LEFT OUTER JOIN VID_CONTACT ON (LIST_CONTACT_COMPANY.ID_VID_CONTACT = VID_CONTACT.ID_VID_CONTACT)\n"
    "LEFT OUTER JOIN PRIZNAK_CONTACT ON (LIST_CONTACT_COMPANY.ID_PRIZNAK_CONTACT = PRIZNAK_CONTACT.ID_PRIZNAK_CONTACT)\n"
    "LEFT OUTER JOIN GROUPS_COMPANY ON (COMPANY.id_group_company = GROUPS_COMPANY.id_group_company)\n"
    "LEFT OUTER JOIN LIST_CONTACT_MAN ON (LIST_CONTACT_COMPANY.ID_CONTACT_MAN = LIST_CONTACT_MAN.ID_CONTACT_MAN)\n"
    "WHERE LIST_CONTACT_COMPANY.ID_MANAGER = :ID_MANAGER\n"
    "  AND CAST(LIST_CONTACT_COMPANY.data_contact AS date) = CAST(GETDATE() AS date)\n"
    "  AND ((extract(hour FROM LIST_CONTACT_COMPANY.data_contact) <= extract(hour FROM GETDATE())\n"
    "        AND extract(minute FROM LIST_CONTACT_COMPANY.data_contact) < extract(minute FROM GETDATE()))\n"
    "       OR extract(hour FROM LIST_CONTACT_COMPANY.data_contact) < extract(hour FROM GETDATE()))\n"
    "  AND LIST_CONTACT_COMPANY.ID_PRIZNAK_CONTACT = 1\n"
    "  AND isnull(LIST_CONTACT_COMPANY.TRASH, 0) = 0\n"
    "ORDER BY LIST_CONTACT_COMPANY.data_contact");

} // namespace

// The datasets, timers and the alert window of a session.
void Tfrm_MainWindow::BuildSessionComponents()
{
    auto query = [this](const char* name, const QString& sql) {
        auto* q = new ado::Query(nullptr, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        q->setReadOnly(true);
        return q;
    };
    ADOQuery_connect_count = query("ADOQuery_connect_count", QStringLiteral("SELECT ID_MANAGER FROM MANAGERS"));
    ADOQuery_SELECT_OLAP_REPORTS = query("ADOQuery_SELECT_OLAP_REPORTS", QStringLiteral("SELECT * FROM LIST_OLAP_REPORTS"));
    ADOQuery_new_message_notpad_today = query("ADOQuery_new_message_notpad_today", MessagesTodaySql);
    for (const char* p : {"ID_MANAGER", "ID_MANAGER_SEND"})
        ADOQuery_new_message_notpad_today->paramByName(QLatin1String(p)).setDataType(QMetaType::Int);
    ADOQuery_COUNT_NEW_MESSAGE = query("ADOQuery_COUNT_NEW_MESSAGE", QStringLiteral(
        "SELECT count(*) as NEW_MESSAGE FROM LIST_NOTEPAD_TXT\n"
        "WHERE LIST_NOTEPAD_TXT.ID_MANAGER =:ID_MANAGER AND ID_PRIZNAK_NOTEPAD_MESSAGE IS DISTINCT FROM 1"));
    ADOQuery_where_id_user = query("ADOQuery_where_id_user",
        QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME =:MANAGER_NAME"));
    ADOQuery_WHERE_TIME = query("ADOQuery_WHERE_TIME", DueTasksSql);
    ADOQuery_WHERE_TIME->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    DataSource_WHERE_TIME = new ado::DataSource(ADOQuery_WHERE_TIME, this);
    DataSource_WHERE_TIME->setObjectName(QStringLiteral("DataSource_WHERE_TIME"));
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    dxDBGrid1DBBandedTableView1->setDataSource(DataSource1);

    // the messenger list: the messages of LIST_NOTEPAD_TXT, written back by their key
    ADOQuery_SELECT_LIST_NOTEPAD = new ado::Query(nullptr, this);
    ADOQuery_SELECT_LIST_NOTEPAD->setObjectName(QStringLiteral("ADOQuery_SELECT_LIST_NOTEPAD"));
    ADOQuery_SELECT_LIST_NOTEPAD->setUpdateTable(QStringLiteral("LIST_NOTEPAD_TXT"));
    ADOQuery_SELECT_LIST_NOTEPAD->setKeyFields({QStringLiteral("ID_NOTEPAD_TXT")});
    // its opening and posting: the messenger page (Tfrm_MainWindow_MessengerPage.cpp)
    DataSource_SELECT_LIST_NOTEPAD = new ado::DataSource(ADOQuery_SELECT_LIST_NOTEPAD, this);
    DataSource_SELECT_LIST_NOTEPAD->setObjectName(QStringLiteral("DataSource_SELECT_LIST_NOTEPAD"));

    m_commandAll = std::make_unique<ado::Command>();
    ADOCommand_all = m_commandAll.get();

    Timer_new_message_icon = new QTimer(this);
    Timer_new_message_icon->setObjectName(QStringLiteral("Timer_new_message_icon"));
    Timer_new_message_icon->setInterval(700);   // switched by the messenger poll; no work of its own

    connect(Timer_user_online, &QTimer::timeout, this, [this] { Timer_user_onlineTimer(); });
    connect(Timer_upd_all, &QTimer::timeout, this, [this] { Timer_upd_allTimer(); });
    connect(Timer_TIME_CONTACT, &QTimer::timeout, this, [this] { Timer_TIME_CONTACTTimer(); });
    connect(Timer_new_message_notpad_today, &QTimer::timeout, this, [this] { Timer_new_message_notpad_todayTimer(); });

    // the alert windows of new messages
    AlertMsg = new views::AlertWindowManager(this);
    AlertMsg->setObjectName(QStringLiteral("AlertMsg"));
}

// The message list of the dock and the commands around it.
void Tfrm_MainWindow::BuildMessenger()
{
    dxDBGrid_notepad = new grid::Grid(ui->PanelGridNotepad);
    dxDBGrid_notepad->setObjectName(QStringLiteral("dxDBGrid_notepad"));
    ui->PanelGridNotepad->layout()->addWidget(dxDBGrid_notepad);
    auto* view = dxDBGrid_notepad->addView<grid::BandedTableView>(QStringLiteral("dxDBGrid_notepadDBBandedTableView1"));
    dxDBGrid_notepadDBBandedTableView1 = view;
    const int band = view->addBand(QStringLiteral("Входящие"));
    // the recipient, the type and the reading time are offered in the column chooser
    struct Col { const char* field; const char* caption; int width; bool visible; };
    const Col cols[] = {{"TEXT_MESSAGE", "Текст сообщения", 220, true},
                        {"DATA_TXT", " Дата", 76, true},
                        {"TIME_TXT", "", 44, true},
                        {"MANAGER_NAME", "Получатель", 120, false},
                        {"MANAGER_NAME_SENDER", "Автор", 120, true},
                        {"NAME_LOCAL_MESSAGE", "Тип", 80, false},
                        {"ID_PRIZNAK_NOTEPAD_MESSAGE", "Статус", 90, true},
                        {"COLOR_SCHLURER", "", 26, true},
                        {"DATE_READ", "Дата прочтения", 110, false},
                        {"", "", 28, true}};
    for (const Col& c : cols) {
        const QString field = QLatin1String(c.field);
        grid::Column* column = view->addColumn(QStringLiteral("dxDBGrid_notepadDBBandedTableView1")
                                               + (field.isEmpty() ? QStringLiteral("Delete") : field));
        column->setFieldName(field);
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setVisible(c.visible);
        column->setBand(band);
        // only the state is edited in the list
        column->setReadOnly(field != QLatin1String("ID_PRIZNAK_NOTEPAD_MESSAGE"));
    }
    view->columnByFieldName(QStringLiteral("TIME_TXT"))->setAlternateCaption(QStringLiteral("Время"));
    view->columnByFieldName(QStringLiteral("COLOR_SCHLURER"))->setAlternateCaption(QStringLiteral("Цвет"));
    view->columnByFieldName(QStringLiteral("DATA_TXT"))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Date));
    view->columnByFieldName(QStringLiteral("TIME_TXT"))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Time));
    view->columnByFieldName(QStringLiteral("COLOR_SCHLURER"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    grid::EditorProperties dateRead = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    dateRead.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    view->columnByFieldName(QStringLiteral("DATE_READ"))->setEditor(dateRead);
    view->setColumnAutoWidth(true);
    // the colour and the delete button are narrow: the columns fit the dock's width
    view->tableWidget()->horizontalHeader()->setMinimumSectionSize(16);
    ui->SplitterNotepad->setStretchFactor(0, 3);
    ui->SplitterNotepad->setStretchFactor(1, 1);
    view->setDataSource(DataSource_SELECT_LIST_NOTEPAD);
    // a message is read when the user opens it: a click on its row, or the keys moving
    // onto it inside the list; the list standing on a row by itself reads nothing
    connect(view, &grid::TableView::focusedRecordChanged, this, [this, view](int) {
        if (view->tableWidget()->hasFocus())
            dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged();
    });
    connect(view, &grid::TableView::cellClicked, this,
            [this](int, grid::Column*) { dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged(); });

    ui->ToolButton219->setDefaultAction(ui->dxBarButton281);
    connect(ui->dxBarButton281, &QAction::triggered, this, [this] { ToolButton219Click(); });
    connect(ui->dxStart_Community, &QAction::triggered, this, [this] { dxStart_CommunityClick(); });
    connect(ui->dxBarButton284, &QAction::triggered, this, [this] { dxStart_CommunityClick(); });
    connect(ui->TreeView_user_onlien, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView_user_onlienDblClick(); });
    connect(ui->suiButton7, &QPushButton::clicked, this, [this] { ToolButton71Click(); });
    ui->suiButton7->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1f5fbf; text-decoration: underline; border: none; padding: 2px; }"
        "QPushButton:focus { border: 1px dotted #1f5fbf; }"));
    ui->Button_LOAD_RAM_close->setAutoRaise(true);
    connect(ui->Button_LOAD_RAM_close, &QToolButton::clicked, ui->GroupBox_LOAD_RAM, &QWidget::hide);
    ui->GroupBox_LOAD_RAM->setStyleSheet(QStringLiteral("#GroupBox_LOAD_RAM { background: #fff3cd; }"));
    ui->GroupBox_LOAD_RAM->hide();
}

void Tfrm_MainWindow::dxStart_CommunityClick()
{
    {
        // the message tab shown lists nothing of its own: the list follows here
        const QScopedValueRollback<bool> opening(m_openingMessenger, true);
        ShowCommunityDock();
    }
    if (!ui->suiButton7->isHidden())
        ToolButton71Click();
    else
        MenuItem28Click();
}

// The dock stands beside the pages when the screen has room for both; otherwise it
// floats at the right edge of the screen, so that the main window never has to grow
// past the screen to hold it.
void Tfrm_MainWindow::ShowCommunityDock()
{
    QDockWidget* dock = ui->DockPanel_Community;
    QScreen* where = screen();
    if (dock->isFloating() || !where) {
        dock->show();
        return;
    }
    const QRect area = where->availableGeometry();
    // the frame the window manager adds is not known before the window has one
    const int frame = std::max(0, frameGeometry().width() - geometry().width());
    const QRect before = geometry();
    const bool maximized = isMaximized();
    // the pages' minimum and the dock's, side by side
    const int beside = layout()->minimumSize().width() + dock->minimumSizeHint().width()
                       + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    if (beside + frame > area.width())
        dock->setFloating(true);
    dock->show();
    if (!dock->isFloating()) {
        layout()->invalidate();
        if (layout()->minimumSize().width() + frame <= area.width())
            return;
        dock->setFloating(true);
    }
    // the window takes back what showing the dock beside the pages gave it
    if (geometry() != before) {
        if (maximized)
            showMaximized();
        else
            setGeometry(before);
    }
    const QPoint pagesTop = ui->suiPageControl1->mapToGlobal(QPoint(0, 0));
    const int width = std::min(std::max(dock->sizeHint().width(), 320), area.width());
    const int top = std::clamp(pagesTop.y(), area.top(), area.bottom());
    const int height = std::max(200, std::min(area.bottom() - top + 1, 640));
    QRect place(area.right() + 1 - width, top, width, height);
    place.moveBottom(std::min(place.bottom(), area.bottom()));
    dock->setGeometry(place);
    // its frame (and a minimum size larger than asked) stays inside the screen too
    const QRect outer = dock->frameGeometry();
    const int dx = std::max(area.left() - outer.left(), std::min(0, area.right() - outer.right()));
    const int dy = std::max(area.top() - outer.top(), std::min(0, area.bottom() - outer.bottom()));
    if (dx != 0 || dy != 0)
        dock->move(dock->pos() + QPoint(dx, dy));
}

void Tfrm_MainWindow::dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged()
{
    ado::Query* list = ADOQuery_SELECT_LIST_NOTEPAD;
    // only a message the list shows (incoming or outgoing) is read by focusing it, and
    // only when the user looks at the list (not on a reload the program does itself)
    if (m_messengerReloadKeepsState || !MessengerMessageSelected())
        return;
    if (list->fieldByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).asInteger() != 2
        || list->fieldByName(QStringLiteral("ID_MANAGER")).asInteger() != GetCurrentUserId())
        return;
    // the new state and its history row are stored together or not at all; when they
    // are not, the list shows the message unread again
    const int row = list->recNo();
    const int state = list->fieldIndex(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE"));
    const int read = list->fieldIndex(QStringLiteral("DATE_READ"));
    const QVariant oldState = list->value(row, state);
    const QVariant oldRead = list->value(row, read);
    try {
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        list->edit();
        list->fieldByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).setValue(1);
        list->fieldByName(QStringLiteral("DATE_READ")).setValue(QDateTime::currentDateTime());
        list->post();
        AddMessageStateHistory(list->fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger(), 1);
        transaction.commit();
    } catch (...) {
        list->cancel();
        list->setClientValue(row, state, oldState);
        list->setClientValue(row, read, oldRead);
        throw;
    }
}

// The new-message window to one preset recipient, shown modally and deleted; a
// failure to open it is said in the message box.
void Tfrm_MainWindow::QuoteMessage(QPlainTextEdit* Memo, const QString& Text)
{
    Memo->appendPlainText(QStringLiteral("Вы писали:"));
    Memo->appendPlainText(Text);
    Memo->appendPlainText(QStringLiteral("Ответ:"));
}

void Tfrm_MainWindow::WriteMessageTo(const std::function<QString()>& Recipient,
                                     const std::function<void(QPlainTextEdit*)>& Prefill, int ReplyToMessageId)
{
    try {
        // the window clears frm_NewTxtNotePad when it is deleted
        std::unique_ptr<Tfrm_NewTxtNotePad> window(frm_NewTxtNotePad = new Tfrm_NewTxtNotePad(nullptr));
        window->RecipientName = Recipient();
        if (Prefill)
            Prefill(window->Memo_notepad());
        window->ChooseRecipients = false;
        window->ReplyToMessageId = ReplyToMessageId;
        window->exec();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::ToolButton219Click()
{
    ado::Query* today = ADOQuery_new_message_notpad_today;
    // no message of today to answer: a new message instead of a quote of nothing
    if (!today->active() || today->isEmpty()) {
        ToolButton2Click();
        return;
    }
    WriteMessageTo([today] { return today->fieldByName(QStringLiteral("MANAGER_NAME_SENDER")).asString(); },
                   [today](QPlainTextEdit* memo) {
                       QuoteMessage(memo, today->fieldByName(QStringLiteral("TEXT_MESSAGE")).asString());
                   });
}

void Tfrm_MainWindow::TreeView_user_onlienDblClick()
{
    // a double click away from every user names nobody to write to
    QTreeWidgetItem* selected = ui->TreeView_user_onlien->currentItem();
    if (!selected)
        return;
    WriteMessageTo([selected] { return selected->text(0); }, {});
}

void Tfrm_MainWindow::ReloadMessengerList(const QString& Sql, bool UsePeriod, int MessageId)
{
    MessengerSql = Sql;
    MessengerUsePeriod = UsePeriod;
    ado::Query* list = ADOQuery_SELECT_LIST_NOTEPAD;
    list->close();
    list->setSql(Sql);
    const int userId = GetCurrentUserId();
    list->paramByName(QStringLiteral("ID_MANAGER")).setValue(userId);
    list->paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(userId);
    if (UsePeriod) {
        CheckPeriodDates(ui->DateEdit_notpad1, ui->DateEdit_notpad2);
        list->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(ui->DateEdit_notpad1->date(), ui->cxTimeEdit1->time()));
        list->paramByName(QStringLiteral("DAT2")).setValue(QDateTime(ui->DateEdit_notpad2->date(), ui->cxTimeEdit2->time()));
    }
    DataModule1->ReopenAndLocate(MessageId, list, QStringLiteral("ID_NOTEPAD_TXT"));
}

// The list after the new-message window has sent: a message the user sent himself,
// which the reload may stand on, stays unread like any other incoming message.
void Tfrm_MainWindow::ReloadMessengerAfterSending(int MessageId)
{
    const QScopedValueRollback<bool> keepState(m_messengerReloadKeepsState, true);
    ReloadMessengerList(MessengerSql, MessengerUsePeriod, MessageId);
}

int Tfrm_MainWindow::LookupUserIdByName(const QString& Name)
{
    ADOQuery_where_id_user->close();
    ADOQuery_where_id_user->paramByName(QStringLiteral("MANAGER_NAME")).setValue(Name);
    ADOQuery_where_id_user->open();
    const int id = ADOQuery_where_id_user->isEmpty()
                       ? 0
                       : ADOQuery_where_id_user->fieldByName(QStringLiteral("id_manager")).asInteger();
    ADOQuery_where_id_user->close();
    return id;
}

void Tfrm_MainWindow::AddMessageStateHistory(int MessageId, int StateId)
{
    ADOCommand_all->setCommandText(QStringLiteral(
        " INSERT INTO LIST_HISTORY_NOTEPAD (ID_NOTEPAD_TXT,ID_PRIZNAK_NOTEPAD_MESSAGE,DATA_STATUS,TIME_STATUS)\n"
        " VALUES (:ID_NOTEPAD_TXT, :ID_PRIZNAK_NOTEPAD_MESSAGE, :DATA_STATUS, :TIME_STATUS)"));
    ADOCommand_all->paramByName(QStringLiteral("ID_NOTEPAD_TXT")).setValue(MessageId);
    ADOCommand_all->paramByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).setValue(StateId);
    const QDateTime now = QDateTime::currentDateTime();
    ADOCommand_all->paramByName(QStringLiteral("DATA_STATUS")).setValue(QDateTime(now.date(), QTime(0, 0)));
    ADOCommand_all->paramByName(QStringLiteral("TIME_STATUS")).setValue(QDateTime(QDate(1899, 12, 30), now.time()));
    ADOCommand_all->execute();
}


ado::DataSource* Tfrm_MainWindow::DueTaskDataSource() { return DataSource_WHERE_TIME; }

void Tfrm_MainWindow::SetDueTaskReminderInterval(int Milliseconds) { Timer_TIME_CONTACT->setInterval(Milliseconds); }

