#pragma once
namespace counterparties {
// The creation hooks of the phone and e-mail pickers.
void InstallChannelPickers();
}
