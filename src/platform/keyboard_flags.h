// The Linux console's shift state (TIOCLINUX subcode 6) in the PC's terms.
#pragma once

#include <cstdint>

namespace platform {

// The BIOS keyboard flag word: right Shift 01h, left Shift 02h (both for a
// Shift of unknown side), Ctrl 04h, Alt 08h (AltGr included).
std::uint16_t BiosKeyboardFlags(std::uint8_t linuxShiftState);

// The same state as key modifier bits (kShiftModifier and the others).
unsigned KeyModifiers(std::uint8_t linuxShiftState);

}  // namespace platform
