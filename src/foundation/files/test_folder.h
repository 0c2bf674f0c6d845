// A fresh folder for a test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/system.h"

namespace tarvik::files {

class TestFolder : public ::testing::Test {
 protected:
  TestFolder() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            fmt::format("tarvik-test-{}-{}", sys::OwnProcessId(), counter++);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    root_ = std::filesystem::canonical(root_);
  }
  ~TestFolder() override {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  const Path& root() const { return root_; }
  // Writes a file (and its folders) below the root.
  Path put(std::string_view relative, std::string_view content = "") {
    const Path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(WriteInPlace(path, content).has_value());
    return path;
  }

 private:
  Path root_;
};

}  // namespace tarvik::files
