// The program's entry: the application object, the command line, the main
// window and its message loop.
#include <windows.h>

#include <cstdlib>

#include "Application.h"
#include "MainDialog.h"
#include "ModuleResources.h"
#include "Path.h"
#include "StartUp.h"
#include "Thread.h"
#include "resource.h"

namespace {

void LoadOwnVersion()
{
    VString path;
    if (VPathString(path).SetModulePath())
        appVersionInfo.Load(path.Buffer());
}

}  // namespace

// The library's own handler of an uncaught exception writes the exception's
// name to the console, which a window program lacks, and brings a name
// demangler into the program (about 50 KB); this one ends it as that one
// does, without the report.
namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // A settings file too large for memory is caught as such.
    PrepareThreadForThrows();
    VApplication application;
    application.Init(instance, showCommand);
    VResourceString title;
    application.title.Assign(title.Load(IDS_APP_TITLE));
    LoadOwnVersion();

    VString programPath;
    VPathString(programPath).SetModulePath();
    const StartOptions options = ParseArguments(SystemArguments(), programPath.String());
    VCtl3DLibrary controls3D;
    if (!options.skip3DControls)
        controls3D.Load();

    return RunMainWindow(options, showCommand);
}
