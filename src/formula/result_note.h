// Which note goes with the results: a number exists only when the percentage
// begins with a digit; with a number, a note says that its error is exactly
// zero or that there is no error formula; without one, a note stands in place
// of the result line.
#pragma once

#include <string_view>

#include "formula/real48.h"

struct ResultNote {
  static constexpr int kZeroError = 27;       // a non-zero value whose error is exactly 0
  static constexpr int kNoErrorFormula = 28;  // the derived formula is empty
  static constexpr int kNoResult = 29;        // the percentage is not a number

  bool hasResult = false;
  int message = 0;  // one of the three, or 0 for no note
};

ResultNote NoteFor(std::string_view percent, Real48 value, Real48 absoluteError,
                   std::string_view derived);

// NoteFor the workspace's PercentText, FormulaValue, AbsoluteError and
// DerivedFormula.
ResultNote CurrentResultNote();
