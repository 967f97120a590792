#include "formula/analysis.h"
