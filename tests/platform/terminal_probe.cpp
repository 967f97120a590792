// A small program on the terminal machine for the end-to-end test: shows
// coloured cells and glyphs, logs every key as "ch,scan" and every mouse
// change as "x,y,buttons" (hex key bytes, decimal mouse units), writes a
// prompt through the console on F2 and hides the cursor on F3, and ends on
// Alt-X with a line printed on the restored screen.
#include <array>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/terminal_machine.h"

namespace {

using platform::MakeCell;

void Put(platform::Machine& m, int column, int row, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    if (column >= platform::kColumns) break;
    m.Video()[static_cast<std::size_t>(row * platform::kColumns + column++)] =
        MakeCell(static_cast<std::uint8_t>(c), attr);
  }
}

const char* SchemeName(platform::ColourScheme s) {
  switch (s) {
    case platform::ColourScheme::kPalette256:
      return "palette256";
    case platform::ColourScheme::kAnsi16:
      return "ansi16";
    case platform::ColourScheme::kAnsi8Blink:
      return "ansi8blink";
    case platform::ColourScheme::kAnsi8:
      return "ansi8";
    case platform::ColourScheme::kMonochrome:
      return "mono";
  }
  return "?";
}

std::array<platform::GlyphPattern, 13> Glyphs() {
  std::array<platform::GlyphPattern, 13> g{};
  g[0] = {0xF4, {}, U'Δ'};
  g[1] = {0xF5, {}, U'±'};
  g[2] = {0xF6, {}, U'ε'};
  for (int i = 0; i < 10; ++i) {
    const char32_t digit = i == 9 ? U'₀' : static_cast<char32_t>(U'₁' + i);
    g[static_cast<std::size_t>(3 + i)] = {static_cast<std::uint8_t>(0x12 + i), {}, digit};
  }
  return g;
}

}  // namespace

int main() {
  std::string error;
  auto machine = platform::TerminalMachine::Open({}, error);
  if (!machine) {
    std::fprintf(stderr, "terminal_probe: %s\n", error.c_str());
    return 1;
  }
  platform::TerminalMachine& m = *machine;
  const std::uint8_t startMode = m.CurrentMode();
  m.Write("probe start \xB0\xF1");
  m.WriteLineEnd();

  m.SetMode(platform::kTextMode80x25);
  m.SetBlinking(false);
  m.SetCursorShape(0x20, 0);
  const auto glyphs = Glyphs();
  m.LoadGlyphs(glyphs);
  const int mouse = m.MouseReset();
  m.MouseShowPointer();

  char title[80];
  std::snprintf(title, sizeof title, "PROBE pid=%d mouse=%d colours=%s",
                static_cast<int>(::getpid()), mouse, SchemeName(m.Colours()));
  Put(m, 0, 0, title, 0x07);
  // Colour samples: white on blue, yellow on red, black on light grey, blue
  // on yellow (a bright background), white on dark grey.
  Put(m, 0, 1, "1F", 0x1F);
  Put(m, 3, 1, "4E", 0x4E);
  Put(m, 6, 1, "70", 0x70);
  Put(m, 9, 1, "E1", 0xE1);
  Put(m, 12, 1, "8F", 0x8F);
  Put(m, 0, 2,
      "\x04\x0F\x10\x11\xB0\xB3\xC4\xC5\xDC\xDF \xF4\xF5\xF6 "
      "\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B",
      0x07);

  std::deque<std::string> log;
  int serial = 0;
  auto add = [&](const std::string& line) {
    log.push_back(std::to_string(++serial) + " " + line);
    if (log.size() > 18) log.pop_front();
    for (int row = 4; row < 4 + 18; ++row) Put(m, 0, row, std::string(40, ' '), 0x07);
    int row = 4;
    for (const std::string& l : log) Put(m, 0, row++, l, 0x07);
  };
  add("ready");

  platform::MouseStatus last = m.MouseQuery();
  for (;;) {
    bool busy = false;
    if (m.KeyAvailable()) {
      busy = true;
      const std::uint8_t ch = m.ReadKey();
      const std::uint8_t scan = ch == 0 ? m.ReadKey() : 0;
      char line[32];
      std::snprintf(line, sizeof line, "key %02X,%02X", ch, scan);
      add(line);
      if (ch == 0 && scan == 0x2D) break;
      if (ch == 0 && scan == 0x3C) {
        // F2: a prompt on the bottom line through the console, cursor after it.
        m.MoveCursor(1, platform::kRows);
        m.SetTextAttribute(0x1F);
        m.Write("name: ");
        m.ClearToEndOfLine();
        m.SetCursorShape(6, 7);
      }
      if (ch == 0 && scan == 0x3D) m.SetCursorShape(0x20, 0);  // F3: cursor off
    }
    const platform::MouseStatus now = m.MouseQuery();
    if (now.x != last.x || now.y != last.y || now.buttons != last.buttons) {
      busy = true;
      char line[40];
      std::snprintf(line, sizeof line, "mouse %d,%d,%d", now.x, now.y, now.buttons & 1);
      add(line);
      last = now;
    }
    if (!busy) m.WaitForInput(m.TickCount() + 2);
  }

  m.SetMode(startMode);
  m.Write("probe done");
  m.WriteLineEnd();
  return 0;
}
