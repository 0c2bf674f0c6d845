/*
 * Holds the asset listing to its exact bytes, its path classes and its behaviour on disk. The pure
 * tests build Files by hand; the disk tests put files in the fixture's folder, scan it, and
 * compare the entries with digests worked out here from the same bytes. Two tests set the
 * listing's own reader and writer against the generic json ones, so that the two ways cannot drift
 * apart. The tests of Check scan first and change the folder afterwards, since Check compares a
 * stored listing with the disk as it is now.
 */
#include "model/base/listing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "foundation/crypto/sha256.h"
#include "foundation/files/confined.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "model/base/patterns.h"

namespace tarvik::base {
namespace {

// Gives a digest in the lower-case form that Entry stores, so expected entries can be built from
// the bytes put on disk.
std::string sha(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }
// The digest of no bytes at all, which is what Hash must give when its filter lets no path
// through.
const std::string kEmptySha = sha("");

TEST(Listing, EncodesItsExactLayout) {
  // Given out of byte order on purpose: the map sorts "shared/a.json" first, and the text must
  // follow the map.
  const Files listing = {
      {"shared/b<&>.json", Entry{std::string(64, 'a'), 3, true}},
      {"shared/a.json", Entry{std::string(64, 'b'), 0, false}},
  };
  const std::string expected = "{\n \"files\": {\n  \"shared/a.json\": {\n   \"sha256\": \"" +
                               std::string(64, 'b') +
                               "\",\n   \"size\": 0\n  },\n  \"shared/b\\u003c\\u0026\\u003e.json\": {\n"
                               "   \"sha256\": \"" +
                               std::string(64, 'a') + "\",\n   \"size\": 3,\n   \"hand\": true\n  }\n }\n}\n";
  EXPECT_EQ(Encode(listing).value(), expected);
  // An empty map still gets its "files" key, and its braces stay together on one line.
  EXPECT_EQ(Encode(Files{}).value(), "{\n \"files\": {}\n}\n");
}

TEST(Listing, ClassesOfPaths) {
  // The expected answer of each class for one path. The classes are tested apart because they may
  // overlap: "tests/t.json" is listed and not shared, while "base.toml" is shared and not listed.
  struct Row {
    std::string_view path;
    bool repository, listed, serverOnly, media, document, shared;
  };
  // Many rows come in pairs that differ in one point. README.md and base.toml are special at the
  // root only, so docs/README.md and maps/base.toml are listed. The ".actual" ending must match in
  // case, but picture and text endings need not: "graphics/B.PNG" is media and "README.TXT" a
  // document. The ending is that of the last name, so "a.png/file" is not media, nor is "a.pngs",
  // whose ending merely starts like one.
  const Row rows[] = {
      {".git/config", true, false, false, false, false, true},
      {"README.md", true, false, false, false, true, false},
      {"docs/README.md", false, true, false, false, true, false},
      {"base.toml", false, false, false, false, false, true},
      {"maps/base.toml", false, true, false, false, false, true},
      {"shared/x.png.actual", false, false, false, false, false, true},
      {"shared/x.ACTUAL", false, true, false, false, false, true},
      {"server/data.json", false, true, true, false, false, false},
      {"rules/combat.toml", false, true, true, false, false, false},
      {"graphics/B.PNG", false, true, false, true, false, false},
      {".png", false, true, false, true, false, false},
      {"a.png/file", false, true, false, false, false, true},
      {"a.pngs", false, true, false, false, false, true},
      {"x\\y.png", false, true, false, true, false, false},
      {"y.png\\x", false, true, false, false, false, true},
      {"README.TXT", false, true, false, false, true, false},
      {"tests/t.json", false, true, false, false, false, false},
      {"schema/character.toml", false, true, false, false, false, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RepositoryFile(r.path), r.repository) << r.path;
    EXPECT_EQ(Listed(r.path), r.listed) << r.path;
    EXPECT_EQ(ServerOnly(r.path), r.serverOnly) << r.path;
    EXPECT_EQ(Media(r.path), r.media) << r.path;
    EXPECT_EQ(Document(r.path), r.document) << r.path;
    EXPECT_EQ(Shared(r.path), r.shared) << r.path;
  }
}

TEST(Listing, HashIsOfTheListingAlone) {
  // The same two entries go into b in the other order; the map's own order must make the hashes
  // equal.
  Files a, b;
  a["x"] = Entry{std::string(64, '1'), 1};
  a["shared/y"] = Entry{std::string(64, '2'), 2};
  b["shared/y"] = a["shared/y"];
  b["x"] = a["x"];
  EXPECT_EQ(Hash(a, Shared), Hash(b, Shared));
  // "shared/y" comes before "x" because 's' sorts before 'x'. The last line ends in a line feed
  // too, so the hashed text is the lines simply joined.
  EXPECT_EQ(Hash(a, Shared),
            sha("shared/y " + std::string(64, '2') + " 2\nx " + std::string(64, '1') + " 1\n"));
  EXPECT_EQ(Hash(a, [](std::string_view) { return false; }), kEmptySha);
}

TEST(Listing, RelistCarriesHandFlags) {
  // Relist only compares these strings, so letters that are not hexadecimal digits serve as well
  // as real digests.
  const std::string pic = std::string(64, 'p'), doc = std::string(64, 'd');
  // Both files have size 5, so only the hash tells their contents apart.
  const Files old = {{"graphics/1.png", Entry{pic, 5, false}}, {"notes.md", Entry{doc, 5, true}}};
  const Files fresh = {{"graphics/moved.png", Entry{pic, 5}},
                       {"graphics/new.png", Entry{std::string(64, 'n'), 1}},
                       {"notes.md", Entry{std::string(64, 'e'), 6}}};
  const Files relisted = Relist(old, fresh);
  // The path is new but its content was listed as graphics/1.png, so it takes that entry's flag,
  // false.
  EXPECT_FALSE(relisted.at("graphics/moved.png").Hand);
  // Neither path nor content was listed before, so the file counts as made by hand.
  EXPECT_TRUE(relisted.at("graphics/new.png").Hand);
  // The path decides first: notes.md keeps its flag although its content changed. Hash and size
  // still come from the fresh listing, hence the 6 below.
  EXPECT_TRUE(relisted.at("notes.md").Hand);
  EXPECT_EQ(relisted.at("notes.md").Size, 6);
}

class ListingDisk : public files::TestFolder {
 protected:
  // Gives "read" on success and the error's text otherwise, so one string comparison covers either
  // outcome.
  std::string readFailure(std::string_view text) {
    put("assets.manifest", text);
    auto read = ReadFiles(root() / "assets.manifest");
    return read ? "read" : read.error().Text();
  }
};

TEST_F(ListingDisk, RefusesBadPathsAndEntries) {
  const std::string good = std::string(64, 'a');
  // Each is refused as a key for its form, save base.toml and README.md, which are clean paths but
  // are not listed at the root.
  for (std::string_view path : {"a\\b", "/a", "./a", "a/", "base.toml", "README.md", "../a", "a//b"}) {
    // Doubled braces are fmt's way to write one brace. The path a\b must have its backslash
    // doubled in JSON, or the decoder would meet an escape instead of the path.
    const std::string text = fmt::format(R"({{"files": {{"{}": {{"sha256": "{}", "size": 1}}}}}})",
                                         std::string(path) == "a\\b" ? "a\\\\b" : std::string(path), good);
    EXPECT_EQ(readFailure(text),
              fmt::format("base: assets.manifest: path {} is not a clean relative path of the base",
                          text::Quote(path)));
  }
  // One fault at a time: upper-case digits, one digit too few, and a negative size. They share one
  // message, which names the path but not the field.
  for (const auto& [hash, size] :
       {std::pair{std::string(64, 'A'), 1}, {std::string(63, 'a'), 1}, {good, -1}}) {
    EXPECT_EQ(readFailure(fmt::format(R"({{"files": {{"x": {{"sha256": "{}", "size": {}}}}}}})", hash, size)),
              "base: assets.manifest: x: bad entry");
  }
  // Only the root's own base.toml is barred from the listing; the same name in a subfolder is an
  // ordinary key.
  EXPECT_EQ(
      readFailure(fmt::format(R"({{"files": {{"sub/base.toml": {{"sha256": "{}", "size": 1}}}}}})", good)),
      "read");
  // A missing "files" key and a null one are both accepted rather than treated as damage.
  EXPECT_EQ(readFailure("{}"), "read");
  EXPECT_EQ(readFailure(R"({"files": null})"), "read");
  // Unknown keys are refused by the decoder, beside "files" as well as within an entry, so the
  // message carries "json: " and not an entry's path.
  EXPECT_TRUE(readFailure(R"({"files": {}, "more": 1})").starts_with("base: assets.manifest: json: "));
  EXPECT_TRUE(readFailure(R"({"files": {"x": {"sha256": "", "size": 1, "mtime": 2}}})")
                  .starts_with("base: assets.manifest: json: "));
}

// The listing in Encode's exact form is read by a scan of its own; every text, that form or close
// to it, reads as the generic decoder reads it.
struct Generic {
  // The same map type that ReadFiles returns, so the two results compare directly.
  Files Listing;
  // No omit option here: an empty listing must still be written with its "files" key, as Encode
  // writes it.
  static constexpr auto Fields(auto& f) { return f("files", &Generic::Listing); }
};

TEST_F(ListingDisk, EveryFormReadsAsTheGenericDecoderReadsIt) {
  // Picked to strain a fast reader: escaped characters and quotes in a path, letters outside
  // ASCII, a size of 0 and one too large for 32 bits.
  const Files listing = {
      {"shared/a.json", Entry{std::string(64, 'b'), 0, false}},
      {"shared/b<&>\"q\".json", Entry{std::string(64, 'a'), 3, true}},
      {"text/ñandú.toml", Entry{std::string(64, 'c'), 1234567890123, false}},
  };
  const std::string canonical = Encode(listing).value();
  // One short entry without a hand flag, the base text for the edits below.
  const std::string plain = Encode(Files{{"a", Entry{std::string(64, 'd'), 7, false}}}).value();
  // Changes the first match only and returns the text as it was when nothing matches. The patterns
  // below therefore depend on Encode's exact spacing and must follow it if the layout changes.
  const auto replaced = [](std::string text, std::string_view from, std::string_view to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  // Each edit leaves the exact form in one respect: numbers with a leading zero, a minus sign or
  // more than 64 bits; a hand flag spelled out as false; a raw & or a byte that is not UTF-8 in a
  // key; a repeated key "a"; a key "0" after "a", out of order; and changed white space. The last
  // text loses its final three bytes, and with them the closing brace.
  const std::string texts[] = {
      canonical,
      plain,
      Encode(Files{}).value(),
      replaced(plain, "\"size\": 7", "\"size\": 07"),
      replaced(plain, "\"size\": 7", "\"size\": -7"),
      replaced(plain, "\"size\": 7", "\"size\": 99999999999999999999"),
      replaced(plain, "\"size\": 7", "\"size\": 7,\n   \"hand\": false"),
      replaced(plain, "\"a\"", "\"b&c\""),
      replaced(plain, "\"a\"", "\"b\xff\""),
      replaced(plain, "\"a\"", "\"README.md\""),
      replaced(plain, std::string(64, 'd'), std::string(64, 'D')),
      replaced(plain, "  }\n }",
               "  },\n  \"a\": {\n   \"sha256\": \"" + std::string(64, 'e') + "\",\n   \"size\": 8\n  }\n }"),
      replaced(plain, "  }\n }",
               "  },\n  \"0\": {\n   \"sha256\": \"" + std::string(64, 'e') + "\",\n   \"size\": 8\n  }\n }"),
      replaced(plain, "\n}\n", "\n}"),
      replaced(plain, "\n}\n", "\n}\n\n"),
      replaced(plain, "{\n \"files\"", "{\"files\""),
      plain.substr(0, plain.size() - 3),
  };
  for (const std::string& text : texts) {
    put("assets.manifest", text);
    const auto read = ReadFiles(root() / "assets.manifest");
    // Strict, because ReadFiles refuses unknown keys as well.
    auto generic = json::Decode<Generic>(text, {.Strict = true});
    bool valid = generic.has_value();
    if (valid) {
      for (const auto& [path, entry] : generic->Listing) {
        // The decoder knows nothing of listings, so the rules that ReadFiles adds for paths,
        // hashes and sizes are applied here before the outcomes are compared.
        valid = valid && CheckPath(path) && IsSha256(entry.SHA256) && entry.Size >= 0;
      }
    }
    // Only whether both accept the text is compared, not the wording of a refusal.
    ASSERT_EQ(read.has_value(), valid) << text;
    if (valid) {
      EXPECT_EQ(*read, generic->Listing) << text;
    }
  }
  put("assets.manifest", canonical);
  // Agreement alone would miss an error that both readers share, so the full text must also give
  // back the listing it was made from.
  EXPECT_EQ(ReadFiles(root() / "assets.manifest").value(), listing);
}

TEST(Listing, EveryListingIsWrittenAsTheGenericWriterWritesIt) {
  // Hides the sha function within this test; the entries need a plausible digest, not a real one.
  const std::string sha(64, 'a');
  // Encode does not judge what it writes, so the negative size, the hash that is no hash and the
  // path with a stray byte must come out just as the generic writer puts them.
  const Files listings[] = {
      {},
      {{"a", Entry{sha, 0, false}}},
      {{"shared/a.json", Entry{sha, 12, true}}, {"shared/b.json", Entry{sha, -3, false}}},
      {{"shared/b<&>.json", Entry{sha, 3, true}}},
      {{"text/ñandú.toml", Entry{sha, 1, false}}},
      {{"a\"q\\.json", Entry{sha, 1, false}}, {"tab\t.json", Entry{sha, 2, true}}},
      {{"bad\xff.json", Entry{sha, 1, false}}},
      {{"a", Entry{"not<hex>", 1, false}}},
  };
  for (const Files& listing : listings) {
    // These options are the layout that Encode promises: one space a level and a final line feed.
    const std::string generic = json::Encode(Generic{listing}, {.Indent = 1, .FinalNewline = true}).value();
    EXPECT_EQ(Encode(listing).value(), generic) << generic;
  }
}

TEST_F(ListingDisk, ScanListsOnlyListedFiles) {
  put(".git/HEAD", "ref");
  put("README.md", "read me");
  put("shared/x.png.actual", "actual");
  // Left out although it is neither a repository file nor an ".actual" picture: report.json at the
  // root is not a listed path.
  put("report.json", "{}");
  put("tests/case.json", "case");
  auto scanned = Scan(root());
  ASSERT_TRUE(scanned) << scanned.error().Text();
  EXPECT_EQ(*scanned, (Files{{"tests/case.json", Entry{sha("case"), 4}}}));
}

TEST_F(ListingDisk, ScanRefusesLinks) {
  // Some systems do not let the user make symbolic links; the test is then skipped, with the
  // reason given.
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put(".git/HEAD", "ref");
  put("tests/case.json", "case");
  // A link under a repository name is passed over, so the scan still succeeds.
  std::filesystem::create_symlink(root() / ".git", root() / ".github");
  auto scanned = Scan(root());
  ASSERT_TRUE(scanned) << scanned.error().Text();
  EXPECT_EQ(*scanned, (Files{{"tests/case.json", Entry{sha("case"), 4}}}));

  // The same kind of link under an ordinary name makes the whole scan fail, rather than being left
  // out quietly.
  std::filesystem::create_symlink(root() / "tests", root() / "more");
  EXPECT_EQ(Scan(root()).error().Text(), "base: more is a symbolic link");
  std::filesystem::create_directories(root() / "real");
  std::filesystem::create_symlink(root(), root() / "real" / "linked");
  // The scanned folder is itself a link here. It leads to the root, which still holds the link
  // "more", yet the message names ".": the folder is refused before its contents are.
  EXPECT_EQ(Scan(root() / "real" / "linked").error().Text(), "base: . is a symbolic link");
}

// Enough files that several threads hash them: each entry is its own file's.
TEST_F(ListingDisk, ScanOfManyFilesHashesEachOnItsOwn) {
  Files expected;
  for (int i = 0; i < 600; ++i) {
    const std::string path = fmt::format("tests/d{}/f{:03}.json", i % 7, i);
    // 37 and 5000 share no factor, so the 600 sizes all differ and a digest given to the wrong
    // file shows. File 0 is empty; file 136 has 5032 % 5000 = 32 bytes, each 'g'.
    const std::string bytes(size_t(i * 37 % 5000), char('a' + i % 26));
    put(path, bytes);
    expected[path] = Entry{sha(bytes), int64_t(bytes.size())};
  }
  auto scanned = Scan(root());
  ASSERT_TRUE(scanned) << scanned.error().Text();
  EXPECT_EQ(*scanned, expected);
}

// Known files are listed as the caller says, unread (the stated hash is not the file's, and a
// known path of a file that is not listed stays out); the rest are hashed as usual.
TEST_F(ListingDisk, ScanTakesKnownFilesAsGiven) {
  put("shared/known.json", "on disk");
  put("shared/other.json", "other");
  put("README.md", "read me");
  // The size happens to be that of "on disk", but the hash is not, so reading the file would show
  // in the result.
  const Entry stated{std::string(64, 'c'), 7, true};
  auto scanned =
      Scan(root(), {{"shared/known.json", stated}, {"README.md", stated}, {"shared/gone.json", stated}});
  ASSERT_TRUE(scanned) << scanned.error().Text();
  // The known entry comes back without its hand flag. gone.json is absent because a known entry
  // does not stand in for a file on disk.
  EXPECT_EQ(*scanned, (Files{{"shared/known.json", Entry{stated.SHA256, 7}},
                             {"shared/other.json", Entry{sha("other"), 5}}}));
}

TEST_F(ListingDisk, WriteReadVerifyAndCheck) {
  put("shared/a.json", "a");
  put("shared/b.json", "b");
  put("graphics/1.png", "png");
  Files listing = Scan(root()).value();
  // One hasher serves the whole scan: each file's digest is of that file alone.
  EXPECT_EQ(listing.at("shared/b.json"), (Entry{sha("b"), 1}));
  // Set after the scan, which marks nothing as made by hand, so that the round trip through the
  // file has a flag to keep.
  listing["graphics/1.png"].Hand = true;
  ASSERT_TRUE(Write(listing, root()));
  EXPECT_EQ(ReadFiles(root() / "assets.manifest").value(), listing);
  // The hand flag is no difference, though a new scan lacks it, and the manifest just written into
  // the folder is not reported as unlisted.
  EXPECT_TRUE(Verify(listing, root()).empty());
  EXPECT_TRUE(Check(listing, root(), Shared));

  put("shared/a.json", "edited");
  std::filesystem::remove(root() / "shared/b.json");
  put("shared/c.json", "new");
  EXPECT_EQ(Verify(listing, root()),
            (std::vector<std::string>{"changed: shared/a.json", "missing: shared/b.json",
                                      "not listed: shared/c.json"}));
  // b.json is missing as well, but Check stops at the first problem in path order.
  EXPECT_EQ(Check(listing, root(), Shared).error().Text(),
            "base: shared/a.json changed since the base was made (vexal validate tells all)");
  // The filter passes b.json alone, so the changed a.json cannot fail first. The error keeps its
  // kind, kNotFound, under the added prefix.
  auto missing = Check(listing, root(), [](std::string_view p) { return p == "shared/b.json"; });
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(kNotFound));
  EXPECT_TRUE(missing.error().Text().starts_with("base: "));
}

// A listing names files, not where they lead: a listed name that became a link out of the base
// is refused rather than hashed.
TEST_F(ListingDisk, CheckDoesNotFollowLinksOutOfTheBase) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  // The same content as the listed file: size and hash would both match through the link, so only
  // the link itself can make the check fail.
  put("outside.json", "a");
  put("base/shared/a.json", "a");
  const Files listing = Scan(root() / "base").value();
  std::filesystem::remove(root() / "base/shared/a.json");
  std::filesystem::create_symlink(root() / "outside.json", root() / "base/shared/a.json");
  auto checked = Check(listing, root() / "base", Shared);
  ASSERT_FALSE(checked);
  EXPECT_TRUE(checked.error().Is(files::kOutside)) << checked.error().Text();
  // The listing's path test lets ":" through; where "c:" names a drive a plain join would leave
  // the base, so the check refuses such a name before it reads anything.
  ASSERT_TRUE(CheckPath("c:/outside.json"));
  const Files drive = {{"c:/outside.json", Entry{sha("a"), 1}}};
  // No such file was put there, yet the kind is kBadName and not kNotFound: the name is judged
  // before any lookup.
  EXPECT_TRUE(Check(drive, root() / "base", Shared).error().Is(files::kBadName));
}

// The listing tells each file's size before it is read: a listed file that now claims 4 GiB is
// found changed at once, without reading it, and so is one that grew by a byte.
TEST_F(ListingDisk, CheckComparesTheListedSizeBeforeReading) {
  put("base/shared/a.json", "a");
  put("base/shared/b.json", "b");
  const Files listing = Scan(root() / "base").value();
  // Lengthens the file without writing its bytes, which costs little where the file system keeps
  // sparse files.
  std::filesystem::resize_file(root() / "base/shared/a.json", uintmax_t{4} << 30);
  const auto start = std::chrono::steady_clock::now();
  auto checked = Check(listing, root() / "base", Shared);
  // The bound is there to catch a check that reads and hashes the 4 GiB after all.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().Text(),
            "base: shared/a.json changed since the base was made (vexal validate tells all)");
  // a.json is put back as listed so that the check gets past it to b.json, now 2 bytes against the
  // listed 1.
  put("base/shared/a.json", "a");
  put("base/shared/b.json", "bb");
  EXPECT_NE(Check(listing, root() / "base", Shared).error().Text().find("shared/b.json changed"),
            std::string::npos);
}

}  // namespace
}  // namespace tarvik::base
