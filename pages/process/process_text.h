// The Process page's texts: a row's id and thread count, and the memory line of the selected
// process.
#pragma once

#include "platform/win32.h"

#define PROCESS_ROW_TEXT_LENGTH 256
#define PROCESS_MEMORY_TEXT_LENGTH 128

// Units of the memory line, smallest first.
#define MEMORY_UNIT_KB 0
#define MEMORY_UNIT_MB 1
#define MEMORY_UNIT_GB 2
#define MEMORY_UNIT_COUNT 3

// Whole units (kilobytes, megabytes or gigabytes) of a byte count, rounded down.
SIZE_T HeapBytesInUnit(SIZE_T bytes, int nUnit);

// "%08X": eight upper-case hexadecimal digits with leading zeros. pszText holds at least
// PROCESS_ROW_TEXT_LENGTH characters.
void FormatProcessId(WCHAR* pszText, DWORD dwProcessId);
// "%d". pszText holds at least PROCESS_ROW_TEXT_LENGTH characters.
void FormatThreadCount(WCHAR* pszText, DWORD cntThreads);
// "Memory used %dKB", or %dMB or %dGB in the larger units. pszText holds at least
// PROCESS_MEMORY_TEXT_LENGTH characters.
void FormatProcessMemoryText(WCHAR* pszText, SIZE_T heapBytes, int nUnit);
