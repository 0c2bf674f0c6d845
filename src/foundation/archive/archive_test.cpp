/*
 * Checks the archive reader against archives that libarchive's own writer makes in memory. Most
 * tests build bytes with make and run them through readAll, which drains every entry and returns
 * the first error from opening, from a header or from content. Tests that must see one of those
 * steps by itself, or that read from disk, drive the reader directly.
 */
#include "foundation/archive/archive.h"

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <vector>

#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "foundation/files/test_folder.h"

namespace tarvik::archive {
namespace {

struct Item {
  std::string name;
  std::string content;  // a folder when the name ends in "/"
};

// An archive made with the library's own writer, as other tools make them.
std::string make(const std::vector<Item>& items, bool zip, bool gzip = false) {
  struct archive* writer = archive_write_new();
  // The restricted pax format adds extended headers only where the plain tar header cannot hold a
  // value, so small items stay simple.
  zip ? archive_write_set_format_zip(writer) : archive_write_set_format_pax_restricted(writer);
  if (gzip) archive_write_add_filter_gzip(writer);
  // The whole archive has to fit into these 64 MiB; the largest one here is a tar with 10 MB of
  // uncompressed content.
  std::vector<char> buffer(64 << 20);
  size_t used = 0;
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const Item& item : items) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.name.c_str());
    const bool folder = item.name.ends_with('/');
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(item.content.size()));
    archive_write_header(writer, entry);
    // Content must follow its own header and match the size set there; a folder has neither size
    // nor data.
    if (!folder) archive_write_data(writer, item.content.data(), item.content.size());
    archive_entry_free(entry);
  }
  // Closing writes the end of the archive and flushes the gzip filter, so `used` is final only
  // after it.
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

struct Read {
  std::vector<std::string> names;
  std::vector<std::string> contents;
};

Result<Read> readAll(const std::string& bytes, Format format, Limits limits = {}, bool stream = true) {
  // Declared before the reader, which reads from it and so must be destroyed first.
  files::BytesReader source(bytes);
  TRY(ArchiveReader reader, stream ? ArchiveReader::Open(source, format, limits)
                                   : ArchiveReader::OpenMemory(files::AsBytes(bytes), format, limits));
  Read out;
  for (;;) {
    TRY(const auto entry, reader.Next());
    if (!entry) return out;
    // The suffix puts the entry's type into the compared name, so a folder read as a file would
    // fail the comparison.
    out.names.push_back(entry->Name + (entry->Type == EntryType::kFolder ? ":folder" : ""));
    TRY(std::string content, reader.ReadEntry());
    out.contents.push_back(std::move(content));
  }
}

const std::vector<Item> kItems = {
    {"base/", ""}, {"base/base.toml", "id = \"x\"\n"}, {"base/maps/1.map", "MAP"}};

TEST(ArchiveReader, ReadsTarGzippedTarAndZip) {
  struct Row {
    std::string bytes;
    Format format;
    bool stream;
  };
  // Covers each format by its own name and through kAny, and zip both streamed and from memory.
  const Row rows[] = {
      {make(kItems, false), Format::kTar, true},       {make(kItems, false, true), Format::kTar, true},
      {make(kItems, true), Format::kZip, true},        {make(kItems, true), Format::kZip, false},
      {make(kItems, false, true), Format::kAny, true}, {make(kItems, true), Format::kAny, false},
  };
  for (const Row& row : rows) {
    const auto read = readAll(row.bytes, row.format, {}, row.stream);
    ASSERT_TRUE(read.has_value()) << read.error().Text();
    EXPECT_EQ(read->names, (std::vector<std::string>{"base/:folder", "base/base.toml", "base/maps/1.map"}));
    EXPECT_EQ(read->contents, (std::vector<std::string>{"", "id = \"x\"\n", "MAP"}));
  }
}

