/*
 * Works out a stock line's price, sum and discount, and the correction that lifts a price to its
 * minimum. Inputs pass through StockMoney first, so later arithmetic starts from four decimals.
 * StockLineSums and StockMinPriceCorrection share itogPrice, so a line's shown price and its
 * minimum check come from the same rounding. Nothing is kept between calls except the constant
 * hundred.
 */
#include "StockLineSums.h"

namespace {

constexpr int Places = 4;

// For n of zero or less the loop does not run and the result is 1.
ado::DecimalUnits power10(int n)
{
    ado::DecimalUnits p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// a product of two four-decimal values, to the nearest 0.0001
ado::Decimal times(const ado::Decimal& a, const ado::Decimal& b) { return (a * b).rounded(Places); }

const ado::Decimal& hundred()
{
    static const ado::Decimal h(100);
    return h;
}

} // namespace

std::optional<ado::Decimal> StockMoney(const QVariant& Value)
{
    if (Value.isNull() || !Value.isValid() || !ado::Decimal::canConvert(Value))
        return std::nullopt;
    return ado::Decimal::fromVariant(Value).rounded(Places);
}

ado::Decimal StockMoneyCut(const ado::Decimal& Value)
{
    if (Value.scale() <= Places)
        return Value;
    // Integer division drops the extra digits: 12.34567 is 1234567 units at scale 5, and dividing
    // by 10 leaves 123456, that is 12.3456.
    return ado::Decimal::fromUnits(Value.units() / power10(Value.scale() - Places), Places);
}

namespace {

// the price after a discount: d = percent / 100 cut to 4 decimals, price x (1 - d) to
// the nearest 0.0001, then to kopecks with halves away from zero
ado::Decimal itogPrice(const ado::Decimal& Price, const ado::Decimal& Percent)
{
    // With price 99.99 and 12.3456 percent, the fraction 0.123456 is cut to 0.1234, the product is
    // 87.6512 and the result 87.65.
    const ado::Decimal d = StockMoneyCut(Percent.divided(hundred(), 12));
    return times(Price, ado::Decimal(1) - d).rounded(2);
}

} // namespace

std::optional<TStockLineSums> StockLineSums(const QVariant& Quantity, const QVariant& DiscountPercent,
                                            const QVariant& Price)
{
    const auto qnt = StockMoney(Quantity);
    const auto percent = StockMoney(DiscountPercent);
    const auto price = StockMoney(Price);
    if (!qnt || !percent || !price)
        return std::nullopt;
    TStockLineSums s;
    s.ItogPrice = itogPrice(*price, *percent);
    // Both amounts use the rounded price, so they add up to the undiscounted total: 3 x 87.65 =
    // 262.95 and 3 x 12.34 = 37.02 give 299.97.
    s.Summa = times(*qnt, s.ItogPrice);
    s.ItogDiscount = times(*qnt, *price - s.ItogPrice);
    return s;
}

ado::Decimal StockRemainsBeforeClose(const QVariant& Remains, const QVariant& MinQuantity)
{
    return StockMoney(Remains).value_or(ado::Decimal()) - StockMoney(MinQuantity).value_or(ado::Decimal());
}

std::optional<TStockMinPriceCorrection> StockMinPriceCorrection(const QVariant& Price, const QVariant& DiscountPercent,
                                                                const QVariant& MinPrice)
{
    const ado::Decimal price = StockMoney(Price).value_or(ado::Decimal());
    const ado::Decimal min = StockMoney(MinPrice).value_or(ado::Decimal());
    const ado::Decimal percent = StockMoney(DiscountPercent).value_or(ado::Decimal());
    const ado::Decimal final = itogPrice(price, percent);
    if (!(final < min))
        return std::nullopt;
    TStockMinPriceCorrection c;
    c.ItogPrice = final;
    if (price < min) {
        c.Price = min;
        c.Discount = ado::Decimal();
    } else if (price == min) {
        c.Price = price;
        c.Discount = ado::Decimal();
    } else {
        // floor((price - min) / price x 10000) / 100: the share cut to four decimals
        // never rounds up past the minimum
        c.Price = price;
        // The price cannot be zero here, because a zero price stays zero after the discount and
        // would have returned above. Price 30 with minimum 20 gives the share 0.3333, then 3333
        // basis points and a discount of 33.33.
        const ado::Decimal share = StockMoneyCut((price - min).divided(price, 12));
        const ado::Decimal basisPoints = times(share, ado::Decimal(10000));
        c.Discount = ado::Decimal(basisPoints.toLongLong()).divided(hundred(), 2);
    }
    return c;
}
