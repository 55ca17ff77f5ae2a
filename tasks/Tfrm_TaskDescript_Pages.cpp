// The task card's pages other than "ОБЩЕЕ": each is created into its container and
// registered with the card (RegisterPage). None is built yet: the containers stay empty.
#include "Tfrm_TaskDescript.h"

void Tfrm_TaskDescript::BuildPages() {}
