// The task list's rows and images: set-up, the window filter, adding rows for new windows and
// pruning the rows of windows that are gone.
#include "pages/task/task_list.h"
#include "app/app_state.h"
#include "pages/process/list_rows.h"
#include "resource.h"

#define TASK_TITLE_LENGTH 256   // a title of at most 255 characters and its terminating zero
#define TASK_CLASS_LENGTH 260
#define TASK_TITLE_PROBE 4      // enough to tell an empty title from a non-empty one
#define TASK_COLUMN_INSET 20    // the column's width at set-up is the client width less this
#define TASK_INSERT_AT 255      // beyond the last row while the list holds fewer rows
#define DEFAULT_TASK_ICON_SIZE 50
#define TASK_ICON_TIMEOUT_MS 250  // how long a window that answers slowly may take to give its icon

static HIMAGELIST g_himlTask = NULL;
// The default image's index; -1 while the list holds no default image, so that a row without
// an icon never borrows another window's image.
static int g_iDefaultTaskImage = 0;

BOOL CreateTaskImages(void)
{
    g_iDefaultTaskImage = -1;
    g_himlTask = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), ILC_MASK, 1, 1);
    if (g_himlTask == NULL)
        return FALSE;
    // Asked for at 50 x 50; the list scales it to its own size when it takes its copy.
    HICON hIcon = (HICON)LoadImageW(g_hInstance, MAKEINTRESOURCE(IDI_TASKDEFAULT), IMAGE_ICON, DEFAULT_TASK_ICON_SIZE,
                                    DEFAULT_TASK_ICON_SIZE, 0);
    if (hIcon == NULL)
        return FALSE;
    g_iDefaultTaskImage = ImageList_ReplaceIcon(g_himlTask, -1, hIcon);
    return g_iDefaultTaskImage != -1;
}

void DestroyTaskImages(HWND hList)
{
    if (g_himlTask == NULL)
        return;
    if (hList != NULL)
        SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(g_himlTask);
    g_himlTask = NULL;
}

int SetupTaskList(HWND hList)
{
    if (hList == NULL || g_himlTask == NULL)
        return 0;
    SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)g_himlTask);

    RECT rcList;
    SetRect(&rcList, 0, 0, 0, 0);
    GetClientRect(hList, &rcList);
    int cxColumn = rcList.right - TASK_COLUMN_INSET;

    LVCOLUMNW column;
    memset(&column, 0, sizeof(column));
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = cxColumn;
    column.pszText = (LPWSTR)TEXT("Task"); // read only by the control
    column.iSubItem = 0;
    if (SendMessageW(hList, LVM_INSERTCOLUMNW, 0, (LPARAM)&column) == -1)
        return 0;
    SendMessageW(hList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(cxColumn, 0));
    return 1;
}

BOOL CALLBACK EnumTaskWindowsProc(HWND window, LPARAM lParam)
{
    HWND* pSeenWindows = (HWND*)lParam;
    // One buffer for the title probe and the class name; emptied first, since a window that
    // vanished meanwhile writes nothing into it.
    WCHAR szText[TASK_CLASS_LENGTH];
    szText[0] = 0;
    GetWindowTextW(window, szText, TASK_TITLE_PROBE);
    if (!IsWindowVisible(window))
        return TRUE;
    if (szText[0] == 0)
        return TRUE;
    szText[0] = 0;
    GetClassNameW(window, szText, TASK_CLASS_LENGTH);
    if (wcscmp(szText, TEXT("DesktopExplorerWindow")) == 0)
        return TRUE;

    for (int iSlot = 0; iSlot < TASK_WINDOW_SLOTS; ++iSlot) {
        if (pSeenWindows[iSlot] == NULL) {
            pSeenWindows[iSlot] = window;
            break;
        }
    }
    return TRUE;
}

