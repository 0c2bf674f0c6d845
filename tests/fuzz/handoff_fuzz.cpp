// The two files of the handoff between the launcher and a game process, which may be another
// build, from arbitrary bytes: a request (entrega.json), a zero byte, then a result
// (resultado.json). Each is an error or a checked record that writes back to bytes that read
// back, checks included, to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "input_parts.h"
#include "same_record.h"
#include "ui/entry/handoff.h"

namespace {

template <class T>
void requireRoundTrip(const T& parsed, auto parse) {
  auto written = tarvik::entry::Marshal(parsed);
  if (!written) std::abort();
  auto again = parse(*written);
  if (!again) std::abort();
  tarvik::fuzz::RequireSameRecord(parsed, *again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  std::span<const uint8_t> input(data, size);
  const std::string_view request = fuzz::NextPart(input);
  const std::string_view result(reinterpret_cast<const char*>(input.data()), input.size());
  if (auto handed = entry::ParseEntrega(request)) requireRoundTrip(*handed, &entry::ParseEntrega);
  if (auto played = entry::ParseResult(result)) {
    const int code = entry::ExitCode(played->Kind);
    if (played->Kind != entry::kVolver && code == 0) std::abort();  // a checked kind has its own code
    requireRoundTrip(*played, &entry::ParseResult);
  }
  return 0;
}
