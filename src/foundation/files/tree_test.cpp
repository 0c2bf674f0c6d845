/*
 * Runs one set of expectations over four kinds of tree, so that code taking a Tree can rely on the
 * same results from each. The fixture builds the tree named by the test parameter from one shared
 * table of files, and the parameterised cases read, list and walk it. The plain tests after them
 * cover what belongs to a single kind: name clashes in memory, links on disk, and precedence
 * between layers.
 */
#include "foundation/files/tree.h"

#include <gtest/gtest.h>

#include "foundation/files/confined.h"
#include "foundation/files/disk_tree.h"
#include "foundation/files/embedded.h"
#include "foundation/files/memory_tree.h"
#include "foundation/files/overlay_tree.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

// The same files in every kind of tree; names chosen so that sorting whole names and walking
// folders in name order disagree ("casa-2.json" sorts before "casa/x.json" but comes after it).
const std::pair<std::string_view, std::string_view> kFiles[] = {
    {"data/casa/x.json", "X"},    {"data/casa-2.json", "2"}, {"data/mods/m.json", "M"},
    {"data/casa/sub/y.lua", "Y"}, {"top.txt", "T"},
};

// A new kind needs a case in make and a place in the list of INSTANTIATE_TEST_SUITE_P, or the
// shared cases never run on it.
enum class Kind { kMemory, kEmbedded, kDisk, kOverlay };

class TreeTest : public TestFolder, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override { tree_ = make(GetParam()); }

  std::unique_ptr<Tree> make(Kind kind) {
    switch (kind) {
      case Kind::kMemory: {
        auto tree = std::make_unique<MemoryTree>();
        for (const auto& [name, content] : kFiles)
          EXPECT_TRUE(tree->Add(name, std::string(content)).has_value());
        return tree;
      }
      case Kind::kEmbedded: {
        // AsBytes is given the views of kFiles, which has static storage, so the bytes outlast
        // every fixture.
        for (const auto& [name, content] : kFiles) rows_.push_back({name, AsBytes(content)});
        return std::make_unique<EmbeddedTree>(rows_);  // kFiles is not in byte order, on purpose
      }
      case Kind::kDisk:
        for (const auto& [name, content] : kFiles) put(name, content);
        return std::make_unique<DiskTree>(root());
      case Kind::kOverlay: {
        // The lower layer has half the files and an old copy of one that the upper replaces.
        auto lower = std::make_unique<MemoryTree>();
        auto upper = std::make_unique<MemoryTree>();
        for (size_t i = 0; i < std::size(kFiles); ++i) {
          // Even rows go low and odd rows high: "data/casa/x.json", "data/mods/m.json" and
          // "top.txt" lie below, "data/casa-2.json" and "data/casa/sub/y.lua" above. The folder
          // "data/casa" thus exists in both layers and must be merged.
          auto& layer = i % 2 == 0 ? *lower : *upper;
          EXPECT_TRUE(layer.Add(kFiles[i].first, std::string(kFiles[i].second)).has_value());
        }
        // The shared read test expects "2" for this name, so it fails if the lower copy wins.
        EXPECT_TRUE(lower->Add("data/casa-2.json", "old").has_value());
        std::vector<std::unique_ptr<const Tree>> layers;
        // Layers are given lowest first; the last one takes precedence.
        layers.push_back(std::move(lower));
        layers.push_back(std::make_unique<DiskTree>(root() / "missing"));  // a layer without anything
        layers.push_back(std::move(upper));
        return std::make_unique<OverlayTree>(std::move(layers));
      }
    }
    return nullptr;
  }

  std::unique_ptr<Tree> tree_;
  std::vector<EmbeddedFile> rows_;
};

TEST_P(TreeTest, ReadsFilesAndTellsFoldersFromFiles) {
  for (const auto& [name, content] : kFiles) EXPECT_EQ(tree_->ReadFile(name).value(), content) << name;
  EXPECT_TRUE(tree_->IsFolder("."));
  EXPECT_TRUE(tree_->IsFolder("data/casa"));
  EXPECT_FALSE(tree_->IsFolder("data/casa-2.json"));
  EXPECT_TRUE(tree_->Exists("data/casa-2.json"));
  // A mere prefix of a name is neither a file nor a folder: "data/cas" must not match "data/casa",
  // nor "data/casa/x" the file "x.json".
  EXPECT_FALSE(tree_->Exists("data/cas"));
  EXPECT_FALSE(tree_->Exists("data/casa/x"));
  EXPECT_FALSE(tree_->ReadFile("data/casa").has_value());
}

