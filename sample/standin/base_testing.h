// The sample base for the stand-in's tests: made and written once per test program, into a
// folder of its own (programs of several trees may run at once), removed when the program ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "foundation/files/path.h"
#include "foundation/files/system.h"
#include "sample/base.h"

namespace tarvik::standin {

inline const files::Path& SampleBaseFolder() {
  struct Written {
    files::Path Folder = std::filesystem::temp_directory_path() /
                         fmt::format("tarvik-standin-base-{}", files::sys::OwnProcessId());
    Written() {
      std::filesystem::remove_all(Folder);
      const sample::World world = sample::MakeWorld();
      auto base = sample::MakeBase(world);
      EXPECT_TRUE(base && base->Write(Folder));
    }
    ~Written() {
      std::error_code ignored;
      std::filesystem::remove_all(Folder, ignored);
    }
  };
  static const Written written;
  return written.Folder;
}

}  // namespace tarvik::standin
