// Record and report access checks: may the user open or change this record, may
// the group open this report. Each call asks the database; only while a command holds
// a TRightsReadOnce are the group's scopes read once for all its rows.
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include <QHash>
#include <memory>

namespace {
// the scopes read while a TRightsReadOnce lives, by group, module and "_EDIT"/"_READ"
std::unique_ptr<QHash<QString, TRecordScopes>> KeptScopes;
}

TRightsReadOnce::TRightsReadOnce() : m_outermost(!KeptScopes)
{
    if (m_outermost)
        KeptScopes = std::make_unique<QHash<QString, TRecordScopes>>();
}

TRightsReadOnce::~TRightsReadOnce()
{
    if (m_outermost)
        KeptScopes.reset();
}

int TDataModule1::ServerFunctionResult(const QString& sql, const QString& column,
                                       const QList<QPair<QString, int>>& args)
{
    ado::Query& q = *ADOQuery_GET_EDIT_PARAM;
    q.close();
    q.SQL().clear();
    q.SQL().add(sql);
    for (const auto& [name, value] : args)
        q.paramByName(name).setValue(value);
    q.open();
    const int result = q.fieldByName(column).asInteger();   // NULL reads as 0
    q.close();
    return result;
}

bool TDataModule1::CheckRecord(const QString& suffix, int moduleId, int userId, int groupId,
                               int companyId, int recordId)
{
    TRecordScopes scopes;
    if (KeptScopes) {
        const QString key = QStringLiteral("%1/%2%3").arg(groupId).arg(moduleId).arg(suffix);
        auto kept = KeptScopes->constFind(key);
        if (kept == KeptScopes->constEnd())
            kept = KeptScopes->insert(key, ReadScopes(groupId, moduleId, suffix));
        scopes = *kept;
    } else {
        scopes = ReadScopes(groupId, moduleId, suffix);
    }

    bool answer = scopes.All;

    // A public counterparty is open to everyone as a counterparty. The lists of the
    // other modules do not open its tasks, deals or documents, so neither does this.
    if (moduleId == 1) {
        ado::Query& p = *ADOQuery_public_company;
        Reopen(p, {{QStringLiteral("ID_COMPANY"), companyId}});
        if (p.fieldByName(QStringLiteral("PUBLIC_COMPANY")).asString() == QLatin1String("True"))
            answer = true;
        p.close();
    }

    using Args = QList<QPair<QString, int>>;
    const QString company = QStringLiteral("ID_COMPANY");
    if (!answer && scopes.OnlyUser)
        answer = ServerFunctionResult(
                     QStringLiteral("SELECT dbo.GET_ID_MANAGER_TO_COMPANY(:ID_COMPANY) as ID_MANAGER"),
                     QStringLiteral("ID_MANAGER"), Args{{company, companyId}})
            == userId;
    if (!answer && scopes.Curator)
        answer = ServerFunctionResult(
                     QStringLiteral("SELECT dbo.GET_MANAGER_USE_CURATOR_TO_COMPANY(:ID_COMPANY,:ID_MANAGER) AS COUNTS "),
                     QStringLiteral("COUNTS"), Args{{company, companyId}, {QStringLiteral("ID_MANAGER"), userId}})
            > 0;
    if (!answer && scopes.Groups)
        answer = ServerFunctionResult(
                     QStringLiteral("SELECT dbo.GET_GRUOPS_USE_TO_COMPANY(:ID_COMPANY,:ID_GROUP) AS COUNTS "),
                     QStringLiteral("COUNTS"), Args{{company, companyId}, {QStringLiteral("ID_GROUP"), groupId}})
            > 0;
    if (!answer && scopes.Kind)
        answer = ServerFunctionResult(
                     QStringLiteral("SELECT dbo.GET_VID_COMPANY_USE_TO_COMPANY(:ID_COMPANY,:ID_GROUP) AS COUNTS "),
                     QStringLiteral("COUNTS"), Args{{company, companyId}, {QStringLiteral("ID_GROUP"), groupId}})
            > 0;
    const Args record{{QStringLiteral("ID_RECORD"), recordId}, {QStringLiteral("ID_MODULE"), moduleId}};
    if (!answer && scopes.Creator)
        answer = ServerFunctionResult(
                     QStringLiteral("SELECT dbo.GET_USE_EDIT_TO_CREATOR(:ID_RECORD,:ID_MODULE) AS ID_MANAGER "),
                     QStringLiteral("ID_MANAGER"), record)
            == userId;
    // the executor scope as the lists read it: a project also through one of the user's tasks
    if (!answer && scopes.Executor)
        answer = ServerFunctionResult(
                     QStringLiteral("SELECT dbo.GET_USE_EDIT_TO_EXECUTER(:ID_RECORD,:ID_MODULE,:ID_MANAGER) AS ID_MANAGER "),
                     QStringLiteral("ID_MANAGER"), Args{record[0], record[1], {QStringLiteral("ID_MANAGER"), userId}})
            == userId;
    return answer;
}

bool TDataModule1::CanEditRecord(int moduleId, int userId, int groupId, int companyId, int recordId)
{
    return CheckRecord(QStringLiteral("_EDIT"), moduleId, userId, groupId, companyId, recordId);
}

bool TDataModule1::CanReadRecord(int moduleId, int userId, int groupId, int companyId, int recordId)
{
    return CheckRecord(QStringLiteral("_READ"), moduleId, userId, groupId, companyId, recordId);
}

bool TDataModule1::CanUseReport(int groupId, int reportConfigId)
{
    if (GeneralRights.ReportAll)
        return true;
    ado::Query& q = *ADOQuery_GET_USE_REPORT;
    Reopen(q, {{QStringLiteral("ID_LIST_REPORT_CONFIG"), reportConfigId}, {QStringLiteral("ID_GROUP"), groupId}});
    const bool allowed = q.fieldByName(QStringLiteral("C")).asInteger() > 0;
    q.close();
    return allowed;
}
