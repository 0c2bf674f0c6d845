// The sample base for the stand-in's tests: made and written once per test program, into a
// folder of its own (programs of several trees may run at once), removed when the program ends.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include <fmt/format.h>

#include "foundation/files/path.h"
#include "foundation/files/scratch.h"
#include "sample/base.h"

namespace tarvik::standin {

// A folder below a scratch folder of its own that `write` fills once, removed when the program
// ends.
struct WrittenFolder {
  files::ScratchFolder Scratch;
  files::Path Folder;
  template <class Write>
  WrittenFolder(std::string_view kind, Write write)
      : Scratch(fmt::format("standin-{}", kind)), Folder(Scratch.Root() / kind) {
    write(Folder);
  }
};

inline const files::Path& SampleBaseFolder() {
  static const WrittenFolder written("base", [](const files::Path& folder) {
    const sample::World world = sample::MakeWorld();
    auto base = sample::MakeBase(world);
    EXPECT_TRUE(base && base->Write(folder));
  });
  return written.Folder;
}

}  // namespace tarvik::standin
