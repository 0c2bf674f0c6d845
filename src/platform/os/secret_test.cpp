/*
 * Runs SecretBox against real key files in a folder of its own under the temporary folder, with
 * the Secret Service switched off so that the key file alone decides the outcome. The tests go
 * from a round trip across two openings, through changed values and wrong key files, to eight
 * threads opening at once. Opening the same options twice stands for two runs of the program,
 * since only the file links the two boxes.
 */
#include "platform/os/secret.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "platform/os/folders.h"
#include "platform/os/process.h"

namespace tarvik::os {
namespace {

namespace fs = std::filesystem;

class SecretTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(TempFolder()) / fmt::format("tarvik-secret-{}", OwnPid());
    // Clears what a run that ended before TearDown may have left under the same process id. The
    // keys folder is not made here, so Open has to make it.
    fs::remove_all(folder_);
    options_.keyFile = (folder_ / "keys" / "secret.key").string();
    options_.useSecretService = false;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  SecretBox::Options options_;
};

TEST_F(SecretTest, ProtectsAndOpensAcrossRuns) {
  auto box = SecretBox::Open(options_);
  ASSERT_TRUE(box) << box.error().Text();
  EXPECT_EQ(box->KeptIn(), options_.keyFile);
#ifndef _WIN32  // modes are POSIX's; Windows keeps the key sealed for the user instead
  EXPECT_EQ(fs::status(options_.keyFile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(folder_ / "keys").permissions() & fs::perms::all, fs::perms::owner_all);
#endif

  auto sealed = box->Protect("session-token-ñ");
  ASSERT_TRUE(sealed);
  EXPECT_TRUE(SecretBox::IsProtected(*sealed));
  EXPECT_EQ(sealed->find("session"), std::string::npos);
  auto again = box->Protect("session-token-ñ");
  EXPECT_NE(*sealed, *again);  // a fresh nonce every time

  auto reopened = SecretBox::Open(options_);  // the next run of the program
  ASSERT_TRUE(reopened);
  auto plain = reopened->Unprotect(*sealed);
  ASSERT_TRUE(plain) << plain.error().Text();
  EXPECT_EQ(*plain, "session-token-ñ");
  auto empty = box->Protect("");
  ASSERT_TRUE(empty);
  // The fallback "x" tells a failed opening from the empty text that is the right answer.
  EXPECT_EQ(box->Unprotect(*empty).value_or("x"), "");
}

TEST_F(SecretTest, ChangedOrForeignValuesDoNotOpen) {
  auto box = SecretBox::Open(options_);
  ASSERT_TRUE(box);
  auto sealed = box->Protect("token");
  ASSERT_TRUE(sealed);
  std::string changed = *sealed;
  // At most two '=' end a base64 text, so the third character from the end carries data. The
  // choice between 'A' and 'B' makes sure it really changes.
  changed[changed.size() - 3] = changed[changed.size() - 3] == 'A' ? 'B' : 'A';
  // In order: altered data, a prefix with nothing after it, a body that is not base64, and no
  // prefix at all.
  for (const std::string& bad : {changed, std::string("tarvik-secret:1:"),
                                 std::string("tarvik-secret:1:%%%%"), std::string("plain-token")}) {
    auto plain = box->Unprotect(bad);
    ASSERT_FALSE(plain) << bad;
    EXPECT_TRUE(plain.error().Is(kSecretDamaged));
  }
  // Another user's key (another key file) cannot open it.
  SecretBox::Options other = options_;
  other.keyFile = (folder_ / "other.key").string();
  auto stranger = SecretBox::Open(other);
  ASSERT_TRUE(stranger);
  EXPECT_FALSE(stranger->Unprotect(*sealed));
}

TEST_F(SecretTest, ADamagedKeyFileIsReportedNotReplaced) {
  fs::create_directories(folder_ / "keys");
  std::ofstream(options_.keyFile) << "not a key\n";
  auto box = SecretBox::Open(options_);
  ASSERT_FALSE(box);
  EXPECT_TRUE(box.error().Is(kSecretDamaged));
  std::ifstream file(options_.keyFile);
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "not a key");
}

TEST_F(SecretTest, AnEmptyKeyFileIsReplacedAnyOtherWrongOneIsAnError) {
  fs::create_directories(folder_ / "keys");
  std::ofstream(options_.keyFile).flush();  // what a maker killed after creating it left
  auto box = SecretBox::Open(options_);
  ASSERT_TRUE(box) << box.error().Text();
#ifndef _WIN32  // the plain key and its mode; Windows keeps it sealed
  // 32 key bytes at two characters each make 64, plus one closing character.
  EXPECT_EQ(fs::file_size(options_.keyFile), 65u);
  EXPECT_EQ(fs::status(options_.keyFile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  const std::string sealed = box->Protect("token").value();
  EXPECT_EQ(SecretBox::Open(options_)->Unprotect(sealed).value_or(""), "token");

  const std::string key(64, 'a');
  // One digit too many, one too few, a lone newline, two keys in a row, an overlong file and a
  // single null byte. The null needs its explicit length: without it the string would be empty,
  // the one case that is replaced.
  for (const std::string& content : {key + "a\n", key.substr(1) + "\n", std::string("\n"), key + key,
                                     std::string(5000, 'a'), std::string("\0", 1)}) {
    // Binary mode keeps newlines as they are, so the comparison below is byte for byte.
    std::ofstream(options_.keyFile, std::ios::binary | std::ios::trunc) << content;
    auto damaged = SecretBox::Open(options_);
    ASSERT_FALSE(damaged) << content.size();
    EXPECT_TRUE(damaged.error().Is(kSecretDamaged)) << damaged.error().Text();
    std::ifstream file(options_.keyFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), content) << "never overwritten";
  }
}

TEST_F(SecretTest, FirstStartsAtOnceAllGetTheOneKeyThatWasWritten) {
  constexpr int kStarts = 8;
  for (const bool emptyFirst : {false, true}) {
    fs::remove_all(folder_);
    if (emptyFirst) {
      fs::create_directories(folder_ / "keys");
      std::ofstream(options_.keyFile).flush();
    }
    // Sized before the threads start, and each thread writes only its own index, so no lock is
    // needed. The optional is there because a SecretBox has no default constructor.
    std::vector<std::optional<SecretBox>> boxes(kStarts);
    std::vector<std::string> errors(kStarts);
    std::vector<std::thread> starts;
    for (int i = 0; i < kStarts; ++i) {
      starts.emplace_back([&, i] {
        auto box = SecretBox::Open(options_);
        if (box)
          boxes[i].emplace(std::move(*box));
        else
          errors[i] = box.error().Text();
      });
    }
    for (auto& start : starts) start.join();
    // Opened after the joins, so it holds the key that stayed on disk. A thread left with a
    // different key would produce "other key" below.
    const SecretBox kept = SecretBox::Open(options_).value();
    for (int i = 0; i < kStarts; ++i) {
      ASSERT_TRUE(boxes[i]) << errors[i];
      const std::string sealed = boxes[i]->Protect("token").value();
      EXPECT_EQ(kept.Unprotect(sealed).value_or("other key"), "token")
          << i << (emptyFirst ? " over an empty file" : "");
    }
  }
}

}  // namespace
}  // namespace tarvik::os
