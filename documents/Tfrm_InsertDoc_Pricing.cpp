// The document card's line pricing: the minimum price of the goods and the unit code,
// checked before every post of a line, and the bulk VAT and discount of the marked lines.
#include "Tfrm_InsertDoc.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"

namespace {

const QString LineKey = QStringLiteral("ID");

ado::Decimal DecimalOrZero(const ado::Field& F)
{
    const QVariant v = F.value();
    return v.isNull() || !ado::Decimal::canConvert(v) ? ado::Decimal() : ado::Decimal::fromVariant(v);
}

} // namespace

// A line of goods whose price after the discount falls below the goods' minimum gets the
// minimum back: a lower price is raised to it, else the discount is cut (never rounded
// up) to two decimals so that the discounted price stays at or just above it. All of it
// in exact decimals of four places.
void Tfrm_InsertDoc::MinimumPriceRule(ado::DataSet& Line)
{
    try {
        const QVariant goods = Line.fieldByName(QStringLiteral("ID_TOVAR")).value();
        if (goods.isNull() || goods.toInt() <= 0)
            return;
        const ado::Decimal price = DecimalOrZero(Line.fieldByName(QStringLiteral("PRICE1_NOT_D"))).rounded(4);
        const ado::Decimal discount = DecimalOrZero(Line.fieldByName(QStringLiteral("DISCOUNT"))).rounded(4);
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral(
            "SELECT g.DISCRIPTION_TOVAT, coalesce(g.MIN_PRICE, 0) AS MIN_PRICE,\n"
            " dbo.GET_PRICE(v.price, dbo.GET_DISCAUNT_SUM(v.price, v.discount, v.round4), v.round4) AS PRICE,\n"
            " dbo.GET_DISCAUNT_SUM(v.price, v.discount, v.round4) AS DISCAUNT_SUM\n"
            "FROM LIST_TOVAR g\n"
            " CROSS JOIN (SELECT CAST(:PriceNotD AS numeric) AS price, CAST(:DISCOUNT AS numeric) AS discount,\n"
            "   CAST(:IsRound4 AS boolean) AS round4) v\n"
            "WHERE g.ID_TOVAR = :ID_TOVAR"));
        q.paramByName(QStringLiteral("PriceNotD")).setValue(price.toVariant());
        q.paramByName(QStringLiteral("DISCOUNT")).setValue(discount.toVariant());
        q.paramByName(QStringLiteral("IsRound4")).setValue(GetTypeIsRound4(DocTypeId));
        q.paramByName(QStringLiteral("ID_TOVAR")).setValue(goods.toInt());
        q.open();
        if (q.isEmpty())
            return;
        const ado::Decimal minimum = DecimalOrZero(q.fieldByName(QStringLiteral("MIN_PRICE"))).rounded(4);
        const ado::Decimal final = DecimalOrZero(q.fieldByName(QStringLiteral("PRICE"))).rounded(4);
        if (final >= minimum)
            return;
        DataModule1->ShowInfoMessage(
            QStringLiteral("На товар \"%1\" установлена цена ниже минимальной.\n").arg(q.fieldByName(QStringLiteral("DISCRIPTION_TOVAT")).asString())
            + QStringLiteral("Минимальная цена товара: %1.\n").arg(minimum.toString(2))
            + QStringLiteral("Установленная цена товара: %1.\n").arg(final.toString(2))
            + QStringLiteral("Текущая цена товара будет установлена равной минимальной."));
        if (price < minimum) {
            Line.fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(minimum.toVariant());
            Line.fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal().rounded(4).toVariant());
        } else if (price == minimum) {
            Line.fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal().rounded(4).toVariant());
        } else {
            // ⌊10000 × (price − minimum) ÷ price⌋ ÷ 100, in whole units of four places
            const ado::DecimalUnits cut = (price - minimum).rounded(4).units() * 10000 / price.units();
            Line.fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal::fromUnits(cut, 2).rounded(4).toVariant());
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка контроля минимальной цены:") + ExceptionText(e));
    }
}

