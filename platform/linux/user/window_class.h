// Window classes: registration and case-insensitive lookup by name or atom.
#pragma once

#include <memory>

#include "window.h"

namespace user {

// The class a window of `instance` gets for `name` (a string or an atom): a class of that
// module first, then a global class. Null when none is registered.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance);

// Registers the layer's own classes (the dialog class, the system controls) once, before the
// first window is created.
void EnsureSystemClasses();

// The dialog class's registered name.
inline constexpr char16_t kDialogClassName[] = u"Dialog";

}  // namespace user
