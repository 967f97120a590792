#include "windows/framed_window.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/drawing.h"
#include "window_fixture.h"
#include "windows/keys.h"

namespace {

using FramedWindowTest = WindowTest;

TEST_F(FramedWindowTest, ConstructorDefaults) {
  FramedWindow w(1, 2, 30, 10, 3, std::string(300, 't'), 77);
  EXPECT_EQ(w.title.size(), 255u);
  EXPECT_FALSE(w.moving);
  EXPECT_FALSE(w.hasCursor);
  EXPECT_EQ(w.grabX, 0);
  EXPECT_EQ(w.cursorX, 0);
  EXPECT_EQ(w.cursorY, 0);
  EXPECT_EQ(w.helpTopic, 77);
  EXPECT_TRUE(w.visible);
}

TEST_F(FramedWindowTest, TitleBarInItsThreeLooks) {
  struct Case {
    bool active, moving;
    std::uint8_t bar;
    int box;  // -1: no boxes
  };
  const Case cases[] = {{false, false, 0x70, -1},
                        {true, false, 0x5F, 0x5A},
                        {true, true, 0xDF, 0xDA},
                        {false, true, 0xDF, 0xDA}};
  for (const Case& c : cases) {
    engine->screenBuffer->fill(MakeCell('.', 0x07));
    FramedWindow w(10, 3, 29, 8, 2, "Title", 0);
    w.id = 20;
    engine->activeId = c.active ? 20 : 0;
    w.moving = c.moving;
    w.Draw();
    // Width 20, title of 5: relative column 7.
    EXPECT_EQ(BufferText(17, 3, 5), "Title");
    EXPECT_EQ(AttrAt(17, 3), c.bar);
    EXPECT_EQ(At(16, 3), MakeCell(' ', c.bar));
    if (c.box < 0) {
      EXPECT_EQ(At(10, 3), MakeCell(' ', c.bar));
      EXPECT_EQ(At(29, 3), MakeCell(' ', c.bar));
    } else {
      EXPECT_EQ(At(10, 3), MakeCell(0x04, c.box));
      EXPECT_EQ(At(29, 3), MakeCell('?', c.box));
    }
    EXPECT_EQ(At(10, 4), MakeCell(' ', 0x20));  // body
    EXPECT_EQ(AttrAt(30, 4), 0x08);             // shadow
  }
}

TEST_F(FramedWindowTest, TitleIsCentredOnTheWholeBarOfAWindowOffTheScreen) {
  FramedWindow w(-10, 0, 19, 5, 2, "ABCDEFGH", 0);  // 30 wide: relative column 11
  w.id = 20;
  w.Draw();
  EXPECT_EQ(BufferText(1, 0, 8), "ABCDEFGH");
  EXPECT_EQ(At(0, 0), MakeCell(' ', 0x70));
}

TEST_F(FramedWindowTest, LongTitleIsCutAndCoveredByTheBoxes) {
  engine->screenBuffer->fill(MakeCell('.', 0x07));
  FramedWindow w(10, 3, 19, 8, 2, "0123456789ABCD", 0);  // 10 wide, title 14
  w.id = 20;
  engine->activeId = 20;
  w.Draw();
  // (10 - 14) / 2 = -2: the first two characters are dropped.
  EXPECT_EQ(At(10, 3), MakeCell(0x04, 0x5A));
  EXPECT_EQ(BufferText(11, 3, 8), "3456789A");
  EXPECT_EQ(At(19, 3), MakeCell('?', 0x5A));
  EXPECT_EQ(AttrAt(20, 3), 0x07);
}

TEST_F(FramedWindowTest, OddWidthCentringTruncates) {
  FramedWindow w(0, 0, 8, 3, 2, "ab", 0);  // (9 - 2) / 2 = 3
  w.Draw();
  EXPECT_EQ(BufferText(3, 0, 2), "ab");
}

class MoveModeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    w = &AddFrame("w", 30, 5, 49, 9);  // 20 wide, 5 high
    w->Key(0, kScanCtrlF5);
  }
  void Press(std::uint8_t scan, int times) {
    for (int i = 0; i < times; ++i) w->Key(0, scan);
  }
  RecordingFrame* w = nullptr;
};

