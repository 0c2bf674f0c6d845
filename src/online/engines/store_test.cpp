#include "online/engines/store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "foundation/clock/clock.h"
#include "foundation/files/temporary.h"
#include "online/engines/store_testing.h"

namespace tarvik::engines {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// Failure texts name an engine by the first 12 characters of its code; substr stops at the end, so
// a shorter code comes back whole.
std::string cut(std::string_view code) { return std::string(code.substr(0, 12)); }

// The failure's text, or a text that no expected failure has.
template <class T>
std::string failure(const Result<T>& result) {
  // A success yields a fixed text, so a comparison with an expected failure fails readably and
  // error() is not called on a result that holds a value.
  return result ? std::string("(no failure)") : result.error().Text();
}
// False for a success as well as for a failure of another kind; the success is tested first
// because error() needs a failure.
bool isRetired(const Result<files::Path>& result) { return !result && result.error().Is(kRetired); }

// Padded with blanks to exactly `size` bytes.
std::string padded(std::string bytes, size_t size) {
  // Blanks after a JSON value are still valid JSON, so the padded file differs only in size.
  // Callers pass a size above that of the JSON, since resize would cut a longer text short. They
  // sign after padding, so that the signature covers the blanks.
  bytes.resize(size, ' ');
  return bytes;
}

TEST_F(StoreTest, BringsAMissingEngineOnceAndThenRunsTheKeptOne) {
  const artifacts::EngineManifest m = Build(code);
  const std::string bytes = *json::Encode(m, json::kCanonical);
  const std::string line = SignatureLine(buildinfo::EngineManifestDomain(), bytes);
  // The signature file is served with a closing LF, yet the kept file below has just one LF
  // between the line and the bytes.
  PublishManifest(code, bytes, line + "\n");
  const Store store = Engines();
  std::vector<std::pair<int64_t, int64_t>> reports;
  auto program = store.Get({}, code, [&](int64_t done, int64_t total) { reports.emplace_back(done, total); });
  ASSERT_TRUE(program) << program.error().Text();
  EXPECT_EQ(*program, Folder(code) / linuxProgram);
  EXPECT_EQ(*program, store.Program(code));
  EXPECT_EQ(files::Read(*program).value_or(""), ProgramOf(code, "linux-amd64"));
#ifndef _WIN32  // modes are POSIX's
  // The mask leaves the permission bits alone; 0755 means the fetched program can be executed at
  // once.
  EXPECT_EQ(files::Info(*program)->ModeBits & 0777, 0755u);
#endif
  // The manifest is kept as fetched, under its signature line.
  EXPECT_EQ(files::Read(Folder(code) / "manifest").value_or(""), line + "\n" + bytes);
  // The exact list also shows that neither the gzip form nor a temporary of the download stays
  // behind.
  EXPECT_EQ(InFolder(code), (Names{"manifest", linuxProgram}));
  // Only the gzip form came, counted against its size.
  const int64_t packed = m.Clients.at("linux-amd64").Gzip->Size;
  // An ASSERT, because back() on an empty vector is undefined.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::pair(packed, packed));
  // The plain form is only the fallback for a gzip form that fails, so a good gzip form means no
  // request for it.
  EXPECT_EQ(served.Asked(EnginePath(code, linuxProgram)), 0);

  // Kept: the next call asks the store for its minimum only, and marks the folder used.
  ASSERT_TRUE(
      files::SetModified(Folder(code), clock::SystemWall().Now().UnixNanos - 48 * 60 * clock::kMinute));
  // Counted after the first Get, so the difference belongs to the second call alone.
  const int before = served.Total();
  ASSERT_TRUE(Get(store, code));
  EXPECT_EQ(served.Total() - before, 1);
  // One request from each of the two calls: a kept engine does not spare the question for the
  // minimum.
  EXPECT_EQ(served.Asked("/motor/minimum.json"), 2);
  // The folder was set 48 hours back, so an age under 60 minutes can only come from the second
  // Get. The hour of slack keeps a slow run or a coarse file clock from failing the test.
  EXPECT_LT(clock::SystemWall().Now().UnixNanos - files::Info(Folder(code))->ModifiedUnixNanos,
            60 * clock::kMinute);
  EXPECT_TRUE(logged.empty());
}

TEST_F(StoreTest, TheStoresFilesAreHeldToTheirRulesAndAFailureLeavesNoFolder) {
  const std::string at = served.Url(EnginePath(code, ""));
  const std::string head = fmt::format("engines: the manifest of engine {}: ", cut(code));
  const std::string other = Sha256Hex("engine B");
  const auto sign = [](const std::string& bytes) {
    return SignatureLine(buildinfo::EngineManifestDomain(), bytes);
  };
  // Signs after the change, so the signature holds and the refusal has to come from the manifest's
  // content.
  const auto changed = [&](const std::function<void(artifacts::EngineManifest&)>& change) {
    artifacts::EngineManifest m = Build(code);
    change(m);
    const std::string bytes = *json::Encode(m, json::kCanonical);
    PublishManifest(code, bytes, sign(bytes));
  };
  const auto sized = [&](size_t size) {
    const std::string bytes = padded(*json::Encode(Build(code), json::kCanonical), size);
    PublishManifest(code, bytes, sign(bytes));
  };
  // As long as the real program but with another first byte, so a check of the unpacked size
  // passes and the sha256 is what gives it away.
  const std::string wrongProgram = "!" + ProgramOf(code, "linux-amd64").substr(1);
  struct Row {
    const char* name;
    std::function<void()> serve;  // after a good publication
    std::string text;             // empty: the engine comes
    const ErrorKind* kind = nullptr;
    bool whole = true;  // else the text's head
  };
  // The rows pin where one failure turns into another. A 403 counts as missing just like a 404,
  // while a 503 is reported with its status. A missing signature makes the manifest unsigned, but
  // a 500 for the signature is a failed fetch. A manifest of 1048576 bytes passes and one of
  // 1048577 is too big.
  const Row rows[] = {
      {"a manifest of 1 MiB", [&] { sized(1 << 20); }, ""},
      {"no manifest", [&] { served.Drop(EnginePath(code, "manifest.json")); },
       head + "not in the store: " + at + "manifest.json", &kNotInStore},
      {"a forbidden manifest", [&] { served.Put(EnginePath(code, "manifest.json"), "", 403); },
       head + "not in the store: " + at + "manifest.json", &kNotInStore},
      {"a store in trouble", [&] { served.Put(EnginePath(code, "manifest.json"), "", 503); },
       head + at + "manifest.json: 503 Service Unavailable"},
      {"a manifest of 1 MiB and a byte", [&] { sized((1 << 20) + 1); },
       head + at + "manifest.json is too big"},
      {"no signature", [&] { served.Drop(EnginePath(code, "manifest.sig")); },
       head + "the engine's manifest: it is not signed", &artifacts::kUnsigned},
      {"a signature in trouble", [&] { served.Put(EnginePath(code, "manifest.sig"), "", 500); },
       fmt::format("engines: the signature of engine {}: {}manifest.sig: 500 Internal Server Error",
                   cut(code), at)},
      {"a stranger's signature",
       [&] {
         const std::string bytes = *json::Encode(Build(code), json::kCanonical);
         // A fresh key pair is not in the store's keyring. Its key differs from run to run, so the
         // row compares only the text before the key.
         const crypto::KeyPair stranger = *crypto::GenerateKeyPair();
         PublishManifest(code, bytes, SignatureLine(buildinfo::EngineManifestDomain(), bytes, stranger));
       },
       head + "the engine's manifest: its signature is not valid (key ", &artifacts::kBadSignature, false},
      {"signed as a minimum",
       [&] {
         const std::string bytes = *json::Encode(Build(code), json::kCanonical);
         // The right key over the right bytes, but for the domain of minimums: a signature made
         // for one kind of file does not pass for another.
         PublishManifest(code, bytes, SignatureLine(buildinfo::MinimumEngineDomain(), bytes));
       },
       head + "the engine's manifest: its signature is not valid (key ", &artifacts::kBadSignature, false},
      {"another engine's manifest", [&] { changed([&](auto& m) { m.Code = other; }); },
       fmt::format("engines: the manifest of engine {} is engine {}'s", cut(code), cut(other))},
      {"not a manifest", [&] { PublishManifest(code, "[]", sign("[]")); },
       "engines: the engine's manifest: ", nullptr, false},
      {"programs in a folder",
       [&] {
         // Every path gets a folder in front, for clients, gzip forms and the server alike. The
         // manifest is still read and its signature holds, but its client no longer counts as a
         // game for the platform.
         changed([&](auto& m) {
           for (auto& [platform, file] : m.Clients) {
             file.Path = code + "/" + file.Path;
             file.Gzip->Path = code + "/" + file.Gzip->Path;
           }
           m.Server.Path = code + "/" + m.Server.Path;
         });
       },
       fmt::format("engines: engine {} has no game for linux-amd64", cut(code))},
      {"both forms of the program broken",
       [&] {
         const std::string wrong = *archive::Deflate(wrongProgram, archive::Wrapping::kGzip);
         // The published gzip size is set to that of the wrong file, so the size raises no
         // objection and the download gets as far as the hash of the unpacked bytes. The plain
         // form then answers 404, and the expected text joins both failures with an LF, the gzip
         // one first.
         changed(
             [&](auto& m) { m.Clients.at("linux-amd64").Gzip->Size = static_cast<int64_t>(wrong.size()); });
         served.Put(EnginePath(code, linuxProgram + ".gz"), wrong);
         served.Put(EnginePath(code, linuxProgram), "", 404);
       },
       fmt::format("engines: the game of engine {}: {}{}.gz: sha256 {}, published {}\n{}{}: 404 Not Found",
                   cut(code), at, linuxProgram, Sha256Hex(wrongProgram),
                   Sha256Hex(ProgramOf(code, "linux-amd64")), at, linuxProgram)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, the engine fetched by the first row would be found in its place, and the later
    // rows would not reach the manifest they spoil.
    std::filesystem::remove_all(root() / "engines");
    // Puts the good files back first, so that a row departs from them in its own change only.
    Publish(code);
    row.serve();
    auto got = Get(Engines(), code);
    if (row.text.empty()) {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(files::Read(*got).value_or(""), ProgramOf(code, "linux-amd64"));
      continue;
    }
    ASSERT_FALSE(got);
    if (row.whole) {
      EXPECT_EQ(got.error().Text(), row.text);
    } else {
      EXPECT_TRUE(got.error().Text().starts_with(row.text)) << got.error().Text();
    }
    // A row without a kind is judged by its text alone.
    if (row.kind) {
      EXPECT_TRUE(got.error().Is(*row.kind)) << got.error().Text();
    }
    // Holds for refusals at the manifest and for the row that fails in the download itself.
    EXPECT_FALSE(files::Exists(Folder(code)));
  }
  // Failures that Get returns are not logged as well.
  EXPECT_TRUE(logged.empty());
}

TEST_F(StoreTest, WhatTheStoreCannotServeIsRefusedBeforeAnyRequest) {
  Publish(code);
  Store away = Engines();
  // Plain HTTP to a host that is not this machine's loopback, which Trusted refuses.
  away.URL = "http://store.example/";
  Store plan9 = Engines();
  plan9.Platform = "plan9-amd64";
  const Store store = Engines();
  struct Row {
    const Store* store;
    std::string code;
    std::string text;
    const ErrorKind* kind;
  };
  // The codes cover capitals, an underscore, the empty code, one of 65 characters where the
  // fixture's hashes have 64, and bytes outside ASCII. For the last one the text is left empty,
  // since only its kind is checked.
  const Row rows[] = {
      {&away, code, std::string(kNoStore.name), &kNoStore},
      {&plan9, code, "engines: no engine has a game for plan9-amd64", nullptr},
      {&store, std::string(64, 'A'), fmt::format("{}: \"{}\"", kNotCode.name, std::string(64, 'A')),
       &kNotCode},
      {&store, "a_b", fmt::format("{}: \"a_b\"", kNotCode.name), &kNotCode},
      {&store, "", fmt::format("{}: \"\"", kNotCode.name), &kNotCode},
      {&store, std::string(65, 'a'), fmt::format("{}: \"{}\"", kNotCode.name, std::string(65, 'a')),
       &kNotCode},
      {&store, "caf\xc3\xa9", "", &kNotCode},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto got = Get(*row.store, row.code);
    ASSERT_FALSE(got);
    if (!row.text.empty()) {
      EXPECT_EQ(got.error().Text(), row.text);
    }
    if (row.kind) {
      EXPECT_TRUE(got.error().Is(*row.kind));
    }
  }
  // Checked after all rows: the code and the platform are judged before even the minimum is asked
  // for.
  EXPECT_EQ(served.Total(), 0);
  EXPECT_FALSE(files::Exists(root() / "engines"));
  // With no program name for the platform, the path stops at the engine's folder.
  EXPECT_EQ(plan9.Program(code), Folder(code));
  Store windows = Engines();
  windows.Platform = "windows-amd64";
  EXPECT_EQ(windows.Program(code), Folder(code) / "skarnclient-windows-amd64.exe");
}

TEST_F(StoreTest, AMinimumRetiresOlderBuildsKeptOrNotAndNeverMovesBack) {
  const Store store = Engines();
  Store away = Engines();
  away.URL = "http://store.example/";
  const std::string retired = fmt::format("{}: engine {} ", kRetired.name, cut(code));

  // With no minimum known, a program in its place is taken as it is, with no store at all.
  const std::string third = Sha256Hex("engine C");
  // Placed without a manifest, so its build time is unknown. That matters only once a minimum is
  // known, as the end of this test shows.
  put("engines/" + third + "/" + linuxProgram, "mine");
  EXPECT_EQ(Get(away, third).value_or(""), Folder(third) / linuxProgram);

  Publish(code);  // built in March
  ASSERT_TRUE(Get(store, code));
  // Equal to the build time: a build is retired only when it is strictly older than the minimum.
  PublishMinimum("2026-03-01T00:00:00Z");  // the same instant: still allowed
  ASSERT_TRUE(Get(store, code));
  // Reads the file anew at each call, and gives an empty text when it is missing.
  const auto kept = [&] { return files::Read(root() / "engines" / "minimum").value_or(""); };
  EXPECT_EQ(kept(), SignatureLine(buildinfo::MinimumEngineDomain(), *served.Body("/motor/minimum.json")) +
                        "\n" + *served.Body("/motor/minimum.json"));

  // A later minimum refuses the kept build and leaves it in place.
  PublishMinimum("2026-04-01T00:00:00Z");
  auto refused = Get(store, code);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), retired + "was built 2026-03-01T00:00:00Z, before 2026-04-01T00:00:00Z");
  EXPECT_TRUE(refused.error().Is(kRetired));
  EXPECT_TRUE(files::Exists(store.Program(code)));

