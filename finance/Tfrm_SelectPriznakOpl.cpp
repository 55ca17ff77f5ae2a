/*
 * Configures the shared list window for payment statuses and guards one row against deletion. The
 * shape adds a colour column beside the name, and BeforeDelete is the only behaviour this class
 * changes.
 */
#include "Tfrm_SelectPriznakOpl.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "ui_Tfrm_SelectPriznakOpl.h"

Tfrm_SelectPriznakOpl* frm_SelectPriznakOpl = nullptr;

TReferenceListShape Tfrm_SelectPriznakOpl::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список признаков оплаты");
    s.SelectSql = QStringLiteral("SELECT * FROM SUB_PRIZNAK_MANY");
    s.UpdateTable = QStringLiteral("SUB_PRIZNAK_MANY");
    s.KeyField = QStringLiteral("ID_SUB_PRIZNAK_MANY");
    s.NameField = QStringLiteral("DISCRIPTION_SUB_MANY");
    // The second column edits color_status with the colour editor instead of plain text.
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 50},
                 {QStringLiteral("color_status"), QStringLiteral("Помечать цветом"), 120, 100, true, false,
                  int(grid::EditorKind::Color)}};
    s.Search = false;
    s.ChoicePanel = false;
    s.EmptyText = QStringLiteral("<Нет признаков в списке>");
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_SelectPriznakOpl::Tfrm_SelectPriznakOpl(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectPriznakOpl>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectPriznakOpl::~Tfrm_SelectPriznakOpl()
{
    if (frm_SelectPriznakOpl == this)
        frm_SelectPriznakOpl = nullptr;
}

bool Tfrm_SelectPriznakOpl::BeforeDelete()
{
    // The check goes by the key, not the name, so renaming status 1 doesn't lift the protection.
    // Key 1 returns false, while key 2, for example, returns true.
    if (ADOQuery_SELECT->fieldByName(Shape().KeyField).asInteger() != 1)
        return true;
    // The refusal doesn't depend on the data module: without it only the message is left out, and
    // the result is still false.
    if (DataModule1)
        DataModule1->ShowInfoMessage(QStringLiteral("Нельзя удалить признак с кодом [1]. Данный признак является "
                                                    "показателям завершения финансовой операции."));
    return false;
}
