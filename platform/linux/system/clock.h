// The clock behind GetTickCount, timers and timed waits: the boot-time clock of the live
// system, or a scripted clock that only tests move.
#pragma once

#include <cstdint>
#include <functional>

namespace sys {

// Milliseconds since the system started (64 bits; GetTickCount keeps the low 32).
uint64_t NowMs();

// Scripted clock only: moves the clock forward and wakes every wait that depends on it.
void AdvanceClock(uint64_t ms);

// Scripted clock only: sets the clock to an absolute value (tests of the 32-bit wrap).
void SetClock(uint64_t ms);

// Registers a function called (on the advancing thread) after every move of the scripted
// clock, so that waits elsewhere (the message queue) can wake. Returns nothing; lives forever.
void OnClockAdvanced(std::function<void()> wake);

}  // namespace sys
