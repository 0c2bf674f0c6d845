#include "game/clientcore/prefs.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "platform/os/process.h"

namespace tarvik::clientcore {
namespace {

class PrefsTest : public files::TestFolder {
 protected:
  void SetUp() override {
    files::TestFolder::SetUp();
    auto box =
        os::SecretBox::Open({.keyFile = files::ToUtf8(root() / "keys" / "key"), .useSecretService = false});
    ASSERT_TRUE(box) << box.error().Text();
    box_.emplace(std::move(*box));
  }
  files::Path path() const { return root() / "conf" / "options.json"; }
  std::string read(const files::Path& p) const { return files::Read(p).value_or("<missing>"); }
  std::optional<os::SecretBox> box_;
};

Comeback SomeComeback() {
  const std::string token = "resume-token";
  return {.Server = "s1",
          .Name = "Server",
          .Address = "host:7666",
          .Key = "ab",
          .Token = fields::Bytes(reinterpret_cast<const std::byte*>(token.data()),
                                 reinterpret_cast<const std::byte*>(token.data() + token.size())),
          .Character = "ana",
          .Until = text::Time::FromUnix(1'800'000'000, 500'000'000, 3600)};
}

TEST_F(PrefsTest, DefaultsWriteAnEmptyObjectPrivately) {
  PrefsFile file(path(), &*box_);
  ASSERT_TRUE(file.Save({}));
  EXPECT_EQ(read(path()), "{}");
#ifndef _WIN32  // modes are POSIX's
  struct stat info{};
  ASSERT_EQ(stat(path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
}

TEST_F(PrefsTest, RoundTripKeepsOrderAndProtectsSecrets) {
  Prefs prefs;
  prefs.Name = "ana";
  prefs.QuietMusic = 30;
  prefs.Session = "session-secret";
  prefs.Scripts = {{"server:b", "h2"}, {"server:a", "h1"}};
  prefs.Resume = SomeComeback();
  PrefsFile file(path(), &*box_);
  ASSERT_TRUE(file.Save(prefs));
  const std::string text = read(path());
  EXPECT_EQ(text.find("session-secret"), std::string::npos);
  EXPECT_EQ(text.find("cmVzdW1lLXRva2Vu"), std::string::npos);  // the token's plain base64
  EXPECT_LT(text.find("\"name\""), text.find("\"quietMusic\""));
  EXPECT_LT(text.find("server:a"), text.find("server:b"));
  EXPECT_NE(text.find("\n  \"name\": \"ana\""), std::string::npos);
  auto loaded = PrefsFile(path(), &*box_).Load();
  ASSERT_FALSE(loaded.Problem) << loaded.Problem->Text();
  EXPECT_EQ(loaded.Prefs, prefs);
}

TEST_F(PrefsTest, PlainSecretsOfOlderFilesStillRead) {
  files::MakeFolders(path().parent_path()).value();
  files::WriteInPlace(path(),
                      R"({"session": "plain", "unknown": 1, "resume": {"server": "s1", "name": "Server",
      "address": "host:7666", "key": "ab", "token": "cmVzdW1lLXRva2Vu", "character": "ana",
      "until": "2027-01-15T08:00:00.5+01:00"}})")
      .value();
  PrefsFile file(path(), &*box_);
  auto loaded = file.Load();
  ASSERT_FALSE(loaded.Problem) << loaded.Problem->Text();
  EXPECT_EQ(loaded.Prefs.Session, "plain");
  ASSERT_TRUE(loaded.Prefs.Resume);
  EXPECT_EQ(loaded.Prefs.Resume->Token, SomeComeback().Token);
  EXPECT_EQ(loaded.Prefs.Resume->Character, "ana");
  EXPECT_EQ(loaded.Prefs.Resume->Until.Nanosecond(), 500'000'000);
  ASSERT_TRUE(file.Save(loaded.Prefs));
  EXPECT_EQ(read(path()).find("\"plain\""), std::string::npos);  // protected now
}

// A run that cannot open the protected secrets (here: no box at all) keeps them as they are
// while the record still belongs to them, and drops them once something else takes their place.
TEST_F(PrefsTest, SecretsThatDoNotOpenAreKept) {
  Prefs prefs{.Account = "acc", .Session = "s3cret", .Resume = SomeComeback()};
  ASSERT_TRUE(PrefsFile(path(), &*box_).Save(prefs));

  PrefsFile blind(path(), nullptr);
  auto loaded = blind.Load();
  ASSERT_FALSE(loaded.Problem) << loaded.Problem->Text();
  EXPECT_EQ(loaded.Prefs.Session, "");
  ASSERT_TRUE(loaded.Prefs.Resume);
  EXPECT_TRUE(loaded.Prefs.Resume->Token.empty());
  loaded.Prefs.Name = "bo";
  ASSERT_TRUE(blind.Save(loaded.Prefs));
  ASSERT_TRUE(blind.Save(loaded.Prefs));  // and again: still kept

  auto seen = PrefsFile(path(), &*box_).Load();
  ASSERT_FALSE(seen.Problem) << seen.Problem->Text();
  EXPECT_EQ(seen.Prefs.Name, "bo");
  EXPECT_EQ(seen.Prefs.Session, "s3cret");
  ASSERT_TRUE(seen.Prefs.Resume);
  EXPECT_EQ(seen.Prefs.Resume->Token, SomeComeback().Token);

  loaded.Prefs.Account = "other";
  loaded.Prefs.Resume.reset();
  ASSERT_TRUE(blind.Save(loaded.Prefs));
  loaded.Prefs.Account = "acc";  // the old owner back does not bring the old secret back
  loaded.Prefs.Resume = SomeComeback();
  loaded.Prefs.Resume->Token.clear();
  ASSERT_TRUE(blind.Save(loaded.Prefs));
  auto after = PrefsFile(path(), &*box_).Load();
  EXPECT_EQ(after.Prefs.Session, "");
  ASSERT_TRUE(after.Prefs.Resume);
  EXPECT_TRUE(after.Prefs.Resume->Token.empty());
}

// A file that does not load is kept aside before the first save replaces it.
TEST_F(PrefsTest, DamagedFileIsKeptBeforeTheFirstSave) {
  files::MakeFolders(path().parent_path()).value();
  files::WriteInPlace(path(), "{\"session\": broken").value();
  PrefsFile file(path(), &*box_);
  auto loaded = file.Load();
  EXPECT_TRUE(loaded.Problem);
  EXPECT_EQ(loaded.Prefs, Prefs{});
  ASSERT_TRUE(file.Save(Prefs{.Name = "ana"}));
  files::Path kept = path();
  kept += ".damaged";
  EXPECT_EQ(read(kept), "{\"session\": broken");
  ASSERT_TRUE(file.Save(Prefs{.Name = "bo"}));
  EXPECT_EQ(read(kept), "{\"session\": broken");  // only the first save keeps a copy
}

// A save killed on the way leaves its temporary; the next save removes those of processes that
// are gone, and keeps those of a live one, which may still be writing.
TEST_F(PrefsTest, ASaveRemovesTheTemporariesOfEndedSaves) {
  files::MakeFolders(path().parent_path()).value();
  const files::Path folder = path().parent_path();
  const std::string gone = "options.json.tmp-2147483646-3";  // no process has so high an id
  const std::string live = fmt::format("options.json.tmp-{}-0", os::OwnPid());
  files::WriteInPlace(folder / gone, "{\"name\": \"ha").value();
  files::WriteInPlace(folder / live, "{").value();
  PrefsFile file(path(), &*box_);
  ASSERT_TRUE(file.Save(Prefs{.Name = "ana"}));
  EXPECT_FALSE(files::Exists(folder / gone));
  EXPECT_TRUE(files::Exists(folder / live));
  EXPECT_EQ(file.Load().Prefs.Name, "ana");
}

// A come-back writes every one of its keys, empty or not; the record around it omits its empty
// ones and writes whole numbers as such.
TEST_F(PrefsTest, ComebackWritesAllItsKeys) {
  PrefsFile file(path(), &*box_);
  ASSERT_TRUE(file.Save(Prefs{.QuietSound = 40, .Resume = Comeback{}}));
  const std::string text = read(path());
  for (const char* key : {"server", "name", "address", "key", "token", "character", "until"}) {
    EXPECT_NE(text.find(fmt::format("\"{}\":", key)), std::string::npos) << key << " in " << text;
  }
  EXPECT_NE(text.find("\"quietSound\": 40,"), std::string::npos) << text;
  EXPECT_EQ(text.find("muteMusic"), std::string::npos);
  EXPECT_EQ(text.find("unlisted"), std::string::npos);
  auto loaded = PrefsFile(path(), &*box_).Load();
  ASSERT_FALSE(loaded.Problem) << loaded.Problem->Text();
  ASSERT_TRUE(loaded.Prefs.Resume);
  EXPECT_EQ(*loaded.Prefs.Resume, Comeback{});
}

TEST_F(PrefsTest, MissingFileIsEmptyWithoutProblem) {
  auto loaded = PrefsFile(path(), &*box_).Load();
  EXPECT_FALSE(loaded.Problem);
}

TEST(Prefs, Volumes) {
  EXPECT_EQ(Prefs{.QuietMusic = 150}.Volumes().Music, 0);
  EXPECT_EQ(Prefs{.QuietMusic = -20}.Volumes().Music, 1);
  EXPECT_DOUBLE_EQ(Prefs{.QuietSound = 25}.Volumes().Sound, 0.75);
}

TEST_F(PrefsTest, Stores) {
  const files::Path store = root() / "stores" / "s.json";
  EXPECT_TRUE(LoadStore(store).Store.empty());
  EXPECT_FALSE(LoadStore(store).Problem);
  ASSERT_TRUE(SaveStore(store, {}));
  EXPECT_EQ(read(store), "{}");
  files::Path part = store;
  part += ".part";
  files::WriteInPlace(part, "leftover junk", files::kFileMode).value();
  ASSERT_TRUE(SaveStore(store, {{"b", "2"}, {"a", "1"}}));
#ifndef _WIN32  // modes are POSIX's
  struct stat info{};
  ASSERT_EQ(stat(store.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // not the leftover's mode
#endif
  EXPECT_EQ(read(store), R"({"a":"1","b":"2"})");
  EXPECT_FALSE(files::Exists(part));
  EXPECT_EQ(LoadStore(store).Store.at("b"), "2");
  files::WriteInPlace(store, "[1]").value();
  EXPECT_TRUE(LoadStore(store).Problem);
}

}  // namespace
}  // namespace tarvik::clientcore
