// The message catalogue built into errcalc-eval from data/LANG.INI, so the
// program needs no data file beside it.
#pragma once

#include <string_view>

// The bytes of the catalogue file (generated at build time).
std::string_view BuiltInCatalogueText();

// Fills the global catalogue from those bytes.
void LoadBuiltInCatalogue();
