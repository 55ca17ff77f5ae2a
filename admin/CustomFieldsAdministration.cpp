/*
 * Registers the creation hooks of the custom-field and reference-list windows and answers two
 * questions they share: whether a typed technical name fits, and who is signed in. The name check
 * takes its length limit from MaxTechnicalNameLength, so a window that shows the limit and the
 * check agree.
 */
#include "CustomFieldsAdministration.h"
#include "Tfrm_AdminAddFieldModule.h"
#include "Tfrm_AdminAddSpr.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_CreateNewAddSpr.h"
#include "Tfrm_CreateNewFieldModule.h"
#include "Tfrm_UpdateAddSpr.h"
#include "WindowHooks.h"
#include <QRegularExpression>

namespace admin {

namespace {
constexpr int MaxIdentifierBytes = 63;   // the server's limit of a name
} // namespace

// A prefix of 10 bytes leaves 53 for the typed name.
int MaxTechnicalNameLength(int PrefixBytes) { return MaxIdentifierBytes - PrefixBytes; }

bool IsValidTechnicalName(const QString& Name, int PrefixBytes)
{
    // Latin letters and digits are one byte each: the length is the byte count
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    // The pattern asks for a first letter, so an empty name fails; behind a prefix of 10 bytes, 53
    // letters pass and 54 fail.
    return rule.match(Name).hasMatch() && Name.size() <= MaxTechnicalNameLength(PrefixBytes);
}

QString SignedInUserName() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString(); }

int SignedInUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

void InstallCustomFieldsAdministration()
{
    // The string is the key by which callers open the window, so it has to match theirs exactly.
    InstallWindowHook<Tfrm_AdminAddFieldModule>(QStringLiteral("Tfrm_AdminAddFieldModule"), &frm_AdminAddFieldModule);
    InstallWindowHook<Tfrm_CreateNewFieldModule>(QStringLiteral("Tfrm_CreateNewFieldModule"),
                                                 &frm_CreateNewFieldModule);
    InstallWindowHook<Tfrm_AdminAddSpr>(QStringLiteral("Tfrm_AdminAddSpr"), &frm_AdminAddSpr);
    InstallWindowHook<Tfrm_CreateNewAddSpr>(QStringLiteral("Tfrm_CreateNewAddSpr"), &frm_CreateNewAddSpr);
    InstallWindowHook<Tfrm_UpdateAddSpr>(QStringLiteral("Tfrm_UpdateAddSpr"), &frm_UpdateAddSpr);
}

} // namespace admin
