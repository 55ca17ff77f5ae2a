#pragma once
namespace tasks {
// The creation hooks of the new contact person dialog, the contact person pick list and
// the name entry of a new counterparty's contact person.
void InstallContactPersonDialogs();
}
