#include "app/window_ids.h"

std::uint8_t resultWindowId = 4;
std::uint8_t errorWindowId = 5;
std::uint8_t tableWindowId = 6;
std::uint8_t formulaWindowId = 7;
std::uint8_t captionWindowId = 8;
