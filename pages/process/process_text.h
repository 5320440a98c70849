// The Process page's texts: a row's id and thread count, and the memory line of the selected
// process.
#pragma once

#include "platform/win32.h"

#define PROCESS_ROW_TEXT_LENGTH 256
#define PROCESS_MEMORY_TEXT_LENGTH 128

// Whole kilobytes of a byte count, rounded down.
SIZE_T HeapBytesToKB(SIZE_T bytes);

// "%08X": eight upper-case hexadecimal digits with leading zeros. pszText holds at least
// PROCESS_ROW_TEXT_LENGTH characters.
void FormatProcessId(WCHAR* pszText, DWORD dwProcessId);
// "%d". pszText holds at least PROCESS_ROW_TEXT_LENGTH characters.
void FormatThreadCount(WCHAR* pszText, DWORD cntThreads);
// "Memory used %dKB". pszText holds at least PROCESS_MEMORY_TEXT_LENGTH characters.
void FormatProcessMemoryText(WCHAR* pszText, SIZE_T heapBytes);
