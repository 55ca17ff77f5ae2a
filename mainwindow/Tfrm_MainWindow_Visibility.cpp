// What the signed-in user may see in the report windows' lists: the counterparties,
// the departments and the users. Groups 1 and 2 see everything when the database
// administers them; a session that it does not administer sees the counterparties of
// its own user and those he curates. Only the session's integer ids go into the texts.
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"

namespace {

bool seesEverything(int GroupId) { return GroupId == 1 || GroupId == 2; }

struct TSession {
    bool DbAdmin = false;
    int GroupId = 0;
    int DepartmentId = 0;
    int UserId = 0;
};

TSession session()
{
    if (!frm_ConectWindow)
        return {};
    return {frm_ConectWindow->DbAdminPrivilege, frm_ConectWindow->CurrentGroupId,
            frm_ConectWindow->CurrentDepartmentId, frm_ConectWindow->CurrentUserId};
}

} // namespace

QString Tfrm_MainWindow::BuildCompanyVisibilityWhere(bool DbAdmin, int GroupId, int DepartmentId, int UserId)
{
    const QString curated =
        QStringLiteral(" OR  COMPANY.ID_COMPANY IN (SELECT ID_COMPANY FROM LIST_CURATOR_COMPANY WHERE ID_MANAGER = ")
        + QString::number(UserId) + QStringLiteral(" ))");
    if (DbAdmin) {
        if (seesEverything(GroupId))
            return {};
        return QStringLiteral(" WHERE (COMPANY.id_group_company = ") + QString::number(DepartmentId) + curated;
    }
    return QStringLiteral(" WHERE ( COMPANY.ID_MANAGER = ") + QString::number(UserId) + curated;
}

QString Tfrm_MainWindow::BuildDepartmentWhere(bool DbAdmin, int GroupId, int DepartmentId) const
{
    if (DbAdmin && !seesEverything(GroupId))
        return DepartmentListSql() + QStringLiteral(" WHERE id_group_company = ") + QString::number(DepartmentId);
    return DepartmentListSql();
}

QString Tfrm_MainWindow::BuildDepartmentGroupsWhere(bool DbAdmin, int GroupId, int DepartmentId) const
{
    if (DbAdmin && !seesEverything(GroupId))
        return UserListSql()
               + QStringLiteral(" WHERE ID_GROUP IN (SELECT ID_GROUP FROM GROUPS WHERE ID_GROUP_COMPANY = ")
               + QString::number(DepartmentId) + QStringLiteral(" )");
    return UserListSql();
}

QString Tfrm_MainWindow::BuildCompanyVisibilityWhere() const
{
    const TSession s = session();
    return BuildCompanyVisibilityWhere(s.DbAdmin, s.GroupId, s.DepartmentId, s.UserId);
}

QString Tfrm_MainWindow::BuildDepartmentWhere() const
{
    const TSession s = session();
    return BuildDepartmentWhere(s.DbAdmin, s.GroupId, s.DepartmentId);
}

QString Tfrm_MainWindow::BuildDepartmentGroupsWhere() const
{
    const TSession s = session();
    return BuildDepartmentGroupsWhere(s.DbAdmin, s.GroupId, s.DepartmentId);
}
