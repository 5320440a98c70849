// The command line as WinMain receives it: what follows the program's name.
#pragma once

#include "platform/win32.h"

// Skips the program's name (blanks inside double quotes belong to it) and the blanks after it.
LPWSTR SkipProgramName(LPWSTR pszCommandLine);
