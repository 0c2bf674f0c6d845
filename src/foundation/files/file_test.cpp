/*
 * Runs the reading, writing, copying and listing functions on real files under root(), the folder
 * of the shared fixture. Tests lay files down with put() or the writers, act on them, then look at
 * the disk again through Read, Info or a directory iterator. Leftover temporaries are found by
 * counting entries directly under root(). The copy and listing tests compare results with a value
 * worked out another way, from the source text or from LinkInfo.
 */
#include "foundation/files/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

using FileTest = TestFolder;

TEST_F(FileTest, ReadsWhatWasWrittenEitherWay) {
  const Path a = root() / "a.txt", b = root() / "b.txt";
  ASSERT_TRUE(WriteInPlace(a, "first").has_value());
  ASSERT_TRUE(WriteInPlace(a, "x").has_value());  // truncates
  EXPECT_EQ(Read(a).value(), "x");
  // The second text is 6 bytes against 200,000, so a tail kept from the longer file would show in
  // both the text and the size.
  ASSERT_TRUE(WriteReplace(b, std::string(200'000, 'z')).has_value());
  ASSERT_TRUE(WriteReplace(b, "second").has_value());
  EXPECT_EQ(Read(b).value(), "second");
  EXPECT_EQ(Info(b)->Size, 6);
}

TEST_F(FileTest, MissingFilesAreNotFound) {
  const auto read = Read(root() / "none.json");
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().Is(kNotFound));
  // The whole message is compared, so the path and the wording of the system's reason are both
  // fixed here.
  EXPECT_EQ(read.error().Text(), "open " + ToUtf8(root() / "none.json") + ": no such file or directory");
  EXPECT_TRUE(Remove(root() / "none.json").error().Is(kNotFound));
  EXPECT_TRUE(Info(root() / "none.json").error().Is(kNotFound));
  EXPECT_FALSE(Exists(root() / "none.json"));
}

TEST_F(FileTest, ReadStopsAtItsLimit) {
  put("big", std::string(100, 'a'));
  // The limit is inclusive: 100 bytes pass a limit of 100 and fail at 99.
  EXPECT_EQ(Read(root() / "big", 100).value().size(), 100u);
  EXPECT_TRUE(Read(root() / "big", 99).error().Is(kTooLarge));
}

// A file is read into a text of about its own size: many small files read at once (a game's
// scripts and tables) must not hold a first room of kilobytes each.
TEST_F(FileTest, ATextHoldsAboutItsFilesSize) {
  for (const size_t size : {size_t{0}, size_t{9}, size_t{1000}, size_t{5000}}) {
    put("f", std::string(size, 'q'));
    const std::string text = Read(root() / "f").value();
    EXPECT_EQ(text, std::string(size, 'q'));
    // Twice the size is the bound for larger files, so 1000 bytes must stay under a capacity of
    // 2000. The floor of 64 serves sizes 0 and 9, since even an empty string may have some
    // built-in capacity.
    EXPECT_LT(text.capacity(), std::max<size_t>(2 * size, 64)) << size;
  }
}

TEST_F(FileTest, AnUncommittedReplaceLeavesTheOldFileAndNoTemporary) {
  put("keep.json", "old");
  {
    // The inner scope matters: the writer is destroyed at its end without Commit, before the
    // checks run.
    auto writer = ReplacingWriter::Create(root() / "keep.json");
    ASSERT_TRUE(writer.has_value());
    ASSERT_TRUE(writer->Write(AsBytes("half of the new")).has_value());
  }
  EXPECT_EQ(Read(root() / "keep.json").value(), "old");
  // keep.json is the one entry expected; a temporary left beside it would make two.
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root())) ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(FileTest, AFailedReplaceLeavesWhatWasThereAndNoTemporary) {
  put("taken/inside", "old");  // a folder cannot be replaced by a file
  const auto written = WriteReplace(root() / "taken", "new");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(Read(root() / "taken" / "inside").value(), "old");
  // The iterator does not descend, so the folder "taken" counts as one and the file inside it is
  // not counted.
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root())) ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(FileTest, ReadsInPieces) {
  put("f", "0123456789");
  auto file = File::Open(root() / "f");
  ASSERT_TRUE(file.has_value());
  std::array<std::byte, 4> buffer;
  std::string seen;
  // Ten bytes through a buffer of four take at least three reads, and a further read that gives 0
  // marks the end.
  for (;;) {
    const auto got = file->Read(buffer);
    ASSERT_TRUE(got.has_value());
    if (*got == 0) break;
    // Only the first *got bytes are new; after a short read the rest of the buffer may still hold
    // bytes of an earlier one.
    seen += AsText(std::span(buffer).first(*got));
  }
  EXPECT_EQ(seen, "0123456789");
  EXPECT_TRUE(file->Close().has_value());
  // A closed file must fail here, as a count of 0 would look like the end of the file.
  EXPECT_TRUE(file->Read(buffer).error().Is(kClosed));
}

