// Each keystroke in a 200,000-character Luau file of the studio page's editor, recoloured
// within one frame, beside the same keystrokes in the same text shown plain. The keystrokes
// run in Chromium (keys.cjs); each figure is the page's work for one keystroke: its input
// handlers, then the frame's animation callbacks with the style and layout they leave.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/target.h"
#include "platform/os/process.h"

namespace tarvik {
namespace {

const bench::Target kTargets[] = {
    {.name = "each keystroke in a 200,000-character Luau file recoloured within one 16 ms frame (the slowest "
             "of them)",
     .measured = "coloured",
     .baseline = "plain",
     .goal = 0,
     .within = 0.016},
};

}  // namespace
}  // namespace tarvik

int main() {
  using namespace tarvik;
  auto ran = os::Run({.program = NODE_PROGRAM, .args = {KEYS_SCRIPT, STUDIO_PAGE}},
                     {.time = std::chrono::minutes(5)});
  if (!ran) {
    fmt::print(stderr, "bench_page: {}\n", ran.error().Text());
    return 1;
  }
  if (!ran->exit.Success()) {
    fmt::print(stderr, "bench_page: the keystrokes failed:\n{}\n", ran->err);
    return 1;
  }
  bench::Results results;
  std::vector<double> coloured, plain;
  std::istringstream lines(ran->out);
  for (std::string kind; lines >> kind;) {
    double seconds = 0;
    if (!(lines >> seconds)) break;
    (kind == "coloured" ? coloured : plain).push_back(seconds);
  }
  for (auto* list : {&coloured, &plain}) {
    if (list->empty()) continue;
    std::sort(list->begin(), list->end());
    const double median = (*list)[list->size() / 2], p95 = (*list)[list->size() * 95 / 100],
                 most = list->back();
    fmt::print("{:<9} {} keystrokes: median {:.2f} ms, 95th percentile {:.2f} ms, slowest {:.2f} ms\n",
               list == &coloured ? "coloured" : "plain", list->size(), median * 1e3, p95 * 1e3, most * 1e3);
    // "Each keystroke": the target holds the slowest one to the frame.
    results.Add(list == &coloured ? "coloured" : "plain", {.seconds = most});
  }
  return bench::Report(kTargets, results);
}
