// The common controls' window classes, registered by InitCommonControlsEx.
#pragma once

namespace comctl {

// Registers "SysTabControl32" as a global class; a second call changes nothing.
void RegisterTabControlClass();

}  // namespace comctl
