/*
 * Registers each document window under its class name with the address of its global pointer,
 * supplies the factory for card forms 8 and 9, and fills the four callbacks of DocumentCardLinks
 * with calls to the card's own methods. Until this has run those callbacks are empty, and calling
 * an empty std::function throws.
 */
#include "DocumentHooks.h"
#include "CardForms.h"
#include "DocumentCardLinks.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_ListSprRequis.h"
#include "Tfrm_ListSprTegsMsWord.h"
#include "Tfrm_Requis.h"
#include "Tfrm_SelectListSprOsnovDoc.h"
#include "Tfrm_SelectListSprOsnovDocCompany.h"
#include "Tfrm_SetTipDocument.h"
#include "Tfrm_AddTipDocument.h"
#include "Tfrm_SelectTipDocuments.h"
#include "Tfrm_UpdateTipDocument.h"
#include "Tfrm_SetDocNaOsnov.h"
#include "Tfrm_AttachFile.h"
#include "WindowHooks.h"

namespace documents {

void InstallDocumentWindows()
{
    // The string must match the template argument exactly, since windows are reached by class name
    // and the compiler cannot compare the two.
    InstallWindowHook<Tfrm_InsertDoc>(QStringLiteral("Tfrm_InsertDoc"), &frm_InsertDoc);
    // The factory does not tell the card whether 8 or 9 was asked for, and with no parent given,
    // no Qt parent will delete it.
    for (int form : {8, 9})
        InstallCardFormFactory(form, [] { return new Tfrm_InsertDoc(nullptr); });
    // These lambdas capture nothing and act on the card passed in, so several open cards can share
    // them.
    DocumentCardLinks().SaveDocument = [](Tfrm_InsertDoc& Card) { Card.ButtonSaveDocClick(); };
    DocumentCardLinks().RemindNumber = [](Tfrm_InsertDoc& Card) { Card.cxButton_max_nClick(); };
    DocumentCardLinks().PrintDocument = [](Tfrm_InsertDoc& Card) { Card.PrintDocument(); };
    DocumentCardLinks().RegisterReportFunctions = [](Tfrm_InsertDoc& Card) { Card.RegisterReportFunctions(); };
    InstallWindowHook<Tfrm_SetTipDocument>(QStringLiteral("Tfrm_SetTipDocument"), &frm_SetTipDocument);
    InstallWindowHook<Tfrm_SelectTipDocuments>(QStringLiteral("Tfrm_SelectTipDocuments"), &frm_SelectTipDocuments);
    InstallWindowHook<Tfrm_AddTipDocument>(QStringLiteral("Tfrm_AddTipDocument"), &frm_AddTipDocument);
    InstallWindowHook<Tfrm_UpdateTipDocument>(QStringLiteral("Tfrm_UpdateTipDocument"), &frm_UpdateTipDocument);
    InstallWindowHook<Tfrm_ListSprRequis>(QStringLiteral("Tfrm_ListSprRequis"), &frm_ListSprRequis);
    InstallWindowHook<Tfrm_Requis>(QStringLiteral("Tfrm_Requis"), &frm_Requis);
    InstallWindowHook<Tfrm_SelectListSprOsnovDoc>(QStringLiteral("Tfrm_SelectListSprOsnovDoc"), &frm_SelectListSprOsnovDoc);
    InstallWindowHook<Tfrm_SelectListSprOsnovDocCompany>(QStringLiteral("Tfrm_SelectListSprOsnovDocCompany"),
                                                         &frm_SelectListSprOsnovDocCompany);
    InstallWindowHook<Tfrm_SetDocNaOsnov>(QStringLiteral("Tfrm_SetDocNaOsnov"), &frm_SetDocNaOsnov);
    InstallWindowHook<Tfrm_AttachFile>(QStringLiteral("Tfrm_AttachFile"), &frm_AttachFile);
    InstallWindowHook<Tfrm_ListSprTegsMsWord>(QStringLiteral("Tfrm_ListSprTegsMsWord"), &frm_ListSprTegsMsWord);
}

} // namespace documents
