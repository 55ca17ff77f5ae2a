// The task card's pages other than "ОБЩЕЕ": each is created into its container and
// registered with the card, which tells it when it is shown, when the caller's row
// moves, what the rights display said and when the card closes.
#include "TTaskAddFieldsPage.h"
#include "TTaskFilesPage.h"
#include "TTaskHistoryPage.h"
#include "TTaskNotesPage.h"
#include "TTaskScriptsPage.h"
#include "Tfrm_TaskDescript.h"
#include <QLayout>

void Tfrm_TaskDescript::BuildPages()
{
    auto place = [this](QWidget* Container, TTaskPageBase* Page) {
        Container->layout()->addWidget(Page);
        RegisterPage(Page);
    };
    place(PageAddFields, new TTaskAddFieldsPage(this, PageAddFields));
    place(PageHistory, new TTaskHistoryPage(this, PageHistory));
    auto* scripts = new TTaskScriptsPage(this, PageScripts);
    place(PageScripts, scripts);
    auto* files = new TTaskFilesPage(this, PageFiles);
    place(PageFiles, files);
    auto* notes = new TTaskNotesPage(this, PageNotes);
    place(PageNotes, notes);
    // Enter in the scripts' scratch memo adds a note
    scripts->AddNote = [notes] { notes->AddClick(); };
}
