// Teletype output into a text screen: the console behaviour that both
// machines share while the program's screen is up.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace platform {

class TextConsole {
 public:
  explicit TextConsole(VideoCells& cells) : cells_(cells) {}

  int Column() const { return column_; }
  int Row() const { return row_; }
  // Clamped to the screen.
  void MoveTo(int column, int row);
  void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  std::uint8_t Attribute() const { return attribute_; }
  void ClearToEndOfLine();
  void Write(std::string_view text);
  void LineEnd();
  // The whole screen blank in light grey on black, cursor at 1,1 (a mode set).
  void Reset();

 private:
  void ScrollUp();

  VideoCells& cells_;
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace platform
