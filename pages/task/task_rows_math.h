// The arithmetic of the task list's reconcile: which windows the enumeration's slots hold, and
// how a row's image index moves when an image below it leaves the image list.
#pragma once

#include "platform/win32.h"

// Room for this many windows per refresh. When every slot is taken there is no terminating
// NULL, so readers stop after the last slot.
#define TASK_WINDOW_SLOTS 256

// TRUE when window is in the slots before the first NULL one (at most all of them). A NULL
// window is never seen.
BOOL IsTaskWindowSeen(const HWND* pSeenWindows, HWND window);

// TRUE when a deleted row's image is its own and leaves the image list with it: the shared
// default image stays, and so does a negative index (which names no image).
BOOL IsOwnTaskImage(int iImage, int iDefaultImage);

// A row's image index after image iRemoved left the list: the images at or above it move down
// by one.
int ImageIndexAfterRemoval(int iImage, int iRemoved);
