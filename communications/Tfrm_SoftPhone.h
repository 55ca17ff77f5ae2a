#pragma once
// The softphone: the SIP phone configured from the user's telephony settings, switched on
// (registered) and off, its four lines and their bookkeeping, the phone's events handled
// on the main thread, and the window's own trace file (Tfrm_SoftPhone.cpp); the calls,
// their recordings and the call log (Tfrm_SoftPhone_Calls.cpp); the caller's counterparty
// found by his number, the button rules and the window's own commands
// (Tfrm_SoftPhone_Window.cpp). The account's passwords are read from the server only while
// the phone is configured and live only in the phone object.
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <memory>

class QTreeWidgetItem;
class QTreeWidget;
class QLabel;
class QAction;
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
    ado::Query* ADOQuery_SELECT_COMPANY = nullptr;     // the counterparty of the selected line
    ado::Query* ADOQuery_CL_LIST = nullptr;            // its contact person
    ado::Query* ADOQuery_SELECT_COMPANY_IN = nullptr;  // the counterparties whose phone is the number
    ado::Query* ADOQuery_CL_LIST_IN = nullptr;         // the contact persons of the first one with it
    ado::Query* ADOQuery_SELECT_SHOW_PHONE = nullptr;  // the auto-start box
    ado::Query* ADOQuery_SELECT_ID_MANAGER = nullptr;  // the number of a counterparty's responsible user
    QTreeWidget* FLvCallListHistory = nullptr;         // the number editor's drop-down: dialled numbers
    QAction* Action1 = nullptr;                        // the number editor's glyph: the phone picker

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

    // the caller's address ("name" <sip:user@host>;...) taken apart: the name to match and
    // the caller as shown; false when the parsing broke off (the parts so far are kept)
    static bool ParseCallerAddress(const QString& Address, QString& Name, QString& Caller);
    // a status code's text in panel 1 (empty for the codes that show the SDK's message)
    static QString StatusText(int Status);
    // a text made fit to be part of a file name
    static QString FileNamePart(const QString& Text);
    // the recording's folder (the day folder when it can be made) and file name
    static bool RecordingPath(const QString& BaseFolder, const QString& CompanyId, const QString& Number,
                              const QDateTime& Moment, QString& Folder, QString& FileName);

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
    QString GetSipUri(const QString& Number) const;
    QString GetDialedUri() const;
    void TransferCall(const QString& Number);
    void SET_NUMBER_TEL(const QString& Key);
    void FoundContragent(const QString& Number, int PreferredCompanyId);
    Q_INVOKABLE void FoundContragentByNumber(const QString& Number) { FoundContragent(Number, -1); }
    void UpdateCallManagementButtons(int Line);
    void AddIncomingRow(const QString& Caption, const QString& Company, const QString& Contact, const QTime& Rang,
                        const QString& CompanyId, const QString& ContactId);
    // the folder of the phone's state and of the window's traces (private to the user)
    static QString PrivateFolder();

public Q_SLOTS:
    void BarButton_SHUT_DOWNClick();
    void dxBarButtonSettingsClick();
    void FBtnDialClick();
    void btnAcceptCallClick();
    void btnHungUpClick();
    void FBtnHoldClick();
    void FBtnUnholdClick();
    void FBtnTransferClick();
    void dxBarButtonTransferToManagerClick();
    void dxBarButtonTransferToPhoneNumberClick();
    void FBtnStartRecordingClick();
    void FBtnStopRecordingClick();
    void FBtnStartPlayClick();
    void FBtnStopPlayingClick();
    void FormShow();
    void _FLvCallListSelectItem(QTreeWidgetItem* Item);
    void FLvCallListDblClick();
    void FLvCallListHistoryClick();
    void Action1Execute();
    void cxDBButtonEditContragentPropertiesButtonClick(int Button);
    void cxDBButtonEditContactPropertiesButtonClick();
    void cxButtonEditIncomingPhonePropertiesButtonClick();
    void cxButtonAddTaskClick();
    void BarLargeButton_MANAGERClick();
    void cxCheckBoxDNDPropertiesEditValueChanged();
    void cxDBCheckBoxAutomaticShowPhonePropertiesChange();
    void CAbtoPhone1Initialized(const QString& Message);
    void CAbtoPhone1Registered(const QString& Message);
    void CAbtoPhone1UnRegistered(const QString& Message);
    void CAbtoPhone1PhoneNotify(const QString& Message);
    void CAbtoPhone1LineSwiched(int Line);
    void CAbtoPhone1IncomingCall(const QString& Address, int Line);
    void CAbtoPhone1EstablishedCall(const QString& Message, int Line);
    void CAbtoPhone1ClearedCall(const QString& Message, int Line, int Status);

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildWindow();
    void ShowParties();
    void ShowHistory();
    void CAbtoPhone1IncomingCallSync(const QString& Address, int Line);
    void CAbtoPhone1EstablishedCallSync();
    void AddCallLogRow(QTreeWidgetItem* Item, bool Missed, const QDateTime& Start, const QDateTime& Final);
    void ReopenParties(int CompanyId, int ContactId);
    void ChooseDevices(bool& Changed);
    void AppendLog(const QString& Text);
    void SetPanelColor(int Index, const QColor& Color);
    void CAbtoPhone1ClearedCallSync();
    QLabel* m_panels[6] = {};
    QString m_recordFolder;     // SIP_AUDIO_RECORD_FOLDER of the settings row
    bool m_loadingShowPhone = false;
};

// the columns of a line item: the caption, then sub-item n in column n + 1
namespace softphone {
enum LineColumn {
    ColIndex = 1, ColState = 2, ColCaller = 3, ColCompanyId = 4, ColContactId = 5, ColPath = 6,
    ColContact = 7, ColCompany = 8, ColDirection = 9, ColStart = 11, ColNumber = 12
};
// the date-and-time text of a line's start
QString MomentText(const QDateTime& Moment);
QDateTime MomentOf(const QString& Text);
}

extern Tfrm_SoftPhone* frm_SoftPhone;

namespace communications {
void InstallCommunicationWindows();
// the mailings' send and preview, with their windows
void InstallMailingSend();
}
