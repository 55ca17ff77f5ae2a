#pragma once
// Numbers and money amounts written out in Russian words, for printed documents:
// the amount in words of invoices and acts, and page counts.
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace ado { class Connection; }

namespace amountwords {

// A text that is not a number: a character other than a digit or a blank, or more
// digits than the fifteen (five groups of three) that have words.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text);
    QString text() const { return m_text; }
private:
    QString m_text;
};

// One group of three characters (digits, blanks on the left) with its scale word:
// index 0 units, 1 thousands (feminine), 2 millions, 3 billions, 4 trillions.
// Throws ConversionError for a character that is neither a digit nor a blank.
QString GroupToWords(const QString& group, int index);

// A whole number of at most fifteen digits; "0" gives the empty text. Groups
// without hundreds leave two or three blanks between words, as in printed forms.
// Throws ConversionError.
QString NumberToWords(const QString& digits);

// A number as display text: blanks and non-breaking blanks dropped, a comma is the
// decimal point; the whole part in words, then a blank and the fraction unchanged.
// Throws ConversionError.
QString NumberTextToWords(const QString& numberText);

// A money amount with the word forms of the active currency `currencyId` (NULL
// allowed), read through `connection`; the first letter is upper case. Never throws:
// any error (not a number, a negative amount, a database failure) gives the empty text.
QString AmountInWords(ado::Connection* connection, const QString& amountText, const QVariant& currencyId);

} // namespace amountwords
