// The Wine smoke test's probe: drives the real pelltrix.exe through Win32 calls alone, as a
// person would, and checks what it shows. Its exit code is the number of failed checks.
//   probe.exe PELLTRIX_EXE SHOTS_FOLDER   the whole run, against a Pelltrix already started
//   probe.exe --idle                      a helper process to terminate: waits ten minutes
// For a screenshot the probe creates SHOTS_FOLDER\NAME.want and waits for NAME.png, which the
// runner (tests/wine/run) takes from the X server.
#include "probe_support.h"
#include "resource.h"

#define PAGE_CPU 0
#define PAGE_PROCESS 1
#define PAGE_TASK 2
#define PAGE_COUNT 3
#define MAIN_TITLE L"Pelltrix"
#define DIALOG_CLASS L"#32770"
#define HIDDEN_START_OFFSCREEN_X (-2000)
#define HELPER_READY_EVENT L"PelltrixProbeHelperReady"

typedef struct {
    DWORD processId;
    HANDLE hProcess;  // to wait for its end and read its exit code
    HWND hwndMain;
    HWND hwndTab;
    HWND hwndPage[PAGE_COUNT];
    REMOTE remote;
} PELLTRIX;

static const WCHAR* g_pszPelltrixExe = NULL;
static const WCHAR* g_pszShots = NULL;
static WCHAR g_szProbeFolder[MAX_PATH];

// ---- Finding Pelltrix's windows ----

static BOOL CALLBACK MatchMainWindow(HWND hwnd, LPARAM lParam)
{
    WCHAR szText[64];
    GetClassNameW(hwnd, szText, 64);
    if (lstrcmpiW(szText, DIALOG_CLASS) != 0)
        return TRUE;
    GetWindowTextW(hwnd, szText, 64);
    // The warning box has the same class and caption; only the main window has the tabs.
    if (lstrcmpW(szText, MAIN_TITLE) != 0 || GetDlgItem(hwnd, IDC_TAB) == NULL)
        return TRUE;
    *(HWND*)lParam = hwnd;
    return FALSE;
}

static HWND FindMainWindow(void)
{
    HWND hwnd = NULL;
    EnumWindows(MatchMainWindow, (LPARAM)&hwnd);
    return hwnd;
}

static BOOL CALLBACK MatchPage(HWND hwnd, LPARAM lParam)
{
    PELLTRIX* pPelltrix = (PELLTRIX*)lParam;
    if (GetDlgItem(hwnd, IDC_CPUTEXT) != NULL)
        pPelltrix->hwndPage[PAGE_CPU] = hwnd;
    else if (GetDlgItem(hwnd, IDC_PROCESSLIST) != NULL)
        pPelltrix->hwndPage[PAGE_PROCESS] = hwnd;
    else if (GetDlgItem(hwnd, IDC_TASKLIST) != NULL)
        pPelltrix->hwndPage[PAGE_TASK] = hwnd;
    return TRUE;
}

static BOOL FoundMainWithPages(void* context)
{
    PELLTRIX* pPelltrix = (PELLTRIX*)context;
    pPelltrix->hwndMain = FindMainWindow();
    if (pPelltrix->hwndMain == NULL)
        return FALSE;
    pPelltrix->hwndTab = GetDlgItem(pPelltrix->hwndMain, IDC_TAB);
    ZeroMemory(pPelltrix->hwndPage, sizeof(pPelltrix->hwndPage));
    EnumChildWindows(pPelltrix->hwndTab, MatchPage, (LPARAM)pPelltrix);
    LRESULT tabs = 0;
    return pPelltrix->hwndPage[PAGE_CPU] != NULL && pPelltrix->hwndPage[PAGE_PROCESS] != NULL &&
           pPelltrix->hwndPage[PAGE_TASK] != NULL && SendWithin(pPelltrix->hwndTab, TCM_GETITEMCOUNT, 0, 0, &tabs) &&
           tabs == PAGE_COUNT;
}

