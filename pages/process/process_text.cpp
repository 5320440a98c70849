// The Process page's texts, formatted from plain numbers.
#include "pages/process/process_text.h"

static const WCHAR* const g_memoryFormats[MEMORY_UNIT_COUNT] = {
    TEXT("Memory used %dKB"),
    TEXT("Memory used %dMB"),
    TEXT("Memory used %dGB"),
};

SIZE_T HeapBytesInUnit(SIZE_T bytes, int nUnit)
{
    return bytes >> (10 * (nUnit + 1));
}

void FormatProcessId(WCHAR* pszText, DWORD dwProcessId)
{
    wsprintfW(pszText, TEXT("%08X"), dwProcessId);
}

void FormatThreadCount(WCHAR* pszText, DWORD cntThreads)
{
    wsprintfW(pszText, TEXT("%d"), (int)cntThreads);
}

void FormatProcessMemoryText(WCHAR* pszText, SIZE_T heapBytes, int nUnit)
{
    wsprintfW(pszText, g_memoryFormats[nUnit], (int)HeapBytesInUnit(heapBytes, nUnit));
}
