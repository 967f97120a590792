#include "formula/variable_columns.h"
