#include "formula/derivation.h"