// Finds the running Pelltrix (visible or not) and opens what the probe needs of its process.
static BOOL AttachPelltrix(PELLTRIX* pPelltrix)
{
    ZeroMemory(pPelltrix, sizeof(*pPelltrix));
    if (!WaitUntil(FoundMainWithPages, pPelltrix, PROBE_WAIT_MS)) {
        Fail(L"no main window of class %s titled \"%s\" with its three pages", DIALOG_CLASS, MAIN_TITLE);
        return FALSE;
    }
    GetWindowThreadProcessId(pPelltrix->hwndMain, &pPelltrix->processId);
    pPelltrix->hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pPelltrix->processId);
    if (pPelltrix->hProcess == NULL || !OpenRemote(pPelltrix->processId, &pPelltrix->remote)) {
        Fail(L"cannot open Pelltrix's process %u (error %u)", pPelltrix->processId, GetLastError());
        return FALSE;
    }
    Log(L"Pelltrix: process %u, main window %p", pPelltrix->processId, pPelltrix->hwndMain);
    return TRUE;
}

static void DetachPelltrix(PELLTRIX* pPelltrix)
{
    CloseRemote(&pPelltrix->remote);
    if (pPelltrix->hProcess != NULL)
        CloseHandle(pPelltrix->hProcess);
    pPelltrix->hProcess = NULL;
}

static HWND Control(PELLTRIX* pPelltrix, int iPage, int id)
{
    return GetDlgItem(pPelltrix->hwndPage[iPage], id);
}

// ---- Waiting for conditions ----

static BOOL IsVisible(void* context)
{
    return IsWindowVisible((HWND)context);
}

static BOOL IsHidden(void* context)
{
    return !IsWindowVisible((HWND)context);
}

static BOOL IsGone(void* context)
{
    return !IsWindow((HWND)context);
}

static BOOL HasEnded(void* context)
{
    return WaitForSingleObject((HANDLE)context, 0) == WAIT_OBJECT_0;
}

typedef struct {
    PELLTRIX* pPelltrix;
    int iPage;
} PAGE_CHOICE;

static BOOL OnlyPageShown(void* context)
{
    PAGE_CHOICE* pChoice = (PAGE_CHOICE*)context;
    for (int iPage = 0; iPage < PAGE_COUNT; ++iPage)
        if ((IsWindowVisible(pChoice->pPelltrix->hwndPage[iPage]) != FALSE) != (iPage == pChoice->iPage))
            return FALSE;
    return TRUE;
}

static BOOL ShowPage(PELLTRIX* pPelltrix, int iPage)
{
    PAGE_CHOICE choice = {pPelltrix, iPage};
    if (!ClickTab(&pPelltrix->remote, pPelltrix->hwndTab, iPage) || !WaitUntil(OnlyPageShown, &choice, PROBE_WAIT_MS)) {
        Fail(L"a click on tab %d does not show that page alone", iPage);
        return FALSE;
    }
    return TRUE;
}

typedef struct {
    PELLTRIX* pPelltrix;
    HWND hList;
    const WCHAR* pszText;  // a row with this first column
    LPARAM lParam;         // or, with no text, a row with this item data
    BOOL bWanted;          // wait for the row to be there, or to be gone
    int iRow;
} ROW_WAIT;

static BOOL RowAsWanted(void* context)
{
    ROW_WAIT* pWait = (ROW_WAIT*)context;
    REMOTE* pRemote = &pWait->pPelltrix->remote;
    pWait->iRow = pWait->pszText != NULL ? FindListRowByText(pRemote, pWait->hList, pWait->pszText)
                                         : FindListRowByParam(pRemote, pWait->hList, pWait->lParam);
    return (pWait->iRow != -1) == (pWait->bWanted != FALSE);
}

// Waits until a row is there (bWanted) or gone; its index, or -1.
static int WaitForRow(PELLTRIX* pPelltrix, HWND hList, const WCHAR* pszText, LPARAM lParam, BOOL bWanted)
{
    ROW_WAIT wait = {pPelltrix, hList, pszText, lParam, bWanted, -1};
    if (!WaitUntil(RowAsWanted, &wait, PROBE_WAIT_MS)) {
        if (pszText != NULL)
            Fail(L"the row \"%s\" is %s", pszText, bWanted ? L"missing" : L"still there");
        else
            Fail(L"the row of %u is %s", (DWORD)lParam, bWanted ? L"missing" : L"still there");
        return -1;
    }
    return wait.iRow;
}

