#include "screen/screen_buffer.h"

ScreenCells& ScreenBuffer() {
  return *engine->screenBuffer;
}
