// Stand-ins for the work-file and demonstration operations the windows call,
// counting their calls, while the real ones are not yet part of the build.
#pragma once

#include <functional>

namespace appwin_test {
extern int loadWorkFileCalls;
extern int saveWorkFileCalls;
extern int runDemoCalls;
// Called by the stand-in RunDemo, to look at the state it starts in.
extern std::function<void()> runDemoProbe;
}  // namespace appwin_test
