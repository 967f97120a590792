// The worked example typed through the event loop: the formula, then the
// measurements and the errors, each table activated and its cells chosen by
// the mouse.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "apptables_fixture.h"
#include "windows/event_loop.h"

namespace apptables_test {
namespace {

class WorkedExampleTest : public AppTablesTest {
 protected:
  void SetUp() override {
    AppTablesTest::SetUp();
    MouseReset();
    MouseShow();
    mousePresent = true;
    machine.SetWatchdog(2000, 200);
  }

  void Type(std::string_view text) {
    for (char c : text) machine.AtKey(tick++, static_cast<std::uint8_t>(c));
  }
  void Extended(std::uint8_t scan) { machine.AtKey(tick++, 0, scan); }
  void Click(int column, int row) {
    machine.AtMouseCell(tick++, column, row, true);
    machine.AtMouseCell(tick++, column, row, false);
  }
  void RunScript() {
    Extended(kScanAltX);
    ::Run();
    EXPECT_FALSE(machine.Stalled());
  }

  std::uint32_t tick = 2;
};

TEST_F(WorkedExampleTest, GivesTwentyFourPlusMinusTwoAtSevenPercent) {
  Type("s=v");
  Extended(kScanAlt0);
  Type("t+at^2/2");
  // The columns are a, t, v0 (by letter); the table is under the formula.
  Click(5, 10);   // activates the table
  Click(19, 10);  // v0's first cell
  Type("2");
  Extended(kScanLeft);
  Extended(kScanLeft);
  Type("4");
  Extended(kScanRight);
  Type("3");
  Click(45, 10);  // activates the error table, cursor under a
  Type("0.2");
  Extended(kScanRight);
  Type("0.05");
  Extended(kScanRight);
  Type("0.1");
  RunScript();

  EXPECT_EQ(FormulaText.str(), "s=v\x1Bt+at^2/2");
  EXPECT_EQ(NamePart.str(), "s=");
  ASSERT_EQ(table().columnCount, 3);
  EXPECT_EQ(MeasurementTable(2, 'a', 0).str(), "4.0000");
  EXPECT_EQ(MeasurementTable(2, 't', 0).str(), "3.0000");
  EXPECT_EQ(MeasurementTable(2, 'v', 10).str(), "2.0000");
  EXPECT_EQ(ErrorInputs('v', 10).str(), "0.1");
  EXPECT_EQ(PercentText.str(), "7");
  EXPECT_EQ(ValueText.str(), "24");
  EXPECT_EQ(AbsoluteErrorText.str(), "2");

  // The last repaint shows what was typed.
  EXPECT_EQ(ScreenText(1, 2, 12), "s=v\x1Bt+at^2/2");
  EXPECT_EQ(ScreenText(19, 12, 6), "2.0000");
  EXPECT_EQ(ScreenText(59, 10, 3), "0.1");
  EXPECT_EQ(engine->activeId, errorWindowId);
  EXPECT_EQ(HardwareCursor(), std::make_pair(62, 10));
}

}  // namespace
}  // namespace apptables_test
