#include "platform/os/secret.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/os/folders.h"
#include "platform/os/process.h"

namespace tarvik::os {
namespace {

namespace fs = std::filesystem;

class SecretTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(TempFolder()) / fmt::format("tarvik-secret-{}", OwnPid());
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
  EXPECT_EQ(fs::status(options_.keyFile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(folder_ / "keys").permissions() & fs::perms::all, fs::perms::owner_all);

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
  EXPECT_EQ(box->Unprotect(*empty).value_or("x"), "");
}

TEST_F(SecretTest, ChangedOrForeignValuesDoNotOpen) {
  auto box = SecretBox::Open(options_);
  ASSERT_TRUE(box);
  auto sealed = box->Protect("token");
  ASSERT_TRUE(sealed);
  std::string changed = *sealed;
  changed[changed.size() - 3] = changed[changed.size() - 3] == 'A' ? 'B' : 'A';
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

}  // namespace
}  // namespace tarvik::os
