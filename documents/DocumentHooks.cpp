#include "DocumentHooks.h"
#include "CardForms.h"
#include "DocumentCardLinks.h"
#include "Tfrm_InsertDoc.h"
#include "WindowHooks.h"

namespace documents {

void InstallDocumentWindows()
{
    InstallWindowHook<Tfrm_InsertDoc>(QStringLiteral("Tfrm_InsertDoc"), &frm_InsertDoc);
    for (int form : {8, 9})
        InstallCardFormFactory(form, [] { return new Tfrm_InsertDoc(nullptr); });
    DocumentCardLinks().SaveDocument = [](Tfrm_InsertDoc& Card) { Card.ButtonSaveDocClick(); };
    DocumentCardLinks().RemindNumber = [](Tfrm_InsertDoc& Card) { Card.cxButton_max_nClick(); };
}

} // namespace documents
