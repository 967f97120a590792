#include "formula/evaluation.h"
