// The process table that a process snapshot copies, read from a /proc tree with as little
// reading as its facts need.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "proc_read.h"

namespace toolhelp {

// Every process of the tree in ascending pid order; nothing (with a Win32 error) only when the
// tree itself cannot be listed. A process that ends while it is read is left out.
std::optional<std::vector<ProcessRecord>> ReadProcessTable(const std::string& procRoot, DWORD& error);

}  // namespace toolhelp
