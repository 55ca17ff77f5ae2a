#pragma once
// Installs the deal card: its window hook (frm_DealCard) and card form 14's factory.
namespace deals_projects {
void InstallDealCardWindows();
}