static void LogRows(PELLTRIX* pPelltrix, HWND hList, int cColumns)
{
    int count = ListRowCount(hList);
    Log(L"  %d rows", count);
    for (int iRow = 0; iRow < count; ++iRow) {
        WCHAR szLine[800];
        szLine[0] = 0;
        for (int iColumn = 0; iColumn < cColumns; ++iColumn) {
            WCHAR szCell[256];
            ReadListText(&pPelltrix->remote, hList, iRow, iColumn, szCell, 256);
            lstrcatW(szLine, iColumn == 0 ? L"  | " : L" | ");
            lstrcatW(szLine, szCell);
        }
        LPARAM lParam = 0;
        int iImage = -1;
        ReadListItem(&pPelltrix->remote, hList, iRow, &lParam, &iImage);
        Log(L"%s  (item data %p, image %d)", szLine, (void*)lParam, iImage);
    }
}

// Presses a push button as a click does; the procedure it runs may open a modal box, so the
// click is posted.
static BOOL PressButton(HWND hButton)
{
    return hButton != NULL && PostMessageW(hButton, BM_CLICK, 0, 0);
}

// Asks the runner for a screenshot and waits for it; lets Pelltrix paint first.
static void TakeScreenshot(PELLTRIX* pPelltrix, const WCHAR* pszName)
{
    SendWithin(pPelltrix->hwndMain, WM_NULL, 0, 0, NULL);
    PumpFor(700);
    WCHAR szWant[MAX_PATH];
    wsprintfW(szWant, L"%s\\%s.want", g_pszShots, pszName);
    HANDLE hFile = CreateFileW(szWant, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE) {
        Fail(L"cannot ask for the screenshot %s", szWant);
        return;
    }
    CloseHandle(hFile);
    DWORD dwStart = GetTickCount();
    WCHAR szShot[MAX_PATH];
    wsprintfW(szShot, L"%s\\%s.png", g_pszShots, pszName);
    while (GetFileAttributesW(szShot) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - dwStart > PROBE_WAIT_MS) {
            Fail(L"no screenshot %s", szShot);
            return;
        }
        PumpFor(100);
    }
    Log(L"screenshot %s", szShot);
}

// ---- The CPU page ----

// Reads an unsigned decimal number at *ppsz and moves past it; FALSE when there is none.
static BOOL ReadNumber(const WCHAR** ppsz, DWORD* pValue)
{
    const WCHAR* psz = *ppsz;
    if (*psz < L'0' || *psz > L'9')
        return FALSE;
    DWORD value = 0;
    while (*psz >= L'0' && *psz <= L'9')
        value = value * 10 + (DWORD)(*psz++ - L'0');
    *pValue = value;
    *ppsz = psz;
    return TRUE;
}

static BOOL SkipText(const WCHAR** ppsz, const WCHAR* pszExpected)
{
    int cch = lstrlenW(pszExpected);
    if (CompareStringW(LOCALE_INVARIANT, 0, *ppsz, cch, pszExpected, cch) != CSTR_EQUAL)
        return FALSE;
    *ppsz += cch;
    return TRUE;
}

// "CPU time<TAB>n%<CR><LF>Memory used<TAB>n<unit>/n<unit>" with figures, not the template's
// placeholders.
static BOOL ParseCpuText(const WCHAR* pszText, DWORD* pLoad)
{
    const WCHAR* psz = pszText;
    DWORD used = 0;
    DWORD total = 0;
    if (!SkipText(&psz, L"CPU time\t") || !ReadNumber(&psz, pLoad) || !SkipText(&psz, L"%\r\nMemory used\t") ||
        !ReadNumber(&psz, &used))
        return FALSE;
    while (*psz != 0 && *psz != L'/')
        ++psz;
    return *psz == L'/' && (++psz, ReadNumber(&psz, &total)) && *pLoad <= 100;
}

typedef struct {
    HWND hText;
    WCHAR szText[256];
    DWORD load;
} CPU_TEXT;

static BOOL CpuTextHasFigures(void* context)
{
    CPU_TEXT* pCpu = (CPU_TEXT*)context;
    pCpu->szText[0] = 0;
    SendWithin(pCpu->hText, WM_GETTEXT, 256, (LPARAM)pCpu->szText, NULL);
    return ParseCpuText(pCpu->szText, &pCpu->load);
}

