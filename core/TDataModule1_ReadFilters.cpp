// Read filters: the WHERE texts that limit each module's list to the rows the
// logged-in user may read. Only integer ids of the client are pasted into them.
#include "TDataModule1.h"
#include <algorithm>

const std::array<int, 8> TDataModule1::ReadFilterModules = {1, 2, 3, 4, 5, 6, 13, 20};

namespace {

const QString CompanyBase = QStringLiteral(" WHERE (isnull(COMPANY.TRASH,0) = 0) ");

QString num(int id) { return QString::number(id); }

// position of a module among the eight with a read filter, -1 for any other
int filterIndex(int moduleId)
{
    const auto& modules = TDataModule1::ReadFilterModules;
    const auto it = std::find(modules.begin(), modules.end(), moduleId);
    return it == modules.end() ? -1 : int(it - modules.begin());
}

// Fixed texts and clause forms of one module's own table.
struct ModuleTexts {
    QString allRows, trash, noRights;
    QString creatorAnd, creatorOr, executorAnd, executorOr, executorAfterCreator;
    bool afterCreatorOpens;   // the executor-after-creator form leaves a group to close
    bool projectTasks;        // executor clauses also reach projects through their tasks
};

ModuleTexts textsOf(int moduleId)
{
    switch (moduleId) {
    case 2:
        return {" WHERE ( (LIST_CONTACT_COMPANY.TRASH = 0 OR LIST_CONTACT_COMPANY.TRASH IS NULL) AND (isnull(COMPANY.TRASH,0) = 0) ) ",
                " AND (LIST_CONTACT_COMPANY.TRASH = 0 OR LIST_CONTACT_COMPANY.TRASH IS NULL) ",
                " WHERE (LIST_CONTACT_COMPANY.ID_CONTACT = 0 )",
                "  AND ((LIST_CONTACT_COMPANY.ID_MANAGER_EXE = ", "  OR ((LIST_CONTACT_COMPANY.ID_MANAGER_EXE = ",
                "  AND ((LIST_CONTACT_COMPANY.ID_MANAGER = ", "  OR ((LIST_CONTACT_COMPANY.ID_MANAGER = ",
                " OR (LIST_CONTACT_COMPANY.ID_MANAGER = ", false, false};
    case 3:
        return {" WHERE (isnull(LIST_PROJECT_COMPANY.TRASH,0) = 0 AND isnull(COMPANY.TRASH,0) = 0)",
                "  AND (isnull(LIST_PROJECT_COMPANY.TRASH,0) = 0) ",
                " WHERE (LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = 0 )",
                " AND ((LIST_PROJECT_COMPANY.ID_MANAGER_CREATOR = ", " OR ((LIST_PROJECT_COMPANY.ID_MANAGER_CREATOR = ",
                " AND ((LIST_PROJECT_COMPANY.ID_MANAGER_VED = ", " OR ((LIST_PROJECT_COMPANY.ID_MANAGER_VED = ",
                " OR ((LIST_PROJECT_COMPANY.ID_MANAGER_VED = ", true, true};
    case 4:
        return {" WHERE ( (LIST_DOCUMENTS.TRASH = 0 OR LIST_DOCUMENTS.TRASH IS NULL) AND (isnull(COMPANY.TRASH,0) = 0) )",
                " AND (LIST_DOCUMENTS.TRASH = 0 OR LIST_DOCUMENTS.TRASH IS NULL) ",
                " WHERE (LIST_DOCUMENTS.ID_DOC = 0 )",
                " AND ((LIST_DOCUMENTS.ID_MANAGER = ", " OR ((LIST_DOCUMENTS.ID_MANAGER = ",
                " AND ((LIST_DOCUMENTS.ID_MANAGER_EXE = ", " OR ((LIST_DOCUMENTS.ID_MANAGER_EXE = ",
                " OR (LIST_DOCUMENTS.ID_MANAGER_EXE = ", false, false};
    case 5:
        return {" WHERE ((LIST_MANYS.TRASH = 0 OR LIST_MANYS.TRASH IS NULL) AND (isnull(COMPANY.TRASH,0) = 0) )",
                " AND (LIST_MANYS.TRASH = 0 OR LIST_MANYS.TRASH IS NULL) ",
                " WHERE (LIST_MANYS.ID_MANY = 0 )",
                " AND ((LIST_MANYS.ID_MANAGER_CREATOR = ", " OR ((LIST_MANYS.ID_MANAGER_CREATOR = ",
                " AND ((LIST_MANYS.ID_MANAGER = ", " OR ((LIST_MANYS.ID_MANAGER = ",
                " OR (LIST_MANYS.ID_MANAGER = ", false, false};
    case 6:
        return {" WHERE ((LIST_STOCK_DOC.TRASH = 0 OR LIST_STOCK_DOC.TRASH IS NULL) AND (isnull(COMPANY.TRASH,0) = 0) )",
                " AND (LIST_STOCK_DOC.TRASH = 0 OR LIST_STOCK_DOC.TRASH IS NULL) ",
                " WHERE (LIST_STOCK_DOC.ID_LIST_STOCK_DOC = 0 )",
                " AND ((LIST_STOCK_DOC.ID_MANAGER_ADD = ", " OR ((LIST_STOCK_DOC.ID_MANAGER_ADD = ",
                " AND ((LIST_STOCK_DOC.ID_MANAGER = ", " OR ((LIST_STOCK_DOC.ID_MANAGER = ",
                " OR (LIST_STOCK_DOC.ID_MANAGER = ", false, false};
    case 13:
        return {" WHERE ((LIST_MSOUTLOOK_MESSAGES.TRASH = 0 OR LIST_MSOUTLOOK_MESSAGES.TRASH IS NULL) AND (isnull(COMPANY.TRASH,0) = 0) )",
                " AND (LIST_MSOUTLOOK_MESSAGES.TRASH = 0 OR LIST_MSOUTLOOK_MESSAGES.TRASH IS NULL) ",
                " WHERE (LIST_MSOUTLOOK_MESSAGES.ID_LIST_MSOUTLOOK_MESSAGES = 0 )",
                " AND ((LIST_MSOUTLOOK_MESSAGES.ID_MANAGER = ", " OR ((LIST_MSOUTLOOK_MESSAGES.ID_MANAGER = ",
                " AND ((LIST_MSOUTLOOK_MESSAGES.ID_MANAGER = ", " OR ((LIST_MSOUTLOOK_MESSAGES.ID_MANAGER = ",
                " OR (LIST_MSOUTLOOK_MESSAGES.ID_MANAGER = ", false, false};
    case 20:
        return {" WHERE (isnull(LIST_DEAL.TRASH,0) = 0 AND isnull(COMPANY.TRASH,0) = 0)",
                "  AND (isnull(LIST_DEAL.TRASH,0) = 0) ",
                " WHERE (LIST_DEAL.ID_DEAL = 0 )",
                " AND ((LIST_DEAL.ID_MANAGER_ADD = ", " OR ((LIST_DEAL.ID_MANAGER_ADD = ",
                " AND ((LIST_DEAL.ID_MANAGER = ", " OR ((LIST_DEAL.ID_MANAGER = ",
                " OR ((LIST_DEAL.ID_MANAGER = ", true, false};
    default:
        return {};
    }
}

// What follows the user id in an executor clause: projects also reach the
// projects that hold one of the user's tasks.
QString executorTail(const ModuleTexts& t, int userId)
{
    if (!t.projectTasks)
        return QStringLiteral(" )");
    return QStringLiteral(" OR  LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY IN (SELECT  "
                          "LIST_CONTACT_COMPANY.ID_LIST_PROJECT_COMPANY FROM  LIST_CONTACT_COMPANY "
                          "WHERE LIST_CONTACT_COMPANY.ID_MANAGER = ")
        + num(userId) + QStringLiteral(" ) )");
}

// The counterparty part of a module's filter for scopes already read: the base text
// (for the eight modules) and one condition per set counterparty scope, the group
// they open left open.
QString companyPart(int moduleId, int userId, int groupId, const TRecordScopes& scopes)
{
    QString text = filterIndex(moduleId) >= 0 ? CompanyBase : QString();
    bool first = true;
    auto add = [&](const char* firstForm, const char* nextForm, int id, const char* closing) {
        text += QLatin1String(first ? firstForm : nextForm) + num(id) + QLatin1String(closing);
        first = false;
    };
    if (scopes.Groups)
        add(" AND ((COMPANY.id_group_company IN (SELECT GROUPS_COMPANY_ADMIN_USER.id_group_company FROM "
            "GROUPS_COMPANY_ADMIN_USER WHERE GROUPS_COMPANY_ADMIN_USER.ID_GROUP = ",
            "", groupId, " )) ");
    if (scopes.OnlyUser)
        add(" AND ((COMPANY.ID_MANAGER = ", "OR (COMPANY.ID_MANAGER = ", userId, " ) ");
    if (scopes.Curator)
        add(" AND ((COMPANY.ID_COMPANY IN (SELECT ID_COMPANY FROM LIST_CURATOR_COMPANY WHERE ID_MANAGER = ",
            " OR (COMPANY.ID_COMPANY IN (SELECT ID_COMPANY FROM LIST_CURATOR_COMPANY WHERE ID_MANAGER = ",
            userId, " )) ");
    if (scopes.Kind)
        add(" AND ((COMPANY.ID_VID_COMPANY IN (SELECT VID_COMPANY_ADMIN_USER.ID_VID_COMPANY FROM "
            "VID_COMPANY_ADMIN_USER WHERE VID_COMPANY_ADMIN_USER.ID_GROUP = ",
            " OR (COMPANY.ID_VID_COMPANY IN (SELECT VID_COMPANY_ADMIN_USER.ID_VID_COMPANY FROM "
            "VID_COMPANY_ADMIN_USER WHERE VID_COMPANY_ADMIN_USER.ID_GROUP = ",
            groupId, " )) ");
    return text;
}

} // namespace

