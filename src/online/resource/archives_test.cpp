/*
 * Builds zip archives in memory with libarchive, writes them below the test folder and checks what
 * Unzip makes of them: which files appear, which archives are refused, and whether a refusal comes
 * before anything is written. One archive is patched after it is made, so that its headers lie
 * about the size of the content. Download runs against an HTTP server in the same process that
 * counts its requests, which tells a cache hit from a new transfer.
 */
#include "online/resource/archives.h"

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <atomic>
#include <filesystem>
#include <limits>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "platform/http/server.h"

namespace tarvik::resource {
namespace {

// One entry of a test zip. The tests fill it by position: {"ln", "", true} is a link, and {"a",
// "", false, n} a file that claims n bytes, so a new field belongs at the end.
struct Item {
  std::string name;
  std::string content;  // a folder when the name ends in "/"
  bool link = false;
  int64_t declared = -1;  // the size the header claims; -1: the content's
};

// A zip made with the library's own writer, as other tools make them.
std::string zipOf(const std::vector<Item>& items) {
  struct archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  // The whole zip has to fit in this buffer; `used` receives how much of it was filled, and only
  // that much is returned.
  std::vector<char> buffer(8 << 20);
  size_t used = 0;
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const Item& item : items) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.name.c_str());
    const bool folder = item.name.ends_with('/');
    archive_entry_set_filetype(entry, item.link ? AE_IFLNK : folder ? AE_IFDIR : AE_IFREG);
    if (item.link) archive_entry_set_symlink(entry, "/etc/passwd");
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    // A declared size goes before the real one, so a test can claim gigabytes while it stores no
    // content.
    archive_entry_set_size(entry, item.declared >= 0 ? item.declared
                                  : folder           ? 0
                                                     : la_int64_t(item.content.size()));
    archive_write_header(writer, entry);
    if (!folder && !item.link) archive_write_data(writer, item.content.data(), item.content.size());
    archive_entry_free(entry);
  }
  // Closing writes the zip's central directory, so `used` is complete only after it.
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

class ArchivesTest : public files::TestFolder {
 protected:
  // Each call writes the same in.zip, so an archive has to be unpacked before the next one is
  // made.
  files::Path zip(const std::vector<Item>& items) {
    const files::Path path = root() / "in.zip";
    EXPECT_TRUE(files::WriteInPlace(path, zipOf(items)));
    return path;
  }
  // Unzip makes this folder itself, so its mere existence shows that something was written.
  bool written() const { return files::Exists(root() / "out"); }
};

TEST_F(ArchivesTest, UnpacksFoldersAndFilesMakingTheirFolders) {
  // "deep/er" has no entry of its own, so Unzip has to make both folders for b.txt; "empty/" holds
  // no file, so only its own entry can make it.
  ASSERT_TRUE(Unzip(zip({{"empty/", ""}, {"game/", ""}, {"game/a.txt", "a"}, {"deep/er/b.txt", "bb"}}),
                    root() / "out"));
  EXPECT_TRUE(files::IsFolder(root() / "out/empty"));
  EXPECT_EQ(files::Read(root() / "out/game/a.txt").value_or(""), "a");
  EXPECT_EQ(files::Read(root() / "out/deep/er/b.txt").value_or(""), "bb");
}

TEST_F(ArchivesTest, RefusesHostileArchivesBeforeWritingAnything) {
  // The names climb out, give a drive, start at the root, climb with backslashes, or use a Windows
  // device name: bare, with an extension and in another case, or as a folder. A good entry comes
  // first each time, so checking entries one by one while unpacking would leave ok.txt behind and
  // fail the test.
  for (const std::string name : {"../x", "C:x", "/x", "a\\..\\..\\x", "nul", "a/COM1.txt", "Aux/b"}) {
    const auto got = Unzip(zip({{"ok.txt", "fine"}, {name, "bad"}}), root() / "out");
    ASSERT_FALSE(got) << name;
    EXPECT_TRUE(got.error().Text().starts_with("resource: the archive places a file at \""))
        << got.error().Text();
    // For the name with backslashes only the start of the message is checked, not how the name is
    // spelt in it.
    if (name.find('\\') == std::string::npos) {
      EXPECT_EQ(got.error().Text(), "resource: the archive places a file at " + text::Quote(name)) << name;
    }
    EXPECT_FALSE(written()) << name;
  }
  const auto link = Unzip(zip({{"ok.txt", "fine"}, {"ln", "", true}}), root() / "out");
  EXPECT_EQ(link.error().Text(), "resource: ln is not a plain file");
  EXPECT_FALSE(written());
  // Each entry alone is within the 16 GiB limit; together, 8 GiB and 8 GiB + 1 pass it by one
  // byte, so only the sum can refuse them.
  const auto huge = Unzip(zip({{"a", "", false, kMaxUnpacked / 2}, {"b", "", false, kMaxUnpacked / 2 + 1}}),
                          root() / "out");
  EXPECT_EQ(huge.error().Text(), "resource: the archive unpacks too large");
  EXPECT_FALSE(written());
  std::string deep;
  // 600 times two bytes and the final "f" make the 1201 bytes that the message reports.
  for (int i = 0; i < 600; ++i) deep += "a/";
  const auto tooDeep = Unzip(zip({{"ok.txt", "fine"}, {deep + "f", "x"}}), root() / "out");
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().Text(), "resource: the archive names a file of 1201 bytes, more than 1024");
  EXPECT_FALSE(written());
  // A size near 2^63 after a small one must not carry the total round past the limit.
  const auto wrapping = Unzip(
      zip({{"a", "", false, 1}, {"b", "", false, std::numeric_limits<int64_t>::max()}}), root() / "out");
  // 1 + (2^63 - 1) does not fit in int64_t; a total that wrapped to a negative number would seem
  // to be below the limit.
  ASSERT_FALSE(wrapping);
  EXPECT_EQ(wrapping.error().Text(), "resource: the archive unpacks too large");
  EXPECT_FALSE(written());
}

