// How the 16 colours of a PC text attribute are shown on a terminal, by the
// colours the terminal offers. Pure, so it can be checked by tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TerminalFamily : std::uint8_t {
  kXtermCompatible,  // xterm, tmux, screen and their kin: SGR 90-97 and 100-107 work
  kLinuxConsole,     // blink shows as a bright background, bold as a bright foreground
  kOther,
};

enum class ColourScheme : std::uint8_t {
  kPalette256,  // the PC's own shades from the 256-colour palette
  kAnsi16,      // the 16 ANSI colours, bright ones included
  kAnsi8Blink,  // 8 colours; bright backgrounds through blink, bright text through bold
  kAnsi8,       // 8 colours; bright backgrounds as their dark twins, bright text bold
  kMonochrome,  // no colour: light backgrounds reversed, bright text bold
};

TerminalFamily ClassifyTerminal(std::string_view term);

// `wideDescription`: an 8-colour xterm-compatible terminal can be driven by a
// 256-colour description of the same terminal, which reaches SGR 90-107.
ColourScheme ChooseColourScheme(int colours, TerminalFamily family, bool wideDescription);

// Descriptions to try, in order, for an 8-colour xterm-compatible terminal:
// "xterm" gives "xterm-256color", "screen.xterm" gives "screen-256color".
std::vector<std::string> WideColourDescriptions(std::string_view term);

// What the terminal is asked for: colour numbers in its own numbering
// (-1 for none) and the attributes that carry intensity.
struct CellColours {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};

// `blinking`: attribute bit 7 blinks instead of brightening the background.
CellColours MapAttribute(std::uint8_t attribute, ColourScheme scheme, bool blinking);

// The 256-colour palette entry nearest to a PC colour 0-15.
int Palette256Colour(int pcColour);
// The ANSI colour (red 1, blue 4, bright +8) of a PC colour 0-15.
int AnsiColour(int pcColour);

}  // namespace platform
