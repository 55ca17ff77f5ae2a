#pragma once
// "Настройки телефонии": the firm's SIP accounts (an administrator of telephony keeps
// them in a grid and in the account dialog; passwords are written through the server's
// function and shown only as a mask) and the phone settings of the signed-in user:
// the order of the enabled codecs, the playback and capture devices, the folders and
// the trace options.
#include <QDialog>
#include <QStringList>
#include <memory>

class QListWidget;
class QMenu;
namespace Ui { class Tfrm_ListSipChanel; }
namespace ado { class DataSet; class Query; class StoredProc; }
namespace grid { class Grid; class TableView; class Column; }

class Tfrm_ListSipChanel : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool OpenedFromPhone MEMBER OpenedFromPhone)
public:
    explicit Tfrm_ListSipChanel(QWidget* Owner = nullptr);
    ~Tfrm_ListSipChanel() override;

    std::unique_ptr<Ui::Tfrm_ListSipChanel> ui;
    bool OpenedFromPhone = false;         // only the user's own settings: the accounts tab is hidden
    QStringList Codecs;                   // the codec table, in its order

    ado::Query* ADOQuery_SELECT_SIP_CHANEL = nullptr;    // the accounts (no secrets: a "set" flag only)
    ado::Query* ADOQuery_SELECT = nullptr;               // the signed-in user's phone settings row
    ado::StoredProc* ADO_SP_INSERT_INITIAL_SIP_PHONE_CONFIG = nullptr;
    ado::Query* ADOQueryLogLevels = nullptr;             // keys id, texts name
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* gridAccounts = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // the settings' codec text split into the active list (known names once each, in the
    // stored order) and the disabled list (the rest of the table, in table order)
    static void SplitCodecs(const QStringList& Table, const QString& Stored, QStringList& Active, QStringList& Disabled);
    // items joined by Delimiter; an empty item or one holding the delimiter, a double
    // quote or a line break is quoted with inner quotes doubled
    static QString JoinWithDelimiter(const QStringList& Items, QChar Delimiter);

public Q_SLOTS:
    void FormShow();
    void HideSipAccounts();
    void btnAddClick();
    void btnExpandClick();
    void btnSaveClick();
    void btnRefreshClick();
    void btnDeleteClick();
    void btn_rightClick();
    void btn_leftClick();
    void btn_upClick();
    void btn_downClick();
    void btnRecordFolderClick();
    void btnMOHFolderClick();
    void btnLogFolderClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool AccountsAllowed() const;
    void OpenAccounts();
    void OpenSettings();
    void FillCodecLists();
    void FillDevices();
    void ShowSettings();
    void WriteSettings();
    void SettingsEdited();
    void WritePasswords();
    void ChooseFolder(const QString& Caption, class QLineEdit* Box);
    static void MoveSelected(QListWidget* From, QListWidget* To);
    void MoveActive(int Step);
    void ActiveListEntered();
    void InActiveListEntered();
    bool m_loading = false;
    bool m_shown = false;
};

extern Tfrm_ListSipChanel* frm_ListSipChanel;
