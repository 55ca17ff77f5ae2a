#pragma once
// The shared non-visual module of the program: the one database connection,
// the session-wide state and the standard message and question windows.
#include "ado/Connection.h"
#include "ado/Query.h"
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>

// Command flags of one module for the user's rights group.
struct TModuleRights {
    bool BlockAddButton = false;
    bool BlockMergeButton = false;
    bool UseCreateFields = false;
    bool ExportOtherFormat = false;
    bool SendTrash = false;
    bool UseTrash = false;
};

// General command flags of the user's rights group.
struct TGeneralRights {
    bool ReportAll = false;
    bool ReportSave = false;
    bool OlapAll = false;
    bool OlapEnabled = false;
    bool OlapSave = false;
    bool NotShowPrimeCost = false;
    bool UseSpr = false;
    bool UseCreateSpr = false;
    bool UseRunSql = false;
    bool UseRunAdminSpr = false;
    bool UseRunAdminFields = false;
    bool UseImportFromExcel = false;
    bool UseAdminVoip = false;
    bool UseAdminUsersList = false;
    bool UseAdminTovarList = false;
    bool KpiEdit = false;
    bool KpiView = false;
};

// Record scopes of a rights group for one module: the read scopes or the edit
// scopes (each set only when its text is exactly "True"; no row: none set).
struct TRecordScopes {
    bool All = false;
    bool Groups = false;
    bool OnlyUser = false;
    bool Curator = false;
    bool Kind = false;
    bool Creator = false;
    bool Executor = false;
    // the scopes that reach a row through its counterparty
    bool AnyCompanyScope() const { return Groups || OnlyUser || Curator || Kind; }
};

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* Owner = nullptr);
    ~TDataModule1() override;

    // the only database connection of the program
    ado::Connection* ADOConnection1 = nullptr;

    // --- session-wide state ---
    bool CustomFieldsBuilt = false;
    QStringList CustomFieldsError;
    std::array<QString, 8> ReadFilters;  // modules 1, 2, 3, 4, 5, 6, 13, 20
    QString StockDocFinalStateIds;
    int ColorScheme = 1;
    bool LoadRam = false;
    int HiddenModulesMask = 0;
    int UserMarkerColor = 0;
    bool ShowCurrentProjects = false;
    bool TaskCardOpen = false;
    bool CompanyCardOpen = false;
    int FinalProjectStateId = 0;
    int FinalDocumentStateId = 0;
    int SessionRowId = 0;

    // --- rights of the logged-in user's group ---
    // modules 1, 2, 3, 4, 5, 6 and 20 have an entry; other modules have none
    QMap<int, TModuleRights> ModuleRights;
    TGeneralRights GeneralRights;
    void LoadGroupRights(int groupId);

    // --- read filters: WHERE texts limiting a module's list to readable rows ---
    static const std::array<int, 8> ReadFilterModules;   // 1, 2, 3, 4, 5, 6, 13, 20
    QString ReadFilterOf(int moduleId) const;             // the held text ("" for other modules)
    void LoadReadFilters(int userId, int groupId);         // builds all eight, in module order
    QString BuildReadFilter(int moduleId, int userId, int groupId);
    QString BuildCompanyReadFilter(int moduleId, int userId, int groupId);
    QString BuildTaskReadFilter(int moduleId, int userId, int groupId);
    QString BuildProjectReadFilter(int moduleId, int userId, int groupId);
    QString BuildDocumentReadFilter(int moduleId, int userId, int groupId);
    QString BuildMoneyReadFilter(int moduleId, int userId, int groupId);
    QString BuildStockDocReadFilter(int moduleId, int userId, int groupId);
    QString BuildMailReadFilter(int moduleId, int userId, int groupId);
    QString BuildDealReadFilter(int moduleId, int userId, int groupId);

    // --- record and report access ---
    bool CanEditRecord(int moduleId, int userId, int groupId, int companyId, int recordId);
    bool CanReadRecord(int moduleId, int userId, int groupId, int companyId, int recordId);
    bool CanUseReport(int groupId, int reportConfigId);

    // --- session log ---
    void RegisterLogIn(int userId);
    void RegisterLogOut(int userId);

    // query components of the rights, checks and session log
    ado::Query* ADOQuery_GET_ADMIN_USER_PARM = nullptr;
    ado::Query* ADOQuery_GET_ADMIN_USER_PARAM_OTHER = nullptr;
    ado::Query* ADOQuery_public_company = nullptr;
    ado::Query* ADOQuery_GET_EDIT_PARAM = nullptr;
    ado::Query* ADOQuery_GET_USE_REPORT = nullptr;
    ado::Command* ADOCommand_I_AM_IN = nullptr;
    ado::StoredProc* ADOStoredProc_I_AM_IN_OUT = nullptr;
    ado::StoredProc* ADOStoredProc_I_AM_OUT = nullptr;

    // the base SELECT of a module list (read by the main window's LoadModuleMainSql)
    ado::Query* ADOQuery_SETTINGS_MAIN_SQL_MODULE = nullptr;

    // --- message windows ---
    void ShowInfoMessage(const QString& Text);
    bool AskYesNo(const QString& Text);
    void ShowPlainMessage(const QString& Text);

    // --- numbers and amounts in words (see AmountInWords.h) ---
    QString GroupToWords(const QString& Group, int Index);
    QString NumberToWords(const QString& Digits);
    QString NumberTextToWords(const QString& NumberText);
    QString AmountInWords(const QString& AmountText, const QVariant& CurrencyId);

    // --- connection events, forwarded to the main window ---
    void ADOConnection1AfterConnect(QObject* Sender);
    void ADOConnection1BeforeDisconnect(QObject* Sender);
    void ADOConnection1AfterDisconnect(QObject* Sender);

private:
    // opens ADOQuery_GET_ADMIN_USER_PARM on the row of (groupId, moduleId)
    void OpenRightsRow(int groupId, int moduleId);
    // the seven scopes "ALL" + suffix ... "EXECUTER" + suffix of (groupId, moduleId)
    TRecordScopes ReadScopes(int groupId, int moduleId, const QString& suffix);
    bool CheckRecord(const QString& suffix, int moduleId, int userId, int groupId, int companyId,
                     int recordId);
    int ServerFunctionResult(const QString& sql, const QString& column,
                             const QList<QPair<QString, int>>& args);
    QString BuildModuleReadFilter(int moduleId, int userId, int groupId);

    std::unique_ptr<ado::Connection> m_connection;
    std::unique_ptr<ado::Command> m_commandIAmIn;
};

extern TDataModule1* DataModule1;
