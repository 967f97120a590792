#include "appwin_test_doubles.h"

#include <array>
#include <cstdint>
#include <string>

#include "files/demo_player.h"
#include "files/work_file.h"

namespace appwin_test {
int loadWorkFileCalls = 0;
int saveWorkFileCalls = 0;
int runDemoCalls = 0;
std::function<void()> runDemoProbe;
}  // namespace appwin_test

void LoadWorkFile() {
  ++appwin_test::loadWorkFileCalls;
}
void SaveWorkFile() {
  ++appwin_test::saveWorkFileCalls;
}
void RunDemo() {
  ++appwin_test::runDemoCalls;
  if (appwin_test::runDemoProbe) appwin_test::runDemoProbe();
}
std::array<std::string, 5> CaptionLines;
