// errcalc-eval as a function: the arguments in, the two output streams and
// the exit status out, so that it can run in-process as well as in main.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct CommandOutput {
  int status = 0;  // 0 a result, 1 rejected formula or failed computation, 2 usage error
  std::string out;
  std::string err;
};

inline constexpr int kExitResult = 0;
inline constexpr int kExitNoResult = 1;
inline constexpr int kExitUsage = 2;

// The arguments after the program name. Needs the catalogue loaded.
CommandOutput RunCommand(std::span<const std::string_view> args);
