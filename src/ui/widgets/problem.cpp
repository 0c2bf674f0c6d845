#include "ui/widgets/problem.h"

#include <cstdint>

#include "game/clientcore/refused.h"

namespace tarvik::widgets {

std::string Problem(const Error& error) {
  if (error.Is(clientcore::kRefused)) {
    const std::optional<int64_t> code = error.CodeOf(clientcore::kRefused);
    // A code that is no refusal byte has no row either: the general refusal.
    const uint8_t byte = code && *code >= 1 && *code <= 255 ? static_cast<uint8_t>(*code) : 0;
    return std::string(clientcore::RefusalText(byte));
  }
  return "No se pudo conectar: " + error.Text();
}

}  // namespace tarvik::widgets
