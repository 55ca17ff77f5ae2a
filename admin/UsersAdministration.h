#pragma once
// The users of the system: the users list, the user card, the new-user window and the
// user picker every subsystem uses, and what they share.
//
// Entry points (through WindowHooks.h):
// - "Tfrm_SelectUsers": the users list, no fields;
// - "Tfrm_UserDiscript": the card of one user, fields ManagerId (int) and UsersQuery
//   (the caller's users query, reopened on the user after a save, or none);
// - "Tfrm_NewUser": a new user, no fields;
// - "Tfrm_SelectUserToContact": the user picker, fields in Tfrm_SelectUserToContact.h.
#include <QList>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QComboBox;
class QDialog;
class QLineEdit;

// The text a SIP line is offered as: 'ID[' + key + ']  ' + domain + ' ' + user name.
#define SIP_ACCOUNT_TEXT \
    "('ID[' || ID_LIST_SIP_CHANEL || ']  ' || coalesce(SIP_DOMAIN, '') || ' ' || coalesce(SIP_USERNAME, ''))"

namespace admin {

// one bit of MANAGERS.HIDDEN_MODULES as the users list offers it
struct TModuleBitName {
    QString Name;
    int Bit;
    bool Tickable;     // no window acts on the bits of stock, mailings and the library
};
const QList<TModuleBitName>& AllModuleBits();

// The key in the first brackets of a SIP line text ("ID[12]  host user" gives 12): 0
// when the brackets are empty or hold 0, -1 when there is no "]" or no number in them.
int SipLineKeyOf(const QString& Text);

// Fills Combo with the rows of Sql (key first, text second): the text shown, the key as
// the item's data. A failure is said in the plain message box.
void FillKeyedCombo(QComboBox* Combo, const QString& Sql);
// the key of the combo's item whose text is the combo's text, else Default
QVariant KeyOfComboText(const QComboBox* Combo, const QVariant& Default = QVariant());

// The texts of a user as typed, checked against the widths the database keeps.
struct TUserTexts {
    QString Name, Address, PhoneHome, PhoneJob, Email, Login, Password;
};
// the message about the first text too long, empty when all fit
QString UserTextsProblem(const TUserTexts& Texts);

// A birth date typed as dd.mm.yyyy: empty (the bare mask, "" or "00.00.0000") gives a
// null value; false for a text that is no date.
bool ReadBirthDate(const QString& Text, QVariant& Out);

// Shows the window of ClassName modally (a list the caller reads again afterwards); a
// failure to open it is said as FailurePrefix + the error text in the plain box.
void ShowListWindow(const QString& ClassName, const QString& FailurePrefix);
// Button opens a new mail to the address typed in Address ("mailto:").
void ConnectMailButton(QAbstractButton* Button, QLineEdit* Address);
// Whether Window serves the signed-in user: an administrator of users as the database
// holds the rights now. Otherwise says so and closes the window (true = refused).
bool RefuseUnlessUsersAdministrator(QDialog* Window);

// the creation hooks of the users list, the user card, the new-user window and the picker
void InstallUsersAdministration();

} // namespace admin
