#include "platform/keyboard_flags.h"

#include <gtest/gtest.h>

#include "platform/key_decoder.h"

namespace platform {
namespace {

TEST(KeyboardFlags, LinuxShiftStateAsTheBiosWord) {
  const std::pair<std::uint8_t, std::uint16_t> cases[] = {
      {0x00, 0x00},  // nothing held
      {0x01, 0x03},  // Shift, side unknown
      {0x10, 0x02},  // left Shift
      {0x20, 0x01},  // right Shift
      {0x11, 0x02},  // Shift reported with its side
      {0x04, 0x04},  // Ctrl
      {0x40, 0x04},  // left Ctrl
      {0x08, 0x08},  // Alt
      {0x02, 0x08},  // AltGr
      {0x0D, 0x0F},  // Shift, Ctrl and Alt
  };
  for (const auto& [state, flags] : cases) {
    EXPECT_EQ(BiosKeyboardFlags(state), flags) << "state " << int{state};
  }
}

TEST(KeyboardFlags, ShiftStateAsKeyModifiers) {
  EXPECT_EQ(KeyModifiers(0x00), 0u);
  EXPECT_EQ(KeyModifiers(0x04), kCtrlModifier);
  EXPECT_EQ(KeyModifiers(0x05), kCtrlModifier | kShiftModifier);
  EXPECT_EQ(KeyModifiers(0x08), kAltModifier);
  EXPECT_EQ(WithModifiers(NamedKeyCode(NamedKey::kF5), KeyModifiers(0x04)),
            NamedKeyCode(NamedKey::kF5, kCtrlModifier));
  EXPECT_EQ(WithModifiers('a', kCtrlModifier), 'a');
}

}  // namespace
}  // namespace platform
