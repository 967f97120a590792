// A fresh engine on a simulated machine for every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/simulated_machine.h"
#include "screen/screen_buffer.h"
#include "shell/engine.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallMachine(&machine);
    owned = std::make_unique<Engine>();
    engine = owned.get();
    // A known background to see what a primitive touched.
    engine->screenBuffer->fill(kBlank);
  }
  void TearDown() override {
    engine = nullptr;
    owned.reset();
    platform::InstallMachine(nullptr);
  }

  static constexpr Cell kBlank = MakeCell('.', 0x07);

  Cell At(int x, int y) const { return (*engine->screenBuffer)[CellIndex(x, y)]; }
  std::uint8_t CharAt(int x, int y) const { return CellChar(At(x, y)); }
  std::uint8_t AttrAt(int x, int y) const { return CellAttribute(At(x, y)); }
  int ChangedCells() const {
    int n = 0;
    for (Cell c : *engine->screenBuffer) n += c != kBlank;
    return n;
  }

  platform::SimulatedMachine machine;
  std::unique_ptr<Engine> owned;
};
