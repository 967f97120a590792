// The panel at the bottom of the screen in which the demonstration explains
// each step: a title on a rule, four caption lines, and a hint while the
// player waits for Enter.
#pragma once

#include "windows/view.h"

class CaptionWindow : public View {
 public:
  // Copies its title from the catalogue, which must be loaded by then.
  CaptionWindow();

  void Draw() override;
};
