/*
 * Describes the table of positions to the base list window and extends the base choice step with a
 * direct call into the card that asked for the position. The base WriteChoice has to run first,
 * because the card's save must find the chosen text already in place.
 */
#include "Tfrm_SelectSprDescriptContactMan.h"
#include <QMetaObject>
#include <stdexcept>
#include "ui_Tfrm_SelectSprDescriptContactMan.h"

Tfrm_SelectSprDescriptContactMan* frm_SelectSprDescriptContactMan = nullptr;

TReferenceListShape Tfrm_SelectSprDescriptContactMan::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список должностей контактных лиц");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_DISCRIPT_CONTACT_MAN");
    s.UpdateTable = QStringLiteral("LIST_SPR_DISCRIPT_CONTACT_MAN");
    s.KeyField = QStringLiteral("ID_LIST_SPR_DESCRIPT_CONTACT_MAN");
    s.NameField = QStringLiteral("DISCRIPTION_CONTACT_MAN");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 400, 0}};
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.EmptyText = QStringLiteral("<Нет должностей в списке>");
    return s;
}

Tfrm_SelectSprDescriptContactMan::Tfrm_SelectSprDescriptContactMan(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectSprDescriptContactMan>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectSprDescriptContactMan::~Tfrm_SelectSprDescriptContactMan()
{
    if (frm_SelectSprDescriptContactMan == this)
        frm_SelectSprDescriptContactMan = nullptr;
}

void Tfrm_SelectSprDescriptContactMan::WriteChoice()
{
    TReferenceListWindow::WriteChoice();
    // CompanyCard is a QPointer, so it reads as null once the card is destroyed and the save is
    // then skipped.
    if (SaveCardContact == 1 && CompanyCard) {
        // Cleared before the call, so one request leads to one save even when the call below
        // throws.
        SaveCardContact = 0;
        // The method is found by name at run time; false means that the card has no such invokable
        // method.
        if (!QMetaObject::invokeMethod(CompanyCard, "BarButton_SAVE_CONTACT_MANClick", Qt::DirectConnection))
            throw std::runtime_error("Карточка не сохраняет контактное лицо.");
    }
}
