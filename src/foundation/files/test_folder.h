// A fresh folder for a test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/files/file.h"
#include "foundation/files/scratch.h"

namespace tarvik::files {

class TestFolder : public ::testing::Test {
 protected:
  TestFolder() : folder_("test") {}

  const Path& root() const { return folder_.Root(); }
  // Why this system cannot make symbolic links here, or nothing when it can; probed once. (A
  // system may refuse them, or report one made and make none.) Tests of links skip with it.
  static const std::optional<std::string>& LinksRefused() {
    static const std::optional<std::string> refused = []() -> std::optional<std::string> {
      const ScratchFolder probe("link-probe");
      std::error_code made;
      std::filesystem::create_symlink(probe.Root() / "target", probe.Root() / "link", made);
      if (made) {
        return fmt::format("this system makes no symbolic links: {}", made.message());
      }
      std::error_code ignored;
      if (!std::filesystem::is_symlink(std::filesystem::symlink_status(probe.Root() / "link", ignored))) {
        return "this system reports a symbolic link made but makes none";
      }
      return std::nullopt;
    }();
    return refused;
  }
  // Writes a file (and its folders) below the root.
  Path put(std::string_view relative, std::string_view content = "") {
    const Path path = root() / relative;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(WriteInPlace(path, content).has_value());
    return path;
  }

 private:
  ScratchFolder folder_;
};

}  // namespace tarvik::files
