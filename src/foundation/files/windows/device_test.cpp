#include <gtest/gtest.h>

#include "foundation/files/confined.h"
#include "foundation/files/disk_tree.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

using DeviceTest = TestFolder;

// A device name opens the device in any folder: reading one beneath a root is refused, as a
// named pipe is elsewhere, and never waits on it.
TEST_F(DeviceTest, ADeviceNameBeneathARootIsNotAFile) {
  put("ok.txt", "fine");
  for (const char* name : {"NUL", "nul.txt", "CON"}) {
    const auto read = ReadBeneath(root(), name, 100);
    ASSERT_FALSE(read.has_value()) << name;
    EXPECT_TRUE(read.error().Is(kNotRegular)) << name << ": " << read.error().Text();
    EXPECT_TRUE(DiskTree(root()).ReadFile(name).error().Is(kNotRegular)) << name;
  }
  EXPECT_EQ(ReadBeneath(root(), "ok.txt", 100).value(), "fine");
  EXPECT_TRUE(ReadBeneath(root(), ".", 100).error().Is(kNotRegular));
}

}  // namespace
}  // namespace tarvik::files
