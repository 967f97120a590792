#pragma once
#include <cstdint>
// Ids of the application windows, kept as the start-up registers them.
extern std::uint8_t resultWindowId;   // 4
extern std::uint8_t errorWindowId;    // 5
extern std::uint8_t tableWindowId;    // 6
extern std::uint8_t formulaWindowId;  // 7
extern std::uint8_t captionWindowId;  // 8
inline constexpr std::uint8_t kIntroWindowId = 9;
