/*
 * Sets up the list of regions on the shared reference list window. All that is particular to it is
 * in ListShape, which the base receives during construction; the constructor then builds the form
 * and binds its controls.
 */
#include "Tfrm_SelectRegion.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_SelectRegion.h"

Tfrm_SelectRegion* frm_SelectRegion = nullptr;

TReferenceListShape Tfrm_SelectRegion::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список регионов");
    s.SelectSql = QStringLiteral("SELECT * FROM S_REGION");
    s.UpdateTable = QStringLiteral("S_REGION");
    s.KeyField = QStringLiteral("ID");
    s.NameField = QStringLiteral("NAME");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 100}};
    s.FindHint = QStringLiteral("<ключевое слово для поиска>");
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    return s;
}

Tfrm_SelectRegion::Tfrm_SelectRegion(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectRegion>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectRegion::~Tfrm_SelectRegion()
{
    // The test keeps a second instance from clearing a global that points to another window.
    if (frm_SelectRegion == this)
        frm_SelectRegion = nullptr;
}