// The unit code of the line's unit text: a code picked with the unit keeps as long as
// it names that symbol; a typed text takes the first unit whose symbol is exactly that
// text; none (or no text) gives 0.
void Tfrm_InsertDoc::UnitCodeRule(ado::DataSet& Line)
{
    try {
        const QString unit = Line.fieldByName(QStringLiteral("ED_IZM_TOVAR")).asString().trimmed();
        ado::Field code = Line.fieldByName(QStringLiteral("UNITID"));
        if (unit.isEmpty()) {
            code.setValue(0);
            return;
        }
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral(
            "SELECT UNITID FROM LIST_UNITCODES WHERE UNITSmbNat = CAST(:UNITNAME AS citext)\n"
            "ORDER BY (UNITID = :UNITID) DESC, UNITID LIMIT 1"));
        q.paramByName(QStringLiteral("UNITNAME")).setValue(unit);
        q.paramByName(QStringLiteral("UNITID")).setValue(code.isNull() ? 0 : code.asInteger());
        q.open();
        code.setValue(q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("UNITID")).asInteger());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при определении кода единицы измерения") + ExceptionText(e));
    }
}

// --- bulk VAT and discount ---

void Tfrm_InsertDoc::ApplyToMarkedLines(const std::function<void(ado::DataSet&)>& Apply, const QString& ErrorPrefix)
{
    grid::TableView* v = dxDBGridTovarDBBandedTableView1;
    ado::Query* q = ADOQuery_select_tovar_temp;
    // the marks go with each re-read of the lines: the lines are known by key
    QList<int> ids;
    const int key = q->fieldIndex(LineKey);
    for (int record : GetMarkedRecords(v))
        ids << q->value(record, key).toInt();
    const int kept = BeginKeepPosition(v, q, LineKey);
    try {
        PostIfModified(q);
        for (int id : ids) {
            if (!q->locate(LineKey, id))
                continue;
            if (!IsDataSetModified(q))
                q->edit();
            Apply(*q);
            q->post();
        }
    } catch (const std::exception& e) {
        quietly([q] { if (IsDataSetModified(q)) q->cancel(); });
        DataModule1->ShowPlainMessage(ErrorPrefix + ExceptionText(e));
    }
    EndKeepPosition(v, q, LineKey, kept);
    // the lines stay marked
    for (int id : ids)
        for (int record = 0; record < q->recordCount(); ++record)
            if (q->value(record, key).toInt() == id)
                MarkRecord(v, record, true);
}

void Tfrm_InsertDoc::dxBarButtonSetNDSClick()
{
    if (GetMarkedRecords(dxDBGridTovarDBBandedTableView1).isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не выбрано ни одной позиции."));
        return;
    }
    std::optional<ado::Decimal> rate;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectNDS"), true);
        picker.Set("PickMode", true);
        if (picker.ShowModal() != 1)
            return;
        rate = ado::Decimal::fromString(QString::number(picker.Get("SelectedRate").toDouble(), 'f', 4));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    if (!rate)
        return;
    ApplyToMarkedLines([rate](ado::DataSet& Line) { Line.fieldByName(QStringLiteral("NDS")).setValue(rate->toVariant()); },
                       QStringLiteral("Ошибка установки НДС "));
}

void Tfrm_InsertDoc::dxBarButtonSetDiscountClick()
{
    if (GetMarkedRecords(dxDBGridTovarDBBandedTableView1).isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не выбрано ни одной позиции."));
        return;
    }
    QString name;
    ado::Decimal percent;
    try {
        TModalWindow window(QStringLiteral("Tfrm_SetDiscount"), true);
        if (window.ShowModal() != 1)
            return;
        name = window.Get("DiscountName").toString();
        percent = ado::Decimal::fromVariant(window.Get("DiscountPercent"));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    ApplyToMarkedLines(
        [name, percent](ado::DataSet& Line) {
            Line.fieldByName(QStringLiteral("DISCOUNT_NAME")).setValue(name);
            Line.fieldByName(QStringLiteral("DISCOUNT")).setValue(percent.toVariant());
        },
        QString());
}
