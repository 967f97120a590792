// Stand-ins for the work-file and demonstration operations the windows call,
// counting their calls.
#pragma once

namespace appwin_test {
extern int loadWorkFileCalls;
extern int saveWorkFileCalls;
extern int runDemoCalls;
}  // namespace appwin_test
