#include "windows/view.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/drawing.h"
#include "window_fixture.h"

namespace {

class ViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    engine->screenBuffer->fill(kBlank);
  }
  static constexpr Cell kBlank = MakeCell('.', 0x07);
};

TEST_F(ViewTest, DefaultDrawIsLightShadeOnTheColour) {
  View view(2, 3, 4, 3, 6);
  view.Draw();
  EXPECT_EQ(At(2, 3), MakeCell(0xB0, 0x60));
  EXPECT_EQ(At(4, 3), MakeCell(0xB0, 0x60));
  EXPECT_EQ(At(5, 3), kBlank);
  EXPECT_TRUE(view.visible);
}

TEST_F(ViewTest, PanelShadowsRightAndBelow) {
  FillRect(0, 0, 79, 24, 'z', 0x1F);
  View view(10, 5, 19, 8, 3);
  view.DrawPanel();
  EXPECT_EQ(At(10, 5), MakeCell(' ', 0x30));
  EXPECT_EQ(At(19, 8), MakeCell(' ', 0x30));
  // Two columns on the right from the second row down.
  EXPECT_EQ(At(20, 5), MakeCell('z', 0x1F));
  EXPECT_EQ(At(20, 6), MakeCell('z', 0x08));
  EXPECT_EQ(At(21, 8), MakeCell('z', 0x08));
  EXPECT_EQ(At(22, 6), MakeCell('z', 0x1F));
  // The row below, from two columns right of the left edge.
  EXPECT_EQ(At(11, 9), MakeCell('z', 0x1F));
  EXPECT_EQ(At(12, 9), MakeCell('z', 0x08));
  EXPECT_EQ(At(21, 9), MakeCell('z', 0x08));
  EXPECT_EQ(At(22, 9), MakeCell('z', 0x1F));
  EXPECT_EQ(At(12, 10), MakeCell('z', 0x1F));
}

TEST_F(ViewTest, WriteAtClipsToTheView) {
  struct Case {
    int x, y;
    std::string text;
    int column;  // absolute column of the visible part
    std::string visible;
  };
  // The view covers columns 10..19 (w = 9) and rows 5..8 (h = 3).
  const Case cases[] = {
      {0, 0, "abc", 10, "abc"},    {-2, 1, "abcdef", 10, "cdef"},
      {7, 1, "abcdef", 17, "abc"}, {0, 3, "0123456789AB", 10, "0123456789"},
      {0, 4, "abc", 0, ""},        {0, -1, "abc", 0, ""},
      {10, 0, "abc", 0, ""},       {-3, 0, "abc", 0, ""},
  };
  View view(10, 5, 19, 8, 1);
  for (const Case& c : cases) {
    engine->screenBuffer->fill(kBlank);
    view.WriteAt(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), c.text, 0x1E);
    EXPECT_EQ(BufferText(c.column, 5 + c.y, static_cast<int>(c.visible.size())), c.visible)
        << c.x << "," << c.y << " " << c.text;
    int changed = 0;
    for (Cell cell : *engine->screenBuffer) changed += cell != kBlank;
    EXPECT_EQ(changed, static_cast<int>(c.visible.size())) << c.x << "," << c.y << " " << c.text;
  }
}

TEST_F(ViewTest, WriteAtOnAViewPartlyOffTheScreenClipsTwice) {
  View view(-5, 24, 4, 26, 1);
  view.WriteAt(0, 0, "abcdefghijkl", 0x1E);
  EXPECT_EQ(BufferText(0, 24, 6), "fghij.");
  view.WriteAt(0, 1, "abc", 0x1E);  // row 25: off the screen
  EXPECT_EQ(CharAt(0, 0), '.');
}

TEST_F(ViewTest, ButtonLayout) {
  View view(10, 5, 40, 10, 9);
  const std::string label = "Seventeen chars!!";
  ASSERT_EQ(label.size(), 17u);
  for (bool selected : {false, true}) {
    engine->screenBuffer->fill(kBlank);
    view.DrawButton(2, 1, label, selected, 9);
    const std::uint8_t attr = selected ? 0xB0 : 0x3F;
    EXPECT_EQ(At(12, 6), MakeCell(selected ? 0x10 : ' ', attr));
    EXPECT_EQ(BufferText(13, 6, 17), label);
    EXPECT_EQ(AttrAt(20, 6), attr);
    EXPECT_EQ(At(30, 6), MakeCell(selected ? 0x11 : ' ', attr));
    EXPECT_EQ(At(31, 6), MakeCell(0xDC, 0x90));
    EXPECT_EQ(At(12, 7), kBlank);
    for (int x = 13; x <= 31; ++x) EXPECT_EQ(At(x, 7), MakeCell(0xDF, 0x90)) << x;
    EXPECT_EQ(At(32, 7), kBlank);
  }
}

TEST_F(ViewTest, ButtonShadowIsClippedToTheView) {
  View view(10, 5, 25, 6, 9);  // w = 15, h = 1
  view.DrawButton(0, 1, "ab", false, 9);
  EXPECT_EQ(BufferText(10, 6, 4), " ab ");
  EXPECT_EQ(At(29, 6), kBlank);  // the half block at x + 19 is outside
  EXPECT_EQ(At(11, 7), kBlank);  // the shadow row is below the view
}

TEST_F(ViewTest, RulesClipToTheViewAndJoin) {
  View view(10, 5, 19, 8, 1);
  view.DrawRule(-5, 1, 30, 1, 0x1F);  // horizontal, clipped to columns 0..9
  EXPECT_EQ(At(9, 6), kBlank);
  EXPECT_EQ(At(10, 6), MakeCell(0xC4, 0x1F));
  EXPECT_EQ(At(19, 6), MakeCell(0xC4, 0x1F));
  EXPECT_EQ(At(20, 6), kBlank);
  view.DrawRule(3, -4, 3, 10, 0x1E);  // vertical, clipped to rows 0..3
  EXPECT_EQ(At(13, 4), kBlank);
  EXPECT_EQ(At(13, 5), MakeCell(0xB3, 0x1E));
  EXPECT_EQ(At(13, 6), MakeCell(0xC5, 0x1E));
  EXPECT_EQ(At(13, 8), MakeCell(0xB3, 0x1E));
  EXPECT_EQ(At(13, 9), kBlank);
}

TEST_F(ViewTest, RulesThatDrawNothing) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {0, 0, 3, 3},                  // neither vertical nor horizontal
      {10, 0, 10, 3},                // right of the view
      {-1, 0, -1, 3}, {0, 4, 5, 4},  // below the view
      {0, -1, 5, -1},
  };
  View view(10, 5, 19, 8, 1);
  for (const Case& c : cases) {
    view.DrawRule(static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1),
                  static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2), 0x1F);
  }
  for (Cell cell : *engine->screenBuffer) EXPECT_EQ(cell, kBlank);
  view.DrawRule(2, 2, 2, 2, 0x1F);  // a single cell counts as vertical
  EXPECT_EQ(At(12, 7), MakeCell(0xB3, 0x1F));
}

}  // namespace
