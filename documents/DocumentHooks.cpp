#include "DocumentHooks.h"
#include "CardForms.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_SetTipDocument.h"
#include "WindowHooks.h"

namespace documents {

void InstallDocumentWindows()
{
    InstallWindowHook<Tfrm_InsertDoc>(QStringLiteral("Tfrm_InsertDoc"), &frm_InsertDoc);
    for (int form : {8, 9})
        InstallCardFormFactory(form, [] { return new Tfrm_InsertDoc(nullptr); });
    InstallWindowHook<Tfrm_SetTipDocument>(QStringLiteral("Tfrm_SetTipDocument"), &frm_SetTipDocument);
}

} // namespace documents
