// What the tests of own games share: the sample base written once, a user whose git would sign
// and convert line ends and whose environment points git at another repository, and a look at a
// repository the way that user would take it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/file.h"
#include "platform/os/process.h"
#include "support/bases.h"
#include "support/sample_world.h"
#include "support/variable.h"

namespace tarvik::localgame::testing {

// Why git cannot be run here, or nothing when it can; probed once. Tests that drive git skip
// with it (the game's own code without git is tested where git is kept out on purpose).
inline const std::optional<std::string>& GitMissing() {
  static const std::optional<std::string> missing = []() -> std::optional<std::string> {
    auto ran = os::Run(os::Command{.program = "git", .args = {"--version"}});
    if (!ran) return "git cannot be run here: " + ran.error().Text();
    if (!ran->exit.Success()) return "git cannot be run here: " + ran->err;
    return std::nullopt;
  }();
  return missing;
}

// The sample world, generated once for the test program.
inline const files::Path& SampleBase() {
  struct Written {
    files::Path Folder =
        std::filesystem::temp_directory_path() / fmt::format("tarvik-localgame-{}", os::OwnPid());
    files::Path Base;
    Written() {
      std::filesystem::remove_all(Folder);
      auto world = testsupport::WriteSampleWorld(Folder);
      EXPECT_TRUE(world) << world.error().Text();
      if (world) Base = world->Base;
    }
    ~Written() {
      std::error_code ignored;
      std::filesystem::remove_all(Folder, ignored);
    }
  };
  static const Written written;
  return written.Base;
}

// Sets a variable for the life of the value, then puts back what was there.
class Variable {
 public:
  Variable(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    set(value.c_str());
  }
  ~Variable() { set(old_ ? old_->c_str() : nullptr); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  void set(const char* value) { testsupport::SetVariable(name_.c_str(), value); }
  std::string name_;
  std::optional<std::string> old_;
};

// A user whose global configuration signs every commit (with a signer that always fails, so a
// signed commit cannot be made) and converts line ends, and whose environment names another
// repository and index.
class HostileUser {
 public:
  explicit HostileUser(const files::Path& folder)
      : home_("HOME", files::ToUtf8(folder / "home")),
        gitDir_("GIT_DIR", files::ToUtf8(folder / "elsewhere" / ".git")),
        index_("GIT_INDEX_FILE", files::ToUtf8(folder / "elsewhere" / "index")) {
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "elsewhere" / ".git");
    EXPECT_TRUE(files::WriteInPlace(folder / "home" / ".gitconfig",
                                    "[user]\n\tname = Someone Else\n\temail = someone@example.com\n"
                                    "[commit]\n\tgpgsign = true\n[gpg]\n\tprogram = false\n"
                                    "[core]\n\tautocrlf = true\n"));
  }

 private:
  Variable home_, gitDir_, index_;
};

// Git as the user runs it in the folder, their global configuration included, with the
// variables that would send it elsewhere left out.
inline Result<os::Output> AsUser(const files::Path& folder, std::vector<std::string> args) {
  std::vector<std::string> env = os::Environment();
  std::erase_if(env, [](const std::string& e) {
    return e.starts_with("GIT_DIR=") || e.starts_with("GIT_INDEX_FILE=");
  });
  args.insert(args.begin(), {"-C", files::ToUtf8(folder)});
  return os::Run(os::Command{.program = "git", .args = args, .environment = env});
}

inline std::string Inspect(const files::Path& folder, std::vector<std::string> args) {
  auto output = AsUser(folder, std::move(args));
  EXPECT_TRUE(output && output->exit.Success()) << (output ? output->err : output.error().Text());
  return output ? output->out : "";
}

inline std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The game's base has one commit, unsigned, by Ana, on main, and nothing left to commit.
inline void ExpectOneCleanCommit(const files::Path& base, std::string_view message) {
  EXPECT_EQ(Trimmed(Inspect(base, {"rev-list", "--count", "HEAD"})), "1");
  EXPECT_EQ(Trimmed(Inspect(base, {"log", "-1", "--format=%G?|%an|%ae|%s"})),
            fmt::format("N|Ana|ana@juegos.tarvik.invalid|{}", message));
  EXPECT_EQ(Trimmed(Inspect(base, {"symbolic-ref", "HEAD"})), "refs/heads/main");
  EXPECT_EQ(Inspect(base, {"status", "--porcelain"}), "");
}

// Git as the user, signing off (a hostile user's signer always fails).
inline std::string Unsigned(const files::Path& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {"-c", "commit.gpgsign=false"});
  return Inspect(folder, std::move(args));
}

// A small base with "scripts/juego.lua" in its own repository ("arriba" in the folder), pushed
// to a bare repository beside it ("origen.git"), its outside origin over file://.
struct Upstream {
  files::Path Base, Bare;
  std::string Address;
};
inline void MakeUpstream(const files::Path& folder, Upstream& made) {
  auto built = testsupport::BaseBuilder(folder / "arriba")
                   .Content()
                   .File("scripts/juego.lua", "local x = 1\n")
                   .Build();
  ASSERT_TRUE(built) << built.error().Text();
  made.Base = *built;
  Unsigned(made.Base, {"init", "-q", "-b", "main"});
  Unsigned(made.Base, {"add", "-A"});
  Unsigned(made.Base, {"commit", "-q", "-m", "primera"});
  made.Bare = folder / "origen.git";
  Unsigned(folder, {"init", "-q", "--bare", "-b", "main", files::ToUtf8(made.Bare)});
  made.Address = "file://" + files::ToUtf8(made.Bare);
  Unsigned(made.Base, {"remote", "add", "origin", made.Address});
  Unsigned(made.Base, {"push", "-q", "origin", "main"});
}

}  // namespace tarvik::localgame::testing
