/*
 * Runs the log-in dialog: settings come from the registry, can be changed in a side panel, and are
 * used to open the data module's connection. FormShow loads them into boxes and members each time
 * the program shows the window. ToolButton1Click takes server and base from the boxes, but mode,
 * login and password from the members, which Button_applyClick updates and stores. Failures to
 * connect are listed in the progress tree. DataModule1 must exist before the window is shown,
 * because the loading code writes to it and reports through it.
 */
#include "Tfrm_ConectWindow.h"
#include "ErrorText.h"
#include "NeighbourServices.h"
#include "StoredPassword.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include "secret/SecretBox.h"
#include "ui_Tfrm_ConectWindow.h"
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QPainter>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

Tfrm_ConectWindow* frm_ConectWindow = nullptr;

// LoadConnectionSettings looks for UserKey first; MachineKey supplies the values only when the
// user key does not exist. RamKey is separate and holds just LOAD_RAM.
const QString Tfrm_ConectWindow::UserKey = QStringLiteral("\\SOFTWARE\\Quillary TessoraBASE\\Constant");
const QString Tfrm_ConectWindow::MachineKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");
const QString Tfrm_ConectWindow::RamKey = QStringLiteral("\\SOFTWARE\\Quillary TessoraRAM");

namespace {
// Window widths without and with the settings panel. SetWidth reduces them when the screen is
// narrower.
const int ClosedWidth = 805;
const int OpenWidth = 1230;
const QColor PanelColor1Colour(85, 170, 255);
const QColor PanelColor2Colour(45, 186, 255);
// Takes the password's place in the ConnectionString member, whatever the real length is.
const QString PasswordMask = QStringLiteral("********");

// The #name selector keeps the rule off child widgets, so the widget needs an object name. Each
// call replaces the widget's whole style sheet.
void SetBorder(QWidget* w, const QColor& c)
{
    // the keyboard focus shows as a white border on the dark panel
    w->setStyleSheet(QStringLiteral("#%1 { border: 2px solid %2; border-radius: 3px; } #%1:focus { border-color: white; }")
                         .arg(w->objectName(), c.name()));
}
} // namespace

