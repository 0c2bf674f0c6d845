#include <gtest/gtest.h>

#include "foundation/files/posix/odd_files.h"
#include "online/engines/store_testing.h"

namespace tarvik::engines {
namespace {

using files::testing::MakePipe;
using files::testing::PipeRescue;

bool isFile(const files::Path& path) {
  const auto info = files::LinkInfo(path);
  return info && info->Type == files::FileType::kFile;
}

// Named pipes where the store keeps its files are never opened to wait on a writer: a pipe for
// a kept file reads as no file, and each one is replaced by what the store brings.
TEST_F(StoreTest, PipesInTheEnginesFolderAreNeverWaitedOn) {
  PublishMinimum("2026-02-01T00:00:00Z");
  Publish(code);
  std::filesystem::create_directories(Folder(code));
  const files::Path pipes[] = {root() / "engines" / "minimum", Folder(code) / linuxProgram,
                               Folder(code) / "manifest"};
  for (const files::Path& pipe : pipes) MakePipe(pipe);
  const PipeRescue rescues[] = {PipeRescue(pipes[0]), PipeRescue(pipes[1]), PipeRescue(pipes[2])};
  const Store store = Engines();
  auto program = Get(store, code);
  ASSERT_TRUE(program) << program.error().Text();
  for (const files::Path& pipe : pipes) EXPECT_TRUE(isFile(pipe)) << pipe;
  EXPECT_EQ(files::Read(*program).value_or(""), ProgramOf(code, "linux-amd64"));

  // Under a known minimum, a kept program whose manifest is a pipe has the store's manifest
  // fetched and kept in the pipe's place.
  MakePipe(pipes[2]);
  const PipeRescue rescue(pipes[2]);
  const int before = served.Asked(EnginePath(code, "manifest.json"));
  ASSERT_TRUE(Get(store, code));
  EXPECT_EQ(served.Asked(EnginePath(code, "manifest.json")), before + 1);
  EXPECT_TRUE(isFile(pipes[2]));
  EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace
}  // namespace tarvik::engines
