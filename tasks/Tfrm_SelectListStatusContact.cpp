/*
 * Sets up the shared reference list window for task importance levels. ListShape() fills in the
 * whole description, and the constructor hands it to the base class before creating the form's
 * widgets and binding them.
 */
#include "Tfrm_SelectListStatusContact.h"
#include "grid/GridTypes.h"
#include "ui_Tfrm_SelectListStatusContact.h"

Tfrm_SelectListStatusContact* frm_SelectListStatusContact = nullptr;

TReferenceListShape Tfrm_SelectListStatusContact::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Важность задач");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_STATUS_CONTACT");
    s.UpdateTable = QStringLiteral("LIST_STATUS_CONTACT");
    s.KeyField = QStringLiteral("ID_LIST_STATUS_CONTACT");
    s.NameField = QStringLiteral("STATUS_CONTACT");
    // Reads s.NameField, so that assignment has to stay above this one, or the first column would
    // get an empty field name. The second column holds the colour mark and takes the Color editor
    // kind.
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 200},
                 {QStringLiteral("color_status"), QStringLiteral("Метка цветом"), 110, 100, true, false,
                  int(grid::EditorKind::Color)}};
    s.Search = false;
    s.ChoicePanel = false;
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.EmptyText = QStringLiteral("<Нет статусов контактов в списке>");
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_SelectListStatusContact::Tfrm_SelectListStatusContact(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectListStatusContact>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectListStatusContact::~Tfrm_SelectListStatusContact()
{
    if (frm_SelectListStatusContact == this)
        frm_SelectListStatusContact = nullptr;
}
