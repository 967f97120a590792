// A fresh engine on a simulated machine for every test.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/simulated_machine.h"
#include "screen/screen_buffer.h"
#include "shell/engine.h"
#include "support/blank_engine.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blank.emplace(machine);
    // A known background to see what a primitive touched.
    engine->screenBuffer->fill(kBlank);
  }
  void TearDown() override { blank.reset(); }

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
  std::optional<BlankEngine> blank;
};
