/*
 * Describes the payment forms table to the shared list window and adds no behaviour of its own.
 * ListShape fills one shape record, the constructor hands it to TReferenceListWindow, and only
 * then are the widgets created and bound to it.
 */
#include "Tfrm_SelectFormsOplat.h"
#include "ui_Tfrm_SelectFormsOplat.h"

Tfrm_SelectFormsOplat* frm_SelectFormsOplat = nullptr;

TReferenceListShape Tfrm_SelectFormsOplat::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Формы оплат");
    s.SelectSql = QStringLiteral("SELECT * FROM PRIZNAK_MANYS");
    s.UpdateTable = QStringLiteral("PRIZNAK_MANYS");
    s.KeyField = QStringLiteral("ID_PRIZNAK_MANY");
    s.NameField = QStringLiteral("DISCRIPTION");
    // The one visible column reuses NameField, so the column and the name setting can't drift
    // apart.
    s.Columns = {{s.NameField, QStringLiteral("Форма оплаты"), 300, 50}};
    s.Search = false;
    s.ChoicePanel = false;
    s.EmptyText = QStringLiteral("<Нет форм оплат в списке>");
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_SelectFormsOplat::Tfrm_SelectFormsOplat(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectFormsOplat>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectFormsOplat::~Tfrm_SelectFormsOplat()
{
    // Another instance may own the global by now, so it is cleared only if it still points here.
    if (frm_SelectFormsOplat == this)
        frm_SelectFormsOplat = nullptr;
}
