/*
 * Describes the table of contact-person statuses to the shared reference-list window and adds no
 * behaviour of its own: ListShape fills in the shape, and the constructor passes it to the base
 * class and then builds the form.
 */
#include "Tfrm_ListStatusContactMan.h"
#include "ui_Tfrm_ListStatusContactMan.h"

Tfrm_ListStatusContactMan* frm_ListStatusContactMan = nullptr;

TReferenceListShape Tfrm_ListStatusContactMan::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список статусов контактных лиц");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_STATUS_CONTACT_MAN");
    s.UpdateTable = QStringLiteral("LIST_STATUS_CONTACT_MAN");
    s.KeyField = QStringLiteral("ID_LIST_STATUS_CONTACT_MAN");
    s.NameField = QStringLiteral("STATUS_CONTACT_MAN");
    // A single column is shown, and it takes its field from s.NameField, which must be set first.
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 400, 0}};
    s.AddCaption = QStringLiteral("Создать");
    s.EmptyText = QStringLiteral("<Нет статусов>");
    s.SaveFailureMessage = false;
    s.DeleteQuestion = QStringLiteral("Удалить запись?");
    s.DeleteFailureErrorBox = true;
    s.FooterCount = false;
    s.HeaderFilters = false;
    s.IncrementalSearch = false;
    return s;
}

Tfrm_ListStatusContactMan::Tfrm_ListStatusContactMan(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListStatusContactMan>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_ListStatusContactMan::~Tfrm_ListStatusContactMan()
{
    // The global may point to another instance, so it is cleared only when it points here.
    if (frm_ListStatusContactMan == this)
        frm_ListStatusContactMan = nullptr;
}
