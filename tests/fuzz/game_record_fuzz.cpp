// A local game's record (juego.json) from arbitrary bytes, as the own-games list reads it: an
// error, or a game whose record writes back to a text that reads back to the same game, and whose
// folders can be named without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "creator/localgame/library.h"
#include "same_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto game = localgame::DecodeGame(bytes);
  if (!game) return 0;
  game->Dir = files::FromUtf8("juegos/prueba");
  (void)game->BaseDir();
  (void)game->DataDir();
  auto written = localgame::EncodeGame(*game);
  if (!written) std::abort();  // what was read must be writable again, or playing it loses the record
  auto again = localgame::DecodeGame(*written);
  if (!again) std::abort();
  fuzz::RequireSameRecord(*game, *again);
  return 0;
}
