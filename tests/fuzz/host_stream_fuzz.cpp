// Hostile bytes on the script host's stream, read as the client and the host read them: the
// first byte picks the record (an output, a frame's input, a greeting, a greeting's answer, the
// host's answer to a frame). Decoding either fails or gives a record whose encoding decodes to
// the very same encoding; an output that decodes is then held to the engine's limits, which must
// hold afterwards, and changes to a draw list that are taken keep the list's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "scripting/hostproc/host.h"
#include "scripting/hostproc/stream.h"

namespace {

using namespace tarvik;

// Draw lists compared by their bytes on the stream: a draw item holding a NaN is not equal to
// its own copy.
bool sameList(const std::vector<dmgui::Draw>& a, const std::vector<dmgui::Draw>& b) {
  exchange::Output x, y;
  x.GUI = a;
  y.GUI = b;
  return hostproc::Encode(x) == hostproc::Encode(y);
}

template <class T>
void roundTrip(std::span<const uint8_t> body) {
  auto decoded = hostproc::Decode<T>(body);
  if (!decoded) return;
  const std::string encoded = hostproc::Encode(*decoded);
  auto again =
      hostproc::Decode<T>(std::span(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size()));
  if (!again || hostproc::Encode(*again) != encoded) std::abort();
  if constexpr (std::is_same_v<T, exchange::Output>) {
    hostproc::Bound(*again);
    if (again->Markers.size() > 4096) std::abort();
    for (const auto& marker : again->Markers)
      if (marker.Size < 0 || marker.Size > exchange::kMaxMarkerSize) std::abort();
    if (again->Log.size() + again->Reports.size() > 202) std::abort();
  }
  if constexpr (std::is_same_v<T, hostproc::Answer>) {
    std::vector<dmgui::Draw> held(3);
    const bool changes = again->Changes.has_value(), set = again->Out.GUISet;
    auto out = hostproc::Apply(std::move(*again), held);
    if (out && ((set && !sameList(out->GUI, held)) || (changes && held.size() != 3))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> body(data + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      roundTrip<exchange::Output>(body);
      break;
    case 1:
      roundTrip<exchange::Input>(body);
      break;
    case 2:
      roundTrip<hostproc::Hello>(body);
      break;
    case 3:
      roundTrip<hostproc::Ready>(body);
      break;
    default:
      roundTrip<hostproc::Answer>(body);
      break;
  }
  return 0;
}