// Sets every uncompressed size that the zip's headers give for its one entry.
std::string declaring(std::string bytes, uint32_t size) {
  // Zip headers hold their numbers with the lowest byte first: 10 becomes 0a 00 00 00.
  const auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((size >> (8 * i)) & 0xff);
  };
  // The uncompressed size lies 22 bytes into a local header, 24 into a central directory entry and
  // 12 into a data descriptor with 32-bit sizes. The search covers the entry's data too, so the
  // content must not contain one of these signatures.
  for (size_t at = 0; (at = bytes.find("PK\x03\x04", at)) != std::string::npos; at += 4) put(at + 22);
  for (size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos; at += 4) put(at + 24);
  for (size_t at = 0; (at = bytes.find("PK\x07\x08", at)) != std::string::npos; at += 4) put(at + 12);
  return bytes;
}

TEST_F(ArchivesTest, RefusesAnEntryLargerThanItSays) {
  ASSERT_TRUE(
      files::WriteInPlace(root() / "liar.zip", declaring(zipOf({{"liar.bin", std::string(5000, 'z')}}), 10)));
  const auto got = Unzip(root() / "liar.zip", root() / "out");
  // Refused, by our count or by the reader's own check, with no more than one byte past the
  // declared size written.
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Text() == "resource: liar.bin is larger than it says" ||
              got.error().Text().find("wrong size") != std::string::npos)
      << got.error().Text();
  // The declared 10 bytes and one more are the most that may reach the disk; a file that is
  // missing altogether passes as well.
  EXPECT_LE(files::Read(root() / "out/liar.bin").value_or("").size(), 11u);
}

std::string hexOf(std::string_view bytes) {
  const crypto::Sha256Digest digest = crypto::Sha256Of(bytes);
  return text::Hex(std::span<const std::byte>(digest));
}

TEST_F(ArchivesTest, DownloadsOnceIntoTheCacheAndOnlyWhatMatches) {
  std::atomic<int> requests{0};
  // The handler runs while the test waits in Download, hence the atomic counter. Every path but
  // /gone gets the same body, so the hash asked for decides whether a download matches.
  auto server = http::Server::Start({}, [&](const http::ServerRequest& request) {
    ++requests;
    if (request.path == "/gone") return http::ServerResponse{.status = 404};
    return http::ServerResponse{.body = "archive bytes"};
  });
  ASSERT_TRUE(server);
  const std::string base = fmt::format("http://127.0.0.1:{}", (*server)->Port());
  http::Client client;
  const files::Path cache = root() / "archives";
  std::string upper = hexOf("archive bytes");
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const auto got = Download({}, client, base + "/a.zip", upper, cache);
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(files::Read(*got).value_or(""), "archive bytes");
  // The hash was asked for in upper case, yet the file lies under the lower-case name: both
  // spellings share one cached archive.
  EXPECT_EQ(*got, Cache{cache}.Path(*CachedName(hexOf("archive bytes"))));
  // Already there: no request, even where the address would fail.
  EXPECT_TRUE(Download({}, client, base + "/gone", hexOf("archive bytes"), cache));
  EXPECT_EQ(requests, 1);

  // 63 digits, 65 digits, and 64 characters of which the first is no hexadecimal digit. The
  // request count after the loop shows that they are refused before any traffic.
  for (const std::string& bad : {hexOf("x").substr(1), hexOf("x") + "0", "g" + hexOf("x").substr(1)}) {
    EXPECT_EQ(Download({}, client, base + "/a.zip", bad, cache).error().Text(),
              fmt::format("resource: \"{}\" is not a SHA-256", bad));
  }
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(Download({}, client, base + "/gone", hexOf("other"), cache).error().Text(),
            fmt::format("resource: {}/gone: 404 Not Found", base));
  // The transfer itself succeeds here, but the body does not have the hash of "other".
  EXPECT_TRUE(Download({}, client, base + "/a.zip", hexOf("other"), cache).error().Is(kMismatch));
  // What a download of a process ended on the way left goes once an hour old.
  const files::Path folder = Cache{cache}.Path(*CachedName(hexOf("fresh bytes"))).parent_path();
  ASSERT_TRUE(files::MakeFolders(folder));
  const int64_t now = clock::SystemWall().Now().UnixNanos;
  // Both names fit kDownloadPattern, and 61 and 59 minutes lie on either side of the hour. They
  // are put in the folder of the very hash that is asked for next.
  for (const auto& [name, age] : {std::pair{"download-left", 61}, {"download-live", 59}}) {
    ASSERT_TRUE(files::WriteInPlace(folder / name, "part of an archive"));
    ASSERT_TRUE(files::SetModified(folder / name, now - age * clock::kMinute));
  }
  // The request fails, so the old temporary has to go even when no new archive arrives.
  EXPECT_TRUE(Download({}, client, base + "/gone", hexOf("fresh bytes"), cache)
                  .error()
                  .Text()
                  .ends_with("404 Not Found"));
  EXPECT_FALSE(files::Exists(folder / "download-left"));
  ASSERT_TRUE(files::Remove(folder / "download-live"));
  // Nothing but the one archive is left in the cache: no temporary, no wrong content.
  size_t kept = 0;
  // Only regular files add to the count, since folders made for failed downloads may stay.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
    kept += entry.is_regular_file();
  EXPECT_EQ(kept, 1u);
}

}  // namespace
}  // namespace tarvik::resource
