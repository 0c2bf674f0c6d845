/*
 * Checks that loading a shared folder fails quickly, and with an exact message, once an entry in
 * it is a pipe, a link leading outside or a file of huge size. A table pairs each way of spoiling
 * the folder with the error kind and text it must give. The one test walks that table over a
 * single folder: it copies the good folder aside, spoils the original, loads it, then puts the
 * copy back, so that every row starts from content that loads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "foundation/files/confined.h"
#include "foundation/files/posix/odd_files.h"
#include "foundation/files/test_folder.h"
#include "model/content/folder.h"
#include "model/content/shared.h"
#include "model/grid/map_file.h"

namespace tarvik::content {
namespace {

using files::testing::MakePipe;
using files::testing::MakeSparse;

// A content folder whose shared files hold one hostile name each: every load ends at once in an
// error that names the file, and reads nothing of what lies outside or never ends.
class SharedOddFiles : public files::TestFolder {
 public:
  files::Path base() const { return root() / "base"; }
  files::Path elsewhere() const { return root() / "elsewhere"; }
  // Both maps are well formed, so a load that followed a link out to elsewhere/5.map would succeed
  // and trip the test, not fail by chance on the contents.
  SharedOddFiles() {
    put("base/shared/anim.json", R"({"graphics": {}})");
    put("base/shared/maps/1.map", grid::EncodeGrid(grid::Grid::Sized(2, 2)));
    put("elsewhere/5.map", grid::EncodeGrid(grid::Grid::Sized(3, 3)));
  }
};

struct Row {
  const char* name;
  // Changes only what is on disk, so a const fixture is enough.
  std::function<void(const SharedOddFiles&)> make;
  const ErrorKind* kind;
  const char* text;
};

TEST_F(SharedOddFiles, LoadingEndsAtOnceInAnErrorNamingTheFile) {
  const Row rows[] = {
      {"pipe in place of an unlisted map", [](auto& t) { MakePipe(t.base() / "shared/maps/5.map"); },
       &files::kNotRegular, "open shared/maps/5.map: a named pipe, not a regular file"},
      {"pipe in place of the animations", [](auto& t) { MakePipe(t.base() / "shared/anim.json"); },
       &files::kNotRegular, "open shared/anim.json: a named pipe, not a regular file"},
      {"map linked to an endless device",
       [](auto& t) { std::filesystem::create_symlink("/dev/zero", t.base() / "shared/maps/5.map"); },
       &files::kOutside, "open shared/maps/5.map: leads outside its folder"},
      {"map linked to a file outside",
       [](auto& t) {
         std::filesystem::create_symlink(t.elsewhere() / "5.map", t.base() / "shared/maps/5.map");
       },
       &files::kOutside, "open shared/maps/5.map: leads outside its folder"},
      {"maps folder linked outside",
       [](auto& t) {
         // The real folder has to go first, because create_symlink fails when its path already
         // exists.
         std::filesystem::remove_all(t.base() / "shared/maps");
         std::filesystem::create_symlink(t.elsewhere(), t.base() / "shared/maps");
       },
       &files::kOutside, "open shared/maps: leads outside its folder"},
      {"a map of 4 GiB that holds nothing",
       [](auto& t) { MakeSparse(t.base() / "shared/maps/5.map", int64_t{4} << 30, "SKRM"); },
       &files::kTooLarge, "read shared/maps/5.map: more than 436647919 bytes"},
      {"animations of 4 GiB",
       [](auto& t) { MakeSparse(t.base() / "shared/anim.json", int64_t{4} << 30, "{"); }, &files::kTooLarge,
       "shared/anim.json: 4096.0 MiB of JSON, over the budget of 64.0 MiB for one file"},
  };
  ASSERT_TRUE(LoadShared(base()).has_value()) << "the folder loads before it is spoilt";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const files::Path kept = root() / "kept";
    // Must come before the row spoils the folder, as this copy is what the end of the loop
    // restores.
    std::filesystem::copy(base(), kept, std::filesystem::copy_options::recursive);
    row.make(*this);
    const files::testing::PipeRescue rescue(base() / "shared/maps/5.map");
    const auto start = std::chrono::steady_clock::now();
    const auto loaded = LoadShared(base());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_FALSE(loaded.has_value());
    EXPECT_TRUE(loaded.error().Is(*row.kind)) << loaded.error().Text();
    EXPECT_EQ(loaded.error().Text(), row.text);
    // A rename cannot replace a directory that still has entries, so the spoilt one goes first.
    // remove_all deletes a link itself and does not follow it, so elsewhere() survives for the
    // next row.
    std::filesystem::remove_all(base());
    std::filesystem::rename(kept, base());
  }
}

}  // namespace
}  // namespace tarvik::content
