#include "platform/keyboard_flags.h"

#include "platform/key_decoder.h"

namespace platform {
namespace {

// Bit numbers of the kernel's shift state (KG_SHIFT and the others).
constexpr unsigned kShift = 1u << 0;
constexpr unsigned kAltGr = 1u << 1;
constexpr unsigned kCtrl = 1u << 2;
constexpr unsigned kAlt = 1u << 3;
constexpr unsigned kShiftLeft = 1u << 4;
constexpr unsigned kShiftRight = 1u << 5;
constexpr unsigned kCtrlLeft = 1u << 6;
constexpr unsigned kCtrlRight = 1u << 7;

}  // namespace

std::uint16_t BiosKeyboardFlags(std::uint8_t state) {
  std::uint16_t flags = 0;
  if (state & kShiftRight) flags |= 0x01;
  if (state & kShiftLeft) flags |= 0x02;
  if ((state & kShift) && !(state & (kShiftLeft | kShiftRight))) flags |= 0x03;
  if (state & (kCtrl | kCtrlLeft | kCtrlRight)) flags |= 0x04;
  if (state & (kAlt | kAltGr)) flags |= 0x08;
  return flags;
}

unsigned KeyModifiers(std::uint8_t state) {
  const std::uint16_t flags = BiosKeyboardFlags(state);
  unsigned m = 0;
  if (flags & 0x03) m |= kShiftModifier;
  if (flags & 0x04) m |= kCtrlModifier;
  if (flags & 0x08) m |= kAltModifier;
  return m;
}

}  // namespace platform
