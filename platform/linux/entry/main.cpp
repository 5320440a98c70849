// The process entry of the Linux build: opens the display, builds the UTF-16 command line and
// the instance handle, runs WinMain on this thread and exits with its result.
#include <malloc.h>

#include <cstdio>
#include <string>

#include "../../win32.h"
#include "../common/text.h"
#include "../display/display.h"
#include "../gdi/typeface.h"
#include "../resource/module.h"
#include "../system/ui_thread.h"
#include "../user/termination.h"

int main(int argc, char** argv)
{
    // One malloc arena: the threads beside the UI thread allocate next to nothing, and an
    // arena of their own would keep its pages after they end.
    mallopt(M_ARENA_MAX, 1);
    gdi::PrepareTypefaces();  // while the display opens
    std::string why;
    if (!display::Open(&why)) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "program", why.c_str());
        return 1;
    }
    sys::SetUiThread();
    user::HandleTerminationRequests();

    // What follows the program name, as one line: the arguments joined by single spaces.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::u16string commandLine = common::ToUtf16(line);

    return WinMain(resource::ExecutableModule(), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