Tfrm_ConectWindow::Tfrm_ConectWindow(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ConectWindow>()),
      ADOQuery1(std::make_unique<ado::Query>()),
      ADOQuery_select_users(std::make_unique<ado::Query>()),
      ADOQuery_where_id_user(std::make_unique<ado::Query>()),
      ADOQuery_select_login(std::make_unique<ado::Query>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(ClosedWidth, height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Comes after the move, because SetWidth measures against the screen under the window's
    // centre.
    SetWidth(ClosedWidth);

    // BuildConnectionString reads these parts by index: the base name follows entry 3, the server
    // follows entry 4, and everything from entry 5 on is appended unchanged. Adding or moving an
    // entry means adjusting the indexes there.
    ConnectionParts.Windows = {
        QStringLiteral("provider=SQLOLEDB.1;"),
        QStringLiteral("Integrated Security=SSPI;"),
        QStringLiteral("Persist Security Info=False;"),
        QStringLiteral("Initial Catalog="),
        QStringLiteral("Data Source="),
        QStringLiteral("Use Procedure for Prepare=1;"),
        QStringLiteral("Auto Translate=True;"),
        QStringLiteral("Packet Size=4096;"),
        QStringLiteral("Workstation ID=NONE;"),
        QStringLiteral("Use Encryption for Data=False;"),
        QStringLiteral("Tag with column collation when possible=False"),
    };
    // The same rule with other positions: password after entry 1, login after 3, base after 4,
    // server after 5, and the fixed tail starts at 6.
    ConnectionParts.SqlLogin = {
        QStringLiteral("Provider=SQLOLEDB.1;"),
        QStringLiteral("Password="),
        QStringLiteral("Persist Security Info=True;"),
        QStringLiteral("User ID="),
        QStringLiteral("Initial Catalog="),
        QStringLiteral("Data Source="),
        QStringLiteral("Use Procedure for Prepare=1;"),
        QStringLiteral("Auto Translate=True;"),
        QStringLiteral("Packet Size=4096;"),
        QStringLiteral("Workstation ID=NONE;"),
        QStringLiteral("Use Encryption for Data=False;"),
        QStringLiteral("Tag with column collation when possible=False;"),
    };

    ADOQuery1->setReadOnly(true);
    ADOQuery_select_users->setSql(
        QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ENABLED = 'True'"));
    ADOQuery_where_id_user->setSql(
        QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME = :MANAGER_NAME"));
    ADOQuery_select_login->setSql(
        QStringLiteral("SELECT LOGIN, MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));

    // The constructor only prepares the timer and does not start it; the bar moves once something
    // calls start.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &Tfrm_ConectWindow::Timer1Timer);

    ui->ProgressBar1->setVisible(false);
    ui->ProgressBar1->setRange(0, 100);
    ui->ProgressBar1->setValue(0);
    // PanelOpen reads the hidden flag of this group box, so the two toggles must start out
    // matching it: the right one is shown while the panel is closed, the left one while it is
    // open.
    ui->GroupBox2->setVisible(false);
    ui->box_menu_set_left->setVisible(false);
    ui->box_menu_set_right->setVisible(true);
    ui->PanelColor1->setVisible(false);
    ui->PanelColor2->setVisible(false);
    ui->ComboBox_SelectUsers->setVisible(false);
    ui->PanelColor1->setStyleSheet(QStringLiteral("background: %1;").arg(PanelColor1Colour.name()));
    ui->PanelColor2->setStyleSheet(QStringLiteral("background: %1;").arg(PanelColor2Colour.name()));
    SetBorder(ui->ButtonLogIn, PanelColor1Colour);
    SetProgressTextColor(Qt::white);

    // the log-in button, the settings toggle and the apply button are real buttons (a click
    // on their picture or caption, Space, screen readers); the log-in button shows the
    // mouse over it in its border
    connect(ui->ButtonLogIn, &QAbstractButton::clicked, this, &Tfrm_ConectWindow::ToolButton1Click);
    connect(ui->box_menu_set_right, &QAbstractButton::clicked, this, &Tfrm_ConectWindow::CheckBox_setingsClick);
    connect(ui->box_menu_set_left, &QAbstractButton::clicked, this, &Tfrm_ConectWindow::CheckBox_setingsClick);
    connect(ui->cxGroupBox3, &QAbstractButton::clicked, this, &Tfrm_ConectWindow::Button_applyClick);
    for (QWidget* toggle : {static_cast<QWidget*>(ui->box_menu_set_right), static_cast<QWidget*>(ui->box_menu_set_left)})
        toggle->setStyleSheet(QStringLiteral("#%1 { border: 1px solid transparent; } #%1:focus { border: 1px dotted white; }")
                                  .arg(toggle->objectName()));
    for (QWidget* w : {static_cast<QWidget*>(ui->ButtonLogIn), static_cast<QWidget*>(ui->Label2)}) {
        w->installEventFilter(this);
        // Without tracking, MouseMove arrives only while a mouse button is held; eventFilter needs
        // it for the highlighted border.
        w->setMouseTracking(true);
    }
    ui->Edit2->installEventFilter(this);
    // setChecked does not emit clicked, which is why FormShow calls these two handlers itself
    // after checking a button.
    connect(ui->suiRadioButton1, &QRadioButton::clicked, this, &Tfrm_ConectWindow::suiRadioButton1Click);
    connect(ui->suiRadioButton2, &QRadioButton::clicked, this, &Tfrm_ConectWindow::suiRadioButton2Click);
    connect(ui->ComboBox_SelectUsers, &QComboBox::currentTextChanged, this,
            &Tfrm_ConectWindow::ComboBox_SelectUsersChange);
}

// Defined here because the unique_ptr members need complete types for deletion, and the headers of
// those types are included above.
Tfrm_ConectWindow::~Tfrm_ConectWindow() = default;

// FormShow, ToolButton1Click and ComboBox_SelectUsersChange each call this before they go on; a
// repeated call just sets the current connection again. Without a data module the queries stay
// unbound.
void Tfrm_ConectWindow::BindQueries()
{
    // the data module is created after this window; its connection is bound on first use
    if (!DataModule1)
        return;
    for (ado::Query* q : {ADOQuery1.get(), ADOQuery_select_users.get(), ADOQuery_where_id_user.get(),
                          ADOQuery_select_login.get()})
        q->setConnection(DataModule1->ADOConnection1);
}

// isVisible would also be false while the window itself is not on the screen; isHidden reports
// only whether the panel was hidden explicitly.
bool Tfrm_ConectWindow::PanelOpen() const { return !ui->GroupBox2->isHidden(); }

// Joins the parts into the text form of the connection. Mode 1 with base B and server S gives the
// three leading parts, then "Initial Catalog=B;Data Source=S;" and the tail; any other mode takes
// the login form. ToolButton1Click keeps the result in ConnectionString, while the connection
// itself is opened from SettingsFor, so a change to the connection has to be made in both.
QString Tfrm_ConectWindow::BuildConnectionString(int authMode, const QString& server, const QString& base,
                                                 const QString& sqlLogin, const QString& plainPassword) const
{
    QString s;
    if (authMode == 1) {
        const QStringList& p = ConnectionParts.Windows;
        s = p[0] + p[1] + p[2] + p[3] + base + QLatin1Char(';') + p[4] + server + QLatin1Char(';');
        for (int i = 5; i < p.size(); ++i)
            s += p[i];
    } else {
        const QStringList& p = ConnectionParts.SqlLogin;
        s = p[0] + p[1] + plainPassword + QLatin1Char(';') + p[2] + p[3] + sqlLogin + QLatin1Char(';') + p[4] + base
            + QLatin1Char(';') + p[5] + server + QLatin1Char(';');
        for (int i = 6; i < p.size(); ++i)
            s += p[i];
    }
    return s;
}

// Mode 1 ignores the login and password arguments and leaves those fields at their defaults. The
// server is trimmed, the base name is used as given. Timeouts are not filled in here; the caller
// has to add them.
ado::ConnectionSettings Tfrm_ConectWindow::SettingsFor(int authMode, const QString& server, const QString& base,
                                                       const QString& sqlLogin, const QString& plainPassword,
                                                       const QString& sslMode)
{
    ado::ConnectionSettings settings;
    settings.sslMode = sslMode;
    ado::setDataSource(settings, server.trimmed());
    settings.database = base;
    if (authMode == 1) {
        settings.integratedSecurity = true;
    } else {
        settings.user = sqlLogin;
        settings.password = plainPassword;
    }
    return settings;
}

void Tfrm_ConectWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Loading the settings again then would overwrite what the user has typed.
    if (!event->spontaneous()) {
        FormShow();
        ui->Edit2->setFocus();
    }
}

void Tfrm_ConectWindow::FormShow()
{
    BindQueries();
    DbAdminPrivilege = false;
    if (!PanelOpen())
        SetWidth(ClosedWidth);
    ui->ProgressBar1->setVisible(false);
    // False means that neither registry key exists; the mode buttons and the login and password
    // boxes then stay as they were.
    if (!LoadConnectionSettings())
        return;
    ui->suiEdit_user_use->setText(SqlLogin);
    ui->suiEdit_pas_use->setText(SqlPasswordStored);
    // Remembers the text put into the box, so that Button_applyClick can tell an untouched box
    // from a typed password.
    m_shownPassword = SqlPasswordStored;
    if (AuthMode == 1) {
        ui->suiRadioButton1->setChecked(true);
        suiRadioButton1Click();
    } else if (AuthMode == 2) {
        ui->suiRadioButton2->setChecked(true);
        suiRadioButton2Click();
    }
    // Any AuthMode other than 1 or 2 checks no button above, so the boxes follow the button that
    // is already checked.
    const bool sqlBoxes = !ui->suiRadioButton1->isChecked();
    ui->Label5->setVisible(sqlBoxes);
    ui->Label10->setVisible(sqlBoxes);
    ui->suiEdit_user_use->setVisible(sqlBoxes);
    ui->suiEdit_pas_use->setVisible(sqlBoxes);
}

void Tfrm_ConectWindow::ReadConnectionValues(reg::Registry& key)
{
    // in this order; a failing value leaves what was read before it
    ui->Edit_ServerName->setText(key.readString(QStringLiteral("SERVER")));
    ui->Edit_base_name->setText(key.readString(QStringLiteral("BASE")));
    ui->Edit1->setText(key.readString(QStringLiteral("LOGIN")));
    // If this read throws, for instance, the three boxes above are already filled, while AuthMode,
    // SqlLogin, SqlPasswordStored and SslMode keep their earlier values.
    AuthMode = key.readInteger(QStringLiteral("TIP_CONECT"));
    SqlLogin = key.readString(QStringLiteral("USER_USE"));
    SqlPasswordStored = key.readString(QStringLiteral("PAS_USE"));
    // encryption of the connection: set by an administrator, none stored = prefer
    SslMode = key.readString(QStringLiteral("SSLMODE"));
}

// Returns false only when neither key exists. A failed read or a failed copy is reported to the
// user and still gives true, so FormShow goes on with the values that were read and the user can
// complete them by hand.
bool Tfrm_ConectWindow::LoadConnectionSettings()
{
    {
        reg::Registry user(reg::Root::CurrentUser);
        if (user.keyExists(UserKey)) {
            try {
                user.openKey(UserKey, false);
                ReadConnectionValues(user);
                user.closeKey();
            } catch (const std::exception&) {
                DataModule1->ShowInfoMessage(QStringLiteral(
                    "ВНИМАНИЕ не удается получить доступ к настройкам проверьте права доступа к ветке: "
                    "[HKEY_CURRENT_USER\\Software\\Quillary TessoraBASE\\Constant] и повторите попытку."));
            }
        } else {
            reg::Registry machine(reg::Root::LocalMachine);
            if (!machine.keyExists(MachineKey)) {
                DataModule1->ShowPlainMessage(QStringLiteral(
                    "Не могу получить доступ к ветке в настройках "
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
                return false;
            }
            try {
                // Ordinary accounts usually have no write access under HKEY_LOCAL_MACHINE, so
                // asking for more than reading could fail here.
                machine.openKeyReadOnly(MachineKey);
                ReadConnectionValues(machine);
                machine.closeKey();
            } catch (const std::exception&) {
                DataModule1->ShowPlainMessage(QStringLiteral(
                    "ВНИМАНИЕ не удается получить доступ к настройкам проверьте права доступа к ветке: "
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] и повторите попытку. "
                    "Или укажите реквизиты подключения в ручную."));
            }
            // first run of this user: copy the installation defaults
            try {
                reg::Registry copy(reg::Root::CurrentUser);
                if (!copy.openKey(UserKey, true))
                    throw reg::RegistryError(QStringLiteral("cannot create ") + UserKey);
                copy.writeString(QStringLiteral("SERVER"), ui->Edit_ServerName->text());
                copy.writeString(QStringLiteral("BASE"), ui->Edit_base_name->text());
                copy.writeString(QStringLiteral("LOGIN"), ui->Edit1->text());
                // The user's copy gets mode 2 whatever the machine key holds. AuthMode is not
                // changed, so the stored mode takes effect with the next load.
                copy.writeInteger(QStringLiteral("TIP_CONECT"), 2);
                copy.writeString(QStringLiteral("USER_USE"), SqlLogin);
                // A value already in protected form is copied as it is. Any other is first turned
                // back into the plain password and then protected, so nothing gets protected
                // twice.
                const QString converted = IsProtectedForm(SqlPasswordStored)
                                              ? SqlPasswordStored
                                              : ProtectPassword(RecoverPassword(SqlPasswordStored));
                copy.writeString(QStringLiteral("PAS_USE"), converted);
                if (!SslMode.isEmpty())
                    copy.writeString(QStringLiteral("SSLMODE"), SslMode);
                // Assigned after the writes, so that FormShow puts the same text into the box as
                // the registry now holds.
                SqlPasswordStored = converted;
                copy.closeKey();
            } catch (const std::exception&) {
                DataModule1->ShowInfoMessage(QStringLiteral(
                    "ВНИМАНИЕ не удается скопировать реквизиты подключения по умолчанию в новую ветку настроек "
                    ": [HKEY_CURRENT_USER\\Software\\Quillary TessoraBASE\\Constant] укажите реквизиты "
                    "подключений в ручную"));
            }
        }
    }
    // memory mode of the counterparty list; errors here are ignored
    try {
        // If the key exists without LOAD_RAM, LoadRam keeps its value; any number other than 0
        // turns it on. If the key is missing, the mode is switched off and the key is created with
        // 0.
        reg::Registry ram(reg::Root::CurrentUser);
        if (ram.keyExists(RamKey)) {
            ram.openKey(RamKey, false);
            if (ram.valueExists(QStringLiteral("LOAD_RAM")))
                DataModule1->LoadRam = ram.readInteger(QStringLiteral("LOAD_RAM")) != 0;
            ram.closeKey();
        } else {
            DataModule1->LoadRam = false;
            ram.openKey(RamKey, true);
            ram.writeInteger(QStringLiteral("LOAD_RAM"), 0);
            ram.closeKey();
        }
    } catch (const std::exception&) {
    }
    return true;
}

// Logs in with the current settings: checks the key file, brings the stored password into
// protected form, closes the old connection and opens a new one. An error in the checks or while
// connecting goes to the failed handler and ends the attempt. An open connection does not by
// itself mean a known user: CurrentUserId is not set in this method, and while it is 0 the typed
// password stays in Edit2 for another try.
void Tfrm_ConectWindow::ToolButton1Click()
{
    // Return pressed again while the log-in runs (a message of the set-up is open)
    // starts no second one
    if (m_loggingIn)
        return;
    // The flag is reset on every way out, early returns and exceptions included, so a failed
    // attempt does not block the next one.
    const QScopedValueRollback<bool> running(m_loggingIn, true);
    BindQueries();
    // Clears the tree first, so that only the latest error is listed, then calls the settings
    // toggle, which brings up the panel if it was closed.
    auto failed = [this](const std::exception& e) {
        ClearProgress();
        AddProgressLine(QStringLiteral("ОШИБКА АВТОРИЗАЦИЯ НА PostgreSQL  "), ProgressImageNone);
        AddProgressLine(ExceptionText(e), ProgressImageNone);
        CheckBox_setingsClick();
    };
    try {
        // a key file that others can read is refused, and said here
        secret::checkKeyFile();
        // Converts the member only; nothing is written to the registry here.
        if (!IsProtectedForm(SqlPasswordStored))
            SqlPasswordStored = ProtectPassword(RecoverPassword(SqlPasswordStored));
    } catch (const std::exception& e) {
        failed(e);
        return;
    }
    // the plain password goes only into the connection itself
    const QString plain = AuthMode == 1 ? QString() : RecoverPassword(SqlPasswordStored);
    // Server and base come straight from the boxes, so a change there counts for this log-in even
    // before it is applied. Mode, login and password count only as loaded or applied.
    ConnectionString = BuildConnectionString(AuthMode, ui->Edit_ServerName->text(), ui->Edit_base_name->text(),
                                             SqlLogin, AuthMode == 1 ? QString() : PasswordMask);
    DatabaseName = ui->Edit_base_name->text();
    Reconnecting = true;
    try {
        ado::Connection* c = DataModule1->ADOConnection1;
        c->close();
        Reconnecting = false;
        ado::ConnectionSettings settings =
            SettingsFor(AuthMode, ui->Edit_ServerName->text(), ui->Edit_base_name->text(), SqlLogin, plain, SslMode);
        // SettingsFor starts from a fresh structure, so the connection's present timeouts are
        // carried over; otherwise the structure's defaults would be handed to setSettings.
        settings.connectTimeoutSec = c->connectionTimeout();
        settings.commandTimeoutSec = c->commandTimeout();
        c->setSettings(settings);
        c->open();
        // Reached only when open did not throw: the panel is hidden and the toggles return to the
        // matching state.
        ui->GroupBox2->setVisible(false);
        ui->box_menu_set_left->setVisible(false);
        ui->box_menu_set_right->setVisible(true);
    } catch (const std::exception& e) {
        failed(e);
        return;
    }
    // the CRM password does not stay in the window once the user is in
    if (CurrentUserId != 0)
        ui->Edit2->clear();
    // The callback may be unset, hence the test before the call. The catch takes any type, because
    // an exception not derived from std::exception would otherwise leave this slot.
    try {
        if (NeighbourServices().ImportTodayRates)
            NeighbourServices().ImportTodayRates();
    } catch (...) {
        // the rate import never spoils a log-in
    }
}

namespace {
// the marks of the progress list: a green tick for success, a red cross for an error
QIcon progressIcon(int imageIndex)
{
    // Any other index gives an empty icon, so the line shows its text alone.
    if (imageIndex != Tfrm_ConectWindow::ProgressImageOk && imageIndex != Tfrm_ConectWindow::ProgressImageError)
        return {};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool ok = imageIndex == Tfrm_ConectWindow::ProgressImageOk;
    p.setPen(QPen(ok ? QColor(0x3c, 0xc8, 0x50) : QColor(0xf0, 0x40, 0x40), 2.4, Qt::SolidLine, Qt::RoundCap));
    if (ok) {
        p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
        p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
    } else {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon(pm);
}
} // namespace

void Tfrm_ConectWindow::AddProgressLine(const QString& Text, int ImageIndex)
{
    // The tree is the item's parent and owns it; ClearProgress deletes it, so no pointer to a line
    // may be kept beyond that.
    auto* line = new QTreeWidgetItem(ui->TreeView_HI, QStringList{Text});
    line->setToolTip(0, Text);   // a long error is cut in the line, whole in its tip
    // Keeps the index with the item, since it cannot be read back from the painted icon.
    line->setData(0, ProgressImageRole, ImageIndex);
    line->setIcon(0, progressIcon(ImageIndex));
}

void Tfrm_ConectWindow::ClearProgress() { ui->TreeView_HI->clear(); }

// A style sheet takes precedence over the palette when the tree is drawn, so the colour is put
// into both and they cannot disagree. The background is part of the same sheet and has to be
// repeated with each call.
void Tfrm_ConectWindow::SetProgressTextColor(const QColor& Colour)
{
    m_progressColour = Colour;
    QPalette pal = ui->TreeView_HI->palette();
    pal.setColor(QPalette::Text, Colour);
    ui->TreeView_HI->setPalette(pal);
    ui->TreeView_HI->setStyleSheet(QStringLiteral("QTreeWidget { background: #1f3f66; border: none; color: %1; }")
                                       .arg(Colour.name()));
}

// Each tick comes 10 ms after the last and adds 1. From 0 the bar reaches 100 on the 100th tick,
// and the 101st, about a second after the start, closes the dialog as accepted. The timer stops
// before accept, so no later tick can accept again.
void Tfrm_ConectWindow::Timer1Timer()
{
    ui->ProgressBar1->setVisible(true);
    if (ui->ProgressBar1->value() >= 100) {
        Timer1->stop();
        accept();
    } else {
        ui->ProgressBar1->setValue(ui->ProgressBar1->value() + 1);
    }
}

void Tfrm_ConectWindow::CheckBox_setingsClick()
{
    // Both toggles share this handler, and the new state is the opposite of the present one.
    // Button_applyClick and a failed log-in call it too and flip the panel in the same way.
    const bool open = !PanelOpen();
    // the focus goes with the toggle, which is the other box afterwards
    const bool toggleFocused = ui->box_menu_set_right->hasFocus() || ui->box_menu_set_left->hasFocus();
    if (toggleFocused) {
        QWidget* next = open ? ui->box_menu_set_left : ui->box_menu_set_right;
        // A hidden widget cannot take the focus, so the other toggle is shown first. This also has
        // to happen before the focused one is hidden below, or Qt would pass the focus to some
        // other widget.
        next->setVisible(true);
        next->setFocus();
    }
    ui->GroupBox2->setVisible(open);
    ui->box_menu_set_right->setVisible(!open);
    ui->box_menu_set_left->setVisible(open);
    // Comes last, because SetWidth recalculates the layout and must find the panel in its final
    // state.
    SetWidth(open ? OpenWidth : ClosedWidth);
}

// screenAt gives null when the window's centre lies outside all screens, for example after it was
// dragged over an edge. With no screen at all the result is an invalid rectangle, which SetWidth
// tests for.
QRect Tfrm_ConectWindow::ScreenArea() const
{
    // the screen the window stands on (the one under its centre), else the primary one
    QScreen* on = QGuiApplication::screenAt(frameGeometry().center());
    if (!on)
        on = screen() ? screen() : QGuiApplication::primaryScreen();
    return on ? on->availableGeometry() : QRect();
}

// Resizes to the wanted width as far as the screen allows, keeps the height, and then shifts the
// window so that it lies inside the available area.
void Tfrm_ConectWindow::SetWidth(int Width)
{
    // the minimum size follows what is shown now (the panel may just have closed)
    if (layout())
        layout()->activate();
    const QRect area = ScreenArea();
    if (!area.isValid()) {
        resize(Width, height());
        return;
    }
    // the window's frame (title bar, borders) counts too, once the window has one
    const QRect frame = frameGeometry();
    // Before the window has a frame, both rectangles are equal and the margins are 0.
    const int frameWidth = std::max(0, frame.width() - geometry().width());
    const int frameHeight = std::max(0, frame.height() - geometry().height());
    // With an area 1200 wide and a frame that adds 16, the wanted 1230 becomes 1184.
    resize(std::min(Width, area.width() - frameWidth), height());
    // a window that would cross the screen's edge moves back inside it
    QRect outer = frameGeometry();
    outer.setSize(QSize(this->width() + frameWidth, height() + frameHeight));
    QPoint to = outer.topLeft();
    // right() is the last pixel inside the area, hence the + 1. With an area from 0 to 1919 and an
    // outer width of 1246, a window at x 900 moves to 1920 - 1246 = 674. If the window is larger
    // than the area, the outer max wins and its left edge stays on the screen; the next line does
    // the same for the top.
    to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - outer.width())));
    to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - outer.height())));
    if (to != outer.topLeft())
        move(to);
}

