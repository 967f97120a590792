// Turns what a terminal reports (character bytes and named keys, with the
// time each arrived) into the (character, scan code) pairs of a PC keyboard.
// Pure: the terminal machine maps its library's key codes to the codes here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// An ordinary key is (its character, 0); an extended key is (0, scan code).
struct KeyPair {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

enum class NamedKey : std::uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kCentre,  // keypad 5
  kBackspace,
  kEnter,
  kBackTab,
};

// Modifier bits, numbered as xterm does in its key sequences (parameter - 1).
inline constexpr unsigned kShiftModifier = 1;
inline constexpr unsigned kAltModifier = 2;
inline constexpr unsigned kCtrlModifier = 4;

// Terminal input as one int: 0 to 255 a character code, or a named key with
// its modifiers. Named codes fit in 16 bits and lie above any library key code.
inline constexpr int kNamedKeyBase = 0x4000;
constexpr int NamedKeyCode(NamedKey key, unsigned modifiers = 0) {
  return kNamedKeyBase + (static_cast<int>(key) << 3) + static_cast<int>(modifiers & 7);
}
bool IsNamedKeyCode(int code);
// Adds modifiers to a named key code; a character code is returned unchanged.
int WithModifiers(int code, unsigned modifiers);

// Function key `number` as terminfo numbers them: 1-12 plain, then blocks of 12
// with Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift. -1 for numbers outside 1-72.
int FunctionKeyCode(int number);

// The pair for one key, Esc taken as a key of its own; nullopt for a code that
// is neither a character nor a named key.
std::optional<KeyPair> TranslateKey(int code);
// The pair for Alt held with the key (Esc followed by it), or nullopt when the
// PC has no such key.
std::optional<KeyPair> TranslateAltKey(int code);

// Sequences terminals send that their terminfo entries often lack (modified
// function and cursor keys, alternative encodings), with their codes.
struct KeySequence {
  std::string bytes;
  int code;
};
const std::vector<KeySequence>& ExtraKeySequences();

// Esc alone or Esc with the next key: an Esc followed by another key within
// the escape delay is Alt with that key; otherwise, once the delay has passed,
// it is Esc. Times in milliseconds on any monotonic clock.
class KeyDecoder {
 public:
  explicit KeyDecoder(int escapeDelayMs = 25) : delay_(escapeDelayMs) {}

  void Feed(int code, std::int64_t ms, std::vector<KeyPair>& out);
  // Emits a waiting Esc whose delay has run out by `ms`.
  void Flush(std::int64_t ms, std::vector<KeyPair>& out);
  // When a waiting Esc will be due; nullopt when none waits.
  std::optional<std::int64_t> Deadline() const;

 private:
  int delay_;
  std::optional<std::int64_t> escapeAt_;
};

}  // namespace platform
