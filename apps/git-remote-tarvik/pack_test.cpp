// The helper's own packs, read back by real git: ids as git names them, a pack git checks whole,
// and nothing left behind by a pack that was never finished.
#include "creator/gitremote/pack.h"

#include <gtest/gtest.h>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "foundation/text/words.h"
#include "platform/os/process.h"

namespace tarvik::gitremote {
namespace {

using namespace std::string_literals;

// Writes packs straight into the object folder of a real repository and lets git judge them. The
// first test fills one pack with blobs, trees and a commit, finishes it, and compares ids and
// contents with git's own commands. The second leaves writers unfinished, wrong or empty and
// checks that the pack folder stays empty. A pack counts for git only after Finish; until then
// it's one temporary file.
class PackTest : public files::TestFolder {
 protected:
  void SetUp() override {
    ASSERT_TRUE(files::MakeFolders(root() / "repo"));
    ok({"init", "-q"});
  }
  // Runs git in the test repository with "input" on its standard input. The output is trimmed, so
  // a comparison with content that ends in a newline must trim its own side too.
  std::string ok(std::vector<std::string> args, std::string input = {}) {
    std::vector<std::string> env = os::Environment();
    std::erase_if(env, [](const std::string& entry) { return entry.starts_with("GIT_"); });
    env = os::WithVariable(env, "GIT_CONFIG_NOSYSTEM", "1");
    env = os::WithVariable(env, "GIT_CONFIG_GLOBAL", std::string(os::NullDevice()));
    std::string shown = "git";
    for (const auto& arg : args) shown += " " + arg;
    auto output = os::Run({.program = "git",
                           .args = std::move(args),
                           .environment = env,
                           .folder = files::ToUtf8(root() / "repo"),
                           .input = os::Redirect::Feed(std::move(input))});
    EXPECT_TRUE(output && output->exit.Success())
        << shown << ": " << (output ? output->err : output.error().Text());
    return output ? std::string(text::TrimSpace(output->out)) : "";
  }
  files::Path objects() { return root() / "repo/.git/objects"; }
  // Sorted, so for one pack the ".idx" comes before the ".pack". A folder that can't be listed
  // counts as empty.
  std::vector<std::string> packFiles() {
    std::vector<std::string> names;
    for (const auto& entry : files::ListInfo(objects() / "pack").value_or(std::vector<files::Listed>{}))
      names.push_back(entry.Name);
    std::ranges::sort(names);
    return names;
  }
};

TEST_F(PackTest, GitReadsEveryObjectAndChecksThePackWhole) {
  auto pack = PackWriter::Open(objects()).value();
  // A blob streamed in uneven pieces, an empty one, one large enough for several zlib rounds.
  const std::string text = "mapa\r\nuno\n", big = [] {
    std::string made;
    // The numbers repeat after 10007 lines, about 49 KB, which is farther back than the 32 KB that
    // zlib can look, so the data stays large when compressed.
    for (int i = 0; i < 40000; ++i) made += std::to_string(i * 7919 % 10007) + "\n";
    return made;
  }();
  // The size comes first because a git object's header, which its id covers, holds the length.
  ASSERT_TRUE(pack->Begin(ObjectType::kBlob, int64_t(text.size())));
  ASSERT_TRUE(pack->Write(text.substr(0, 3)));
  ASSERT_TRUE(pack->Write(text.substr(3)));
  const std::string blob = pack->End().value();
  const std::string empty = pack->Add(ObjectType::kBlob, "").value();
  const std::string large = pack->Add(ObjectType::kBlob, big).value();
  EXPECT_EQ(pack->Add(ObjectType::kBlob, text).value(), blob);  // once only

  // Trees in git's order: "a.txt" before the folder "a", which sorts as "a/".
  auto raw = [](const std::string& id) { return std::string(files::AsText(text::ParseHex(id).value())); };
  // A tree entry holds the id as raw bytes after a zero byte. The "s" on the literal keeps that
  // zero; a plain string would end before it.
  const std::string inner = pack->Add(ObjectType::kTree, "100644 vacio\0"s + raw(empty)).value();
  const std::string top = pack->Add(ObjectType::kTree, "100644 a.txt\0"s + raw(blob) + "40000 a\0"s +
                                                           raw(inner) + "100644 b\0"s + raw(large))
                              .value();
  const std::string commitText = "tree " + top +
                                 "\nauthor Ana <ana@x.invalid> 1700000000 +0000\ncommitter Ana "
                                 "<ana@x.invalid> 1700000000 +0000\n\nUno\n";
  const std::string commit = pack->Add(ObjectType::kCommit, commitText).value();
  EXPECT_TRUE(packFiles().size() == 1 && packFiles()[0].starts_with("tmp_pack_"));  // nothing visible yet
  ASSERT_TRUE(pack->Finish());

  EXPECT_EQ(ok({"hash-object", "--stdin"}, text), blob);
  EXPECT_EQ(ok({"hash-object", "--stdin"}, big), large);
  EXPECT_EQ(ok({"hash-object", "-t", "commit", "--stdin"}, commitText), commit);
  EXPECT_EQ(ObjectID(ObjectType::kCommit, commitText), commit);
  EXPECT_EQ(ok({"cat-file", "blob", large}), std::string(text::TrimSpace(big)));
  EXPECT_EQ(ok({"ls-tree", "-r", "--name-only", commit}), "a.txt\na/vacio\nb");
  ok({"update-ref", "refs/heads/main", commit});
  ok({"fsck", "--strict", "--full", "--no-dangling"});
  const std::vector<std::string> names = packFiles();
  // Only the index and the pack remain; the temporary name is gone.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].starts_with("pack-") && names[0].ends_with(".idx")) << names[0];
  const std::string verified = ok({"verify-pack", "-v", files::ToUtf8(objects() / "pack" / names[0])});
  // Three blobs, two trees and a commit make six. The blob added twice would make it seven.
  EXPECT_NE(verified.find("non delta: 6 objects"), std::string::npos) << verified;
}

TEST_F(PackTest, AnUnfinishedOrWrongPackLeavesNothing) {
  {
    // The writer goes out of scope without Finish, and its file must go with it.
    auto pack = PackWriter::Open(objects()).value();
    ASSERT_TRUE(pack->Add(ObjectType::kBlob, "uno"));
  }
  EXPECT_TRUE(packFiles().empty());

  auto pack = PackWriter::Open(objects()).value();
  ASSERT_TRUE(pack->Begin(ObjectType::kBlob, 5));
  // Six bytes against a size of five. The refused piece isn't counted: the four bytes written next
  // are still accepted.
  EXPECT_FALSE(pack->Write("seis b"));  // more than the size begun with
  ASSERT_TRUE(pack->Write("cuat"));
  EXPECT_FALSE(pack->End());  // fewer
  // An object left short spoils the whole pack, not just itself.
  EXPECT_FALSE(pack->Finish());
  pack.reset();
  EXPECT_TRUE(packFiles().empty());

  // A pack that holds nothing writes nothing.
  ASSERT_TRUE(PackWriter::Open(objects()).value()->Finish());
  EXPECT_TRUE(packFiles().empty());
}

}  // namespace
}  // namespace tarvik::gitremote