int RefreshTaskList(HWND hList)
{
    HWND seenWindows[TASK_WINDOW_SLOTS];
    memset(seenWindows, 0, sizeof(seenWindows));
    EnumWindows(EnumTaskWindowsProc, (LPARAM)seenWindows);

    // Every new window gets its row before any row is deleted.
    for (int iSlot = 0; iSlot < TASK_WINDOW_SLOTS && seenWindows[iSlot] != NULL; ++iSlot)
        AddTaskRow(hList, seenWindows[iSlot]);
    PruneTaskRows(hList, seenWindows);

    if (GetSelectedItemParam(hList) == 0)
        SelectListRow(hList, 0);
    return 1;
}

int AddTaskRow(HWND hList, HWND window)
{
    if (hList == NULL || window == NULL)
        return 0;

    LVFINDINFOW find;
    memset(&find, 0, sizeof(find));
    find.flags = LVFI_PARAM;
    find.lParam = (LPARAM)window;
    if (SendMessageW(hList, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find) != -1)
        return 0;

    WCHAR szTitle[TASK_TITLE_LENGTH];
    szTitle[0] = 0;
    GetWindowTextW(window, szTitle, TASK_TITLE_LENGTH);

    int iImage = g_iDefaultTaskImage;
    BOOL bOwnImage = FALSE;
    // Another program's window may have stopped answering: ask for its icon without waiting
    // for it, so a hung window gets the default icon and holds up neither the list nor the
    // program.
    DWORD_PTR dwIcon = 0;
    if (!SendMessageTimeoutW(window, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, TASK_ICON_TIMEOUT_MS, &dwIcon))
        dwIcon = 0;
    HICON hIcon = (HICON)dwIcon;
    if (hIcon != NULL) {
        int iAdded = ImageList_ReplaceIcon(g_himlTask, -1, hIcon);
        if (iAdded != -1) {
            iImage = iAdded;
            bOwnImage = TRUE;
        }
    }

    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = TASK_INSERT_AT;
    item.iSubItem = 0;
    item.pszText = szTitle;
    item.iImage = iImage;
    item.lParam = (LPARAM)window;
    if (SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&item) == -1) {
        // No row refers to the image just added, and it is the last one: take it back so a
        // window whose row keeps failing does not grow the list on every refresh.
        if (bOwnImage)
            ImageList_Remove(g_himlTask, iImage);
        return 0;
    }
    return 1;
}

// Reads a row's image index and item data; FALSE when the row cannot be read.
static BOOL GetTaskRow(HWND hList, int iRow, LVITEMW* pItem)
{
    memset(pItem, 0, sizeof(*pItem));
    pItem->mask = LVIF_IMAGE | LVIF_PARAM;
    pItem->iItem = iRow;
    return SendMessageW(hList, LVM_GETITEMW, 0, (LPARAM)pItem) != 0;
}

// After image iRemoved left the image list, the rows at or above it point one lower.
static void RenumberTaskImages(HWND hList, int iRemoved)
{
    for (int iRow = GetNextListRow(hList, -1); iRow != -1; iRow = GetNextListRow(hList, iRow)) {
        LVITEMW item;
        if (!GetTaskRow(hList, iRow, &item) || item.iImage < iRemoved)
            continue;
        item.iImage = ImageIndexAfterRemoval(item.iImage, iRemoved);
        SendMessageW(hList, LVM_SETITEMW, 0, (LPARAM)&item);
    }
}

int PruneTaskRows(HWND hList, const HWND* pSeenWindows)
{
    int iRow = GetNextListRow(hList, -1);
    while (iRow != -1) {
        LVITEMW item;
        // A row that cannot be read, or deleted, ends the walk rather than repeating it.
        if (!GetTaskRow(hList, iRow, &item))
            return 1;
        if (IsTaskWindowSeen(pSeenWindows, (HWND)item.lParam)) {
            iRow = GetNextListRow(hList, iRow);
            continue;
        }
        int iImage = item.iImage;
        if (!SendMessageW(hList, LVM_DELETEITEM, (WPARAM)iRow, 0))
            return 1;
        if (IsOwnTaskImage(iImage, g_iDefaultTaskImage)) {
            ImageList_Remove(g_himlTask, iImage);
            RenumberTaskImages(hList, iImage);
        }
        // Start again at the top.
        iRow = GetNextListRow(hList, -1);
    }
    return 1;
}
