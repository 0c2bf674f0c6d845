// Replays a fuzz target's corpus without the fuzzer: every file of the folder, in name order, goes
// once through the target's entry point. A fault aborts the program as it would under the fuzzer;
// an empty or missing folder fails too, so that a corpus that went astray does not pass unseen.
//
//   fuzz_replay <target> <corpus folder>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "replay_targets.h"

int main(int argc, char** argv) {
  using namespace tarvik;
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_replay <target> <corpus folder>\n");
    return 2;
  }
  const std::string_view name = argv[1];
  const auto targets = fuzz::Targets();
  const auto target = std::ranges::find(targets, name, &fuzz::Target::Name);
  if (target == targets.end()) {
    std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
    return 2;
  }
  std::error_code error;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2], error)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  if (error || inputs.empty()) {
    std::fprintf(stderr, "fuzz_replay: no inputs in %s\n", argv[2]);
    return 1;
  }
  std::ranges::sort(inputs);
  for (const auto& path : inputs) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    if (!file.good() && !file.eof()) {
      std::fprintf(stderr, "fuzz_replay: cannot read %s\n", path.string().c_str());
      return 1;
    }
    std::fprintf(stderr, "%s\n", path.filename().string().c_str());
    target->Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("fuzz_replay %s: %zu inputs\n", argv[1], inputs.size());
  return 0;
}
