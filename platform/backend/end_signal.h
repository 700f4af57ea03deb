// The end signals of a saver in a host's window: SIGTERM and SIGINT end it
// through the module's own path, and the process then ends by the signal,
// as a host expects of the programs it starts.
#pragma once

namespace plat {

// From now on SIGTERM and SIGINT are noted instead of ending the process;
// a second one has its usual effect.
void CatchEndSignals();

// The end signal noted, or 0.
int EndSignal();

// Ends the process by the signal noted, with its default action; returns
// when none was noted.
void RaiseEndSignal();

}  // namespace plat
