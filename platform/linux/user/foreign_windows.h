// Other programs' top-level windows, seen through a source: the simulated system in tests; the
// X server's windows (the window manager's client list) on the X11 display. Each window gets
// an HWND that is never reused; a window that has vanished fails every call cleanly, and a new
// window that the server gives the same X id gets a handle of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../include/w32/base.h"

namespace user {

struct ForeignWindowFacts {
    std::u16string title;
    std::u16string className;
    bool visible = false;
    uint32_t processId = 0;
};

bool IsForeignWindow(HWND hwnd);
// In the source's z-order, top first.
std::vector<HWND> ForeignTopLevels();
bool DescribeForeignWindow(HWND hwnd, ForeignWindowFacts* facts);
// ShowWindow; returns whether it was visible before.
bool ShowForeignWindow(HWND hwnd, int command);
bool ActivateForeignWindow(HWND hwnd);
// Waits until the window's program takes sent messages: at most timeoutMs (-1: for ever), not
// at all with abortIfHung when it has stopped answering. False when it did not answer in time.
// X windows answer from their properties, so they never keep a sender waiting.
bool WaitForForeignAnswer(HWND hwnd, int timeoutMs, bool abortIfHung);
// What such a window answers to a sent message (WM_GETICON, WM_GETTEXT, ...).
LRESULT SendToForeignWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A posted message (WM_CLOSE: a polite request to close). False when it has vanished.
bool PostToForeignWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The handle of a source's window key, made on first sight.
HWND ForeignHandleForKey(uint64_t key);
// The key behind a handle, or 0.
uint64_t ForeignKeyForHandle(HWND hwnd);

}  // namespace user
