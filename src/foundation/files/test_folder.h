// A fresh folder for a test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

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
  // Why this system cannot make symbolic links here, or nothing when it can; probed once. (A
  // system may refuse them, or report one made and make none.) Tests of links skip with it.
  static const std::optional<std::string>& LinksRefused() {
    static const std::optional<std::string> refused = []() -> std::optional<std::string> {
      const Path probe =
          std::filesystem::temp_directory_path() / fmt::format("tarvik-link-probe-{}", sys::OwnProcessId());
      std::error_code ignored;
      std::filesystem::remove_all(probe, ignored);
      std::filesystem::create_directories(probe);
      std::optional<std::string> why;
      std::error_code made;
      std::filesystem::create_symlink(probe / "target", probe / "link", made);
      if (made) {
        why = fmt::format("this system makes no symbolic links: {}", made.message());
      } else if (!std::filesystem::is_symlink(std::filesystem::symlink_status(probe / "link", ignored))) {
        why = "this system reports a symbolic link made but makes none";
      }
      std::filesystem::remove_all(probe, ignored);
      return why;
    }();
    return refused;
  }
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