static void CheckCpuPage(PELLTRIX* pPelltrix)
{
    Log(L"== CPU page");
    ShowPage(pPelltrix, PAGE_CPU);
    CPU_TEXT cpu;
    ZeroMemory(&cpu, sizeof(cpu));
    cpu.hText = Control(pPelltrix, PAGE_CPU, IDC_CPUTEXT);
    if (!WaitUntil(CpuTextHasFigures, &cpu, PROBE_WAIT_MS))
        Fail(L"the CPU text has no figures: \"%s\"", cpu.szText);
    else
        Log(L"  CPU text: \"%s\" (load %u%%)", cpu.szText, cpu.load);
    TakeScreenshot(pPelltrix, L"cpu");
}

// ---- The Process page: rows, and Terminate on a helper ----

typedef struct {
    PELLTRIX* pPelltrix;
    HWND hList;
    DWORD processId;
    WCHAR szName[256];
    WCHAR szId[64];
} PROCESS_ROW;

// Reads the process's row whole: rows are inserted at the top at every tick, so a row's index
// is only trusted when it still holds the process after its cells were read.
static BOOL ReadProcessRow(void* context)
{
    PROCESS_ROW* pRow = (PROCESS_ROW*)context;
    REMOTE* pRemote = &pRow->pPelltrix->remote;
    int iRow = FindListRowByParam(pRemote, pRow->hList, (LPARAM)pRow->processId);
    LPARAM lParam = 0;
    return iRow != -1 && ReadListText(pRemote, pRow->hList, iRow, 0, pRow->szName, 256) &&
           ReadListText(pRemote, pRow->hList, iRow, 1, pRow->szId, 64) &&
           ReadListItem(pRemote, pRow->hList, iRow, &lParam, NULL) && lParam == (LPARAM)pRow->processId;
}

static BOOL CheckProcessRow(PELLTRIX* pPelltrix, DWORD processId, const WCHAR* pszName)
{
    PROCESS_ROW row;
    ZeroMemory(&row, sizeof(row));
    row.pPelltrix = pPelltrix;
    row.hList = Control(pPelltrix, PAGE_PROCESS, IDC_PROCESSLIST);
    row.processId = processId;
    if (!WaitUntil(ReadProcessRow, &row, PROBE_WAIT_MS)) {
        Fail(L"no row of process %u could be read", processId);
        return FALSE;
    }
    WCHAR szExpectedId[16];
    wsprintfW(szExpectedId, L"%08X", processId);
    if (lstrcmpiW(row.szName, pszName) != 0 || lstrcmpW(row.szId, szExpectedId) != 0) {
        Fail(L"the row of process %u reads \"%s\" \"%s\", not \"%s\" \"%s\"", processId, row.szName, row.szId, pszName,
             szExpectedId);
        return FALSE;
    }
    return TRUE;
}

typedef struct {
    PELLTRIX* pPelltrix;
    HWND hwndBox;
} WARNING_WAIT;

static BOOL WarningShown(void* context)
{
    WARNING_WAIT* pWait = (WARNING_WAIT*)context;
    pWait->hwndBox = FindProcessWindow(pWait->pPelltrix->processId, DIALOG_CLASS, MAIN_TITLE, pWait->pPelltrix->hwndMain);
    return pWait->hwndBox != NULL && HasChildText(pWait->hwndBox, L"After ending a process");
}

// Presses Terminate and answers the warning with the button given; FALSE when no warning came.
static BOOL TerminateAndAnswer(PELLTRIX* pPelltrix, int idAnswer)
{
    WARNING_WAIT wait = {pPelltrix, NULL};
    if (!PressButton(Control(pPelltrix, PAGE_PROCESS, IDC_TERMINATE)) || !WaitUntil(WarningShown, &wait, PROBE_WAIT_MS)) {
        Fail(L"Terminate shows no warning");
        return FALSE;
    }
    if (!PressButton(GetDlgItem(wait.hwndBox, idAnswer)) || !WaitUntil(IsGone, wait.hwndBox, PROBE_WAIT_MS)) {
        Fail(L"the warning does not close on button %d", idAnswer);
        return FALSE;
    }
    // The page has run the rest of its command once it answers again.
    SendWithin(pPelltrix->hwndPage[PAGE_PROCESS], WM_NULL, 0, 0, NULL);
    return TRUE;
}

