// The program's module handles, held process-wide so that the foundation can
// find its own module and resources before (and without) any application
// object. The window framework's application object stores its handles here.
#pragma once

#include <windows.h>

// The instance handle of the program's own module. When none has been stored,
// the running executable's module handle is stored and answered. Never null.
HINSTANCE GetAppInstance();

// The module that holds the program's resources (string table, dialogs,
// pictures, the page's script). Defaults to GetAppInstance(). Never null.
HINSTANCE GetAppResources();

// Stores the instance handle; null forgets it (the default applies again).
void SetAppInstance(HINSTANCE instance);

// Stores the resource module; null forgets it (the default applies again).
void SetAppResources(HINSTANCE resources);