// A copy appends the source from its reading position, at most the limit, and leaves the
// source positioned just after what it took.
TEST_F(FileTest, CopyFromAppendsTheSourceUpToTheLimit) {
  std::string bytes(300'000, '\0');
  // The pattern repeats every 251 bytes, a prime, so a block skipped or copied twice at a
  // power-of-two offset does not line up with the expected bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
  put("source", bytes);
  struct Row {
    int64_t from, limit;
  };
  // In order: a limit past the end, a limit inside the file, a start in the middle with a limit
  // past the end, a limit of zero, and a start exactly at the end.
  for (const Row row : {Row{0, 1'000'000}, {0, 1000}, {250'000, 1'000'000}, {5, 0}, {300'000, 10}}) {
    SCOPED_TRACE(fmt::format("from {}, at most {}", row.from, row.limit));
    auto source = File::Open(root() / "source");
    ASSERT_TRUE(source && source->Seek(row.from));
    auto copy = FileWriter::Truncate(root() / "copy");
    // Bytes written first show that the copy goes on from the writer's position and does not start
    // the file over.
    ASSERT_TRUE(copy && copy->Write(AsBytes("head:")));
    // substr cuts the count to what is left: from 250,000 with a limit of 1,000,000 it gives
    // 50,000 bytes, and from 300,000, the very end, an empty string.
    const std::string expected = bytes.substr(size_t(row.from), size_t(row.limit));
    EXPECT_EQ(copy->CopyFrom(*source, row.limit).value(), int64_t(expected.size()));
    ASSERT_TRUE(copy->Close());
    EXPECT_EQ(Read(root() / "copy").value(), "head:" + expected);
    std::array<std::byte, 3> next;
    const size_t after = size_t(row.from) + expected.size();
    // For the row {0, 1000} the next read must give bytes 1000 to 1002. Where the copy reached the
    // end, both sides are empty.
    EXPECT_EQ(AsText(std::span(next).first(source->Read(next).value())), bytes.substr(after, 3));
  }
}

TEST_F(FileTest, LinkInfoDoesNotFollow) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("target", "abc");
  std::filesystem::create_symlink(root() / "target", root() / "link");
  EXPECT_EQ(LinkInfo(root() / "link")->Type, FileType::kLink);
  EXPECT_EQ(Info(root() / "link")->Type, FileType::kFile);
  EXPECT_EQ(Info(root() / "link")->Size, 3);
  EXPECT_TRUE(LinkInfo(root() / "target/inside").error().Is(kNotFound));  // a file in the way
}

// What one listing says of each entry is what a look at its full path says.
TEST_F(FileTest, ListInfoGivesEachEntrysFactsInNameOrder) {
  put("b.png", "12345");
  put("a/x", "1");
  put("B", "");
  // Where no link can be made (see LinksRefused) the listing is checked without one.
  const bool link = !LinksRefused();
  if (link) std::filesystem::create_symlink(root() / "a", root() / "c");
  // Dated back 30 hours so that its time clearly differs from that of the other entries.
  std::filesystem::last_write_time(
      root() / "b.png", std::filesystem::last_write_time(root() / "b.png") - std::chrono::hours(30));
  const auto listed = ListInfo(root());
  ASSERT_TRUE(listed.has_value()) << listed.error().Text();
  std::vector<std::string> names;
  for (const Listed& entry : *listed) {
    names.push_back(entry.Name);
    // LinkInfo is the right partner, as Info would follow "c" and report the folder behind it.
    const auto alone = LinkInfo(root() / entry.Name);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(entry.Info.Type, alone->Type) << entry.Name;
    EXPECT_EQ(entry.Info.Size, alone->Size) << entry.Name;
    EXPECT_EQ(entry.Info.ModifiedUnixNanos, alone->ModifiedUnixNanos) << entry.Name;
    EXPECT_EQ(entry.Info.ModeBits, alone->ModeBits) << entry.Name;
  }
  // Byte order puts capitals first: "B" (0x42) comes before "a" (0x61). The indexes used below
  // rest on this order.
  std::vector<std::string> expected{"B", "a", "b.png"};
  if (link) expected.push_back("c");
  EXPECT_EQ(names, expected);
  ASSERT_EQ(listed->size(), expected.size());
  EXPECT_EQ(listed->at(2).Info.Size, 5);
  // Compares b.png with B in nanoseconds; asking for 29 of the 30 hours leaves one hour of slack
  // for the time between the two writes.
  EXPECT_LT(listed->at(2).Info.ModifiedUnixNanos,
            listed->at(0).Info.ModifiedUnixNanos - 29 * 3600'000'000'000);
  EXPECT_EQ(listed->at(1).Info.Type, FileType::kFolder);
  if (link) {
    EXPECT_EQ(listed->at(3).Info.Type, FileType::kLink);
  }
  EXPECT_TRUE(ListInfo(root() / "none").error().Is(kNotFound));
  EXPECT_FALSE(ListInfo(root() / "b.png").has_value());
}

}  // namespace
}  // namespace tarvik::files