// Starts the helper and waits until its own code runs. Wine lists a process that is still
// starting with an empty name, and a row keeps the name of its first snapshot: the helper is
// started while the Process page is hidden (no snapshots) and shown to it once it runs.
static HANDLE StartHelper(PELLTRIX* pPelltrix, DWORD* pHelperId)
{
    ShowPage(pPelltrix, PAGE_CPU);
    HANDLE hReady = CreateEventW(NULL, TRUE, FALSE, HELPER_READY_EVENT);
    WCHAR szCommand[MAX_PATH + 16];
    wsprintfW(szCommand, L"\"%s\\probe.exe\" --idle", g_szProbeFolder);
    HANDLE hHelper = StartProgram(szCommand, pHelperId);
    if (hHelper == NULL)
        Fail(L"cannot start the helper (error %u)", GetLastError());
    else if (hReady == NULL || WaitForSingleObject(hReady, PROBE_WAIT_MS) != WAIT_OBJECT_0)
        Fail(L"the helper did not start");
    if (hReady != NULL)
        CloseHandle(hReady);
    ShowPage(pPelltrix, PAGE_PROCESS);
    return hHelper;
}

static void CheckTerminate(PELLTRIX* pPelltrix)
{
    Log(L"== Terminate on a helper process");
    DWORD helperId = 0;
    HANDLE hHelper = StartHelper(pPelltrix, &helperId);
    if (hHelper == NULL)
        return;
    HWND hList = Control(pPelltrix, PAGE_PROCESS, IDC_PROCESSLIST);
    if (CheckProcessRow(pPelltrix, helperId, L"probe.exe")) {
        int iRow = FindListRowByParam(&pPelltrix->remote, hList, (LPARAM)helperId);
        if (!SelectListRowRemote(&pPelltrix->remote, hList, iRow))
            Fail(L"cannot select the helper's row");
        TerminateAndAnswer(pPelltrix, IDCANCEL);
        if (WaitForSingleObject(hHelper, 0) != WAIT_TIMEOUT)
            Fail(L"Cancel in the warning ended the helper");
        // The selection may have moved with the ticks while the box was open: select again.
        iRow = FindListRowByParam(&pPelltrix->remote, hList, (LPARAM)helperId);
        SelectListRowRemote(&pPelltrix->remote, hList, iRow);
        if (TerminateAndAnswer(pPelltrix, IDOK)) {
            if (!WaitUntil(HasEnded, hHelper, PROBE_WAIT_MS)) {
                Fail(L"OK in the warning did not end the helper");
            } else {
                DWORD dwExit = 0;
                GetExitCodeProcess(hHelper, &dwExit);
                Log(L"  the helper ended (exit code %u)", dwExit);
                WaitForRow(pPelltrix, hList, NULL, (LPARAM)helperId, FALSE);
            }
        }
    }
    TerminateProcess(hHelper, 1);
    CloseHandle(hHelper);
}

static void CheckProcessPage(PELLTRIX* pPelltrix)
{
    Log(L"== Process page");
    ShowPage(pPelltrix, PAGE_PROCESS);
    CheckProcessRow(pPelltrix, pPelltrix->processId, L"pelltrix.exe");
    // The probe started after Pelltrix's first fill: its row comes with a tick.
    CheckProcessRow(pPelltrix, GetCurrentProcessId(), L"probe.exe");
    LogRows(pPelltrix, Control(pPelltrix, PAGE_PROCESS, IDC_PROCESSLIST), 3);
    WCHAR szMemory[128];
    szMemory[0] = 0;
    SendWithin(Control(pPelltrix, PAGE_PROCESS, IDC_PROCMEM), WM_GETTEXT, 128, (LPARAM)szMemory, NULL);
    Log(L"  memory line: \"%s\"", szMemory);
    TakeScreenshot(pPelltrix, L"process");
    CheckTerminate(pPelltrix);
}

// ---- The Task page, beside a window that does not answer ----

typedef struct {
    DWORD processId;
    HWND hwnd;
} HUNG_WAIT;

