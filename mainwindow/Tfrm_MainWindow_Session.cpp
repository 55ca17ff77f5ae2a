// The after-login set-up: what turns an open connection into a user's session.
// It runs inside the opening of the data module's connection (the login window's
// log-in command), on the user-interface thread, and reports its progress as lines
// of the login window's progress list.
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_ConectWindow.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QDockWidget>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>
#include <utility>

namespace {

// The user row of a log-in. The typed login and password reach the server only as
// parameters; the server's CHECK_MANAGER_LOGIN compares the password with the stored
// hash of that login's rows (the program cannot read the hash) and answers with the
// first matching user, once per log-in.
const QString UserQuerySql = QStringLiteral(
    "SELECT ID_MANAGER, MANAGER_NAME, LOGIN, ID_GROUP, ID_GROUP_COMPANY, TIP, ENABLED, HIDDEN_MODULES,\n"
    "       COLOR_SCHLURER_MARKER, SAVE_ALL_CALL, SHOW_PHONE_PANEL, EXCEL_SAVE_LIST_COMPANY,\n"
    "       EXCEL_SAVE_REPORT, SAVE_REPORT_COMPANY\n"
    "FROM MANAGERS\n"
    "WHERE ID_MANAGER = (SELECT dbo.CHECK_MANAGER_LOGIN(:LOGIN, :PASWORD))");

// A time of day kept in the registry: a time value or its "hh:mm[:ss]" text.
QTime readTime(const reg::Registry& r, const QString& name)
{
    const QVariant v = r.readValue(name);
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().time();
    const QString text = v.toString().trimmed();
    // a date-time number: whole days, the fraction is the time of day
    bool number = false;
    const double days = text.toDouble(&number);
    if (number && std::isfinite(days) && days >= 0) {
        const qint64 msecs = qRound64((days - std::floor(days)) * 86400000.0);
        return QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(msecs, 86400000 - 1)));
    }
    QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    return t.isValid() ? t : QTime::fromString(text, QStringLiteral("H:mm"));
}

} // namespace

int Tfrm_MainWindow::VersionNumber(const QString& version)
{
    const int lastDot = version.lastIndexOf(QLatin1Char('.'));
    QString head = version.left(lastDot + 1);
    head.remove(QLatin1Char('.'));
    bool ok = false;
    const int n = head.toInt(&ok);
    if (!ok)
        throw std::runtime_error("the client version is not a number");
    return n * 10;
}

QString Tfrm_MainWindow::SupportContact() const
{
    // an installation names its own support address in the machine-wide settings
    QString contact;
    try {
        reg::Registry r(reg::Root::LocalMachine);
        if (r.openKeyReadOnly(HelpKey)) {
            contact = r.readString(QStringLiteral("support_mail"));
            r.closeKey();
        }
    } catch (...) {
    }
    return contact.isEmpty() ? QStringLiteral("support@tavrindesk.local") : contact;
}

int Tfrm_MainWindow::GetCurrentUserId() const { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

int Tfrm_MainWindow::GetCurrentUserGroupId() const
{
    return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
}

// Compares the client's version with the database's; a mismatch or a missing
// version table is said in the message window and never stops the log-in.
void Tfrm_MainWindow::CheckDatabaseVersion()
{
    ADOQuery2->close();
    ADOQuery2->setSql(QStringLiteral("SELECT * FROM LIST_VERSION"));
    try {
        const int client = VersionNumber(AppVersion);
        ADOQuery2->open();
        const int base = ADOQuery2->isEmpty() ? 0 : ADOQuery2->fieldByName(QStringLiteral("VERSION_NUMB")).asInteger();
        const QString baseText =
            ADOQuery2->isEmpty() ? QString() : ADOQuery2->fieldByName(QStringLiteral("VERSION_NUBB_STR")).asString();
        if (client != base)
            DataModule1->ShowInfoMessage(
                QStringLiteral("Внимание, очевидно Вы используете ")
                + (client < base ? QStringLiteral("более раннюю") : QStringLiteral("более позднюю"))
                + QStringLiteral(" версию программы. Ваша версия приложения ") + AppVersion
                + QStringLiteral(". База предназначена для работы с версией ") + baseText
                + QStringLiteral(" Вероятно некоторые модули системы могут быть для Вас не доступны либо работа с "
                                 "ними приводить к ошибкам. Обратитесь в службу поддержки пользователей."));
    } catch (const std::exception&) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("Внимание, в базе данных не найдена информация о соответствии Базы данных и Клиентской "
                           "части приложения. Очевидно Вы подключаетесь к базе данных для работы с более ренними "
                           "версиями. Версия Вашего приложения ")
            + AppVersion
            + QStringLiteral(". Вероятно некоторые модули системы могут быть для Вас не доступны либо работа с ними "
                             "приводить к ошибкам. Обратитесь в службу поддержки пользователей."));
    }
    ADOQuery2->close();
}

