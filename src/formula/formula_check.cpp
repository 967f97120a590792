#include "formula/formula_check.h"
