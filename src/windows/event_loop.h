// The event loop: repaints, ticks, keys and the mouse, turned into calls of the
// active window's operations until Alt-X (or anything else) requests the end.
#pragma once

// Returns when engine->quitRequested has been set. A pass with nothing to do
// waits in the machine until input may be waiting or the next tick is due.
void Run();