// Changes only what is visible. AuthMode follows when Button_applyClick reads the radio buttons.
void Tfrm_ConectWindow::suiRadioButton1Click()
{
    ui->Label5->setVisible(false);
    ui->Label10->setVisible(false);
    ui->suiEdit_user_use->setVisible(false);
    ui->suiEdit_pas_use->setVisible(false);
}

void Tfrm_ConectWindow::suiRadioButton2Click()
{
    ui->Label5->setVisible(true);
    ui->Label10->setVisible(true);
    ui->suiEdit_user_use->setVisible(true);
    ui->suiEdit_pas_use->setVisible(true);
}

void Tfrm_ConectWindow::ButtonLogInMouseMove() { SetBorder(ui->ButtonLogIn, PanelColor2Colour); }

void Tfrm_ConectWindow::ButtonLogInMouseLeave() { SetBorder(ui->ButtonLogIn, PanelColor1Colour); }

void Tfrm_ConectWindow::Button_applyClick()
{
    // a key that cannot be created or written raises; the caller's exception box shows it
    reg::Registry user(reg::Root::CurrentUser);
    // The second argument creates the key if it is missing, as it is for a user whose first-run
    // copy failed.
    if (!user.openKey(UserKey, true))
        throw reg::RegistryError(QStringLiteral("Не удается открыть ключ настроек ") + UserKey);
    if (ui->suiRadioButton1->isChecked()) {
        // Login and password are left alone in mode 1, both in the members and in the registry, so
        // a later change back to mode 2 finds them again.
        AuthMode = 1;
        user.writeInteger(QStringLiteral("TIP_CONECT"), 1);
    } else {
        AuthMode = 2;
        SqlLogin = ui->suiEdit_user_use->text();
        // the box shows the stored form: left as it was shown, the stored password stays
        // (protected meanwhile, maybe); anything typed is a password, whatever it starts with
        const QString typed = ui->suiEdit_pas_use->text();
        if (typed != m_shownPassword)
            SqlPasswordStored = ProtectPassword(typed);
        else if (!IsProtectedForm(SqlPasswordStored))
            SqlPasswordStored = ProtectPassword(RecoverPassword(SqlPasswordStored));
        // The box and m_shownPassword must change together. If the remembered text stayed behind,
        // the next apply would take the protected form in the box for a typed password and protect
        // it once more.
        ui->suiEdit_pas_use->setText(SqlPasswordStored);
        m_shownPassword = SqlPasswordStored;
        user.writeString(QStringLiteral("USER_USE"), ui->suiEdit_user_use->text());
        user.writeString(QStringLiteral("PAS_USE"), SqlPasswordStored);
        user.writeInteger(QStringLiteral("TIP_CONECT"), 2);
    }
    // Server and base belong to both modes.
    user.writeString(QStringLiteral("SERVER"), ui->Edit_ServerName->text());
    user.writeString(QStringLiteral("BASE"), ui->Edit_base_name->text());
    user.closeKey();
    // Reached only when the writes above succeeded; after an exception the panel stays as it is.
    CheckBox_setingsClick();
}

