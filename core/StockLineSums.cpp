#include "StockLineSums.h"

namespace {

std::optional<ado::Decimal> exact(const QVariant& v)
{
    if (v.isNull() || !v.isValid() || !ado::Decimal::canConvert(v))
        return std::nullopt;
    return ado::Decimal::fromVariant(v);
}

} // namespace

std::optional<TStockLineSums> StockLineSums(const QVariant& Quantity, const QVariant& DiscountPercent,
                                            const QVariant& Price)
{
    const auto qnt = exact(Quantity);
    const auto percent = exact(DiscountPercent);
    const auto price = exact(Price);
    if (!qnt || !percent || !price)
        return std::nullopt;
    // price x percent / 100, exact: the percent's scale grows by two places
    const ado::Decimal discount = (*price * *percent) * *ado::Decimal::fromString(QStringLiteral("0.01"));
    const ado::Decimal after = *price - discount;
    TStockLineSums s;
    s.ItogPrice = after.rounded(2);
    s.Summa = (after * *qnt).rounded(2);
    s.ItogDiscount = (discount * *qnt).rounded(2);
    return s;
}
