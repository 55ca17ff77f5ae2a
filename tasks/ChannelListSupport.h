#pragma once
// What the cards' channel lists (phones, e-mails, Skype, ICQ, other channels) share:
// their columns, the phone types offered in "Тип", the "Написать" of an e-mail and the
// post of a pending change.
#include "grid/GridTypes.h"
#include <QString>
#include <functional>

namespace ado { class DataSet; class Query; }
namespace grid { class Column; class TableView; }
class QAction;
template <typename T> class QList;
class QObject;
class QToolBar;
class QWidget;

namespace channels {

// A channel list's bar and grid on Page (whose layout is a QVBoxLayout): the bar BarName
// titled Title above the grid GridName, whose view ViewName edits List.
struct TListWidgets {
    QToolBar* Bar = nullptr;
    grid::TableView* View = nullptr;
};
TListWidgets BuildListWidgets(QWidget* Page, const QString& BarName, const QString& Title, const QString& GridName,
                              const QString& ViewName, ado::DataSet* List, QObject* Owner);
// a command on the bar, named after the bar without its "Bar" ("BarPhones", "Save": "PhonesSave")
QAction* AddCommand(QToolBar* Bar, const QString& Suffix, const QString& Caption);
// Enter in a cell of the view: the cell posted, then Save
void SaveOnEnter(grid::TableView* View, std::function<void()> Save);

// the list exists and is in edit or insert state
bool Editing(const ado::DataSet* List);
// a column of Field named after the view
grid::Column* AddColumn(grid::TableView* View, const QString& Field, const QString& Caption,
                        grid::EditorKind Kind = grid::EditorKind::Text);
// the e-mail column: a hyperlink that adds "mailto:" only when followed
grid::Column* AddEmailColumn(grid::TableView* View, const QString& Caption);
// the phone types read again and offered in the phones' "Тип" (FAX holds the type's name);
// a failure leaves the choices as they were
void ReloadPhoneTypes(ado::Query* Types, grid::TableView* Phones);
// "Принадлежит" (ID_CONTACT_MAN) of each of Views names the counterparty's persons of
// Persons (ID_CONTACT_MAN, CONTACT_MAN_NAME), each time Persons is opened
void ShowPersonsAsOwners(ado::DataSet* Persons, const QList<grid::TableView*>& Views, QObject* Context);
// the cell being edited and the row posted (errors reach the caller)
void PostPending(grid::TableView* View, ado::DataSet* List);
// "Написать": the mail program on the address as one recipient; said when it cannot
void WriteTo(const QString& Address);

// the refusal of a change to a counterparty's channels
extern const QString NoEditRight;
// the user may change the counterparty's channels (CanEditRecord, module 1); a refusal
// is said in the message window
bool MayWrite(int CompanyId);
// "Добавить": with the right, a row of the counterparty stored at once, then put into
// edit for the user to type in ("Ошибка добавления позиции " and the reason)
void AddRow(ado::Query* List, grid::TableView* View, int CompanyId);
// "Обновить": a pending edit dropped, the list read again for the counterparty
void Refresh(ado::Query* List, int CompanyId);
// "Удалить": the grid's question, then the right, then the row deleted for good
void DeleteRow(ado::Query* List, int CompanyId);

} // namespace channels