// The login window's list of users: every enabled user's name, the box emptied.
void Tfrm_MainWindow::RebuildLoginUserList()
{
    Tfrm_ConectWindow* w = frm_ConectWindow;
    QComboBox* combo = w->ui->ComboBox_SelectUsers;
    const QSignalBlocker block(combo);
    combo->clear();
    w->ADOQuery_select_users->setConnection(DataModule1->ADOConnection1);
    w->ADOQuery_select_users->close();
    w->ADOQuery_select_users->open();
    for (w->ADOQuery_select_users->first(); !w->ADOQuery_select_users->eof(); w->ADOQuery_select_users->next())
        combo->addItem(w->ADOQuery_select_users->fieldByName(QStringLiteral("MANAGER_NAME")).asString());
    w->ADOQuery_select_users->close();
    combo->setCurrentText(QString());
    combo->setCurrentIndex(-1);
}

void Tfrm_MainWindow::ADOConnection1AfterConnect(QObject* /*Sender*/)
{
    BindDataSets();
    Tfrm_ConectWindow* w = frm_ConectWindow;
    if (!w || !DataModule1)
        return;
    TDataModule1* dm = DataModule1;

    try {
        // 1. the layouts of this session are stored again at its end
        GridLayoutsSaved = false;
        TaskRowHeightSaved = false;
        // 2. progress list
        w->ClearProgress();
        w->AddProgressLine(QStringLiteral("[OK] ВХОД В PostgreSQL"), Tfrm_ConectWindow::ProgressImageOk);
        w->AddProgressLine(QStringLiteral("УСПЕШНО "), Tfrm_ConectWindow::ProgressImageNone);
        // 3. the messenger's floating window starts at the left edge
        if (ui->DockPanel_Community->isFloating())
            ui->DockPanel_Community->move(10, ui->DockPanel_Community->y());
        // 4. version of the database
        CheckDatabaseVersion();

        // 5. the user of the typed login and password
        ado::Query* user = w->ADOQuery1.get();
        user->setConnection(dm->ADOConnection1);
        user->close();
        user->setSql(UserQuerySql);
        user->paramByName(QStringLiteral("LOGIN")).setValue(w->ui->Edit1->text());
        user->paramByName(QStringLiteral("PASWORD")).setValue(w->ui->Edit2->text());
        user->open();
        user->first();
        auto field = [user](const char* name) { return user->fieldByName(QLatin1String(name)); };
        const bool found = !user->isEmpty();
        auto intOf = [&](const char* name) { return found ? field(name).asInteger() : 0; };
        auto flagOf = [&](const char* name) { return found && TDataModule1::IsTrueFlag(field(name)); };
        w->CurrentGroupId = intOf("ID_GROUP");
        w->UserType = intOf("TIP");
        w->CurrentUserId = intOf("ID_MANAGER");
        w->CurrentUserName = found ? field("MANAGER_NAME").asString() : QString();
        w->CurrentDepartmentId = intOf("ID_GROUP_COMPANY");
        dm->UserMarkerColor = intOf("COLOR_SCHLURER_MARKER");
        dm->HiddenModulesMask = intOf("HIDDEN_MODULES");
        w->SaveAllCalls = flagOf("SAVE_ALL_CALL");
        w->ShowPhonePanel = flagOf("SHOW_PHONE_PANEL");
        w->UserEnabled = flagOf("ENABLED");

        // 6. outcome of the user check
        w->DbAdminPrivilege = false;
        if (w->CurrentUserId != 0 && w->UserEnabled) {
            w->SetProgressTextColor(Qt::white);
            w->AddProgressLine(QStringLiteral("[OK] ЛОГИН И ПАРОЛЬ "), Tfrm_ConectWindow::ProgressImageOk);
            // members of the database's owner role administer the database
            ado::Query owner(dm->ADOConnection1);
            owner.setSql(QStringLiteral("SELECT pg_has_role(current_user, 'db_owner', 'MEMBER') AS IS_OWNER"));
            owner.open();
            w->DbAdminPrivilege = owner.fieldByName(QStringLiteral("IS_OWNER")).asBoolean();
        } else {
            if (w->CurrentUserId != 0) {
                w->SetProgressTextColor(Qt::red);
                w->AddProgressLine(QStringLiteral("ПОЛЬЗОВАТЕЛЬ НЕ АКТИВИРОВАН"), Tfrm_ConectWindow::ProgressImageError);
                w->AddProgressLine(QStringLiteral("НЕ УКАЗАН ПАРАМЕТР АКТИВАЦИИ"), Tfrm_ConectWindow::ProgressImageNone);
            } else {
                w->AddProgressLine(QStringLiteral("ЛОГИН ИЛИ ПАРОЛЬ"), Tfrm_ConectWindow::ProgressImageError);
                w->AddProgressLine(QStringLiteral("УКАЗАН НЕВЕРНО."), Tfrm_ConectWindow::ProgressImageNone);
            }
            w->CurrentUserId = 0;
            RebuildLoginUserList();
        }

        // 7. whoever stopped sending heartbeats is offline now
        dm->ADOCommand_start->execute();

        // 8. is this login online already?
        bool alreadyOnline = false;
        ADOQuery_connect_count->close();
        ADOQuery_connect_count->setSql(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE ONLINE = 1"));
        ADOQuery_connect_count->open();
        for (ADOQuery_connect_count->first(); !ADOQuery_connect_count->eof(); ADOQuery_connect_count->next())
            if (ADOQuery_connect_count->fieldByName(QStringLiteral("ID_MANAGER")).asInteger() == w->CurrentUserId)
                alreadyOnline = true;
        ADOQuery_connect_count->close();
        OnlineUserCount = 0;
        setWindowTitle(QStringLiteral("Tavrin CRM ") + AppVersion + QStringLiteral(" от ") + AppBuildDate);

        // 9. one session per login
        if (alreadyOnline) {
            dm->ShowPlainMessage(
                QStringLiteral("ВНИМАНИЕ: пользователь ") + w->CurrentUserName
                + QStringLiteral(" уже в данный момент подключен к базе данных CRM, одновременное подключение под "
                                 "одним логином недопустимо. Если сеанс работы с CRM был завершен аварийно, то "
                                 "выдержите паузу  15 секунд перед следующим подключением.")
                + QStringLiteral("[") + SupportContact() + QStringLiteral("]"));
            ADOQuery1->close();
            ADOQuery1->setSql(QString());
            w->CurrentUserId = 0;
            dm->ADOConnection1->close();
            return;
        }

        // 10. the session is the user's: the status bar names him; the first heartbeat at
        // once, then the session log row
        if (w->CurrentUserId != 0) {
            SetStatusPanelText(5, w->CurrentUserName);
            try {
                Timer_user_onlineTimer();
            } catch (...) {
            }
            dm->RegisterLogIn(w->CurrentUserId);
        }

        // 11. export rights of the user row
        w->CanExportCompanyList = flagOf("EXCEL_SAVE_LIST_COMPANY");
        w->CanExportReport = flagOf("EXCEL_SAVE_REPORT");
        w->CanSaveCompanyReport = flagOf("SAVE_REPORT_COMPANY");
        ui->ToolButton27->setEnabled(w->CanExportCompanyList);

        // 12. a refused log-in ends here
        if (w->CurrentUserId == 0)
            return;

        // 13. rights group
        if (w->CurrentGroupId != 0) {
            w->AddProgressLine(QStringLiteral("[OK] ГРУППА"), Tfrm_ConectWindow::ProgressImageOk);
        } else {
            w->AddProgressLine(QStringLiteral("ГРУППА ПОЛЬЗОВАТЕЛЯ"), Tfrm_ConectWindow::ProgressImageError);
            w->AddProgressLine(QStringLiteral("НЕ ОПРЕДЕЛЕНА"), Tfrm_ConectWindow::ProgressImageNone);
            dm->ShowInfoMessage(QStringLiteral(
                "Внимание у пользователя не определена [Группа пользователей системы].После подключения к базе "
                "данных, для исключения некорректной работы, укажите в  [Справочнике пользователей] графу "
                "[Группа пользователей] к которой отнесен данный пользователь."));
        }
        // 14. department
        if (w->CurrentDepartmentId != 0) {
            w->AddProgressLine(QStringLiteral("[OK] ОТДЕЛ"), Tfrm_ConectWindow::ProgressImageOk);
        } else {
            w->AddProgressLine(QStringLiteral("ОТДЕЛ"), Tfrm_ConectWindow::ProgressImageError);
            w->AddProgressLine(QStringLiteral("ОТДЕЛ НЕ ОПРЕДЕЛЕН"), Tfrm_ConectWindow::ProgressImageNone);
            dm->ShowInfoMessage(QStringLiteral(
                "Внимание данному пользователя не назначен [Отдел внутри Вашей компании].После подключения к базе "
                "данных, для исключения некорректной работы, укажите в  [Справочнике пользователей] графу [Отдел "
                "внутри Вашей компании]."));
        }
        // 15. the login window is told to close only at the end, once nothing can fail any more

        // 16. custom-field columns, once per run and view
        struct CustomFieldGrid {
            int module;
            grid::TableView* view;
            const char* failure;
        };
        const CustomFieldGrid customGrids[] = {
            {1, dxDBGrid1DBBandedTableView1, "[Список контрагентов] "},
            {2, dxDBGrid2DBBandedTableView1, "[Список задач] "},
            {3, DBGrid_PROGECTSDBBandedTableView1, "[Список проeктов] "},   // a Latin "e", as users know it
            {4, GridDBBandedTableView_DOCS, "[Список документов] "},
            {5, GridDBBandedTableViewMONY, "[Финансы] "},
            {6, GridDBBandedTableViewStockDoc, "[Склад] "},
            {12, GridDBBandedTableView_attach_doc, "[Пиркрепленные документы] "},
            {15, Grid_DOCSDBTableView1, "[Список товаров и услуг в документе] "},
            {20, cxGridDBBandedTableViewDeal, "[Сделки] "}};
        if (!dm->CustomFieldsBuilt) {
            for (const CustomFieldGrid& g : customGrids) {
                if (TDataModule1::IsCustomFieldsBuilt(g.view))
                    continue;
                if (!dm->AddCustomFieldColumns(g.module, g.view))
                    dm->ShowPlainMessage(
                        QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле ")
                        + QString::fromUtf8(g.failure) + dm->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
            }
        }

        // 17. read filters, 18. rights of the group
        for (size_t i = 0; i < TDataModule1::ReadFilterModules.size(); ++i) {
            const int module = TDataModule1::ReadFilterModules[i];
            dm->ReadFilters[i] = dm->BuildReadFilter(module, w->CurrentUserId, w->CurrentGroupId);
        }
        dm->LoadGroupRights(GetCurrentUserGroupId());

        // 19. the counterparty list
        CompanyDataScope = LoadCompanyDataScope();
        UpdateFilterCaption();
        ReloadCompanyList(ADOQuery1, CompanyDataScope);
        SetCompanyListGridMode(dm->LoadRam);
        try {
            BeginKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, QStringLiteral("ID_COMPANY"));
            try {
                ADOQuery1->open();
            } catch (...) {
                EndKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, QStringLiteral("ID_COMPANY"), 0);
                throw;
            }
            EndKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, QStringLiteral("ID_COMPANY"), 0);
        } catch (const std::exception& e) {
            dm->ShowInfoMessage(QStringLiteral("Ошибка загрузки списка контрагентов. ") + ExceptionText(e));
        }

        // 20. commands by rights
        ApplyRightsToCommands();

        // 21. connection settings, only into an existing key
        {
            reg::Registry r(reg::Root::CurrentUser);
            if (!r.keyExists(ConstantKey)) {
                dm->ShowPlainMessage(QStringLiteral(
                    "Не могу получить доступ к ветке в настройках [HKEY_CURRENT_USER\\SOFTWARE\\Quillary "
                    "TessoraBASE\\Constant], для сохранения реквизитов подключения. "));
            } else {
                if (!r.openKey(ConstantKey, true))
                    throw reg::RegistryError(QStringLiteral("Не удается открыть ключ настроек ") + ConstantKey);
                r.writeString(QStringLiteral("SERVER"), w->ui->Edit_ServerName->text());
                r.writeString(QStringLiteral("LOGIN"), w->ui->Edit1->text());
                r.writeString(QStringLiteral("BASE"), w->ui->Edit_base_name->text());
                r.writeString(QStringLiteral("PAS_USE"), w->SqlPasswordStored);
                r.closeKey();
            }
        }

        // 22. layouts
        RestoreGridLayouts();
        RestoreTaskRowHeight();
        RestoreSelectionMode();
        SetPageGridsGroupByBox(true);

        // 23. today's mailings
        try {
            Button_list_sending_emails_todayClick();
        } catch (...) {
        }

        // 24. today's messages, the tray icon, the session timers
        ADOQuery_new_message_notpad_today->close();
        ADOQuery_new_message_notpad_today->paramByName(QStringLiteral("ID_MANAGER")).setValue(w->CurrentUserId);
        ADOQuery_new_message_notpad_today->paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(w->CurrentUserId);
        ADOQuery_new_message_notpad_today->paramByName(QStringLiteral("DAT1"))
            .setValue(QDateTime(QDate::currentDate(), ui->cxTimeEdit1->time()));
        ADOQuery_new_message_notpad_today->paramByName(QStringLiteral("DAT2"))
            .setValue(QDateTime(QDate::currentDate(), ui->cxTimeEdit2->time()));
        ADOQuery_new_message_notpad_today->open();
        SetTrayIconIndex(0);
        TrayIcon1->show();
        for (QTimer* t : SessionTimers())
            t->start();
        UnreadMessageCount = ADOQuery_new_message_notpad_today->recordCount();

        // 25. the user's name on the menu; the login window's list of users
        ui->UserName1->setText(w->CurrentUserName);
        RebuildLoginUserList();

        // 26. the phone panel flag
        dm->ADOQuery_SHOW_PANEL->close();
        dm->ADOQuery_SHOW_PANEL->paramByName(QStringLiteral("ID_MANAGER")).setValue(w->CurrentUserId);
        dm->ADOQuery_SHOW_PANEL->open();

        // 27. options of this workstation; nothing here stops the log-in
        try {
            reg::Registry r(reg::Root::CurrentUser);
            if (r.openKey(ConstantKey, true)) {
                if (r.valueExists(QStringLiteral("ShowCurrentProjects")))
                    dm->ShowCurrentProjects = r.readBool(QStringLiteral("ShowCurrentProjects"));
                r.closeKey();
            }
        } catch (...) {
        }
        {
            const QSignalBlocker quiet(ui->cxBarEditItemShowCurrentProjects);
            ui->cxBarEditItemShowCurrentProjects->setChecked(dm->ShowCurrentProjects);
        }
        ApplyShowCurrentProjects();
        try {
            const QString schedulerKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SCHEDULER");
            reg::Registry r(reg::Root::CurrentUser);
            if (r.keyExists(schedulerKey) && r.openKey(schedulerKey, false)) {
                SchedulerWorkStart = readTime(r, QStringLiteral("work_start"));
                SchedulerWorkFinish = readTime(r, QStringLiteral("work_finish"));
                r.closeKey();
                ApplySchedulerWorkTime();
            }
        } catch (...) {
        }

        // 28. module menu, the softphone when the user wants it at hand
        LayoutModuleMenu();
        if (w->ShowPhonePanel)
            dxBarButton131Click();

        // the session stands: the login window may close itself now
        w->Timer1->start();
    } catch (...) {
        // a failed step leaves no half-built session behind
        AbandonSession();
        throw;
    }
}

