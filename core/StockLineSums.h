#pragma once
// The worked-out amounts of a goods line of a stock document in four-decimal fixed
// point, the same on the stock documents page, the counterparty card's tab and the
// stock document card: every input is taken to 4 decimals, every product to the nearest
// 0.0001; the discount's fraction is cut to 4 decimals (a percent keeps two), the price
// after the discount is rounded to kopecks with halves away from zero, and the line's
// sum and discount are worked out from that rounded price.
#include "ado/Decimal.h"
#include <QVariant>
#include <optional>

struct TStockLineSums {
    ado::Decimal ItogPrice;      // price after the discount, 2 decimals
    ado::Decimal Summa;          // quantity x price after the discount
    ado::Decimal ItogDiscount;   // quantity x (price - price after the discount)
};

// Quantity, discount in percent and price as the line holds them. A missing or
// unreadable value gives no result: the three amounts stay empty.
std::optional<TStockLineSums> StockLineSums(const QVariant& Quantity, const QVariant& DiscountPercent,
                                            const QVariant& Price);

// a value taken to four decimals (halves away from zero); empty when missing or no number
std::optional<ado::Decimal> StockMoney(const QVariant& Value);
// a value cut to four decimals (the rest dropped, toward zero)
ado::Decimal StockMoneyCut(const ado::Decimal& Value);

// What would stay above the good's minimum quantity after an outgoing document: the
// remains after the document less the minimum, a missing value counting as 0.
ado::Decimal StockRemainsBeforeClose(const QVariant& Remains, const QVariant& MinQuantity);

// The minimum price of a good sold by an outgoing or reserve document: the line's price
// and discount when the price after the discount is strictly below the minimum, made
// good: a price below the minimum becomes the minimum with no discount, a price equal
// to it loses the discount, a higher price gets the largest two-decimal discount that
// keeps the price after the discount at the minimum or above. Empty: nothing to correct.
struct TStockMinPriceCorrection {
    ado::Decimal Price;
    ado::Decimal Discount;
    ado::Decimal ItogPrice;      // the price after the discount before the correction
};
std::optional<TStockMinPriceCorrection> StockMinPriceCorrection(const QVariant& Price, const QVariant& DiscountPercent,
                                                                const QVariant& MinPrice);
