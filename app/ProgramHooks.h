#pragma once
// The one place that knows every module: the start-up installation of each module's
// window hooks and services into the core's neighbour services (NeighbourServices.h).
// main() runs it once after the long-lived windows are made; the hooks test runs the
// same function, so a window hooked only in tests cannot pass for a hooked one.

// Installs the creation hook of every built window and the modules' entry points.
void InstallProgramHooks();