  // An earlier minimum in the store changes nothing, on disk or in the answer.
  const std::string april = kept();
  PublishMinimum("2026-02-01T00:00:00Z");
  // The later of the two minimums decides: April is kept and the store now says February, so the
  // March build stays refused.
  EXPECT_TRUE(isRetired(Get(store, code)));
  EXPECT_EQ(kept(), april);

  // A missing build older than the minimum is refused before its program is asked for.
  const std::string old = Sha256Hex("engine B");
  Publish(old, "2026-01-01T00:00:00Z");
  EXPECT_EQ(failure(Get(store, old)),
            fmt::format("{}: engine {} was built 2026-01-01T00:00:00Z, before 2026-04-01T00:00:00Z",
                        kRetired.name, cut(old)));
  // Both forms are counted, since a request for either would mean that the download had begun
  // before the age was checked.
  EXPECT_EQ(served.Asked(EnginePath(old, linuxProgram + ".gz")) + served.Asked(EnginePath(old, linuxProgram)),
            0);
  EXPECT_FALSE(files::Exists(Folder(old)));

  // Out of the store's reach the kept minimum holds; without the kept manifest the build's age
  // cannot be told, and that refuses it too. Back in reach, the store's manifest is kept again.
  EXPECT_EQ(failure(Get(away, code)),
            retired + "was built 2026-03-01T00:00:00Z, before 2026-04-01T00:00:00Z");
  // Takes away the only local record of the build time, while the April minimum is still kept.
  std::filesystem::remove(Folder(code) / "manifest");
  auto unknown = Get(away, code);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Text(), retired + "may be, and its manifest is not at hand");
  EXPECT_TRUE(unknown.error().Is(kRetired));
  // In reach, the manifest is fetched again and tells March, so the answer is still a refusal,
  // though now a known one.
  EXPECT_TRUE(isRetired(Get(store, code)));
  EXPECT_TRUE(files::Exists(Folder(code) / "manifest"));
  // The operands after << are evaluated only when the expectation fails, so front() is not called
  // on an empty log.
  EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(StoreTest, TroublesWithTheMinimumAreLoggedAndNeverFailAGet) {
  Publish(code);
  const std::string at = served.Url("/motor/");
  const std::string head = "engines: the minimum of the store: ";
  // Taken, this minimum would retire the engine: a Get that passes shows it was not.
  const std::string record = "{\"format\": 1, \"built\": \"2027-01-01T00:00:00Z\"}\n";
  const auto serve = [&](const std::string& bytes, const std::string& signature) {
    served.Put("/motor/minimum.json", bytes);
    served.Put("/motor/minimum.sig", signature);
  };
  const auto sign = [](const std::string& bytes) {
    return SignatureLine(buildinfo::MinimumEngineDomain(), bytes);
  };
  struct Row {
    const char* name;
    std::function<void()> serve;
    std::string line;  // logged; empty: nothing
    bool whole = true;
  };
  const Row rows[] = {
      {"none in the store",
       [&] {
         // The signature stays in place: a missing record alone means that the store has no
         // minimum, which is no trouble and is not logged.
         served.Drop("/motor/minimum.json");
         served.Put("/motor/minimum.sig", sign(record));
       },
       ""},
      {"a forbidden one", [&] { served.Put("/motor/minimum.json", "", 403); }, ""},
      {"no signature",
       [&] {
         serve(record, "");
         // The reverse case: a record without its signature is a trouble, so it is logged and the
         // record is not taken.
         served.Drop("/motor/minimum.sig");
       },
       head + "not in the store: " + at + "minimum.sig"},
      {"a store in trouble", [&] { served.Put("/motor/minimum.json", "", 500); },
       head + at + "minimum.json: 500 Internal Server Error"},
      {"1 MiB and a byte",
       [&] {
         const std::string big = padded(record, (1 << 20) + 1);
         // Signed over the padded bytes, so that only the size can be the reason.
         serve(big, sign(big));
       },
       head + at + "minimum.json is too big"},
      {"a stranger's signature",
       [&] {
         serve(record, SignatureLine(buildinfo::MinimumEngineDomain(), record, *crypto::GenerateKeyPair()));
       },
       head + "motor/minimum.json: its signature is not valid (key ", false},
      {"another format",
       [&] {
         // Properly signed, so the refusal comes from the format number.
         const std::string two = "{\"format\": 2, \"built\": \"2027-01-01T00:00:00Z\"}";
         serve(two, sign(two));
       },
       head + "motor/minimum.json: format 2, not 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.serve();
    // The log gathers lines over the whole test; each row must see only its own.
    logged.clear();
    // The first row fetches the engine and the later ones find it kept, as the folder is not
    // removed between rows.
    auto got = Get(Engines(), code);
    ASSERT_TRUE(got) << got.error().Text();
    if (row.line.empty()) {
      EXPECT_TRUE(logged.empty()) << logged.front();
    } else {
      ASSERT_EQ(logged.size(), 1u);
      if (row.whole) {
        EXPECT_EQ(logged[0], row.line);
      } else {
        EXPECT_TRUE(logged[0].starts_with(row.line)) << logged[0];
      }
    }
    // A minimum that was not accepted must not be written either, or it would count in later
    // calls.
    EXPECT_FALSE(files::Exists(root() / "engines" / "minimum"));
  }

  // A kept minimum that does not verify is logged and left for the store's; one that does not
  // read as a kept file at all is passed over in silence.
  const files::Path keptPath = root() / "engines" / "minimum";
  // With no record in the store, whatever is logged below comes from the kept file.
  served.Drop("/motor/minimum.json");
  // The first content begins with an empty signature line, so it reads as a kept file but is
  // unsigned. The second is the record without its closing LF; having no LF at all, it has no
  // signature line and is not a kept file.
  const std::pair<std::string, std::string> kept[] = {
      {"\n" + record, fmt::format("engines: the minimum kept in {}: motor/minimum.json: it is not signed",
                                  files::ToUtf8(keptPath))},
      {record.substr(0, record.size() - 1), ""},
  };
  for (const auto& [content, line] : kept) {
    put("engines/minimum", content);
    logged.clear();
    ASSERT_TRUE(Get(Engines(), code));
    EXPECT_EQ(logged, line.empty() ? Names{} : Names{line});
  }

  // A record of exactly 1 MiB is read, and taken.
  const std::string mebibyte = padded(record, 1 << 20);
  // Replaces the kept file that could not be read: the store's record of 2027 is later than the
  // build, so the engine is now retired.
  serve(mebibyte, sign(mebibyte));
  EXPECT_TRUE(isRetired(Get(Engines(), code)));
}

TEST_F(StoreTest, StrayEntriesOfTheEnginesFolderAreLeftAsTheyAre) {
  const Store store = Engines();
  // Leftovers of a killed download and a file of the player's stay through a failed download
  // (which then leaves the folder in place) and a good one.
  put("engines/" + code + "/.vexal-update-1234", "half");
  put("engines/" + code + "/notes.txt", "mine");
  Publish(code);
  // Both forms are missing while the manifest is good, so Get fails only at the download.
  served.Put(EnginePath(code, linuxProgram + ".gz"), "", 404);
  served.Put(EnginePath(code, linuxProgram), "", 404);
  EXPECT_FALSE(Get(store, code));
  // No manifest is in the list although the store served a good one: a failed download leaves
  // nothing of its own.
  EXPECT_EQ(InFolder(code), (Names{".vexal-update-1234", "notes.txt"}));
  Publish(code);
  ASSERT_TRUE(Get(store, code));
  EXPECT_EQ(InFolder(code), (Names{".vexal-update-1234", "manifest", "notes.txt", linuxProgram}));
  EXPECT_EQ(files::Read(Folder(code) / "notes.txt").value_or(""), "mine");

  // A folder in the program's place: the download's temporary goes, the folder stays.
  const std::string second = Sha256Hex("engine B");
  Publish(second);
  // The inner folder keeps the outer one from being empty, so neither a rename over it nor a plain
  // remove can clear the way.
  std::filesystem::create_directories(Folder(second) / linuxProgram / "inside");
  auto blocked = Get(store, second);
  ASSERT_FALSE(blocked);
  // Only the head is compared, because the rest may carry the system's own wording.
  EXPECT_TRUE(blocked.error().Text().starts_with("engines: ")) << blocked.error().Text();
  EXPECT_EQ(InFolder(second), (Names{linuxProgram}));

  // A file in the engine folder's place is not touched.
  const std::string third = Sha256Hex("engine C");
  Publish(third);
  put("engines/" + third, "not a folder");
  auto noFolder = Get(store, third);
  ASSERT_FALSE(noFolder);
  EXPECT_TRUE(noFolder.error().Text().starts_with("engines: ")) << noFolder.error().Text();
  EXPECT_EQ(files::Read(Folder(third)).value_or(""), "not a folder");

  // A folder in the kept manifest's place: the program is in place, the keeping only logged.
  const std::string fourth = Sha256Hex("engine D");
  Publish(fourth);
  std::filesystem::create_directories(Folder(fourth) / "manifest" / "inside");
  ASSERT_TRUE(Get(store, fourth));
  // An ASSERT, since the next line reads the first entry. The count also shows that the failed
  // calls above logged nothing.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].starts_with(fmt::format("engines: keeping the manifest of engine {}: ", cut(fourth))))
      << logged[0];

  // A link to nowhere in the program's place is replaced by the program; where it led stays empty.
  if (LinksRefused()) GTEST_SKIP() << *LinksRefused();
  const std::string fifth = Sha256Hex("engine E");
  Publish(fifth);
  std::filesystem::create_directories(Folder(fifth));
  // A check that follows the link finds nothing there, so the program counts as missing although
  // the name is taken.
  std::filesystem::create_symlink(root() / "nowhere", Folder(fifth) / linuxProgram);
  auto replaced = Get(store, fifth);
  ASSERT_TRUE(replaced) << replaced.error().Text();
  // The entry itself must now be a plain file; reading the program alone could not tell it from a
  // link that had been written through.
  EXPECT_EQ(files::LinkInfo(*replaced)->Type, files::FileType::kFile);
  EXPECT_EQ(files::Read(*replaced).value_or(""), ProgramOf(fifth, "linux-amd64"));
  EXPECT_FALSE(files::Exists(root() / "nowhere"));
}

TEST_F(StoreTest, AKeptFileIsOneSignatureLineThenTheBytes) {
  const files::Path path = root() / "manifest";
  // Three LFs end the signature here, and one is left in the file.
  ASSERT_TRUE(WriteKept(path, "{}\n", "vexal-sig 1 k s\n\n\n"));
  EXPECT_EQ(files::Read(path).value_or(""), "vexal-sig 1 k s\n{}\n");
  EXPECT_EQ(files::ToUtf8(std::filesystem::directory_iterator(root())->path().filename()), "manifest");
  auto read = ReadKept(path);
  ASSERT_TRUE(read) << read.error().Text();
  EXPECT_EQ(read->Signature, "vexal-sig 1 k s\n");
  EXPECT_EQ(read->Bytes, "{}\n");
  // ReadKept ends the signature at the first LF, so "b" would come back as part of the bytes.
  EXPECT_EQ(failure(WriteKept(path, "", "a\nb")), "a signature of more than a line");
  // The refusal comes before anything is written, so the earlier file is still whole.
  EXPECT_EQ(files::Read(path).value_or(""), "vexal-sig 1 k s\n{}\n");

  const auto name = [&](const char* file) { return files::ToUtf8(root() / file); };
  // An empty first line is a valid kept form: reading succeeds with an empty signature, and
  // refusing it is left to the check of signatures.
  put("unsigned", "\n{}");
  EXPECT_EQ(ReadKept(root() / "unsigned")->Signature, "");
  EXPECT_EQ(ReadKept(root() / "unsigned")->Bytes, "{}");
  put("no line", "{}");
  EXPECT_EQ(failure(ReadKept(root() / "no line")), name("no line") + " is not a kept file");
  // Filled with LFs, so the content has a first line and only the size, 2097153 bytes, can be
  // refused.
  put("big", std::string(kMaxKept + 1, '\n'));
  EXPECT_EQ(failure(ReadKept(root() / "big")), name("big") + " is too big");
  put("just", std::string(kMaxKept, '\n'));
  // The first LF closes an empty signature line and the rest are bytes: 2097152 - 1 = 2097151.
  EXPECT_EQ(ReadKept(root() / "just")->Bytes.size(), kMaxKept - 1);
}

}  // namespace
}  // namespace tarvik::engines
