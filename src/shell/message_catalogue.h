// The numbered texts of the interface, read once at start from "LANG.INI".
#pragma once

#include <array>
#include <string>
#include <string_view>

class MessageCatalogue {
 public:
  static constexpr int kSize = 50;

  // Reads the catalogue file; returns 0, or the system's error code (errno)
  // when the file cannot be opened or read. Slots the file does not fill
  // are left empty.
  int Load(const char* path);
  // Fills the slots from catalogue text already in memory (same format).
  void LoadFromText(std::string_view text);

  // Message n (1..50); empty for a number outside the table.
  const std::string& operator[](int n) const;
  void Set(int n, std::string text);
  void Clear();

 private:
  std::array<std::string, kSize + 1> slots_;  // slot 0 unused
};

// The catalogue of the run.
extern MessageCatalogue messages;
