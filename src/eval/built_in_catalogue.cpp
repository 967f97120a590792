#include "eval/built_in_catalogue.h"

#include "shell/message_catalogue.h"

void LoadBuiltInCatalogue() {
  messages.LoadFromText(BuiltInCatalogueText());
}
