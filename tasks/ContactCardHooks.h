#pragma once
namespace tasks {
// The creation hook of the contact person card.
void InstallContactCardWindows();
}
