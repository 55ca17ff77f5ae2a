// The session timers: the presence heartbeat, the stale-presence sweep, the due-task
// reminder and the messenger poll, and the way back to the login window when the
// connection is found lost.
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_MessageTimeContact.h"
#include "ui_Tfrm_MessageTimeContact.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/AlertWindow.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace {

const QString ConnectionLostText = QStringLiteral(
    "ВНИМАНИЕ соединение с базой данных потеряно, повторите подключение для восстановления соединения.");

// pictures of the users-online tree, one per presence value (1 online, 2 offline)
QIcon presenceIcon(int online)
{
    if (online != 1 && online != 2)
        return {};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(online == 1 ? QColor(0x2e, 0xb8, 0x4a) : QColor(0xb0, 0xb0, 0xb8));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    return QIcon(pm);
}

// The titles of the open windows that hold a row being edited or added: what they hold
// was not stored, and the next log-in reads their rows again.
QStringList windowsWithUnsavedRows()
{
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        const QList<ado::DataSet*> sets = w->findChildren<ado::DataSet*>();
        const bool editing = std::any_of(sets.begin(), sets.end(), [](const ado::DataSet* d) {
            return d->state() == ado::DataSetState::Edit || d->state() == ado::DataSetState::Insert;
        });
        if (!editing)
            continue;
        const QString title = w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
        if (!titles.contains(title))
            titles << title;
    }
    return titles;
}

} // namespace

bool Tfrm_MainWindow::SessionConnected() const
{
    const ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    return c && c->connected() && !c->isConnectionLost();
}

void Tfrm_MainWindow::ConnectionLost(bool afterDisconnectCleanUp)
{
    // the timers go first: the message and the login window let other ticks run
    for (QTimer* t : SessionTimers())
        t->stop();
    if (m_losingConnection)
        return;
    const QScopedValueRollback<bool> losing(m_losingConnection, true);
    DataModule1->ShowPlainMessage(ConnectionLostText);
    // changes typed into open windows cannot be stored any more: the user is told
    // where, while the windows still show them
    if (const QStringList unsaved = windowsWithUnsavedRows(); !unsaved.isEmpty())
        DataModule1->ShowInfoMessage(QStringLiteral("Изменения не сохранены: %1. После повторного подключения "
                                                    "внесите их снова.")
                                         .arg(QStringLiteral("«") + unsaved.join(QStringLiteral("», «"))
                                              + QStringLiteral("»")));
    if (afterDisconnectCleanUp)
        ADOConnection1AfterDisconnect(this);
    // the login window is open already when this happens during a log-in
    if (frm_ConectWindow && !frm_ConectWindow->isVisible())
        ToolButton1Click();
}

void Tfrm_MainWindow::SessionTimerFailed(const std::exception& Error, bool AfterDisconnectCleanUp)
{
    const auto* failure = dynamic_cast<const ado::Error*>(&Error);
    if ((failure && failure->connectionLost()) || DataModule1->ADOConnection1->isConnectionLost()) {
        ConnectionLost(AfterDisconnectCleanUp);
        return;
    }
    const QString text = ExceptionText(Error);
    if (text == m_lastTimerError)
        return;   // every few seconds the same failure: said once
    m_lastTimerError = text;
    DataModule1->ShowInfoMessage(QStringLiteral("Ошибка обращения к базе данных: ") + text);
}

void Tfrm_MainWindow::Timer_user_onlineTimer()
{
    // no probe of the server first: a failing statement below takes the same path
    if (!DataModule1->ADOConnection1->connected()) {
        ConnectionLost(true);
        return;
    }
    TDataModule1* dm = DataModule1;
    const int userId = GetCurrentUserId();
    try {
        dm->ADOCommand_online->paramByName(QStringLiteral("ID_MANAGER")).setValue(userId);
        dm->ADOCommand_online->paramByName(QStringLiteral("ONLINE")).setValue(1);
        dm->ADOCommand_online->execute();
        dm->ADOQuery_COUNT_ON_TIME->close();
        dm->ADOQuery_COUNT_ON_TIME->open();
        dm->RegisterLogOut(userId);
        const int onTime = dm->ADOQuery_COUNT_ON_TIME->fieldByName(QStringLiteral("ONTIME")).asInteger();
        if (onTime != OnlineUserCount) {
            OnlineUserCount = 0;
            ado::Query* users = dm->ADOQuery_select_user_online;
            users->close();
            users->open();
            ui->TreeView_user_onlien->clear();
            for (users->first(); !users->eof(); users->next()) {
                const int online = users->fieldByName(QStringLiteral("ONLINE")).asInteger();
                if (TDataModule1::IsTrueFlag(users->fieldByName(QStringLiteral("ENABLED")))) {
                    auto* node = new QTreeWidgetItem(ui->TreeView_user_onlien,
                                                     QStringList{users->fieldByName(QStringLiteral("MANAGER_NAME")).asString()});
                    node->setData(0, Qt::UserRole, users->fieldByName(QStringLiteral("ID_MANAGER")).asInteger());
                    node->setData(0, Qt::UserRole + 1, online);
                    node->setIcon(0, presenceIcon(online));
                }
                if (online == 1) {
                    ++OnlineUserCount;
                    ui->Label_online2->setText(QString::number(OnlineUserCount));
                }
            }
        }
        ui->GroupBoxFogotenCompany->setFixedWidth(ForgottenCount > 0 && ForgottenPanelOn ? 46 : 0);
        ui->LabelFogotenCompany->setText(QString::number(ForgottenCount));
        m_lastTimerError.clear();
    } catch (const std::exception& e) {
        SessionTimerFailed(e, true);
    }
}