TEST_P(TreeTest, TellsMissingFromBadNames) {
  const auto missing = tree_->ReadFile("data/none.json");
  ASSERT_FALSE(missing.has_value());
  // The value is checked first, since error() may only be asked of a failed result.
  EXPECT_TRUE(missing.error().Is(kNotFound)) << missing.error().Text();
  // In turn: a step upwards, a leading "/", an empty element, a backslash and a colon.
  for (const std::string_view bad :
       {"../top.txt", "/top.txt", "data//casa-2.json", "data\\casa-2.json", "c:top.txt"}) {
    const auto read = tree_->ReadFile(bad);
    ASSERT_FALSE(read.has_value()) << bad;
    EXPECT_TRUE(read.error().Is(kBadName)) << bad;
    EXPECT_EQ(read.error().Text(), fmt::format("open {}: invalid argument", bad));
  }
}

TEST_P(TreeTest, ListsInNameOrder) {
  // "casa" comes first although "data/casa-2.json" sorts before "data/casa/x.json" as a whole
  // name; a tree that lists in the order of its full names would fail here.
  EXPECT_EQ(tree_->List("data").value(),
            (std::vector<TreeEntry>{
                {"casa", NodeType::kFolder}, {"casa-2.json", NodeType::kFile}, {"mods", NodeType::kFolder}}));
  EXPECT_EQ(tree_->List(".").value(),
            (std::vector<TreeEntry>{{"data", NodeType::kFolder}, {"top.txt", NodeType::kFile}}));
  // Listing a file is an error, not an empty list.
  EXPECT_FALSE(tree_->List("top.txt").has_value());
  EXPECT_TRUE(tree_->List("nothing").error().Is(kNotFound));
}

TEST_P(TreeTest, WalksDepthFirstAndSkipsFolders) {
  std::vector<std::string> seen;
  const auto walked = WalkTree(*tree_, "data", [&](const TreeWalkEntry& entry) -> Result<WalkStep> {
    seen.push_back(entry.Name);
    // The skipped folder is itself still reported, so "data/mods" ends the expected list while
    // "data/mods/m.json" is not in it.
    return entry.Name.ends_with("/mods") ? WalkStep::kSkipFolder : WalkStep::kContinue;
  });
  ASSERT_TRUE(walked.has_value()) << walked.error().Text();
  EXPECT_EQ(seen, (std::vector<std::string>{"data", "data/casa", "data/casa/sub", "data/casa/sub/y.lua",
                                            "data/casa/x.json", "data/casa-2.json", "data/mods"}));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, TreeTest,
                         ::testing::Values(Kind::kMemory, Kind::kEmbedded, Kind::kDisk, Kind::kOverlay));

TEST(MemoryTree, RefusesFilesWhereFoldersAreAndTheReverse) {
  MemoryTree tree;
  ASSERT_TRUE(tree.Add("a/b", "1").has_value());
  // "a" is already a folder because of "a/b", and "a/b" is a file that cannot hold "c"; the top
  // can never be a file.
  EXPECT_TRUE(tree.Add("a", "x").error().Is(kBadName));
  EXPECT_TRUE(tree.Add("a/b/c", "x").error().Is(kBadName));
  EXPECT_TRUE(tree.Add(".", "x").error().Is(kBadName));
  // Adding the same file name again is allowed and replaces the content.
  EXPECT_TRUE(tree.Add("a/b", "2").has_value());
  EXPECT_EQ(tree.ReadFile("a/b").value(), "2");
}

using DiskTreeTest = TestFolder;

TEST_F(DiskTreeTest, DoesNotLeaveItsRootThroughLinks) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("secret", "key");
  put("game/f", "");
  // The target is relative to the link's own folder, so from "game" it reaches "secret" beside the
  // tree's root.
  std::filesystem::create_symlink("../secret", root() / "game" / "s");
  const DiskTree tree(root() / "game");
  EXPECT_TRUE(tree.ReadFile("s").error().Is(kOutside));
}

TEST(OverlayTree, ABrokenUpperFileIsNotHiddenByALowerCopy) {
  // The upper layer has "a" as a folder: reading "a" fails there, not with a missing file, so
  // the lower file "a" is not read in its place.
  auto lower = std::make_unique<MemoryTree>();
  auto upper = std::make_unique<MemoryTree>();
  ASSERT_TRUE(lower->Add("a", "lower").has_value());
  ASSERT_TRUE(upper->Add("a/b", "upper").has_value());
  std::vector<std::unique_ptr<const Tree>> layers;
  layers.push_back(std::move(lower));
  layers.push_back(std::move(upper));
  const OverlayTree tree(std::move(layers));
  EXPECT_FALSE(tree.ReadFile("a").has_value());
  // An overlay goes on to lower layers for a missing file only, so the kind of this error is what
  // keeps the lower copy from being read.
  EXPECT_FALSE(tree.ReadFile("a").error().Is(kNotFound));
  EXPECT_TRUE(tree.IsFolder("a"));
}

}  // namespace
}  // namespace tarvik::files
