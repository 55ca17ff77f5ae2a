#pragma once
// The softphone: the SIP phone configured from the user's telephony settings, switched on
// (registered) and off, its four lines and their bookkeeping, the phone's events handled
// on the main thread, and the window's own trace file. The account's passwords are read
// from the server only while the phone is configured and live only in the phone object.
#include <QDialog>
#include <QString>
#include <memory>

class QTreeWidgetItem;
class QLabel;
namespace Ui { class Tfrm_SoftPhone; }
namespace ado { class Query; }
namespace sip { class SipPhone; }

class Tfrm_SoftPhone : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool PhoneOn MEMBER PhoneOn)
public:
    explicit Tfrm_SoftPhone(QWidget* Owner = nullptr);
    ~Tfrm_SoftPhone() override;

    std::unique_ptr<Ui::Tfrm_SoftPhone> ui;
    sip::SipPhone* CAbtoPhone1 = nullptr;
    ado::Query* ADOQuery_SELECT_LINE = nullptr;        // the user's account and phone settings, no secrets
    ado::Query* ADOQuery_SELECT_COMPANY_INSERT = nullptr;
    ado::Query* ADOQuery_CL_LIST_INSERT = nullptr;

    // ---- state ----
    bool LineRegistered = false;
    bool PhoneOn = false;
    bool SdkInitialized = false;       // set by Unregistration: later configurations skip Initialize
    bool UnregisterPending = false;    // the next registration failure follows our own unregistering
    int CurrentLine = 0;
    QString EventMessage;
    int EventLine = 0;
    int EventStatus = 0;
    bool RecordingActive = false;
    int IncomingHistoryIndex = -1;
    bool FormLogEnabled = false;
    bool LogFolderReady = false;
    QString LogFolder;                 // private (0700): the folder of the window's trace files
    QString LogFilePath;

    // ---- the rules of the configuration ----
    // the local SIP port of a stored text: 5060 when empty, zero or not a number
    static int ListenPortOf(const QString& Text, bool* Converted = nullptr);
    // the registration lifetime: 0 gives 300, below 60 gives 60
    static int RegExpireOf(int Stored);
    // the SIP stack's log level of the settings' level (-1 or none: off)
    static int StackLogLevelOf(int Stored);

    Q_INVOKABLE bool IsPhoneConnected() const { return LineRegistered; }
    Q_INVOKABLE bool CONECT_LINE(int UserId);
    Q_INVOKABLE void ChangePhoneState(bool On, bool ShowErrors);
    void InitSIPServer(int UserId);
    bool FreeSIPServer();
    void UpdateLineStatus(int Line, const QString& State, const QString& Number, const QString& Caller);
    void UpdateStatusBar(int Index, const QString& Text);
    QTreeWidgetItem* GetLineItem(int Line) const;
    static QString GetPhoneNumberFromList(const QTreeWidgetItem* Item);
    void Registration();
    void RegistrationSuccess();
    void RegistrationFailure(const QString& Message);
    void Unregistration();
    void RedirectSuccess();
    void WriteFormLog(const QString& Text);
    // the folder of the phone's state and of the window's traces (private to the user)
    static QString PrivateFolder();

public Q_SLOTS:
    void BarButton_SHUT_DOWNClick();
    void dxBarButtonSettingsClick();
    void FBtnDialClick();
    void CallCommandClick();
    void CAbtoPhone1Initialized(const QString& Message);
    void CAbtoPhone1Registered(const QString& Message);
    void CAbtoPhone1UnRegistered(const QString& Message);
    void CAbtoPhone1PhoneNotify(const QString& Message);
    void CAbtoPhone1LineSwiched(int Line);
    void CAbtoPhone1IncomingCall(const QString& Address, int Line);
    void CAbtoPhone1EstablishedCall(const QString& Message, int Line);
    void CAbtoPhone1ClearedCall(const QString& Message, int Line, int Status);

private:
    void ShowParties();
    void ChooseDevices(bool& Changed);
    void AppendLog(const QString& Text);
    void SetPanelColor(int Index, const QColor& Color);
    void CAbtoPhone1ClearedCallSync();
    QLabel* m_panels[6] = {};
};

extern Tfrm_SoftPhone* frm_SoftPhone;

namespace communications {
void InstallCommunicationWindows();
}
