#pragma once
// The firm's own requisites (LIST_SPR_REQUIS): the lines of the requisites card in their
// order with the widths of their columns, the check of a row before it is written, and
// the one default set.
#include <QString>
#include <vector>

namespace ado { class DataSet; }

namespace documents {

struct OwnRequisitesLine {
    const char* Field;
    const char* Caption;
    int Width;        // longest text the column takes; 0: not a text
};

// the card's lines in order (DIR_NAME_4 is read with the row and never shown)
const std::vector<OwnRequisitesLine>& OwnRequisitesLines();

// What is wrong with the row's texts (one longer than its column), naming the line;
// empty when the row may be written.
QString OwnRequisitesInputError(ado::DataSet& Row);

// Makes the set the default and clears the mark of every other set, in one
// transaction on the server: both or nothing, one default also with two users.
void SetOwnRequisitesDefault(int RequisId);
// how many sets carry the default mark
int OwnRequisitesDefaultCount();
// how many sets of own requisites there are at all
int OwnRequisitesCount();

extern const QString OwnDefaultQuestion;
extern const QString NoOwnDefaultText;

} // namespace documents
