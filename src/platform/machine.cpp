#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
Machine* installed = nullptr;
}  // namespace

Machine& TheMachine() {
  if (installed == nullptr) {
    std::fputs("errcalc: no machine installed\n", stderr);
    std::abort();
  }
  return *installed;
}

void InstallMachine(Machine* machine) {
  installed = machine;
}

}  // namespace platform