TEST_F(MoveModeTest, CtrlF5EntersTheModeAndCapturesInput) {
  EXPECT_TRUE(w->moving);
  EXPECT_TRUE(engine->inputCaptured);
  EXPECT_EQ(w->grabX, 0);
  EXPECT_TRUE(engine->redrawNeeded);
}

TEST_F(MoveModeTest, ArrowsStopAtTheClamps) {
  struct Case {
    std::uint8_t scan;
    int x1, y1;
  };
  const Case cases[] = {
      {kScanLeft, -18, 5}, {kScanRight, 78, 5}, {kScanUp, 78, 0}, {kScanDown, 78, 24}};
  for (const Case& c : cases) {
    Press(c.scan, 120);
    EXPECT_EQ(w->x1, c.x1);
    EXPECT_EQ(w->y1, c.y1);
    EXPECT_EQ(w->x2, c.x1 + 19);
    EXPECT_EQ(w->y2, c.y1 + 4);
  }
  Press(kScanLeft, 200);
  EXPECT_EQ(w->x1, -18);
  EXPECT_EQ(w->x2, 1);
  EXPECT_EQ(w->y2, 28);  // the rest of the window below the screen
}

TEST_F(MoveModeTest, OtherExtendedKeysReapplyTheClampsWithoutMoving) {
  w->x1 = 90;
  w->x2 = 109;
  w->y1 = -3;
  w->y2 = 1;
  w->Key(0, kScanF10);
  EXPECT_EQ(w->x1, 78);
  EXPECT_EQ(w->x2, 97);
  EXPECT_EQ(w->y1, 0);
  EXPECT_EQ(w->y2, 4);
  w->Key(0, kScanPgDn);
  EXPECT_EQ(w->x1, 78);
  EXPECT_EQ(w->y1, 0);
}

TEST_F(MoveModeTest, CharactersOtherThanEnterDoNothingAndEnterEndsTheMode) {
  w->Key('a', 0);
  w->Key(kKeyEsc, 0);
  EXPECT_TRUE(w->moving);
  EXPECT_EQ(w->x1, 30);
  engine->redrawNeeded = false;
  w->Key(kKeyEnter, 0);
  EXPECT_FALSE(w->moving);
  EXPECT_FALSE(engine->inputCaptured);
  EXPECT_TRUE(engine->redrawNeeded);
  w->Key(0, kScanLeft);  // no longer moving
  EXPECT_EQ(w->x1, 30);
}

TEST_F(MoveModeTest, TheCursorFollowsTheWindow) {
  w->hasCursor = true;
  w->SetCursor(3, 2);
  Press(kScanRight, 2);
  EXPECT_EQ(machine.CursorColumn(), 36);  // 32 + 3, counted from 1
  EXPECT_EQ(machine.CursorRow(), 8);
  EXPECT_TRUE(machine.CursorVisible());
}

TEST_F(FramedWindowTest, DragByTheTitleBar) {
  RecordingFrame& w = AddFrame("w", 30, 5, 49, 9);
  engine->redrawNeeded = false;
  w.MouseDown(5, 0);
  EXPECT_TRUE(w.moving);
  EXPECT_TRUE(engine->inputCaptured);
  EXPECT_EQ(w.grabX, 5);
  EXPECT_TRUE(engine->redrawNeeded);
  w.MouseMove(8, 2);  // pointer three right, two down of the grabbed cell
  EXPECT_EQ(w.x1, 33);
  EXPECT_EQ(w.x2, 52);
  EXPECT_EQ(w.y1, 7);
  EXPECT_EQ(w.y2, 11);
  w.MouseMove(-40, -7);  // a drag is not clamped
  EXPECT_EQ(w.x1, -12);
  EXPECT_EQ(w.y1, 0);
  w.MouseUp(0, 0);
  EXPECT_FALSE(w.moving);
  EXPECT_FALSE(engine->inputCaptured);
  w.MouseMove(5, 5);  // still: no effect
  EXPECT_EQ(w.x1, -12);
}

