/*
 * Checks the file cache on a real folder: what Put and PutFrom store or refuse, what HasEach
 * answers for many hashes, and which files Prune removes. Refusals are judged by counting
 * everything left in the folder, so a forgotten temporary shows up as well as wrong content.
 * CopyHashed is tested apart from the cache, with a reader and a writer made for it that show how
 * the bytes were grouped.
 */
#include "online/resource/cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "foundation/clock/clock.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/files/test_folder.h"

namespace tarvik::resource {
namespace {

class CacheTest : public files::TestFolder {
 protected:
  // Counts folders as well as files, at every depth.
  size_t entries() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::recursive_directory_iterator(root())) ++n;
    return n;
  }
  // The cache lies directly in the test folder, so entries() sees all that it makes.
  const Cache cache{root()};
};

TEST_F(CacheTest, StoresOnlyWhatMatchesItsHash) {
  const Hash hash = HashOf("content");
  EXPECT_EQ(cache.Path(hash), root() / HexOf(hash).substr(0, 2) / HexOf(hash));
  EXPECT_FALSE(cache.Has(hash));
  EXPECT_TRUE(cache.Put(hash, files::AsBytes("other")).error().Is(kMismatch));
  // Put compares the digest before it makes its temporary, so not even the folder of the hash
  // exists.
  EXPECT_EQ(entries(), 0u);
  ASSERT_TRUE(cache.Put(hash, files::AsBytes("content")));
  EXPECT_TRUE(cache.Has(hash));
  EXPECT_EQ(files::Read(cache.Path(hash)).value_or(""), "content");

  const Hash streamed = HashOf("streamed");
  // One byte too many and one too few for the size of 8. PutFrom reads up to size + 1 bytes, so
  // the ninth byte gives the longer body away.
  for (const std::string_view body : {"streamed!", "streame"}) {
    files::BytesReader reader(body);
    EXPECT_TRUE(cache.PutFrom(streamed, reader, 8).error().Is(kMismatch)) << body;
  }
  // The length is right this time, so only the digest can refuse it.
  files::BytesReader wrong("streamex");
  EXPECT_TRUE(cache.PutFrom(streamed, wrong, 8).error().Is(kMismatch));
  EXPECT_FALSE(cache.Has(streamed));
  EXPECT_EQ(entries(), 3u);  // the first content and its folder, and the empty folder of the second
  files::BytesReader right("streamed");
  ASSERT_TRUE(cache.PutFrom(streamed, right, 8));
  EXPECT_EQ(files::Read(cache.Path(streamed)).value_or(""), "streamed");
}

TEST_F(CacheTest, NamesEachContentAsAJoinWouldAndAnswersHasForManyAtOnce) {
  const Hash hash = HashOf("named");
  const std::string hex = HexOf(hash);
  // A folder without and with a separator at its end, a relative one and an empty one. The empty
  // one must get no separator, or the result would start at the root. The native strings are
  // compared because paths compare part by part, which would hide a doubled separator.
  for (const files::Path& dir : {root(), root() / "", files::Path("cache"), files::Path()}) {
    EXPECT_EQ(Cache{dir}.Path(hash).native(), (dir / hex.substr(0, 2) / hex).native()) << dir;
  }

  // Enough hashes that several tasks share the look-ups; every third is cached.
  std::vector<Hash> hashes;
  std::vector<uint8_t> expected;
  // 1000 hashes over 256 folders are about four to a folder, so HasEach mostly lists folders
  // instead of asking for single files.
  for (int i = 0; i < 1000; ++i) {
    const std::string bytes = fmt::format("content {}", i);
    hashes.push_back(HashOf(bytes));
    expected.push_back(i % 3 == 0);
    if (i % 3 == 0) {
      ASSERT_TRUE(cache.Put(hashes.back(), files::AsBytes(bytes)));
    }
  }
  EXPECT_EQ(cache.HasEach(hashes), expected);
  EXPECT_TRUE(cache.HasEach({}).empty());
}

