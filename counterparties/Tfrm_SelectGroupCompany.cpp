/*
 * Sets up the list of the firm's departments on the shared reference list window, without a choice
 * panel or context menu. ListShape describes the query and its columns, and AfterOpen puts the
 * rows in order of their id once the data is there.
 */
#include "Tfrm_SelectGroupCompany.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_SelectGroupCompany.h"

Tfrm_SelectGroupCompany* frm_SelectGroupCompany = nullptr;

TReferenceListShape Tfrm_SelectGroupCompany::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список отделов внутри Вашей компании");
    // The rest of this class knows the columns by the aliases id and name, in KeyField, NameField
    // and AfterOpen, so an alias must be changed in all these places together.
    s.SelectSql = QStringLiteral("SELECT id_group_company AS id, DISCRIPT_GROUP_COMPANY AS name FROM GROUPS_COMPANY");
    s.UpdateTable = QStringLiteral("GROUPS_COMPANY");
    s.KeyField = QStringLiteral("id");
    s.NameField = QStringLiteral("name");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 100}};
    s.ChoicePanel = false;
    s.ContextMenu = false;
    // nobody sets a target: these gestures close the window
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.EmptyText = QStringLiteral("<Нет отделов в списке>");
    return s;
}

Tfrm_SelectGroupCompany::Tfrm_SelectGroupCompany(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectGroupCompany>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectGroupCompany::~Tfrm_SelectGroupCompany()
{
    if (frm_SelectGroupCompany == this)
        frm_SelectGroupCompany = nullptr;
}

void Tfrm_SelectGroupCompany::AfterOpen()
{
    // The query has no ORDER BY, so the order comes from this sort. If the view has no id column,
    // the sort is skipped.
    if (grid::Column* id = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("id")))
        cxGrid1DBTableView1->sortBy(id, grid::SortOrder::Ascending);
}
