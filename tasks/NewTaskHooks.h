#pragma once
namespace tasks {
// The creation hooks of the new task dialog, the task-type picker, the next-task
// offer, the reschedule window and the reschedule history, and card form 5's factory.
void InstallNewTaskWindows();
}
