#include "app/error_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apptables_fixture.h"
#include "screen/drawing.h"
#include "screen/glyphs.h"

namespace apptables_test {
namespace {

class ErrorWindowTest : public AppTablesTest {};

TEST_F(ErrorWindowTest, WithoutVariablesItIsThreeByFive) {
  ErrorWindow& w = errors();
  EXPECT_EQ(w.id, 5);
  EXPECT_EQ(w.title, "Errors");
  EXPECT_EQ(w.helpTopic, 78);
  EXPECT_TRUE(w.hasCursor);
  EXPECT_TRUE(w.isEmpty);
  EXPECT_EQ(w.rowCount, 1);
  EXPECT_EQ(w.x1, 40);
  EXPECT_EQ(w.x2, 42);
  EXPECT_EQ(w.y2, w.y1 + 4);
  EXPECT_EQ(w.cursorX, 0);
  EXPECT_EQ(w.cursorY, 1);

  Send(w, Chars("1"));
  w.MouseDown(3, 3);
  EXPECT_FALSE(engine->redrawNeeded);

  ActivateWindow(w.id);
  Paint();
  EXPECT_EQ(ScreenText(40, 8, 3), "   ");
  EXPECT_EQ(CharAt(40, 9), kHorizontalLineChar);
  EXPECT_EQ(CharAt(42, 9), kHorizontalLineChar);
  EXPECT_EQ(CharAt(41, 10), kDeltaChar);
  EXPECT_EQ(ScreenText(40, 11, 3), "   ");
  EXPECT_EQ(HardwareCursor(), std::make_pair(40, 8));
}

TEST_F(ErrorWindowTest, AnErrorGoesToTheUppercaseEntryOfItsVariable) {
  UseFormula(std::string("v") + kSub0 + "+v");
  ASSERT_EQ(errors().columnCount, 2);
  EXPECT_EQ(UsedList[1].letter, 'v');
  EXPECT_EQ(UsedList[1].index, 0);
  EXPECT_EQ(UsedList[2].index, 10);

  Send(errors(), Chars("0.2"));
  Press(errors(), kScanRight);
  PercentText = "stale";
  Send(errors(), Chars("0.5"));
  EXPECT_EQ(ErrorInputs('v', 10).str(), "0.5");
  EXPECT_DOUBLE_EQ(ValueTable('V', 10).ToDouble(), Real48(0.5).ToDouble());
  EXPECT_DOUBLE_EQ(ValueTable('V', 0).ToDouble(), Real48(0.2).ToDouble());
  EXPECT_EQ(ValueTable('v', 10).ToDouble(), 0);  // the mean is the table's
  EXPECT_NE(PercentText.str(), "stale");
}

TEST_F(ErrorWindowTest, AnEmptyCellStoresZero) {
  UseFormula("a");
  Send(errors(), Chars("3"));
  ASSERT_EQ(ValueTable('A', 0).ToDouble(), 3);
  Send(errors(), Chars("\b"));
  EXPECT_EQ(ValueTable('A', 0).ToDouble(), 0);
  ErrorInputs('a', 0) = ".";
  errors().Rebuild();
  EXPECT_EQ(ValueTable('A', 0).ToDouble(), 0);
  EXPECT_EQ(ErrorInputs('a', 0).str(), ".");  // Rebuild leaves the texts alone
}

TEST_F(ErrorWindowTest, OnlyLeftAndRightMove) {
  UseFormula("a+b+c");
  Press(errors(), kScanRight);
  ASSERT_EQ(errors().currentColumn, 2);
  Send(errors(), Chars("1"));
  engine->redrawNeeded = false;
  for (std::uint8_t scan : {kScanUp, kScanDown, kScanIns, kScanDel, kScanPgUp}) {
    Press(errors(), scan);
    EXPECT_EQ(errors().currentColumn, 2);
    EXPECT_EQ(errors().currentRow, 1);
    EXPECT_EQ(errors().rowCount, 1);
    EXPECT_EQ(errors().y2, errors().y1 + 4);
    EXPECT_EQ(ErrorInputs('b', 0).str(), "1");
    EXPECT_EQ(errors().cursorX, 8 + 3 + 1);
    EXPECT_EQ(errors().cursorY, 3);
  }
  EXPECT_FALSE(engine->redrawNeeded);
  Press(errors(), kScanRight, 5);
  EXPECT_EQ(errors().currentColumn, 3);
  Press(errors(), kScanLeft, 5);
  EXPECT_EQ(errors().currentColumn, 1);
}

struct ErrorCellCase {
  const char* name;
  std::string typed;
  std::string cell;
  friend void PrintTo(const ErrorCellCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorCellTest : public ErrorWindowTest,
                      public ::testing::WithParamInterface<ErrorCellCase> {};

TEST_P(ErrorCellTest, CellTakesDigitsAndOnePoint) {
  const ErrorCellCase& c = GetParam();
  UseFormula("a");
  Send(errors(), Chars(c.typed));
  EXPECT_EQ(ErrorInputs('a', 0).str(), c.cell);
  EXPECT_EQ(errors().cursorX, 3 + static_cast<int>(c.cell.size()));
}

INSTANTIATE_TEST_SUITE_P(Typing, ErrorCellTest,
                         ::testing::Values(ErrorCellCase{"SecondPoint", "0..5.", "0.5"},
                                           ErrorCellCase{"EightDigits", "123456789", "1234567"},
                                           ErrorCellCase{"Backspace", "0.55\b", "0.5"},
                                           ErrorCellCase{"SignIgnored", "-1e2", "12"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorHitCase {
  int x;
  int y;
  int column;  // 3, where the cursor starts, when nothing changes
};

class ErrorHitTest : public ErrorWindowTest, public ::testing::WithParamInterface<ErrorHitCase> {};

TEST_P(ErrorHitTest, ClickSelects) {
  const ErrorHitCase& c = GetParam();
  UseFormula("a+b+c");
  Press(errors(), kScanRight, 2);
  errors().MouseDown(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y));
  EXPECT_EQ(errors().currentColumn, c.column);
  EXPECT_EQ(errors().currentRow, 1);
}

INSTANTIATE_TEST_SUITE_P(Zones, ErrorHitTest,
                         ::testing::Values(ErrorHitCase{3, 2, 1}, ErrorHitCase{3, 3, 1},
                                           ErrorHitCase{3, 4, 1}, ErrorHitCase{10, 4, 2},
                                           ErrorHitCase{0, 3, 1}, ErrorHitCase{12, 1, 3},
                                           ErrorHitCase{26, 3, 3}));

TEST_F(ErrorWindowTest, LayoutOfThreeVariables) {
  UseFormula("a+b" + std::string("+b") + kSub1);
  Press(errors(), kScanRight);
  Send(errors(), Chars("0.05"));
  ErrorWindow& w = errors();
  EXPECT_EQ(w.x2, 40 + 2 + 24);
  ActivateWindow(w.id);
  Paint();
  const int top = w.y1;
  EXPECT_EQ(ScreenText(46, top + 1, 1), "a");
  EXPECT_EQ(ScreenText(54, top + 1, 1), "b");
  EXPECT_EQ(ScreenText(62, top + 1, 2), std::string("b") + kSub1);
  EXPECT_EQ(CharAt(41, top + 3), kDeltaChar);
  EXPECT_EQ(ScreenText(51, top + 3, 4), "0.05");
  for (int x : {42, 50, 58}) {
    EXPECT_EQ(CharAt(x, top + 1), kVerticalLineChar) << x;
    EXPECT_EQ(CharAt(x, top + 2), kCrossChar) << x;
    EXPECT_EQ(CharAt(x, top + 3), kVerticalLineChar) << x;
    EXPECT_NE(CharAt(x, top + 4), kVerticalLineChar) << x;
  }
  EXPECT_EQ(CharAt(66, top + 2), kHorizontalLineChar);
  EXPECT_EQ(HardwareCursor(), std::make_pair(55, top + 3));
}

TEST_F(ErrorWindowTest, FiveVariablesReachPastTheScreen) {
  UseFormula("a+b+c+d+e");
  EXPECT_EQ(errors().x2, 82);
  ActivateWindow(errors().id);
  Paint();
  EXPECT_EQ(CharAt(78, errors().y1 + 1), 'e');
}

}  // namespace
}  // namespace apptables_test
