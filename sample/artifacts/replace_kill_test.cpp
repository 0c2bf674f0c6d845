// Replacing the program with the old one set aside, killed for real between any two of its
// steps: on a system whose running program can be replaced by a rename, the program file is
// there at every moment, whole, old or new, and the next replacement completes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "online/selfupdate/replace.h"

namespace tarvik::storestandin {
namespace {

using files::Path;
using ReplaceKillTest = files::TestFolder;

TEST_F(ReplaceKillTest, KilledBeforeAnyRenameTheProgramIsWholeAndTheNextReplacementCompletes) {
  const Path program = root() / "skarnclient";
  // Rename k (0: the download to its ready name, 1: the ready file over P) waits to be killed.
  for (int stop = 0; stop <= 2; ++stop) {
    SCOPED_TRACE(stop);
    ASSERT_TRUE(files::WriteInPlace(program, "old program", files::Mode{0755}));
    const Path fresh = root() / fmt::format(".vexal-update-{}", stop);
    ASSERT_TRUE(files::WriteInPlace(fresh, "new program"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      int renames = 0;
      auto rename = [&](const Path& from, const Path& to) -> Result<void> {
        if (renames++ == stop) {
          (void)!write(ready[1], "k", 1);
          pause();
        }
        return files::Rename(from, to);
      };
      const bool done = selfupdate::detail::Replace(program, fresh, true, rename, true).has_value();
      (void)!write(ready[1], done ? "d" : "f", 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(said, stop < 2 ? 'k' : 'd');

    const std::string now = files::Read(program).value_or("<missing>");
    EXPECT_TRUE(now == "old program" || now == "new program") << now;
    EXPECT_EQ(now == "new program", stop == 2);

    const Path again = root() / fmt::format(".vexal-update-again-{}", stop);
    ASSERT_TRUE(files::WriteInPlace(again, "new program"));
    ASSERT_TRUE(selfupdate::Replace(program, again, true));
    EXPECT_EQ(files::Read(program).value(), "new program");
    EXPECT_EQ(files::Info(program)->ModeBits & 0111, 0111u);
  }
}

}  // namespace
}  // namespace tarvik::storestandin
