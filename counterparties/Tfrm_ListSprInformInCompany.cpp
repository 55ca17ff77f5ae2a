/*
 * Describes one reference list as data: the query, the table to update, the columns and the
 * gestures go into a shape, and the shared list window works from it. The constructor passes the
 * shape to the base class first, then creates the form's widgets and binds them.
 */
#include "Tfrm_ListSprInformInCompany.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_ListSprInformInCompany.h"

Tfrm_ListSprInformInCompany* frm_ListSprInformInCompany = nullptr;

TReferenceListShape Tfrm_ListSprInformInCompany::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список источников информации");
    // The query renames the key and the name column, so KeyField and NameField below must use the
    // aliases ID and NAME, not the table's own column names.
    s.SelectSql = QStringLiteral("SELECT ID_LIST_SPR_INFORM_IN_COMPANY AS ID, INFORM_IN_COMPANY AS NAME, PRIM_IN_COMPANY, "
                                 "SUM_ZATRAT FROM LIST_SPR_INFORM_IN_COMPANY");
    s.UpdateTable = QStringLiteral("LIST_SPR_INFORM_IN_COMPANY");
    s.KeyField = QStringLiteral("ID");
    s.NameField = QStringLiteral("NAME");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 260, 100},
                 {QStringLiteral("PRIM_IN_COMPANY"), QStringLiteral("::"), 60, 255, true, false,
                  int(grid::EditorKind::Memo)},
                 {QStringLiteral("SUM_ZATRAT"), QStringLiteral("Затраты"), 90, 0, false}};
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.SaveFailureMessage = false;
    s.DeleteQuestion = QStringLiteral("Удалить запись?");
    s.EmptyText = QStringLiteral("<Нет источников информации>");
    return s;
}

Tfrm_ListSprInformInCompany::Tfrm_ListSprInformInCompany(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListSprInformInCompany>())
{
    ui->setupUi(this);
    // Has to follow setupUi, which creates the form's widgets.
    BindControls();
}

Tfrm_ListSprInformInCompany::~Tfrm_ListSprInformInCompany()
{
    if (frm_ListSprInformInCompany == this)
        frm_ListSprInformInCompany = nullptr;
}
