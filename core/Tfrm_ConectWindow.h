#pragma once
// The login window: the stored connection settings, the settings panel, the
// log-in command that opens the data module's connection, and the session fields
// of the whole run.
#include "ado/Connection.h"
#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ui { class Tfrm_ConectWindow; }
namespace ado { class Query; }
namespace reg { class Registry; }
class QTimer;

class Tfrm_ConectWindow : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ConectWindow(QWidget* Owner = nullptr);
    ~Tfrm_ConectWindow() override;

    // --- session fields ---
    QString ConnectionString;   // the last connection string given to the connection, password masked
    QString DatabaseName;
    int AuthMode = 0;           // 1 operating-system account, anything else database login
    QString SqlLogin;
    QString SqlPasswordStored;  // stored form only, never the plain password
    QString SslMode;            // encryption of the connection (stored value SSLMODE; empty = prefer)
    bool Reconnecting = false;
    int CurrentUserId = 0;
    QString CurrentUserName;
    int UserType = 0;
    int CurrentGroupId = 0;
    int CurrentDepartmentId = 0;
    bool UserEnabled = false;
    bool SaveAllCalls = false;
    bool ShowPhonePanel = false;
    bool DbAdminPrivilege = false;
    bool CanExportCompanyList = false;
    bool CanExportReport = false;
    bool CanSaveCompanyReport = false;
    bool OutlookConnected = false;

    // the fixed pieces of both connection strings, in their order; the variable
    // pieces are put between them by BuildConnectionString
    struct TConnectionParts {
        QStringList Windows;
        QStringList SqlLogin;
    } ConnectionParts;

    // the OLE DB style connection string for a mode, exactly as the connection expects it
    QString BuildConnectionString(int authMode, const QString& server, const QString& base,
                                  const QString& sqlLogin, const QString& plainPassword) const;

    // settings that reach the database for a mode: the values stay apart, so nothing
    // typed into a box can add a setting of its own
    static ado::ConnectionSettings SettingsFor(int authMode, const QString& server, const QString& base,
                                               const QString& sqlLogin, const QString& plainPassword,
                                               const QString& sslMode = QString());

    // --- handlers ---
    void FormShow();
    void ToolButton1Click();
    void Timer1Timer();
    void CheckBox_setingsClick();
    void suiRadioButton1Click();
    void suiRadioButton2Click();
    void ButtonLogInMouseMove();
    void ButtonLogInMouseLeave();
    void Button_applyClick();
    void ComboBox_SelectUsersChange();
    // fills the boxes and session fields from the registry; false = the show must end here
    bool LoadConnectionSettings();

    // --- the progress list of a log-in (TreeView_HI) ---
    static constexpr int ProgressImageNone = -1;
    static constexpr int ProgressImageOk = 1;
    static constexpr int ProgressImageError = 2;
    static constexpr int ProgressImageRole = Qt::UserRole;   // the image index kept on each line
    // appends a line at the end of the list's top level
    void AddProgressLine(const QString& Text, int ImageIndex);
    void ClearProgress();
    void SetProgressTextColor(const QColor& Colour);
    QColor ProgressTextColor() const { return m_progressColour; }

    // --- components used by the after-login set-up ---
    std::unique_ptr<Ui::Tfrm_ConectWindow> ui;
    std::unique_ptr<ado::Query> ADOQuery1;
    std::unique_ptr<ado::Query> ADOQuery_select_users;
    std::unique_ptr<ado::Query> ADOQuery_where_id_user;
    std::unique_ptr<ado::Query> ADOQuery_select_login;
    QTimer* Timer1 = nullptr;

    // registry keys of the connection settings
    static const QString UserKey;
    static const QString MachineKey;
    static const QString RamKey;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BindQueries();
    void ReadConnectionValues(reg::Registry& key);
    bool PanelOpen() const;
    // the window's width, as close to Width as the screen allows, the window kept inside
    // the screen's available area (moved left or up when it would cross an edge)
    void SetWidth(int Width);
    QRect ScreenArea() const;
    QColor m_progressColour;
    bool m_loggingIn = false;   // the log-in command is running
    QString m_shownPassword;    // the stored form the panel's password box was given
};

extern Tfrm_ConectWindow* frm_ConectWindow;