TEST_F(FramedWindowTest, PressesInTheBodyOrUpWhileStillDoNothing) {
  RecordingFrame& w = AddFrame("w", 30, 5, 49, 9);
  engine->redrawNeeded = false;
  w.MouseDown(5, 1);
  w.MouseUp(5, 1);
  EXPECT_FALSE(w.moving);
  EXPECT_FALSE(engine->redrawNeeded);
  EXPECT_TRUE(w.visible);
}

TEST_F(FramedWindowTest, CloseBoxHidesAndActivatesTheWindowBelow) {
  RecordingFrame& a = AddFrame("a", 0, 0, 19, 5);
  RecordingFrame& b = AddFrame("b", 30, 5, 49, 9);
  ClearLog();
  b.MouseDown(0, 0);
  EXPECT_FALSE(b.visible);
  EXPECT_EQ(engine->activeId, a.id);
  EXPECT_EQ(Log(), (std::vector<std::string>{"b.MouseDown(0,0)", "b.Deactivate", "a.Activate"}));
}

TEST_F(FramedWindowTest, HelpBoxAndF1OpenHelpAtTheTopic) {
  std::vector<int> topics;
  SetHelpTopicHook([&](std::int16_t topic) { topics.push_back(topic); });
  RecordingFrame& w = AddFrame("w", 30, 5, 49, 9);
  w.MouseDown(19, 0);
  EXPECT_EQ(engine->activeId, kHelpWindowId);
  EXPECT_EQ(ZPosition(kHelpWindowId), Band().size() - 1);
  ActivateWindow(w.id);
  w.Key(0, kScanF1);
  EXPECT_EQ(topics, (std::vector<int>{40, 40}));
  EXPECT_EQ(engine->activeId, kHelpWindowId);
}

TEST_F(FramedWindowTest, SetCursorOnAnInactiveWindowOnlyRemembers) {
  RecordingFrame& w = AddFrame("w", 30, 5, 49, 9);
  w.hasCursor = true;
  RecordingFrame& top = AddFrame("top", 0, 0, 9, 3);
  (void)top;
  HideCursor();
  w.SetCursor(4, 2);
  EXPECT_EQ(w.cursorX, 4);
  EXPECT_EQ(w.cursorY, 2);
  EXPECT_FALSE(machine.CursorVisible());
  EXPECT_EQ(machine.CursorColumn(), 1);
  ActivateWindow(w.id);
  EXPECT_TRUE(machine.CursorVisible());
  EXPECT_EQ(machine.CursorColumn(), 35);
  EXPECT_EQ(machine.CursorRow(), 8);
  ActivateWindow(top.id);  // w's Deactivate hides the cursor
  EXPECT_FALSE(machine.CursorVisible());
}

TEST_F(FramedWindowTest, CursorOffTheScreenIsHidden) {
  struct Case {
    int x, y;
    bool visible;
  };
  const Case cases[] = {{0, 0, true},  {-31, 0, false}, {49, 0, true}, {50, 0, false},
                        {0, 19, true}, {0, 20, false},  {0, -6, false}};
  RecordingFrame& w = AddFrame("w", 30, 5, 49, 9);
  for (const Case& c : cases) {
    ShowCursor();
    w.SetCursor(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y));
    EXPECT_EQ(machine.CursorVisible(), c.visible) << c.x << "," << c.y;
  }
}

TEST_F(FramedWindowTest, WindowsWithoutACursorLeaveItAlone) {
  RecordingFrame& w = AddFrame("w", 30, 5, 49, 9);
  const int shapes = machine.CursorShapeSets();
  w.Deactivate();
  w.Activate();
  EXPECT_EQ(machine.CursorShapeSets(), shapes);
}

}  // namespace
