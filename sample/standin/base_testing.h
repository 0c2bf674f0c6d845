// The sample base for the stand-in's tests: made and written once per test program, into a
// folder of its own (programs of several trees may run at once), removed when the program ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "foundation/files/path.h"
#include "foundation/files/system.h"
#include "sample/base.h"

namespace tarvik::standin {

// A folder of the temporary folder that `write` fills once, removed when the program ends.
struct WrittenFolder {
  files::Path Folder;
  template <class Write>
  WrittenFolder(std::string_view kind, Write write)
      : Folder(std::filesystem::temp_directory_path() /
               fmt::format("tarvik-standin-{}-{}", kind, files::sys::OwnProcessId())) {
    std::filesystem::remove_all(Folder);
    write(Folder);
  }
  ~WrittenFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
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
