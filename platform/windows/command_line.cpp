// The command line as WinMain receives it: what follows the program's name.
#include "platform/windows/command_line.h"

LPWSTR SkipProgramName(LPWSTR pszCommandLine)
{
    LPWSTR psz = pszCommandLine;
    BOOL bQuoted = FALSE;
    while (*psz > TEXT(' ') || (*psz != 0 && bQuoted)) {
        if (*psz == TEXT('"'))
            bQuoted = !bQuoted;
        ++psz;
    }
    while (*psz != 0 && *psz <= TEXT(' '))
        ++psz;
    return psz;
}
