#include "formula/scanner.h"
