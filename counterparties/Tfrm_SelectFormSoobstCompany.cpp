/*
 * Sets up the list of forms of ownership, with no behaviour of its own beyond the shared reference
 * list window. ListShape is read while the base is being constructed, then the form is built and
 * its controls are bound. The choice panel is switched off.
 */
#include "Tfrm_SelectFormSoobstCompany.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_SelectFormSoobstCompany.h"

Tfrm_SelectFormSoobstCompany* frm_SelectFormSoobstCompany = nullptr;

TReferenceListShape Tfrm_SelectFormSoobstCompany::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список форм собственности");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_FORM_SOBST");
    s.UpdateTable = QStringLiteral("LIST_SPR_FORM_SOBST");
    s.KeyField = QStringLiteral("ID_LIST_SPR_FORM_SOBST");
    s.NameField = QStringLiteral("FORM_SOBST_COMPANY");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 100}};
    s.ChoicePanel = false;
    s.EmptyText = QStringLiteral("<Нет форм собственности в списке>");
    return s;
}

Tfrm_SelectFormSoobstCompany::Tfrm_SelectFormSoobstCompany(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectFormSoobstCompany>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectFormSoobstCompany::~Tfrm_SelectFormSoobstCompany()
{
    // Only the instance the global points to may clear it; a second window leaves it alone.
    if (frm_SelectFormSoobstCompany == this)
        frm_SelectFormSoobstCompany = nullptr;
}