// The refusal may come from opening or from the first header; readAll passes on either, so the
// tests hold for both.
TEST(ArchiveReader, RefusesTheOtherFormatAndGarbage) {
  EXPECT_TRUE(readAll(make(kItems, true), Format::kTar).error().Is(kCorrupt));
  EXPECT_TRUE(readAll(make(kItems, false), Format::kZip).error().Is(kCorrupt));
  EXPECT_TRUE(readAll(std::string(3000, 'x'), Format::kAny).error().Is(kCorrupt));
}

TEST(ArchiveReader, StopsBombsAtTheLimits) {
  std::string zeros;
  zeros.resize(20'000'000);
  for (const bool zip : {false, true}) {
    // Tar does not compress by itself, so it gets gzip; zip compresses its entries. Both shrink 20
    // MB of zeros below 200,000 bytes.
    const std::string bomb = make({{"zeros", zeros}}, zip, !zip);
    ASSERT_LT(bomb.size(), 200'000u);
    // The other limits keep their defaults, so the entry limit is the one that stops the read.
    const auto read = readAll(bomb, Format::kAny, {.EntryBytes = 1'000'000});
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().Is(kTooLarge));
    EXPECT_EQ(read.error().Text(), "archive: an entry of more than 1000000 bytes");
  }
  const std::string many = make({{"a", "12345"}, {"b", "12345"}, {"c", "12345"}}, false);
  EXPECT_EQ(readAll(many, Format::kTar, {.Entries = 2}).error().Text(), "archive: more than 2 entries");
  // The count goes 5, 10, 15: the third entry passes 12.
  EXPECT_TRUE(readAll(many, Format::kTar, {.TotalBytes = 12}).error().Is(kTooLarge));
  // Exactly three entries and 15 bytes are let through, since both limits are inclusive.
  EXPECT_TRUE(readAll(many, Format::kTar, {.Entries = 3, .TotalBytes = 15}).has_value());
}

TEST(ArchiveReader, ATruncatedArchiveFailsWithoutTrustingItsClaimedSize) {
  // The header claims 10 MB; the bytes end after a few hundred.
  std::string big;
  big.resize(10'000'000, 'z');
  const std::string whole = make({{"big", big}}, false);
  // Three tar blocks of 512 bytes: the header and 1024 bytes of content.
  const std::string cut = whole.substr(0, 1536);
  files::BytesReader source(cut);
  auto reader = ArchiveReader::Open(source, Format::kTar, {});
  ASSERT_TRUE(reader.has_value());
  // The header is whole, so Next succeeds and reports the claimed size; the failure comes when the
  // content runs out.
  const auto entry = reader->Next();
  ASSERT_TRUE(entry.has_value() && entry->has_value());
  EXPECT_EQ((*entry)->ClaimedSize, 10'000'000);
  EXPECT_TRUE(reader->ReadEntry().error().Is(kCorrupt));
}

TEST(ArchiveReader, ReadsAZipFileOnDisk) {
  const files::ScratchFolder scratch("archive");
  const files::Path path = scratch.Root() / "items.zip";
  ASSERT_TRUE(files::WriteInPlace(path, make(kItems, true)).has_value());
  {
    auto reader = ArchiveReader::OpenFile(path, Format::kZip, {});
    ASSERT_TRUE(reader.has_value()) << reader.error().Text();
    // No content is read here, so each Next has to skip what the entry before it left.
    int entries = 0;
    while (reader->Next().value()) ++entries;
    EXPECT_EQ(entries, 3);
  }  // closed before the removal: an open file cannot be removed on Windows
  std::filesystem::remove(path);
  EXPECT_TRUE(ArchiveReader::OpenFile(path, Format::kZip, {}).error().Is(kNotFound));
}

TEST(ArchiveReader, PassesTheSourcesOwnError) {
  struct Broken final : files::Reader {
    Result<size_t> Read(std::span<std::byte>) override { return Fail(kTimeout, "read: timed out"); }
  } broken;
  const auto reader = ArchiveReader::Open(broken, Format::kTar, {});
  ASSERT_FALSE(reader.has_value());
  // Opening already asks the source for bytes. The error must keep its kind, not become the
  // kCorrupt that library failures get.
  EXPECT_TRUE(reader.error().Is(kTimeout));
}

}  // namespace
}  // namespace tarvik::archive
