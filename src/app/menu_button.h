// The one-cell stand-in for the main menu in the top-right corner of the
// screen. Touching it with the pointer opens the menu; no click is needed.
#pragma once

#include <cstdint>

#include "windows/view.h"

class MenuButton : public View {
 public:
  MenuButton();

  // A small sun, black on yellow.
  void Draw() override;
  // Receives absolute screen cells from the event loop after every pointer
  // movement; opens the menu when the pointer is on (79, 0).
  void MouseMove(std::int16_t x, std::int16_t y) override;
};
