// Input as the display delivers it: mouse buttons and keys in screen coordinates. The window
// manager turns each event into window messages when the message loop takes it.
#pragma once

#include "../include/w32/base.h"

namespace user {

enum class InputKind { ButtonDown, ButtonUp, Move, KeyDown, KeyUp, Char };
enum class MouseButton { Left, Right, Middle };

struct InputEvent {
    InputKind kind = InputKind::Move;
    POINT screen{0, 0};           // mouse events: where, in screen pixels
    MouseButton button = MouseButton::Left;
    UINT virtualKey = 0;          // key events
    WCHAR character = 0;          // Char events
    HWND topLevel = nullptr;      // the top-level window the backend saw the event on, if any
};

// Queues an input event for the UI thread; callable from any thread.
void PostInput(const InputEvent& event);

}  // namespace user