TEST_F(CacheTest, PrunesOnlyOldUnkeptCachedFiles) {
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const int64_t old = now - 2 * 3600 * clock::kSecond;
  const Hash kept = HashOf("kept"), gone = HashOf("gone"), fresh = HashOf("fresh");
  for (const auto& [hash, bytes] : {std::pair{kept, "kept"}, {gone, "gone"}, {fresh, "fresh"}}) {
    ASSERT_TRUE(cache.Put(hash, files::AsBytes(bytes)));
  }
  // With the cut-off one hour back, each file tests one condition: "kept" is old but wanted,
  // "fresh" is unwanted but new, and only "gone" is both old and unwanted.
  ASSERT_TRUE(files::SetModified(cache.Path(kept), old));
  ASSERT_TRUE(files::SetModified(cache.Path(gone), old));
  const std::string hex = HexOf(gone);
  const files::Path folder = cache.Path(gone).parent_path();
  // A temporary, a name of 63 digits and one of 65. All are made old, so only their names can save
  // them from Prune.
  const std::vector<files::Path> others = {folder / (hex + ".x1.part"), folder / hex.substr(1),
                                           folder / (hex + "0")};
  for (const auto& path : others) {
    ASSERT_TRUE(files::WriteInPlace(path, "x"));
    ASSERT_TRUE(files::SetModified(path, old));
  }
  cache.Prune([&](const Hash& hash) { return hash == kept; }, now - 3600 * clock::kSecond);
  EXPECT_TRUE(cache.Has(kept));
  EXPECT_FALSE(cache.Has(gone));
  EXPECT_TRUE(cache.Has(fresh));
  for (const auto& path : others) EXPECT_TRUE(files::Exists(path)) << path;
  EXPECT_TRUE(files::IsFolder(folder));
}

// A body that comes in small pieces is hashed and held to the limit as it comes, and written in
// whole buffers rather than a write for each piece.
TEST(CopyHashed, WritesSmallPiecesInWholeBuffers) {
  // Hands out at most 1000 bytes a call, however large the buffer, and 0 at the end.
  class Trickle final : public files::Reader {
   public:
    explicit Trickle(std::string_view bytes) : rest_(bytes) {}
    Result<size_t> Read(std::span<std::byte> buffer) override {
      const size_t n = std::min({buffer.size(), rest_.size(), size_t(1000)});
      std::memcpy(buffer.data(), rest_.data(), n);
      rest_.remove_prefix(n);
      return n;
    }

   private:
    std::string_view rest_;
  };
  class Counted final : public files::Writer {
   public:
    Result<void> Write(std::span<const std::byte> bytes) override {
      ++writes;
      text.append(files::AsText(bytes));
      return {};
    }
    int writes = 0;
    std::string text;
  };
  std::string body(200'000, '\0');
  // The pattern repeats every 241 bytes, which divides neither the 1000 of a piece nor the 65536
  // of a buffer, so a piece lost or out of place changes the text.
  for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 13 % 241);
  // The first limit lies past the body, so the end of the stream stops the copy; the second stops
  // it midway.
  for (const int64_t limit : {int64_t(body.size()) + 1, int64_t(100'000)}) {
    Trickle from(body);
    Counted to;
    crypto::Sha256 hasher;
    const int64_t copied = CopyHashed(from, to, &hasher, limit).value();
    const std::string expected = body.substr(0, size_t(limit));
    EXPECT_EQ(copied, int64_t(expected.size()));
    EXPECT_EQ(to.text, expected);
    EXPECT_EQ(hasher.Finish(), crypto::Sha256Of(expected));
    // Rounded up to whole buffers: 200,000 bytes take 4 writes and 100,000 take 2.
    EXPECT_EQ(to.writes, int((expected.size() + 65535) / 65536)) << limit;
  }
}

TEST(CachedName, TakesExactlySixtyFourHexDigits) {
  const std::string hex(64, 'a');
  EXPECT_TRUE(CachedName(hex));
  EXPECT_TRUE(CachedName(std::string(64, 'F')));
  EXPECT_FALSE(CachedName(hex.substr(1)));
  EXPECT_FALSE(CachedName(hex + "a"));
  EXPECT_FALSE(CachedName(hex.substr(1) + "g"));
  // Prune relies on this: a temporary's name yields no hash, so the file is passed over.
  EXPECT_FALSE(CachedName(hex + ".x.part"));
}

}  // namespace
}  // namespace tarvik::resource
