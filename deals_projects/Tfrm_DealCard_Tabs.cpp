// The deal card's pages of tasks, documents, payments and attached files.
#include "Tfrm_DealCard.h"

void Tfrm_DealCard::BuildTabs() {}
