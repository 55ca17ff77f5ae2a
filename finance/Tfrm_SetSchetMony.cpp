/*
 * Describes the money accounts table to the shared tree window, which does the work. TreeShape
 * names the table, its key, note and typed columns, together with the query and message for
 * accounts already in use; the constructor passes that on and binds the controls once they exist.
 */
#include "Tfrm_SetSchetMony.h"
#include "ui_Tfrm_SetSchetMony.h"

Tfrm_SetSchetMony* frm_SetSchetMony = nullptr;

TMoneyTreeShape Tfrm_SetSchetMony::TreeShape()
{
    using K = TMoneyTreeShape::Kind;
    TMoneyTreeShape s;
    s.Caption = QStringLiteral("Список счетов");
    s.Table = QStringLiteral("LIST_SPR_SCHETS_MONY");
    s.KeyField = QStringLiteral("ID_LIST_SPR_LIST_SCHETS_MONY");
    s.NoteField = QStringLiteral("PRIM_SCHET");
    // Each column carries a kind along with its field: text, currency, number or date.
    s.Columns = {{QStringLiteral("NAME_SCHET"), QStringLiteral("Наименование счета"), K::Text, 210},
                 {QStringLiteral("ID_VALUTA"), QStringLiteral("* Валюта счета"), K::Currency, 150},
                 {QStringLiteral("SALDO_CUR"), QStringLiteral("Сальдо (валюта)"), K::Number, 100},
                 {QStringLiteral("SALDO_RUR"), QStringLiteral("Сальдо (руб.)"), K::Number, 100},
                 {QStringLiteral("SALDO_DATE"), QStringLiteral("Дата установки сальдо"), K::Date, 130}};
    // One payment is enough to show that the account is in use, hence LIMIT 1. The parameter has
    // the same name as KeyField, so the two must be changed together.
    s.UsageSql = QStringLiteral("SELECT ID_MANY FROM LIST_MANYS WHERE ID_LIST_SPR_LIST_SCHETS_MONY = "
                                ":ID_LIST_SPR_LIST_SCHETS_MONY LIMIT 1");
    s.UsageRefusal = QStringLiteral("Невозможно удалить счет, так как по нему имеются финансовые движения. "
                                    "Удалите финансовые движения и попробуйте еще раз.");
    return s;
}

Tfrm_SetSchetMony::Tfrm_SetSchetMony(QWidget* Owner)
    : TMoneyTreeWindow(TreeShape(), Owner), ui(std::make_unique<Ui::Tfrm_SetSchetMony>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SetSchetMony::~Tfrm_SetSchetMony()
{
    if (frm_SetSchetMony == this)
        frm_SetSchetMony = nullptr;
}