QString TDataModule1::ReadFilterOf(int moduleId) const
{
    const int i = filterIndex(moduleId);
    return i < 0 ? QString() : ReadFilters[size_t(i)];
}

void TDataModule1::LoadReadFilters(int userId, int groupId)
{
    // Filters of an earlier login must not survive a build that fails half way.
    for (QString& f : ReadFilters)
        f.clear();
    for (size_t i = 0; i < ReadFilterModules.size(); ++i)
        ReadFilters[i] = BuildReadFilter(ReadFilterModules[i], userId, groupId);
}

QString TDataModule1::BuildReadFilter(int moduleId, int userId, int groupId)
{
    switch (moduleId) {
    case 1: return BuildCompanyReadFilter(moduleId, userId, groupId);
    case 2: return BuildTaskReadFilter(moduleId, userId, groupId);
    case 3: return BuildProjectReadFilter(moduleId, userId, groupId);
    case 4: return BuildDocumentReadFilter(moduleId, userId, groupId);
    case 5: return BuildMoneyReadFilter(moduleId, userId, groupId);
    case 6: return BuildStockDocReadFilter(moduleId, userId, groupId);
    case 13: return BuildMailReadFilter(moduleId, userId, groupId);
    case 20: return BuildDealReadFilter(moduleId, userId, groupId);
    default: return {};
    }
}

