/*
 * Checks that opening an archive at a named pipe's path fails at once with kNotRegular.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/archive/archive.h"
#include "foundation/files/file.h"
#include "foundation/files/posix/odd_files.h"
#include "foundation/files/test_folder.h"

namespace tarvik::archive {
namespace {

using ArchivePipe = files::TestFolder;

TEST_F(ArchivePipe, ANamedPipeIsRefusedWithoutWaiting) {
  const files::Path pipe = root() / "pack.zip";
  files::testing::MakePipe(pipe);
  const files::testing::PipeRescue rescue(pipe);
  const auto start = std::chrono::steady_clock::now();
  const auto opened = ArchiveReader::OpenFile(pipe, Format::kZip, {});
  // Opening a pipe for reading normally blocks until a writer comes, so the time taken is checked
  // as well as the error.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_FALSE(opened.has_value());
  EXPECT_TRUE(opened.error().Is(files::kNotRegular)) << opened.error().Text();
}

}  // namespace
}  // namespace tarvik::archive
