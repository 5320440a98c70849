// The process entry of the Windows build, in place of the C runtime's start-up code. The
// program needs nothing that code prepares (no static constructors, no stdio, no atexit, no
// thread-local data, no data imported from DLLs): only the command line after the program's
// name, the show command, and WinMain's result as the exit code.
#include "platform/win32.h"
#include "platform/windows/command_line.h"

extern "C" void PelltrixStartup(void)
{
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    int nCmdShow = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    int nExitCode = WinMain(GetModuleHandleW(NULL), NULL, SkipProgramName(GetCommandLineW()), nCmdShow);
    ExitProcess((UINT)nExitCode);
}
