#pragma once
// What the requisites windows and the card's requisites tab share: the two tables with
// their keys and custom-field modules, the lines of the row window in order with the
// widths of their columns, the check of a row before it is written, the edit right on a
// counterparty, and the rule that keeps one default row per counterparty and table.
#include <QString>
#include <vector>

namespace ado { class DataSet; }

namespace counterparties {

enum class RequisitesLineKind { Category, Text, CopyName, CopyAddress, Bank, Position, ContactPerson, Phone, Email,
                                Memo, Date, ReadOnly, Hidden };

struct RequisitesLine {
    RequisitesLineKind Kind;
    const char* Field;        // null for a category
    const char* Caption;
    int Width;                // longest text the column takes; 0: no limit known
    bool TopLevel;            // a line after a category that stands outside it again
};

struct RequisitesTable {
    bool Legal;
    QString Table;
    QString KeyField;
    int CustomFieldModule;    // 17 legal, 18 private
    QString ModuleCaption;    // in the custom-field failure text
    std::vector<RequisitesLine> Lines;   // in the row window's order; Hidden ones are not shown
};

const RequisitesTable& LegalRequisites();
const RequisitesTable& PrivateRequisites();

// What is wrong with the row's values (a text longer than its column, a date that is
// none), naming the line; empty when the row may be written. Dates typed as text are
// turned into dates.
QString RequisitesInputError(ado::DataSet& Row, const RequisitesTable& Table);

// Whether the current user may edit the counterparty; a failing check says why and
// answers no.
bool CounterpartyEditAllowed(int CompanyId);
extern const QString NoEditRightText;

// Marks the row as the default (clearing the mark of the counterparty's other rows of
// the table) or clears its mark, in one transaction: both or nothing.
void StoreRequisitesDefault(const RequisitesTable& Table, int Key, int CompanyId, bool Marking);

// The question asked before a row becomes the default.
extern const QString SetDefaultQuestion;

} // namespace counterparties
