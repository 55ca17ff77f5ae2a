/*
 * Sets up the list of phone types on the shared reference list window, with the keyword search and
 * the choice panel switched off. Tfrm_SelectTelephone reads the same table for its type drop-down.
 */
#include "Tfrm_SelectListTipTel.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_SelectListTipTel.h"

Tfrm_SelectListTipTel* frm_SelectListTipTel = nullptr;

TReferenceListShape Tfrm_SelectListTipTel::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_TIP_TELEPHONES");
    s.UpdateTable = QStringLiteral("LIST_TIP_TELEPHONES");
    // The spelling of this field must stay as it is: it names a database column, and
    // Tfrm_SelectTelephone orders its types by the same name.
    s.KeyField = QStringLiteral("ID_LIST_TIP_LELEPHONES");
    s.NameField = QStringLiteral("TIP_TELEPHONES");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 100}};
    s.Search = false;
    s.ChoicePanel = false;
    s.EmptyText = QStringLiteral("<Нет типов телефонов в списке>");
    return s;
}

Tfrm_SelectListTipTel::Tfrm_SelectListTipTel(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectListTipTel>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectListTipTel::~Tfrm_SelectListTipTel()
{
    if (frm_SelectListTipTel == this)
        frm_SelectListTipTel = nullptr;
}
