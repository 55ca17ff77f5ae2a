// Command flags of the user's rights group, loaded once per login.
#include "TDataModule1.h"

namespace {
bool isTrueText(ado::DataSet& ds, const QString& column)
{
    return TDataModule1::IsTrueFlag(ds.fieldByName(column));
}
} // namespace

void TDataModule1::OpenRightsRow(int groupId, int moduleId)
{
    Reopen(*ADOQuery_GET_ADMIN_USER_PARM,
           {{QStringLiteral("ID_GROUP"), groupId}, {QStringLiteral("ID_MODULE"), moduleId}});
}

TRecordScopes TDataModule1::ReadScopes(int groupId, int moduleId, const QString& suffix)
{
    OpenRightsRow(groupId, moduleId);
    // an empty result reads as the empty row: every scope unset
    ado::Query& q = *ADOQuery_GET_ADMIN_USER_PARM;
    TRecordScopes s;
    s.All = isTrueText(q, QStringLiteral("ALL") + suffix);
    s.Groups = isTrueText(q, QStringLiteral("GROUPS") + suffix);
    s.OnlyUser = isTrueText(q, QStringLiteral("ONLY_USER") + suffix);
    s.Curator = isTrueText(q, QStringLiteral("ONLY_KURATOR") + suffix);
    s.Kind = isTrueText(q, QStringLiteral("TIP_COMPANY") + suffix);
    s.Creator = isTrueText(q, QStringLiteral("CREATOR") + suffix);
    s.Executor = isTrueText(q, QStringLiteral("EXECUTER") + suffix);
    q.close();
    return s;
}

void TDataModule1::LoadGroupRights(int groupId)
{
    // Nothing of an earlier login survives a load that fails half way.
    for (auto it = ModuleRights.begin(); it != ModuleRights.end(); ++it)
        it.value() = TModuleRights{};
    GeneralRights = TGeneralRights{};

    for (int module : RightsModules) {
        OpenRightsRow(groupId, module);
        ado::Query& q = *ADOQuery_GET_ADMIN_USER_PARM;
        TModuleRights& r = ModuleRights[module];
        r.BlockAddButton = isTrueText(q, QStringLiteral("BLOCK_ADD_BUTTON"));
        // older databases have no merge flag
        r.BlockMergeButton = q.fieldIndex(QStringLiteral("BLOCK_MERGE_BUTTON")) >= 0
            && isTrueText(q, QStringLiteral("BLOCK_MERGE_BUTTON"));
        r.UseCreateFields = isTrueText(q, QStringLiteral("USE_CREATE_FIELDS"));
        r.ExportOtherFormat = isTrueText(q, QStringLiteral("EXPORT_DATA_OTHER_FORMAT"));
        r.SendTrash = isTrueText(q, QStringLiteral("SEND_TRASH"));
        r.UseTrash = isTrueText(q, QStringLiteral("USE_TRASH"));
    }
    ADOQuery_GET_ADMIN_USER_PARM->close();

    ado::Query& o = *ADOQuery_GET_ADMIN_USER_PARAM_OTHER;
    Reopen(o, {{QStringLiteral("ID_GROUP"), groupId}});
    TGeneralRights& g = GeneralRights;
    g.ReportAll = isTrueText(o, QStringLiteral("REPORT_ALL"));
    g.ReportSave = isTrueText(o, QStringLiteral("REPORT_SAVE"));
    g.OlapAll = isTrueText(o, QStringLiteral("OLAP_ALL"));
    g.OlapEnabled = !isTrueText(o, QStringLiteral("OLAP_DISABLED"));
    g.OlapSave = isTrueText(o, QStringLiteral("OLAP_SAVE"));
    g.NotShowPrimeCost = isTrueText(o, QStringLiteral("NOT_SHOW_PRIMECOST"));
    g.UseSpr = isTrueText(o, QStringLiteral("USE_SPR"));
    g.UseCreateSpr = isTrueText(o, QStringLiteral("USE_CREATE_SPR"));
    g.UseRunSql = isTrueText(o, QStringLiteral("USE_RUN_SQL"));
    g.UseRunAdminSpr = isTrueText(o, QStringLiteral("USE_RUN_ADMIN_SPR"));
    g.UseRunAdminFields = isTrueText(o, QStringLiteral("USE_RUN_ADMIN_FIELDS"));
    g.UseImportFromExcel = isTrueText(o, QStringLiteral("USE_IMPORT_FROM_EXCEL"));
    g.UseAdminVoip = isTrueText(o, QStringLiteral("USE_ADMIN_VOIP"));
    g.UseAdminUsersList = isTrueText(o, QStringLiteral("USE_ADMIN_USERS_LIST"));
    g.UseAdminTovarList = isTrueText(o, QStringLiteral("USE_ADMIN_TOVAR_LIST"));
    // the KPI flags are true booleans, and only newer databases have them
    if (o.fieldIndex(QStringLiteral("KPI_EDIT")) >= 0)
        g.KpiEdit = o.fieldByName(QStringLiteral("KPI_EDIT")).asBoolean();
    if (o.fieldIndex(QStringLiteral("KPI_VIEW")) >= 0)
        g.KpiView = o.fieldByName(QStringLiteral("KPI_VIEW")).asBoolean();
    o.close();
}