void Tfrm_MainWindow::Timer_upd_allTimer()
{
    if (!SessionConnected()) {
        ConnectionLost(false);
        return;
    }
    DataModule1->ADOCommand_upd_all_onl->execute();
}

void Tfrm_MainWindow::Timer_TIME_CONTACTTimer()
{
    if (!SessionConnected()) {
        ConnectionLost(false);
        return;
    }
    ADOQuery_WHERE_TIME->close();
    ADOQuery_WHERE_TIME->paramByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
    ADOQuery_WHERE_TIME->open();
    ADOQuery_WHERE_TIME->first();
    const int due = ADOQuery_WHERE_TIME->isEmpty()
                        ? 0
                        : ADOQuery_WHERE_TIME->fieldByName(QStringLiteral("count_c")).asInteger();
    Tfrm_MessageTimeContact* reminder = frm_MessageTimeContact;
    if (due <= 0 || !reminder || reminder->ui->cxCheckBox1->isChecked() || reminder->isVisible())
        return;
    // in front of every window once, then an ordinary window again
    reminder->ShowInFront();
}

void Tfrm_MainWindow::Timer_new_message_notpad_todayTimer()
{
    // as the heartbeat: a failing statement below takes the lost-connection path
    if (!DataModule1->ADOConnection1->connected()) {
        ConnectionLost(true);
        return;
    }
    try {
        const int userId = GetCurrentUserId();
        ado::Query* today = ADOQuery_new_message_notpad_today;
        today->close();
        today->paramByName(QStringLiteral("ID_MANAGER")).setValue(userId);
        today->paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(userId);
        today->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(QDate::currentDate(), ui->cxTimeEdit1->time()));
        today->paramByName(QStringLiteral("DAT2")).setValue(QDateTime(QDate::currentDate(), ui->cxTimeEdit2->time()));
        today->open();
        ADOQuery_COUNT_NEW_MESSAGE->close();
        ADOQuery_COUNT_NEW_MESSAGE->paramByName(QStringLiteral("ID_MANAGER")).setValue(userId);
        ADOQuery_COUNT_NEW_MESSAGE->open();
        const int unread = ADOQuery_COUNT_NEW_MESSAGE->fieldByName(QStringLiteral("NEW_MESSAGE")).asInteger();
        ui->ButtonInMessage->setText(QString::number(unread));
        SetTrayIconIndex(unread > 20 ? 21 : unread);
        if (ui->ButtonInMessage->text() == QLatin1String("0"))
            Timer_new_message_icon->stop();
        else
            Timer_new_message_icon->start();
        const int rows = today->recordCount();
        if (rows > UnreadMessageCount) {
            today->last();
            ShowMessageAlert(QStringLiteral("Вам сообщение"),
                             {QStringLiteral("От: ") + today->fieldByName(QStringLiteral("MANAGER_NAME_SENDER")).asString(),
                              today->fieldByName(QStringLiteral("TEXT_MESSAGE")).asString()});
            UnreadMessageCount = rows;
            // the list shows the new message; the poll reads nothing on the user's behalf
            const QScopedValueRollback<bool> keepState(m_messengerReloadKeepsState, true);
            if (ADOQuery_SELECT_LIST_NOTEPAD->active())
                DataModule1->ReopenAndLocate(
                    ADOQuery_SELECT_LIST_NOTEPAD->fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger(),
                    ADOQuery_SELECT_LIST_NOTEPAD, QStringLiteral("ID_NOTEPAD_TXT"));
        }
        m_lastTimerError.clear();
    } catch (const std::exception& e) {
        SessionTimerFailed(e, true);
    }
}

// The tray icon shows the number of unread messages (0 to 20, 21 = more).
void Tfrm_MainWindow::SetTrayIconIndex(int index)
{
    TrayIconIndex = index;
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(index > 0 ? QColor(0xd8, 0x3a, 0x3a) : QColor(0x3a, 0x6e, 0xa5));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    QFont f = p.font();
    f.setPixelSize(index > 20 ? 13 : 16);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter,
               index == 0 ? QStringLiteral("✉") : index > 20 ? QStringLiteral("20+") : QString::number(index));
    p.end();
    TrayIcon1->setIcon(QIcon(pm));
}

// An alert at the bottom right of the screen: a caption and its lines, shown as
// typed, gone by itself after its display time or when clicked.
void Tfrm_MainWindow::ShowMessageAlert(const QString& Caption, const QStringList& Lines)
{
    AlertMsg->show(Caption, Lines);
}