// Undoes what a failed set-up had started: the timers stop, the session-log row it
// opened ends, the user goes offline and nobody is logged in; the window shows the
// logged-off state, and the connection is closed again, as after any failed log-in.
void Tfrm_MainWindow::AbandonSession()
{
    Tfrm_ConectWindow* w = frm_ConectWindow;
    for (QTimer* t : SessionTimers())
        t->stop();
    const int userId = w->CurrentUserId;
    w->CurrentUserId = 0;
    w->Timer1->stop();
    if (userId != 0) {
        try {
            DataModule1->RegisterLogOut(userId);
            SetUserOffline(userId);
        } catch (...) {
        }
    }
    DataModule1->SessionRowId = 0;
    ADOConnection1AfterDisconnect(this);
    // nothing of the session stands, so the disconnect handlers have nothing to do
    ado::Connection* c = DataModule1->ADOConnection1;
    const std::function<void()> before = std::exchange(c->BeforeDisconnect, nullptr);
    const std::function<void()> after = std::exchange(c->AfterDisconnect, nullptr);
    c->close();
    c->BeforeDisconnect = before;
    c->AfterDisconnect = after;
}

// Which commands the user's rights allow, and the frame of a session shown.
void Tfrm_MainWindow::ApplyRightsToCommands()
{
    const TDataModule1* dm = DataModule1;
    auto rights = [dm](int module) { return dm->ModuleRights.value(module); };
    const TGeneralRights& g = dm->GeneralRights;
    const int modules[] = {1, 2, 3, 4, 5, 6, 20};

    const QList<QAction*> addFields = {ui->dxBarButtonCompanyTableAddFields, ui->dxBarButtonTaskTableAddFields,
                                       ui->dxBarButtonProjectTableAddFields, ui->dxBarButtonDocumentsTableAddFields,
                                       ui->dxBarButtonFinancesTableAddFields, ui->dxBarButtonStocDocAddField,
                                       ui->dxBarButtonDealTableAddFields};
    for (int i = 0; i < 7; ++i)
        addFields[i]->setEnabled(rights(modules[i]).UseCreateFields);

    ui->LeftMenuPanelIcons->setVisible(true);
    // the caption column is the logged-off menu ("ПОДКЛЮЧИТЬСЯ"); a session starts with
    // icons only, as the form has it, whatever happened before this log-in (a refused
    // try and a reconnection show the captions)
    ui->LeftMenuPanelCaption->setVisible(false);
    ui->box_caption_menu_service->setVisible(true);
    ui->GroupBoxNameOfModule->setVisible(true);
    if (ui->suiPageControl1->currentIndex() != 0)
        TopMenuCompanyClick();

    const QList<QList<QAction*>> exportCmds = {
        {ui->BarButton_excel1}, {ui->BarButton_excel2}, {ui->BarButton_excel3, ui->BarButton_excel3_1},
        {ui->BarButton_excel4}, {ui->BarButton_excel5}, {ui->BarButtonStockDocExport},
        {ui->dxBarButtonDealExportToExcel}};
    const QList<QList<QAction*>> trashCmds = {
        {ui->BarButton_trash1, ui->BarButton_all_send_trash},
        {ui->BarButton_trash2, ui->dxBarButton252},
        {ui->BarButton_trash3, ui->dxBarButton261},
        {ui->BarButton_trash4, ui->dxBarButton108, ui->BarButton_trash4_1},
        {ui->BarButton_trash5, ui->dxBarButton262},
        {ui->BarButtonStockDocSendToTrash, ui->dxBarButtonStockDocSendAllSelectToTrash},
        {ui->dxBarButtonDealTrash, ui->dxBarButtonDealDeleteAllSelected}};
    for (int i = 0; i < 7; ++i) {
        for (QAction* a : exportCmds[i])
            a->setEnabled(rights(modules[i]).ExportOtherFormat);
        for (QAction* a : trashCmds[i])
            a->setEnabled(rights(modules[i]).SendTrash);
    }

    ui->dxBarLargeButton97->setEnabled(g.OlapEnabled);
    if (g.OlapEnabled) {
        ADOQuery_SELECT_OLAP_REPORTS->close();
        ADOQuery_SELECT_OLAP_REPORTS->setSql(
            g.OlapAll ? QStringLiteral("SELECT * FROM LIST_OLAP_REPORTS")
                      : QStringLiteral("SELECT LIST_OLAP_REPORTS.*, LIST_OLAP_CONFIG_ADMIN_USER.*\n"
                                       "FROM LIST_OLAP_REPORTS\n"
                                       "INNER JOIN LIST_OLAP_CONFIG_ADMIN_USER ON (LIST_OLAP_REPORTS.ID_REPORT = "
                                       "LIST_OLAP_CONFIG_ADMIN_USER.ID_LIST_REPORT_CONFIG)"));
    }
    ui->ExportReportBarSubItem->setEnabled(g.OlapSave);
    ui->ExportGraphBarSubItem->setEnabled(g.OlapSave);
    dxDBGrid1->setVisible(true);
    ui->BarSubItem_USERS_LIST->setEnabled(g.UseAdminUsersList);
    ui->BarLargeButtonSQL->setEnabled(g.UseRunSql);
    ui->BarLargeButton_MasterForm->setEnabled(g.UseRunSql);
    ui->BarLargeButtonADD_FIELDS->setEnabled(g.UseRunAdminFields);
    ui->BarLargeButtonADD_SPRS->setEnabled(g.UseRunAdminSpr);
    ui->BarLargeButton_SIPLIST->setEnabled(g.UseAdminVoip);
    ui->BarLargeButton_IMP_EXCEL->setEnabled(g.UseImportFromExcel);
    ui->BarLargeButton_add_spr->setEnabled(g.UseCreateSpr);
    ui->BarLargeButton_LIST_TOVAR->setEnabled(g.UseAdminTovarList);
    ui->dxBarButtonGoodDirectory->setEnabled(g.UseAdminTovarList);
    for (QAction* a : {ui->BarSubItem_spr1, ui->BarSubItem_spr2, ui->BarSubItem_spr3, ui->BarSubItem_spr4,
                       ui->BarSubItem_spr5, ui->BarSubItem_spr6, ui->dxBarSubItemDealDirectories})
        a->setEnabled(g.UseSpr);
    const QList<QAction*> addCmds = {ui->dxBarLargeButton1, ui->dxBarLargeButton29, ui->dxBarLargeButton38,
                                     ui->dxBarLargeButton72, ui->BarLargeButton_ADD_FINANS, ui->dxBarLargeButton90,
                                     ui->ToolButtonAddNewDeal};
    for (int i = 0; i < 7; ++i)
        addCmds[i]->setEnabled(!rights(modules[i]).BlockAddButton);
    ui->GroupBoxTopMain->setVisible(true);
    ui->dxBarButtonMergeCompany->setEnabled(!rights(1).BlockMergeButton);
    for (QWidget* g2 : std::initializer_list<QWidget*>{dxDBGrid1, dxDBGrid2, DBGrid_PROGECTS, Grid_DOCS, cxGrid5,
                                                       GridStockDoc, dxDBGridDeal})
        g2->setVisible(true);
}
