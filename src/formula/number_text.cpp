#include "formula/number_text.h"