static BOOL HungWindowShown(void* context)
{
    HUNG_WAIT* pWait = (HUNG_WAIT*)context;
    pWait->hwnd = FindProcessWindow(pWait->processId, L"PelltrixProbeNotAnswering", L"Not answering", NULL);
    return pWait->hwnd != NULL;
}

// Starts hung_window.exe, another program whose window stops answering, and waits for its
// window; its process handle, or NULL.
static HANDLE StartHungProgram(HWND* phwnd)
{
    WCHAR szCommand[MAX_PATH + 16];
    wsprintfW(szCommand, L"\"%s\\hung_window.exe\"", g_szProbeFolder);
    HUNG_WAIT wait = {0, NULL};
    HANDLE hProcess = StartProgram(szCommand, &wait.processId);
    if (hProcess == NULL || !WaitUntil(HungWindowShown, &wait, PROBE_WAIT_MS))
        Fail(L"hung_window.exe showed no window");
    *phwnd = wait.hwnd;
    return hProcess;
}

static int g_cCloseRequests = 0;

static LRESULT CALLBACK ProbeWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CLOSE)
        ++g_cCloseRequests;
    return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

static HWND MakeProbeWindow(const WCHAR* pszTitle, int y)
{
    WNDCLASSW windowClass;
    ZeroMemory(&windowClass, sizeof(windowClass));
    windowClass.lpfnWndProc = ProbeWindowProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"PelltrixProbeWindow";
    RegisterClassW(&windowClass);
    HWND hwnd = CreateWindowExW(0, L"PelltrixProbeWindow", pszTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 445, y, 190,
                                100, NULL, NULL, GetModuleHandleW(NULL), NULL);
    // A small icon of its own, which WM_GETICON answers.
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, (LPARAM)LoadIconW(NULL, IDI_INFORMATION));
    return hwnd;
}

static int TaskRowImage(PELLTRIX* pPelltrix, HWND hList, int iRow)
{
    LPARAM lParam = 0;
    int iImage = -1;
    ReadListItem(&pPelltrix->remote, hList, iRow, &lParam, &iImage);
    return iImage;
}

static BOOL IsForeground(void* context)
{
    return GetForegroundWindow() == (HWND)context;
}

static BOOL HasCloseRequest(void* context)
{
    return g_cCloseRequests > 0;
}

// Starts Pelltrix again: the second instance shows the first one's window and ends with 0.
static void CheckSecondStart(PELLTRIX* pPelltrix)
{
    WCHAR szCommand[MAX_PATH + 8];
    wsprintfW(szCommand, L"\"%s\"", g_pszPelltrixExe);
    HANDLE hSecond = StartProgram(szCommand, NULL);
    if (hSecond == NULL) {
        Fail(L"cannot start Pelltrix a second time (error %u)", GetLastError());
        return;
    }
    DWORD dwExit = 1;
    if (!WaitUntil(HasEnded, hSecond, PROBE_WAIT_MS) || !GetExitCodeProcess(hSecond, &dwExit) || dwExit != 0)
        Fail(L"the second start did not end with exit code 0 (%u)", dwExit);
    CloseHandle(hSecond);
    if (!WaitUntil(IsVisible, pPelltrix->hwndMain, PROBE_WAIT_MS))
        Fail(L"the second start did not show the first one's window");
    else
        Log(L"  a second start showed the first window and ended with 0");
}

