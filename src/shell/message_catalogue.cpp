#include "shell/message_catalogue.h"

MessageCatalogue messages;

const std::string& MessageCatalogue::operator[](int n) const {
  static const std::string kNone;
  return n >= 1 && n <= kSize ? slots_[n] : kNone;
}

void MessageCatalogue::Set(int n, std::string text) {
  if (n >= 1 && n <= kSize) slots_[n] = std::move(text);
}

void MessageCatalogue::Clear() {
  for (auto& slot : slots_) slot.clear();
}
