// A polite request to end from outside (SIGTERM, SIGINT): every top-level window of the
// process receives WM_CLOSE, as a session end or an ordinary kill request would deliver it.
#pragma once

namespace user {

// Installs the handlers; the requests are turned into posted WM_CLOSE messages on the UI thread.
void HandleTerminationRequests();

}  // namespace user
