// DefDlgProcW and IsDialogMessageW: the default behaviour of dialogs (the dialog procedure's
// answer and DWLP_MSGRESULT, background, focus kept across activation, the close button as
// IDCANCEL) and their keyboard interface (Tab and Shift+Tab, Escape, Enter).
// Tab moves among the tab stops of the window that holds the focus: the dialog, or a child
// dialog (a page) inside it that is no control container; from a window with no tab stop of
// its own there (the dialog itself, a tab control) it goes to the first visible tab stop
// inside the dialog, pages included, where Windows would leave the focus where it is.
// Enter presses the focused push button (its parent hears BN_CLICKED, as from a click).
// Not reproduced: arrow keys among groups, mnemonics, DM_SETDEFID.
#include <algorithm>

#include "../include/w32/gdi.h"
#include "dialog.h"
#include "focus.h"

namespace user {

namespace {

// Messages whose answer, once handled, is the dialog procedure's return value itself.
bool AnswersDirectly(UINT message)
{
    switch (message) {
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

bool CanTakeFocus(const Window* window)
{
    return window && IsReallyVisible(window) && !window->IsDisabledFlag();
}

// The dialog's controls in tab order: its children in z-order, and the children of any child
// that is itself a container of controls (WS_EX_CONTROLPARENT).
void CollectControls(const Window* parent, std::vector<Window*>* out)
{
    for (HWND hwnd : parent->children) {
        Window* child = WindowOf(hwnd);
        if (!child)
            continue;
        if (child->exStyle & WS_EX_CONTROLPARENT)
            CollectControls(child, out);
        else
            out->push_back(child);
    }
}

// The window whose tab stops Tab goes through from `focus`: the focus's parent, or the
// nearest ancestor past the control containers (WS_EX_CONTROLPARENT) on the way to the dialog.
Window* NavigationScope(Window* dialog, Window* focus)
{
    Window* scope = ParentOf(focus);
    while (scope && scope != dialog && (scope->exStyle & WS_EX_CONTROLPARENT))
        scope = ParentOf(scope);
    return scope && (scope == dialog || IsDescendant(dialog, scope)) ? scope : dialog;
}

// The first (or, going backwards, the last) visible, enabled tab stop inside `parent`, depth
// first in z-order.
Window* FirstTabStopInside(const Window* parent, bool backwards)
{
    std::vector<HWND> children = parent->children;
    if (backwards)
        std::reverse(children.begin(), children.end());
    for (HWND hwnd : children) {
        Window* child = WindowOf(hwnd);
        if (!CanTakeFocus(child))
            continue;
        bool stop = (child->style & WS_TABSTOP) != 0;
        if (stop && !backwards)
            return child;
        if (Window* inner = FirstTabStopInside(child, backwards))
            return inner;
        if (stop)
            return child;
    }
    return nullptr;
}

// Where Tab (or Shift+Tab) takes the focus from where it is.
HWND NextTabStop(Window* dialog, bool backwards)
{
    Window* focus = WindowOf(FocusWindow());
    if (focus && focus != dialog && IsDescendant(dialog, focus)) {
        Window* scope = NavigationScope(dialog, focus);
        HWND next = GetNextDlgTabItem(scope->handle, focus->handle, backwards);
        if (next)
            return next;
    }
    Window* first = FirstTabStopInside(dialog, backwards);
    return first ? first->handle : nullptr;
}

HWND RestoreFocus(Window* dialog)
{
    DialogInfo* info = DialogOf(dialog);
    Window* saved = info ? WindowOf(info->savedFocus) : nullptr;
    if (saved && IsDescendant(dialog, saved) && CanTakeFocus(saved))
        return SetFocus(saved->handle);
    HWND first = GetNextDlgTabItem(dialog->handle, nullptr, FALSE);
    if (first)
        return SetFocus(first);
    return nullptr;
}

void SaveFocus(Window* dialog)
{
    DialogInfo* info = DialogOf(dialog);
    Window* focus = WindowOf(FocusWindow());
    if (info && focus && IsDescendant(dialog, focus))
        info->savedFocus = focus->handle;
}

HWND DefaultButton(Window* dialog)
{
    std::vector<Window*> controls;
    CollectControls(dialog, &controls);
    for (Window* control : controls)
        if (CallProcedure(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return control->handle;
    return nullptr;
}

LRESULT DefaultDialogHandling(Window* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hDlg = dialog->handle;
    DialogInfo* info = DialogOf(dialog);
    switch (message) {
    case WM_ERASEBKGND: {
        auto hdc = reinterpret_cast<HDC>(wParam);
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        if (!brush)
            return 0;
        RECT client = ClientRectInClient(dialog);
        FillRect(hdc, &client, brush);
        return 1;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            SaveFocus(dialog);
        else
            RestoreFocus(dialog);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam)
            SaveFocus(dialog);
        return DefWindowProcW(hDlg, message, wParam, lParam);
    case DM_GETDEFID: {
        HWND button = DefaultButton(dialog);
        return button ? MAKELRESULT(GetDlgCtrlID(button), DC_HASDEFID) : 0;
    }
    case WM_NEXTDLGCTL: {
        HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hDlg, FocusWindow(), wParam != 0);
        if (next)
            SetFocus(next);
        return 0;
    }
    case WM_SETFONT:
        if (info)
            info->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    case WM_NCDESTROY:
        ReleaseDialogResources(dialog);
        return DefWindowProcW(hDlg, message, wParam, lParam);
    default:
        return DefWindowProcW(hDlg, message, wParam, lParam);
    }
}

}  // namespace

}  // namespace user

using namespace user;

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    UserLock lock;
    auto dialog = FindWindowRecord(hDlg);
    if (!dialog)
        return 0;
    DLGPROC procedure = nullptr;
    if (dialog->extraBytes.size() >= DWLP_USER)
        procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (procedure) {
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        INT_PTR handled = procedure(hDlg, Msg, wParam, lParam);
        // WM_INITDIALOG's answer says whether to set the focus; it gets no default handling.
        if (Msg == WM_INITDIALOG)
            return handled;
        if (handled)
            return AnswersDirectly(Msg) ? handled : dialog->destroyed ? 0 : GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
        if (dialog->destroyed)
            return 0;
    }
    return DefaultDialogHandling(dialog.get(), Msg, wParam, lParam);
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    UserLock lock;
    Window* dialog = WindowOf(hDlg);
    if (!dialog)
        return nullptr;
    std::vector<Window*> controls;
    CollectControls(dialog, &controls);
    std::vector<Window*> stops;
    for (Window* control : controls)
        if ((control->style & WS_TABSTOP) && CanTakeFocus(control))
            stops.push_back(control);
    if (stops.empty())
        return nullptr;
    auto current = std::find_if(stops.begin(), stops.end(), [&](Window* control) { return control->handle == hCtl; });
    if (current == stops.end())
        return bPrevious ? stops.back()->handle : stops.front()->handle;
    size_t index = static_cast<size_t>(current - stops.begin());
    size_t next = bPrevious ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    return stops[next]->handle;
}

BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
{
    if (!lpMsg)
        return FALSE;
    UserLock lock;
    Window* dialog = WindowOf(hDlg);
    Window* target = WindowOf(lpMsg->hwnd);
    if (!dialog || !target || (target != dialog && !IsDescendant(dialog, target)))
        return FALSE;

    if (lpMsg->message == WM_KEYDOWN) {
        LRESULT code = SendMessageW(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            switch (lpMsg->wParam) {
            case VK_TAB:
                if (code & DLGC_WANTTAB)
                    break;
                if (HWND next = NextTabStop(dialog, (GetKeyState(VK_SHIFT) & 0x8000) != 0))
                    SetFocus(next);
                return TRUE;
            case VK_ESCAPE:
                SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
                return TRUE;
            case VK_RETURN: {
                if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                    // The focused push button is pressed: its parent (a page, or the dialog)
                    // hears of it as of a click.
                    HWND button = lpMsg->hwnd;
                    if (IsWindowEnabled(button))
                        SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                                     reinterpret_cast<LPARAM>(button));
                    return TRUE;
                }
                int id = IDOK;
                LRESULT defaultId = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
                if (HIWORD(defaultId) == DC_HASDEFID)
                    id = LOWORD(defaultId);
                HWND button = GetDlgItem(hDlg, id);
                if (button && !IsWindowEnabled(button))
                    return TRUE;
                SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            default:
                break;
            }
        }
    }
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}