// Puts the login of the chosen manager into Edit1, with one query from the name to ID_MANAGER and
// a second from there to LOGIN.
void Tfrm_ConectWindow::ComboBox_SelectUsersChange()
{
    if (!DataModule1)
        return;
    BindQueries();
    if (!DataModule1->ADOConnection1->connected()) {
        // Changing the text can emit currentTextChanged, which is connected to this same slot;
        // without the blocker it would call itself again.
        const QSignalBlocker block(ui->ComboBox_SelectUsers);
        ui->ComboBox_SelectUsers->setCurrentText(QStringLiteral("* в случае не опознания *"));
        return;
    }
    // Closed before the parameter is set, so that the following open runs the query with the new
    // name.
    ADOQuery_where_id_user->close();
    ADOQuery_where_id_user->paramByName(QStringLiteral("MANAGER_NAME")).setValue(ui->ComboBox_SelectUsers->currentText());
    ADOQuery_where_id_user->open();
    const int id = ADOQuery_where_id_user->fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
    ADOQuery_where_id_user->close();
    ADOQuery_select_login->close();
    ADOQuery_select_login->paramByName(QStringLiteral("ID_MANAGER")).setValue(id);
    ADOQuery_select_login->open();
    const QString login = ADOQuery_select_login->fieldByName(QStringLiteral("LOGIN")).asString();
    ADOQuery_select_login->close();
    // A manager without a login leaves the text in Edit1 as it was.
    if (!login.isEmpty())
        ui->Edit1->setText(login);
}

bool Tfrm_ConectWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Edit2 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key, Key_Enter the one on the keypad. Returning true ends the
        // event here, so the dialog does not also press its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ToolButton1Click();
            return true;
        }
        return false;
    }
    // Moving over Label2 highlights the button as well, but only leaving the button itself takes
    // the highlight away.
    const bool logIn = watched == ui->ButtonLogIn || watched == ui->Label2;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        if (logIn)
            ButtonLogInMouseMove();
        break;
    case QEvent::Leave:
        if (watched == ui->ButtonLogIn)
            ButtonLogInMouseLeave();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