QString TDataModule1::BuildCompanyReadFilter(int moduleId, int userId, int groupId)
{
    const TRecordScopes scopes = ReadScopes(groupId, moduleId, QStringLiteral("_READ"));

    if (scopes.All && moduleId == 1)
        return CompanyBase;

    QString text = companyPart(moduleId, userId, groupId, scopes);
    if (moduleId == 1) {
        if (!scopes.AnyCompanyScope()) {
            ShowPlainMessage(QStringLiteral(
                "ВНИМАНИЕ у Вас не определены права доступа к списку [Контрагентов]. Вам будут доступны "
                "контрагенты только с открытым общим доступом. Укажите права доступа [Группе пользователей], "
                "к которой принадлежит данный пользователь. Раздел [Справочники] [Пользователи  системы] "
                "[Группы пользователей]. Определить к какой именно пользователь относится [Группе] можно в "
                "[Справочнике пользователей]."));
            return QStringLiteral(" WHERE (isnull(COMPANY.TRASH,0) = 0) AND (COMPANY.PUBLIC_COMPANY = 'True') ");
        }
        text += QStringLiteral("  OR (COMPANY.PUBLIC_COMPANY = 'True')) ");
    }
    return text;
}

QString TDataModule1::BuildModuleReadFilter(int moduleId, int userId, int groupId)
{
    const ModuleTexts t = textsOf(moduleId);

    const TRecordScopes scopes = ReadScopes(groupId, moduleId, QStringLiteral("_READ"));
    if (!scopes.All && !scopes.AnyCompanyScope() && !scopes.Creator && !scopes.Executor)
        return t.noRights;
    if (scopes.All)
        return t.allRows;

    // the counterparty part, from the same rights row
    const QString c = companyPart(moduleId, userId, groupId, scopes);
    const bool bare = c == CompanyBase;
    QString z = bare ? QString() : QStringLiteral(" ) ");
    QString clause;
    const QString id = num(userId);
    if (scopes.Creator) {
        clause = (bare ? t.creatorAnd : t.creatorOr) + id + QStringLiteral(" )");
        z += QStringLiteral(" ) ");
    }
    if (scopes.Executor) {
        if (!scopes.Creator) {
            clause += (bare ? t.executorAnd : t.executorOr) + id + executorTail(t, userId);
            z += QStringLiteral(" ) ");
        } else {
            clause += t.executorAfterCreator + id + executorTail(t, userId);
            if (t.afterCreatorOpens)
                z += QStringLiteral(" ) ");
        }
    }
    clause += z + t.trash;
    return c + clause;
}

QString TDataModule1::BuildTaskReadFilter(int moduleId, int userId, int groupId)
{
    return BuildModuleReadFilter(moduleId, userId, groupId);
}

QString TDataModule1::BuildProjectReadFilter(int moduleId, int userId, int groupId)
{
    return BuildModuleReadFilter(moduleId, userId, groupId);
}

QString TDataModule1::BuildDocumentReadFilter(int moduleId, int userId, int groupId)
{
    return BuildModuleReadFilter(moduleId, userId, groupId);
}

QString TDataModule1::BuildMoneyReadFilter(int moduleId, int userId, int groupId)
{
    return BuildModuleReadFilter(moduleId, userId, groupId);
}

QString TDataModule1::BuildStockDocReadFilter(int moduleId, int userId, int groupId)
{
    return BuildModuleReadFilter(moduleId, userId, groupId);
}

QString TDataModule1::BuildMailReadFilter(int moduleId, int userId, int groupId)
{
    return BuildModuleReadFilter(moduleId, userId, groupId);
}

QString TDataModule1::BuildDealReadFilter(int moduleId, int userId, int groupId)
{
    return BuildModuleReadFilter(moduleId, userId, groupId);
}
