// The creation hooks of the reference-list windows of tasks, messages and contact persons.
#include "TaskListHooks.h"
#include "Tfrm_SelectListStandartCel.h"
#include "Tfrm_SelectListStandartOtvet.h"
#include "Tfrm_SelectListStatusContact.h"
#include "Tfrm_SelectPriznakContact.h"
#include "Tfrm_SelectTipContact.h"
#include "Tfrm_SelectPictureContact.h"
#include "Tfrm_ListTipNotepadMessage.h"
#include "Tfrm_ListPriznakNotepadMessage.h"
#include "Tfrm_SelectSprDescriptContactMan.h"
#include "Tfrm_ListStatusContactMan.h"
#include "Tfrm_SelectAlgorithm.h"
#include "WindowHooks.h"

namespace tasks {

// Each call ties a class name, given as text, to the type to create and to the global pointer kept
// for that window. Code that opens a window by name, such as TModalWindow in the contact person
// card, depends on the name installed here, so this has to run before the first such opening.
void InstallReferenceListWindows()
{
    // The compiler checks the template type against the pointer but not the text, so a misspelt
    // name would only show when a window is asked for. The address of the global is passed, not
    // its value, because no window exists yet.
    InstallWindowHook<Tfrm_SelectListStandartCel>(QStringLiteral("Tfrm_SelectListStandartCel"),
                                                  &frm_SelectListStandartCel);
    InstallWindowHook<Tfrm_SelectListStandartOtvet>(QStringLiteral("Tfrm_SelectListStandartOtvet"),
                                                    &frm_SelectListStandartOtvet);
    InstallWindowHook<Tfrm_SelectListStatusContact>(QStringLiteral("Tfrm_SelectListStatusContact"),
                                                    &frm_SelectListStatusContact);
    InstallWindowHook<Tfrm_SelectPriznakContact>(QStringLiteral("Tfrm_SelectPriznakContact"),
                                                 &frm_SelectPriznakContact);
    InstallWindowHook<Tfrm_SelectTipContact>(QStringLiteral("Tfrm_SelectTipContact"), &frm_SelectTipContact);
    InstallWindowHook<Tfrm_SelectPictureContact>(QStringLiteral("Tfrm_SelectPictureContact"),
                                                 &frm_SelectPictureContact);
    InstallWindowHook<Tfrm_ListTipNotepadMessage>(QStringLiteral("Tfrm_ListTipNotepadMessage"),
                                                  &frm_ListTipNotepadMessage);
    InstallWindowHook<Tfrm_ListPriznakNotepadMessage>(QStringLiteral("Tfrm_ListPriznakNotepadMessage"),
                                                      &frm_ListPriznakNotepadMessage);
    // Tfrm_ContactManDiscript::PositionClick asks for this window by the same text, so the two
    // strings have to change together.
    InstallWindowHook<Tfrm_SelectSprDescriptContactMan>(QStringLiteral("Tfrm_SelectSprDescriptContactMan"),
                                                        &frm_SelectSprDescriptContactMan);
    InstallWindowHook<Tfrm_ListStatusContactMan>(QStringLiteral("Tfrm_ListStatusContactMan"),
                                                 &frm_ListStatusContactMan);
    InstallWindowHook<Tfrm_SelectAlgorithm>(QStringLiteral("Tfrm_SelectAlgorithm"), &frm_SelectAlgorithm);
}

} // namespace tasks
