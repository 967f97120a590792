// The full-screen greeting shown after start-up. It holds all input while it
// is up; Esc closes it, Enter closes it and plays the demonstration. Three
// further lines scroll across it while a particular set of shift keys is held.
#pragma once

#include <array>
#include <cstdint>

#include "windows/framed_window.h"

class IntroWindow : public FramedWindow {
 public:
  // A hidden line as stored: a length byte, then up to 255 characters.
  using HiddenLine = std::array<std::uint8_t, 256>;
  // The keyboard flag word that shows the hidden lines: both Shift keys and Ctrl.
  static constexpr std::uint16_t kRevealFlags = 0x0007;

  // Captures the input, hides the pointer and makes the hidden lines readable.
  IntroWindow();

  void Draw() override;
  // Esc and Enter only; F1, Ctrl-F5 and every other key do nothing here.
  void Key(std::uint8_t ch, std::uint8_t scan) override;
  // Keeps the marquee moving: every tick asks for a repaint.
  void Tick() override;
  // Hides the window and wipes the hidden lines for good.
  virtual void Close();

  // Shared by every instance. The marquee column moves one left per Draw and
  // wraps from below -240 to 79.
  static std::int16_t marqueeColumn;
  // Kept scrambled in the program image until the first construction.
  static std::array<HiddenLine, 3> hiddenLines;
};
