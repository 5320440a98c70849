// The Process page's texts, formatted from plain numbers.
#include "pages/process/process_text.h"

SIZE_T HeapBytesToKB(SIZE_T bytes)
{
    return bytes >> 10;
}

void FormatProcessId(WCHAR* pszText, DWORD dwProcessId)
{
    wsprintfW(pszText, TEXT("%08X"), dwProcessId);
}

void FormatThreadCount(WCHAR* pszText, DWORD cntThreads)
{
    wsprintfW(pszText, TEXT("%d"), (int)cntThreads);
}

void FormatProcessMemoryText(WCHAR* pszText, SIZE_T heapBytes)
{
    wsprintfW(pszText, TEXT("Memory used %dKB"), (int)HeapBytesToKB(heapBytes));
}