// The Task page beside another program's window that does not answer; FALSE when the page
// stopped refreshing.
static BOOL CheckTaskPage(PELLTRIX* pPelltrix, HWND hwndNotAnswering)
{
    Log(L"== Task page beside a window that does not answer");
    HWND hList = Control(pPelltrix, PAGE_TASK, IDC_TASKLIST);
    HWND hwndProbe = MakeProbeWindow(L"Probe window", 20);
    ShowPage(pPelltrix, PAGE_TASK);
    int iHung = WaitForRow(pPelltrix, hList, L"Not answering", 0, TRUE);
    int iProbe = WaitForRow(pPelltrix, hList, L"Probe window", 0, TRUE);
    WaitForRow(pPelltrix, hList, MAIN_TITLE, 0, TRUE);
    // Wine passes no WM_GETICON between processes (its icon handles are per process): every
    // other program's row has the default image, the list's first, whether it answers or not.
    if (iHung != -1 && iProbe != -1)
        Log(L"  images: the window that does not answer %d, the probe window %d", TaskRowImage(pPelltrix, hList, iHung),
            TaskRowImage(pPelltrix, hList, iProbe));
    // The page goes on refreshing: a window opened now gets its row at a later tick.
    HWND hwndLater = MakeProbeWindow(L"Later window", 140);
    BOOL bRefreshing = WaitForRow(pPelltrix, hList, L"Later window", 0, TRUE) != -1;
    LogRows(pPelltrix, hList, 1);
    TakeScreenshot(pPelltrix, L"task");
    if (!bRefreshing) {
        Fail(L"the Task page stopped refreshing");
        DestroyWindow(hwndLater);
        DestroyWindow(hwndProbe);
        return FALSE;
    }

    Log(L"== Switch, a second start, Close");
    int iRow = FindListRowByText(&pPelltrix->remote, hList, L"Probe window");
    if (!SelectListRowRemote(&pPelltrix->remote, hList, iRow) || !PressButton(Control(pPelltrix, PAGE_TASK, IDC_SWITCH)))
        Fail(L"cannot press Switch on the probe window's row");
    if (!WaitUntil(IsHidden, pPelltrix->hwndMain, PROBE_WAIT_MS))
        Fail(L"Switch did not hide the main window");
    if (!WaitUntil(IsForeground, hwndProbe, PROBE_WAIT_MS))
        Fail(L"Switch did not bring the probe window to the front");
    CheckSecondStart(pPelltrix);

    WaitUntil(IsVisible, pPelltrix->hwndPage[PAGE_TASK], PROBE_WAIT_MS);
    iRow = FindListRowByText(&pPelltrix->remote, hList, L"Probe window");
    if (!SelectListRowRemote(&pPelltrix->remote, hList, iRow) || !PressButton(Control(pPelltrix, PAGE_TASK, IDC_CLOSETASK)))
        Fail(L"cannot press Close on the probe window's row");
    if (!WaitUntil(HasCloseRequest, NULL, PROBE_WAIT_MS) || !WaitUntil(IsGone, hwndProbe, PROBE_WAIT_MS))
        Fail(L"Close did not close the probe window");
    WaitForRow(pPelltrix, hList, L"Probe window", 0, FALSE);
    if (FindListRowByText(&pPelltrix->remote, hList, L"Not answering") == -1)
        Fail(L"the window that does not answer lost its row");
    if (!IsWindow(hwndNotAnswering))
        Fail(L"the window that does not answer is gone");
    DestroyWindow(hwndLater);
    return TRUE;
}

// ---- About box, hidden start ----

typedef struct {
    DWORD processId;
    HWND hwndAbout;
} ABOUT_WAIT;

static BOOL AboutShown(void* context)
{
    ABOUT_WAIT* pWait = (ABOUT_WAIT*)context;
    pWait->hwndAbout = FindProcessWindow(pWait->processId, DIALOG_CLASS, L"About Pelltrix...", NULL);
    return pWait->hwndAbout != NULL && HasChildText(pWait->hwndAbout, L"Pelltrix Version");
}

static void CheckAboutBox(PELLTRIX* pPelltrix)
{
    Log(L"== About box");
    ABOUT_WAIT wait = {pPelltrix->processId, NULL};
    // WM_HELP carries a pointer, so it cannot be posted; the send returns only once the modal
    // About box closes, so it is left to time out.
    HELPINFO help;
    ZeroMemory(&help, sizeof(help));
    help.cbSize = sizeof(help);
    help.iContextType = HELPINFO_WINDOW;
    help.hItemHandle = pPelltrix->hwndMain;
    DWORD_PTR dwIgnored = 0;
    SendMessageTimeoutW(pPelltrix->hwndMain, WM_HELP, 0, (LPARAM)&help, SMTO_NORMAL, 1000, &dwIgnored);
    if (!WaitUntil(AboutShown, &wait, PROBE_WAIT_MS)) {
        Fail(L"WM_HELP did not open the About box");
        return;
    }
    TakeScreenshot(pPelltrix, L"about");
    if (!PostMessageW(wait.hwndAbout, WM_CLOSE, 0, 0) || !WaitUntil(IsGone, wait.hwndAbout, PROBE_WAIT_MS))
        Fail(L"the About box does not close");
}

