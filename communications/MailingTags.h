#pragma once
// What mailings and cabinet invitations fill into a message: the name tags of a mailing
// (FIO, PARTF, PARTI, PARTO), the subject, the visibility clause of the counterparties a
// user may take into a mailing, and the cabinet's generated passwords and invitation.
//
// Tags are replaced in one pass over the text: a value that holds a tag stays as it is.
// A tag is found case-sensitively; where two could start at one place, the earlier in the
// list wins. Values merged into HTML are escaped.
#include <QList>
#include <QString>

namespace communications {

// the recipient's names as the recipient rows carry them
struct MailingRecipient {
    QString ContactManName, FamPart, NamePart, OtchPart;   // the contact person's
    QString CompanyName, FamFiz, NameFiz, OtchFiz;         // the counterparty's
    int YurFiz = 0;                                        // 1: the contact person's names are used
    bool UsingFio = true;                                  // false: every tag is removed
};

// one tag and what stands in its place; Escape: the value is text, escaped in HTML
struct TagValue {
    QString Tag;
    QString Value;
    bool Escape = true;
};
// replaces each tag by its value in one pass; the values escaped for HTML when Html
QString ReplaceTagsOnePass(const QString& Text, const QList<TagValue>& Tags, bool Html);
// the mailing's tags merged for one recipient (plain or HTML body)
QString MergeMailingTags(const QString& Text, const MailingRecipient& Recipient, bool Html);
// the subject of a message: the mailing's name, or the contact person's name, a blank and
// the name when the mailing page asks for it
QString MailingSubject(const QString& NameSending, const QString& ContactManName, bool WithContactName);

// The WHERE clause of the counterparties a user may take into a mailing (empty: all of
// them). In department mode the user's department stands where the user stands
// otherwise; rights groups 1 and 2 see all in department mode.
QString BuildMailingCompanyWhere(bool DepartmentMode, int UserId, int GroupId, int DepartmentId);
// the same for the logged-in user (the login window's session fields; this system has
// no department mode)
QString BuildMailingCompanyWhere();

// the 69 characters a cabinet password is drawn from, in their order
QString CabinetPasswordAlphabet();
// Length characters of the alphabet, each drawn uniformly by the system's CSPRNG
QString GenerateCabinetPassword(int Length = 8);
// the web cabinet's address (the setting "CabinetAddress" of the machine's constant key)
QString CabinetAddress();
// the invitation's HTML body with FIO, ID, LOGIN and PASS filled in one pass
QString CabinetInvitationHtml(const QString& ContactManName, const QString& Login, const QString& Password);
// its subject
QString CabinetInvitationSubject();

} // namespace communications
