/*
 * Tests the manifest reader, the rules for paths and the copying of files out of the cache. The
 * reader's tests script a server: pagedServer answers a page request with a manifest built from
 * the page number, and ReadManifest asks on until it has the number of pages that the answers
 * state. The placing tests work on a cache in a test folder, so sizes and bytes on disk decide.
 * Error texts are mostly compared whole, so a change of wording in the reader shows here.
 */
#include "online/resource/manifest.h"

#include <gtest/gtest.h>

#include <utility>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/quote.h"
#include "online/resource/scripted_conn.h"

namespace tarvik::resource {
namespace {

using protocol::Message;
using protocol::MessageRef;

// Distinct numbers give distinct hashes with no content behind them; the manifest's checks compare
// hashes and never see bytes.
Hash nth(uint8_t n) { return Hash{n}; }

// A server that hands out `pages` pages, page p holding the files filesOf(p), and stamps the
// page number into Name so that a test sees which page's fields stand.
ScriptedConn pagedServer(uint16_t pages, const std::function<std::vector<BaseFile>(uint16_t)>& filesOf,
                         const std::vector<std::string>& mods = {"m@1"}) {
  // Captured by value, since the connection is used after the arguments of this call are gone.
  return ScriptedConn([=](const MessageRef& asked, std::vector<Message>& out) {
    const auto& ask = *static_cast<const protocol::GetManifest*>(asked.Record());
    out.emplace_back(protocol::Manifest{.Base = "b@1",
                                        .Name = fmt::format("page {}", ask.Page),
                                        .Hash = "h",
                                        .Mods = mods,
                                        .Pages = pages,
                                        .Files = filesOf(ask.Page)});
  });
}

TEST(ReadManifest, AsksForEveryPageAndKeepsTheLastPagesFields) {
  ScriptedConn conn = pagedServer(3, [](uint16_t page) {
    return std::vector<BaseFile>{
        {.Path = fmt::format("f{}", page), .Hash = nth(uint8_t(page + 1)), .Size = 1}};
  });
  const auto got = ReadManifest(conn);
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(conn.asked, (std::vector<std::string>{"GetManifest", "GetManifest", "GetManifest"}));
  // Each page overwrites the single fields but appends to Files, so the name is that of the last
  // page, 2, while the files come from all three.
  EXPECT_EQ(got->Name, "page 2");
  ASSERT_EQ(got->Files.size(), 3u);
  EXPECT_EQ(got->Files[0].Path, "f0");
  EXPECT_EQ(got->Files[2].Path, "f2");

  // 1024 pages are the limit and still pass. With 1025 the first answer is refused already, as the
  // count is checked when a page arrives.
  ScriptedConn longest = pagedServer(1024, [](uint16_t) { return std::vector<BaseFile>{}; });
  EXPECT_TRUE(ReadManifest(longest));
  EXPECT_EQ(longest.sent, 1024u);
  ScriptedConn tooLong = pagedServer(1025, [](uint16_t) { return std::vector<BaseFile>{}; });
  EXPECT_EQ(ReadManifest(tooLong).error().Text(), "resource: the manifest is too long");
}

TEST(ReadManifest, RefusesAnswersThatAreNoManifest) {
  for (const uint8_t code : {uint8_t(10), uint8_t(2)}) {
    ScriptedConn conn(
        [&](const MessageRef&, std::vector<Message>& out) { out.emplace_back(protocol::Failure{code}); });
    const auto got = ReadManifest(conn);
    ASSERT_FALSE(got);
    // Code 10 alone means busy; the other failure is just an answer that is no manifest.
    EXPECT_EQ(got.error().Is(kBusy), code == 10);
    EXPECT_EQ(got.error().Text(),
              code == 10 ? std::string(kBusy.name) : "resource: Failure in place of the manifest");
  }
  // Busy on a later page too.
  ScriptedConn later([](const MessageRef& asked, std::vector<Message>& out) {
    if (static_cast<const protocol::GetManifest*>(asked.Record())->Page == 0) {
      out.emplace_back(protocol::Manifest{.Hash = "h", .Pages = 2});
    } else {
      out.emplace_back(protocol::Failure{10});
    }
  });
  EXPECT_TRUE(ReadManifest(later).error().Is(kBusy));
}

TEST(ReadManifest, HoldsSizesToTheirLimits) {
  // 256 MiB, the most one file may have: the limit itself passes, one byte more does not.
  constexpr uint32_t k256 = uint32_t(kMaxFile);
  const auto run = [](const std::vector<BaseFile>& files) {
    ScriptedConn conn = pagedServer(1, [=](uint16_t) { return files; });
    return ReadManifest(conn);
  };
  EXPECT_TRUE(run({{.Path = "a", .Hash = nth(1), .Size = k256}}));
  EXPECT_EQ(run({{.Path = "a/big", .Hash = nth(1), .Size = k256 + 1}}).error().Text(),
            "resource: a/big is too large");
  std::vector<BaseFile> whole;
  // Sixteen files of 256 MiB make exactly 4 GiB, which passes; the single byte added next goes
  // over. The sum needs 64 bits, as 4294967296 does not fit a uint32_t.
  for (uint8_t i = 0; i < 16; ++i)
    whole.push_back({.Path = fmt::format("f{}", i), .Hash = nth(i), .Size = k256});
  EXPECT_TRUE(run(whole));
  whole.push_back({.Path = "one", .Hash = nth(99), .Size = 1});
  EXPECT_EQ(run(whole).error().Text(), "resource: the base is too large");
  // One content declared again at size 0 cannot slip past the totals.
  const auto twice =
      run({{.Path = "a", .Hash = nth(1), .Size = k256}, {.Path = "b", .Hash = nth(1), .Size = 0}});
  // Refused at the second entry, before the total is judged.
  EXPECT_EQ(twice.error().Text(), "resource: the manifest lists the content of \"b\" at two sizes");
}

TEST(ReadManifest, RefusesUnsafePathsAndMods) {
  // Absolute, climbing and unclean paths, then device names, which are refused in any letter case,
  // with an extension, and as a folder in the middle of a path.
  for (const std::string_view bad : {"/etc/x", "..", "../x", "a/../b", "a\\b", "c:x", "a//b", "", ".",
                                     "a/./b", "a/", "nul", "a/COM1.txt/b", "Aux.png", "client/CONOUT$"}) {
    ScriptedConn conn = pagedServer(1, [&](uint16_t) {
      return std::vector<BaseFile>{{.Path = std::string(bad), .Hash = nth(1), .Size = 1}};
    });
    const auto got = ReadManifest(conn);
    ASSERT_FALSE(got) << bad;
    EXPECT_EQ(got.error().Text(), "resource: the manifest places a file at " + text::Quote(bad)) << bad;
  }
  // The length is given because a string_view made from the literal alone would end at the NUL and
  // test only the letter before it.
  EXPECT_FALSE(Safe(std::string_view("a\0b", 3)));
  EXPECT_TRUE(Safe("client/main.lua"));

  const auto mods = [](std::string mod) {
    // The page lists no files, so the mods alone decide the result.
    ScriptedConn conn = pagedServer(1, [](uint16_t) { return std::vector<BaseFile>{}; }, {std::move(mod)});
    return ReadManifest(conn);
  };
  EXPECT_TRUE(mods("m@1.0"));
  // The first @ divides: the id is owner/m and the version is 1@beta. The id is held to the path
  // rule, which allows a slash inside.
  EXPECT_TRUE(mods("owner/m@1@beta"));
  // In turn: no @, an empty version, an empty id, an id that climbs, and an id that names a
  // device.
  for (const std::string bad : {"m", "m@", "@1", "../m@1", "con@1"}) {
    EXPECT_EQ(mods(bad).error().Text(), fmt::format("resource: the manifest names a mod \"{}\"", bad)) << bad;
  }
}

class PlaceTest : public files::TestFolder {};

TEST(OneFileForm, FoldsCaseAndTheDotsAndSpacesEndingEachElement) {
  // Traced for "dir ./file..": upper case gives "DIR ./FILE..", the first element loses its space
  // and dot, which moves the slash from index 5 to 3, and the last element loses its two dots.
  const std::pair<std::string_view, std::string_view> table[] = {
      {"Docs/Readme.txt", "DOCS/README.TXT"},
      {"a.", "A"},
      {"a. . ", "A"},
      {"dir ./file..", "DIR/FILE"},
      {"a.b/ c", "A.B/ C"},                        // inner dots and leading spaces stay
      {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89"},  // beyond ASCII too
  };
  for (const auto& [path, form] : table) EXPECT_EQ(OneFileForm(path), form) << path;
}

TEST_F(PlaceTest, CopiesCachedFilesIntoFoldersAndHoldsThemToTheirSizes) {
  const Cache cache{root() / "files"};
  ASSERT_TRUE(cache.Put(HashOf("hello"), files::AsBytes("hello")));
  const std::vector<BaseFile> files = {{.Path = "sub/dir/f.txt", .Hash = HashOf("hello"), .Size = 5},
                                       {.Path = "g.txt", .Hash = HashOf("hello"), .Size = 5}};
  ASSERT_TRUE(Place(cache, root() / "out", files));
  EXPECT_EQ(files::Read(root() / "out/sub/dir/f.txt").value_or(""), "hello");
  EXPECT_EQ(files::Read(root() / "out/g.txt").value_or(""), "hello");

  // A cached content listed at another size is not copied.
  const BaseFile lying{.Path = "h.txt", .Hash = HashOf("hello"), .Size = 0};
  // The 5 cached bytes are compared with the listed 0 before the target is opened, so no empty
  // h.txt is left behind.
  const auto placed = Place(cache, root() / "out", std::span(&lying, 1));
  ASSERT_FALSE(placed);
  EXPECT_TRUE(placed.error().Is(kMismatch));
  EXPECT_EQ(placed.error().Text(), "h.txt: resource: a file does not match its hash");
  EXPECT_FALSE(files::Exists(root() / "out/h.txt"));
  EXPECT_TRUE(cache.Has(HashOf("hello")));  // it is whole: the listing lied
  // A cached file cut short, as a crash of the system can leave it, goes so that it is fetched again.
  const BaseFile cut{.Path = "cut.txt", .Hash = HashOf("goodbye"), .Size = 7};
  ASSERT_TRUE(files::MakeFolders(cache.Path(cut.Hash).parent_path()));
  // Written directly, as Put refuses bytes that do not match their hash: 4 bytes now stand where 7
  // belong.
  ASSERT_TRUE(files::WriteInPlace(cache.Path(cut.Hash), "good"));
  EXPECT_TRUE(Place(cache, root() / "out", std::span(&cut, 1)).error().Is(kMismatch));
  EXPECT_FALSE(cache.Has(cut.Hash));
  EXPECT_EQ(MissingOf(cache, std::span(&cut, 1), {}).Files.size(), 1u);
  // A missing content fails with the error of opening it.
  const BaseFile absent{.Path = "x", .Hash = nth(7), .Size = 1};
  EXPECT_TRUE(Place(cache, root() / "out", std::span(&absent, 1)).error().Is(kNotFound));
}

TEST_F(PlaceTest, MissingListsEachContentOnceWithAllItsFiles) {
  const Cache cache{root()};
  ASSERT_TRUE(cache.Put(HashOf("cached"), files::AsBytes("cached")));
  const std::vector<BaseFile> files = {{.Path = "a", .Hash = nth(1)},
                                       {.Path = "c1", .Hash = HashOf("cached")},
                                       {.Path = "b", .Hash = nth(2)},
                                       {.Path = "a2", .Hash = nth(1)},
                                       {.Path = "c2", .Hash = HashOf("cached")}};
  std::vector<std::string> had;
  // a2 has the content of a, so it joins that list in ByHash and not Files. Cached contents are
  // not remembered between entries, so c1 and c2 are each looked up and reported.
  const Missing missing = MissingOf(cache, files, [&](const BaseFile& file) { had.push_back(file.Path); });
  ASSERT_EQ(missing.Files.size(), 2u);
  EXPECT_EQ(missing.Files[0].Path, "a");
  EXPECT_EQ(missing.Files[1].Path, "b");
  EXPECT_EQ(missing.ByHash.at(nth(1)).size(), 2u);
  EXPECT_EQ(had, (std::vector<std::string>{"c1", "c2"}));
}

}  // namespace
}  // namespace tarvik::resource
