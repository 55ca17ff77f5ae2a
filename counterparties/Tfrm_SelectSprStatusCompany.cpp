/*
 * Lists the counterparty statuses with their colour marks and passes the chosen one to the main
 * window. ListShape describes the list to the base, and ChooseClick leaves the id of the current
 * row in MainWindowLink, where it can be read after this window has closed.
 */
#include "Tfrm_SelectSprStatusCompany.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_SelectSprStatusCompany.h"

Tfrm_SelectSprStatusCompany* frm_SelectSprStatusCompany = nullptr;

TReferenceListShape Tfrm_SelectSprStatusCompany::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список статусов контрагентов");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_STATUS_COMPANY");
    s.UpdateTable = QStringLiteral("LIST_STATUS_COMPANY");
    s.KeyField = QStringLiteral("ID_LIST_STATUS_COMPANY");
    s.NameField = QStringLiteral("STATUS_COMPANY");
    // The second column uses the colour editor, so color_status is shown and edited as a colour
    // and not as a plain value.
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 200},
                 {QStringLiteral("color_status"), QStringLiteral("Метка цветом"), 110, 100, true, false,
                  int(grid::EditorKind::Color)}};
    s.EmptyText = QStringLiteral("<Нет статусов в списке>");
    return s;
}

Tfrm_SelectSprStatusCompany::Tfrm_SelectSprStatusCompany(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectSprStatusCompany>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectSprStatusCompany::~Tfrm_SelectSprStatusCompany()
{
    if (frm_SelectSprStatusCompany == this)
        frm_SelectSprStatusCompany = nullptr;
}

void Tfrm_SelectSprStatusCompany::ChooseClick()
{
    // With no open query, no row or no main window, ChosenCompanyStatusId keeps its earlier value
    // and the window still closes, so an unchanged id does not show that a choice was made.
    if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty() && MainWindowLink)
        MainWindowLink->ChosenCompanyStatusId =
            ADOQuery_SELECT->fieldByName(QStringLiteral("ID_LIST_STATUS_COMPANY")).asInteger();
    close();
}
