#pragma once
// The worked-out amounts of a goods line of a stock document: the price after the
// discount, the line's sum and its discount, in exact decimals. Each result comes from
// the exact values and is rounded once, half up, to kopecks.
#include "ado/Decimal.h"
#include <QVariant>
#include <optional>

struct TStockLineSums {
    ado::Decimal ItogPrice;      // price after the discount
    ado::Decimal Summa;          // price after the discount x quantity
    ado::Decimal ItogDiscount;   // (price - price after the discount) x quantity
};

// Quantity, discount in percent and price as the line holds them. A missing or
// unreadable value gives no result: the three amounts stay empty.
std::optional<TStockLineSums> StockLineSums(const QVariant& Quantity, const QVariant& DiscountPercent,
                                            const QVariant& Price);
