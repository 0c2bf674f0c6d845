// The key file on Windows: the key sealed by the system's per-user data protection.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/os/secret.h"
#include "platform/os/windows/wide.h"

namespace tarvik::os {
namespace {

namespace fs = std::filesystem;

class SealedKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(Wide(TempFolder())) / Wide(fmt::format("tarvik-sealed-ñ-{}", OwnPid()));
    fs::remove_all(folder_);
    options_.keyFile = Narrow((folder_ / L"keys" / L"secret.key").native());
    options_.useSecretService = false;
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string keyBytes() const {
    std::ifstream file(fs::path(Wide(options_.keyFile)), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  fs::path folder_;
  SecretBox::Options options_;
};

TEST_F(SealedKeyTest, TheKeyIsKeptSealedAndOpensInTheNextRun) {
  auto box = SecretBox::Open(options_);
  ASSERT_TRUE(box) << box.error().Text();
  const std::string sealed = box->Protect("token-ñ").value();
  const std::string kept = keyBytes();
  // A sealed blob, far longer than the 64 hexadecimal digits of a plain key, and not them.
  EXPECT_GT(kept.size(), 100u);
  EXPECT_EQ(kept.find_first_not_of("0123456789abcdef\n"), 0u);
  auto reopened = SecretBox::Open(options_);
  ASSERT_TRUE(reopened) << reopened.error().Text();
  EXPECT_EQ(reopened->Unprotect(sealed).value_or(""), "token-ñ");
}

// The blob ends with its encrypted key and the signature over it: a change to either is refused.
TEST_F(SealedKeyTest, ATamperedSealedKeyIsRefusedAndKept) {
  ASSERT_TRUE(SecretBox::Open(options_));
  const std::string original = keyBytes();
  ASSERT_GT(original.size(), 100u);
  for (const size_t back : {size_t(1), size_t(30)}) {
    std::string tampered = original;
    tampered[tampered.size() - back] ^= 0x5A;
    std::ofstream(fs::path(Wide(options_.keyFile)), std::ios::binary | std::ios::trunc) << tampered;
    auto box = SecretBox::Open(options_);
    ASSERT_FALSE(box) << "byte " << back << " from the end";
    EXPECT_TRUE(box.error().Is(kSecretDamaged)) << box.error().Text();
    EXPECT_EQ(keyBytes(), tampered) << "never overwritten";
  }
}

// The empty file that a killed maker left, held open for a moment by another start that is
// reading it as readers here open files (sharing reads, writes and removal): a file removed
// then keeps its name until that reader closes it, and one renamed over is refused until then.
TEST_F(SealedKeyTest, AnEmptyKeyFileThatAnotherStartHasOpenIsStillReplaced) {
  fs::create_directories(folder_ / L"keys");
  const fs::path file(Wide(options_.keyFile));
  std::ofstream(file).flush();
  const HANDLE reader =
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread closer([reader] {
    Sleep(200);
    CloseHandle(reader);
  });
  auto box = SecretBox::Open(options_);
  closer.join();
  ASSERT_TRUE(box) << box.error().Text();
  const std::string sealed = box->Protect("token").value();
  EXPECT_GT(keyBytes().size(), 100u);
  auto reopened = SecretBox::Open(options_);
  ASSERT_TRUE(reopened) << reopened.error().Text();
  EXPECT_EQ(reopened->Unprotect(sealed).value_or(""), "token");
}

}  // namespace
}  // namespace tarvik::os
