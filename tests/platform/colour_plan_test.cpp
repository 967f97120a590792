#include "platform/colour_plan.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ColourPlan, PcShadesFromThe256ColourPalette) {
  const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Palette256Colour(c), expected[c]) << "colour " << c;
}

TEST(ColourPlan, PcColoursInAnsiOrder) {
  // black, blue, green, cyan, red, magenta, brown, light grey, then bright
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(AnsiColour(c), expected[c]) << "colour " << c;
}

struct MapCase {
  std::uint8_t attribute;
  ColourScheme scheme;
  bool blinking;
  CellColours expected;
};

TEST(ColourPlan, AttributesOnEachKindOfTerminal) {
  using S = ColourScheme;
  const MapCase cases[] = {
      {0x1F, S::kPalette256, false, {231, 19}},
      {0xE1, S::kPalette256, false, {19, 227}},
      {0x07, S::kPalette256, false, {248, 16}},
      {0x1F, S::kAnsi16, false, {15, 4}},
      {0xE1, S::kAnsi16, false, {4, 11}},  // bright background: SGR 103
      {0x6E, S::kAnsi16, false, {11, 3}},  // yellow on brown
      {0xE1, S::kAnsi8Blink, false, {4, 3, false, true}},
      {0x1F, S::kAnsi8Blink, false, {7, 4, true, false}},
      {0xE1, S::kAnsi8, false, {4, 3}},  // the dark twin
      {0x8F, S::kAnsi8, false, {7, 0, true}},
      {0x9F, S::kAnsi16, true, {15, 4, false, true}},  // bit 7 blinks
      {0x9F, S::kPalette256, true, {231, 19, false, true}},
      {0x70, S::kMonochrome, false, {-1, -1, false, false, true}},
      {0x0F, S::kMonochrome, false, {-1, -1, true, false, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapAttribute(c.attribute, c.scheme, c.blinking), c.expected)
        << "attribute " << std::hex << int{c.attribute} << " scheme " << int(c.scheme);
  }
}

TEST(ColourPlan, SchemeByTheTerminalsColours) {
  using F = TerminalFamily;
  using S = ColourScheme;
  const struct {
    int colours;
    F family;
    bool wide;
    S expected;
  } cases[] = {
      {256, F::kOther, false, S::kPalette256},
      {16777216, F::kXtermCompatible, false, S::kPalette256},
      {88, F::kXtermCompatible, false, S::kAnsi16},
      {16, F::kOther, false, S::kAnsi16},
      {8, F::kXtermCompatible, true, S::kAnsi16},
      {8, F::kXtermCompatible, false, S::kAnsi8},
      {8, F::kLinuxConsole, false, S::kAnsi8Blink},
      {8, F::kOther, true, S::kAnsi8},
      {0, F::kXtermCompatible, false, S::kMonochrome},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseColourScheme(c.colours, c.family, c.wide), c.expected) << c.colours;
  }
}

TEST(ColourPlan, TerminalFamilies) {
  EXPECT_EQ(ClassifyTerminal("xterm"), TerminalFamily::kXtermCompatible);
  EXPECT_EQ(ClassifyTerminal("screen"), TerminalFamily::kXtermCompatible);
  EXPECT_EQ(ClassifyTerminal("screen.xterm-256color"), TerminalFamily::kXtermCompatible);
  EXPECT_EQ(ClassifyTerminal("tmux-256color"), TerminalFamily::kXtermCompatible);
  EXPECT_EQ(ClassifyTerminal("linux"), TerminalFamily::kLinuxConsole);
  EXPECT_EQ(ClassifyTerminal("vt100"), TerminalFamily::kOther);
  EXPECT_EQ(ClassifyTerminal("dumb"), TerminalFamily::kOther);
  EXPECT_EQ(ClassifyTerminal("stterm"), TerminalFamily::kOther);
}

TEST(ColourPlan, WideDescriptionsToTry) {
  EXPECT_EQ(WideColourDescriptions("xterm"), std::vector<std::string>{"xterm-256color"});
  EXPECT_EQ(WideColourDescriptions("screen.xterm-new"),
            (std::vector<std::string>{"screen.xterm-new-256color", "screen-256color"}));
  EXPECT_EQ(WideColourDescriptions("xterm-color"),
            (std::vector<std::string>{"xterm-color-256color", "xterm-256color"}));
  EXPECT_TRUE(WideColourDescriptions("linux").empty());
  EXPECT_TRUE(WideColourDescriptions("vt220").empty());
}

}  // namespace
}  // namespace platform
