#include "screen/mouse.h"

#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace {

using MouseTest = ScreenTest;

TEST_F(MouseTest, ResetAnswersWhetherADriverIsThere) {
  EXPECT_LT(MouseReset(), 0);
  MouseShow();
  EXPECT_TRUE(machine.PointerVisible());
  machine.SetMousePresent(false);
  EXPECT_EQ(MouseReset(), 0);
}

TEST_F(MouseTest, HidesAndShowsNest) {
  MouseReset();
  MouseShow();
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_FALSE(machine.PointerVisible());
  MouseShow();
  EXPECT_TRUE(machine.PointerVisible());
}

TEST_F(MouseTest, PositionAndLeftButton) {
  struct Case {
    std::int16_t x, y;
    std::uint16_t buttons;
    bool left;
  };
  const Case cases[] = {
      {632, 192, 1, true}, {639, 199, 3, true}, {0, 0, 2, false}, {100, 50, 0, false}};
  MouseReset();
  for (const Case& c : cases) {
    machine.SetMouse(c.x, c.y, false);
    // Buttons other than the left one are never looked at.
    machine.SetMouseButtons(c.buttons);
    EXPECT_EQ(MouseLeftDown(), c.left);
    std::int16_t x = -1;
    std::int16_t y = -1;
    MousePosition(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // The bottom-right cell.
  machine.SetMouse(639, 199, false);
  std::int16_t x = 0;
  std::int16_t y = 0;
  MousePosition(x, y);
  EXPECT_EQ(x / 8, 79);
  EXPECT_EQ(y / 8, 24);
}

}  // namespace
