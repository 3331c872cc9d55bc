// The least a program can be: started and ended, so that the whole-program
// benchmark can tell what starting any process under the same system costs.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
