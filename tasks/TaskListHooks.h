#pragma once
namespace tasks {
// The creation hooks of the reference-list windows of tasks, messages and contact persons.
void InstallReferenceListWindows();
}