// Closes Pelltrix through its main window and checks that it ends with exit code 0.
static void ClosePelltrix(PELLTRIX* pPelltrix)
{
    DWORD dwExit = 1;
    if (!PostMessageW(pPelltrix->hwndMain, WM_CLOSE, 0, 0) || !WaitUntil(HasEnded, pPelltrix->hProcess, PROBE_WAIT_MS) ||
        !GetExitCodeProcess(pPelltrix->hProcess, &dwExit) || dwExit != 0)
        Fail(L"closing the main window did not end Pelltrix with exit code 0 (%u)", dwExit);
    else
        Log(L"  closed: exit code 0");
    DetachPelltrix(pPelltrix);
}

static BOOL HiddenStartDone(void* context)
{
    PELLTRIX* pPelltrix = (PELLTRIX*)context;
    RECT rc;
    // Hidden, and put back in its place once the hidden start's timer has run.
    return !IsWindowVisible(pPelltrix->hwndMain) && GetWindowRect(pPelltrix->hwndMain, &rc) &&
           rc.left != HIDDEN_START_OFFSCREEN_X;
}

static void CheckHiddenStart(void)
{
    Log(L"== Hidden start with -m");
    WCHAR szCommand[MAX_PATH + 8];
    wsprintfW(szCommand, L"\"%s\" -m", g_pszPelltrixExe);
    HANDLE hStarted = StartProgram(szCommand, NULL);
    if (hStarted == NULL) {
        Fail(L"cannot start Pelltrix with -m (error %u)", GetLastError());
        return;
    }
    CloseHandle(hStarted);
    PELLTRIX pelltrix;
    if (!AttachPelltrix(&pelltrix))
        return;
    if (!WaitUntil(HiddenStartDone, &pelltrix, PROBE_WAIT_MS))
        Fail(L"-m did not leave the main window hidden");
    else
        Log(L"  started hidden");
    TakeScreenshot(&pelltrix, L"hidden");
    CheckSecondStart(&pelltrix);
    ClosePelltrix(&pelltrix);
}

// ---- The run ----

static void RememberProbeFolder(void)
{
    GetModuleFileNameW(NULL, g_szProbeFolder, MAX_PATH);
    WCHAR* pszSlash = g_szProbeFolder;
    for (WCHAR* psz = g_szProbeFolder; *psz != 0; ++psz)
        if (*psz == L'\\' || *psz == L'/')
            pszSlash = psz;
    *pszSlash = 0;
}

static int RunProbe(void)
{
    RememberProbeFolder();
    PELLTRIX pelltrix;
    if (!AttachPelltrix(&pelltrix))
        return Failures();

    HWND hwndNotAnswering = NULL;
    HANDLE hHung = StartHungProgram(&hwndNotAnswering);

    CheckCpuPage(&pelltrix);
    CheckProcessPage(&pelltrix);
    // A Pelltrix that stopped refreshing would fail every later step only after its waits.
    if (CheckTaskPage(&pelltrix, hwndNotAnswering)) {
        CheckAboutBox(&pelltrix);
        ClosePelltrix(&pelltrix);
        CheckHiddenStart();
    } else {
        TerminateProcess(pelltrix.hProcess, 1);
        DetachPelltrix(&pelltrix);
    }

    if (hHung != NULL) {
        TerminateProcess(hHung, 0);
        CloseHandle(hHung);
    }
    Log(L"== %d failures", Failures());
    return Failures();
}

int wmain(int argc, WCHAR** argv)
{
    if (argc == 2 && lstrcmpW(argv[1], L"--idle") == 0) {
        HANDLE hReady = OpenEventW(EVENT_MODIFY_STATE, FALSE, HELPER_READY_EVENT);
        if (hReady != NULL)
            SetEvent(hReady);
        Sleep(10 * 60 * 1000);
        return 3;
    }
    if (argc != 3) {
        Log(L"usage: probe.exe PELLTRIX_EXE SHOTS_FOLDER | probe.exe --idle");
        return 100;
    }
    g_pszPelltrixExe = argv[1];
    g_pszShots = argv[2];
    return RunProbe();
}
