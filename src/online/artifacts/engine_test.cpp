/*
 * Tests the engine manifest and the minimum record through their public functions. The validation
 * cases start from a valid manifest built by the helpers, change it and compare the whole error
 * text, so they pin both the wording and the order of the checks. The parsing tests use literal
 * JSON, and one test feeds the same oversized list to three parsers. Rewording an error or moving
 * a check in Validate shows up here.
 */
#include "online/artifacts/engine.h"

#include <gtest/gtest.h>

#include "foundation/json/reader.h"
#include "foundation/text/dense_testing.h"
#include "online/artifacts/signature.h"
#include "online/selfupdate/manifest.h"

namespace tarvik::artifacts {
namespace {

// Both texts have 64 lower-case hexadecimal digits, the form that the checks of codes and digests
// demand.
const std::string kCode(64, 'c');
const std::string kSum(64, 'e');

// Makes a client entry that passes: the .gz path is the entry's own path plus ".gz", and both
// sizes are in range.
selfupdate::File program(const std::string& path) {
  return {path, kSum, 100, selfupdate::Packed{path + ".gz", 50}};
}

// The prefix goes on the clients and the server alike, because Validate refuses a manifest that
// mixes the two forms. Published and MoreClients stay empty, which is allowed.
EngineManifest valid(const std::string& prefix = "") {
  EngineManifest m;
  m.Format = 1;
  m.Code = kCode;
  m.Commit = std::string(40, 'a');
  m.Built = *text::ParseRfc3339("2026-01-01T00:00:00Z");
  m.Clients = {{"linux-amd64", program(prefix + "skarnclient-linux-amd64")},
               {"windows-amd64", program(prefix + "skarnclient-windows-amd64.exe")}};
  m.Server = {prefix + "server-linux.tar.gz", kSum, 10, std::nullopt};
  return m;
}

TEST(EngineManifest, ValidationInItsOrder) {
  struct Row {
    const char* name;
    std::function<void(EngineManifest&)> change;
    std::string error;  // empty: valid
  };
  // In "mixed forms" only the server's path has a slash. The server then passes with the code as
  // prefix, and the error names linux-amd64, the first client in map order, because its bare path
  // lacks that prefix.
  const Row rows[] = {
      {"valid", [](EngineManifest&) {}, ""},
      {"folder form", [](EngineManifest& m) { m = valid(kCode + "/"); }, ""},
      {"optional platform",
       [](EngineManifest& m) { m.MoreClients["darwin-arm64"] = program("skarnclient-darwin-arm64"); }, ""},
      {"largest sizes",
       [](EngineManifest& m) {
         // 536870912 is the largest size accepted; the row "too large" takes one byte more,
         // 536870913, and is refused.
         m.Clients["linux-amd64"].Size = 536870912;
         m.Clients["linux-amd64"].Gzip->Size = 536870912;
       },
       ""},
      {"format", [](EngineManifest& m) { m.Format = 2; }, "the engine's manifest is of format 2, not 1"},
      {"upper-case code", [](EngineManifest& m) { m.Code = std::string(64, 'C'); },
       "the engine's manifest: code \"" + std::string(64, 'C') + "\""},
      {"63 digits", [](EngineManifest& m) { m.Code.pop_back(); },
       "the engine's manifest: code \"" + std::string(63, 'c') + "\""},
      {"commit", [](EngineManifest& m) { m.Commit = "abc"; }, "the engine's manifest: commit \"abc\""},
      {"no time", [](EngineManifest& m) { m.Built = {}; },
       "the engine's manifest does not say when it was built"},
      {"three clients",
       [](EngineManifest& m) { m.Clients["darwin-arm64"] = program("skarnclient-darwin-arm64"); },
       "the engine's manifest has clients for [darwin-arm64 linux-amd64 windows-amd64], not [linux-amd64 "
       "windows-amd64]"},
      {"mixed forms", [](EngineManifest& m) { m.Server.Path = kCode + "/server-linux.tar.gz"; },
       "the engine's manifest, linux-amd64: path \"skarnclient-linux-amd64\" is not \"" + kCode +
           "/skarnclient-linux-amd64\""},
      {"server gzip",
       [](EngineManifest& m) { m.Server.Gzip = selfupdate::Packed{"server-linux.tar.gz.gz", 1}; },
       "the engine's manifest: server-linux.tar.gz has a .gz"},
      {"server name", [](EngineManifest& m) { m.Server.Path = "server.tgz"; },
       "the engine's manifest: path \"server.tgz\" is not \"server-linux.tar.gz\""},
      {"required in more",
       [](EngineManifest& m) { m.MoreClients["linux-amd64"] = program("skarnclient-linux-amd64"); },
       "the engine's manifest: no platform \"linux-amd64\" there"},
      {"unknown required",
       [](EngineManifest& m) {
         // There are still two clients, so the count passes. linux-amd64 comes first in map order
         // and is good; plan9-amd64 then fails the table lookup before its path "x" is compared.
         m.Clients.erase("windows-amd64");
         m.Clients["plan9-amd64"] = program("x");
       },
       "the engine's manifest: no platform \"plan9-amd64\" there"},
      {"too large", [](EngineManifest& m) { m.Clients["linux-amd64"].Size = 536870913; },
       "the engine's manifest, linux-amd64: skarnclient-linux-amd64: size 536870913, sha256 \"" + kSum +
           "\""},
      {"gzip elsewhere", [](EngineManifest& m) { m.Clients["linux-amd64"].Gzip->Path = "other.gz"; },
       "the engine's manifest, linux-amd64: skarnclient-linux-amd64: its .gz {Path:other.gz Size:50}"},
      {"gzip size 0", [](EngineManifest& m) { m.Clients["linux-amd64"].Gzip->Size = 0; },
       "the engine's manifest, linux-amd64: skarnclient-linux-amd64: its .gz "
       "{Path:skarnclient-linux-amd64.gz Size:0}"},
      {"no gzip", [](EngineManifest& m) { m.Clients["linux-amd64"].Gzip.reset(); },
       "the engine's manifest, linux-amd64: skarnclient-linux-amd64: its .gz <nil>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new valid manifest for each row keeps one row's change out of the next.
    EngineManifest m = valid();
    row.change(m);
    auto validated = m.Validate();
    if (row.error.empty()) {
      EXPECT_TRUE(validated) << validated.error().Text();
    } else {
      ASSERT_FALSE(validated);
      EXPECT_EQ(validated.error().Text(), row.error);
    }
  }
}

TEST(EngineManifest, ParsesLenientlyAndFindsClients) {
  // The text has a key that the manifest does not define, a build time with half a second, and
  // sizes of 1, the smallest allowed. It leaves out "published" and the server's "gzip", which are
  // both optional.
  const std::string text = R"({"format": 1, "code": ")" + kCode + R"(", "commit": ")" + std::string(40, 'a') +
                           R"(", "built": "2026-01-01T00:00:00.5Z", "unknown": [1],
      "clients": {"linux-amd64": {"path": "skarnclient-linux-amd64", "sha256": ")" +
                           kSum + R"(", "size": 1,
                                  "gzip": {"path": "skarnclient-linux-amd64.gz", "size": 1}},
                  "windows-amd64": {"path": "skarnclient-windows-amd64.exe", "sha256": ")" +
                           kSum + R"(", "size": 1,
                                  "gzip": {"path": "skarnclient-windows-amd64.exe.gz", "size": 1}}},
      "more_clients": {"darwin-amd64": {"path": "skarnclient-darwin-amd64", "sha256": ")" +
                           kSum + R"(", "size": 1,
                                  "gzip": {"path": "skarnclient-darwin-amd64.gz", "size": 1}}},
      "server": {"path": "server-linux.tar.gz", "sha256": ")" +
                           kSum + R"(", "size": 1}})";
  auto parsed = ParseEngineManifest(text);
  ASSERT_TRUE(parsed) << parsed.error().Text();
  // The first client is found among the required ones and the next among the optional ones.
  // darwin-arm64 is a known platform, but this manifest has no entry for it.
  EXPECT_EQ(parsed->Client("windows-amd64")->Path, "skarnclient-windows-amd64.exe");
  EXPECT_EQ(parsed->Client("darwin-amd64")->Path, "skarnclient-darwin-amd64");
  EXPECT_FALSE(parsed->Client("darwin-arm64"));
  EXPECT_TRUE(ParseEngineManifest("{").error().Text().starts_with("the engine's manifest: "));

  // EngineProgram answers from the fixed tables and needs no manifest, so darwin-arm64 has a name
  // here although the manifest above lacks it. linux-arm64 is in neither table.
  EXPECT_EQ(*EngineProgram("windows-amd64"), "skarnclient-windows-amd64.exe");
  EXPECT_EQ(*EngineProgram("darwin-arm64"), "skarnclient-darwin-arm64");
  EXPECT_FALSE(EngineProgram("linux-arm64"));
}

// The store and the update server choose these files: a list of zeros that would take far more
// memory once parsed than its text does is refused before its values are made, naming the file.
TEST(EngineManifest, TheStoresRecordsAreParsedWithinOneFilesBudget) {
  const std::string dense = text::testing::DenseList(R"({"format": 1, "more": [)", 2'000'000, "]}");
  // Drops the parsed value, which leaves a Result<void> from each parser and lets the three share
  // one table of rows.
  const auto done = [](const auto&) {};
  struct Row {
    const char* name;
    std::function<Result<void>(std::string_view)> parse;
    std::string named;
  };
  const Row rows[] = {
      {"engine manifest", [&](auto bytes) { return ParseEngineManifest(bytes).transform(done); },
       "the engine's manifest: "},
      {"minimum engine", [&](auto bytes) { return ParseMinimum(bytes).transform(done); },
       std::string(kMinimumName) + ": "},
      {"update manifest", [&](auto bytes) { return selfupdate::ParseManifest(bytes).transform(done); },
       "the update manifest: "},
  };
  for (const Row& row : rows) {
    const Result<void> parsed = row.parse(dense);
    ASSERT_FALSE(parsed) << row.name;
    // The kind matters: ParseMinimum would also refuse the unknown key "more", and only the kind
    // shows that the budget stopped the text.
    EXPECT_TRUE(parsed.error().Is(json::kTooLarge)) << row.name << ": " << parsed.error().Text();
    EXPECT_TRUE(parsed.error().Text().starts_with(row.named)) << row.name << ": " << parsed.error().Text();
  }
}

TEST(MinimumEngine, StrictRecordWithItsRules) {
  // The word after the closing brace is ignored, whereas an unknown key inside the object fails,
  // as the record with "more" shows.
  auto parsed =
      ParseMinimum("{\"format\": 1, \"built\": \"2026-02-01T10:00:00+01:00\", \"why\": \"fixes\"} trailing");
  ASSERT_TRUE(parsed) << parsed.error().Text();
  EXPECT_EQ(parsed->Why, "fixes");
  // Finding the record's name at position 0 checks the prefix only and leaves the decoder's own
  // wording open.
  EXPECT_EQ(ParseMinimum(R"({"format": 1, "built": "2026-02-01T10:00:00Z", "more": 1})")
                .error()
                .Text()
                .find("motor/minimum.json: "),
            0u);
  EXPECT_EQ(ParseMinimum(R"({"format": 2, "built": "2026-02-01T10:00:00Z"})").error().Text(),
            "motor/minimum.json: format 2, not 1");
  EXPECT_EQ(ParseMinimum(R"({"format": 1})").error().Text(), "motor/minimum.json: no time");
  // 500 bytes is the longest reason allowed; the extra "w" further down makes 501, which is
  // refused.
  const std::string why500(500, 'w');
  EXPECT_TRUE(ParseMinimum(R"({"format": 1, "built": "2026-02-01T10:00:00Z", "why": ")" + why500 + "\"}"));
  EXPECT_EQ(ParseMinimum(R"({"format": 1, "built": "2026-02-01T10:00:00Z", "why": ")" + why500 + "w\"}")
                .error()
                .Text(),
            "motor/minimum.json: a reason of 501 bytes");

  // 10:00 at +01:00 is written as 09:00 in UTC. The trailing word of the input is no part of the
  // record and does not come back.
  EXPECT_EQ(*parsed->Encode(),
            "{\n  \"format\": 1,\n  \"built\": \"2026-02-01T09:00:00Z\",\n  \"why\": \"fixes\"\n}\n");
  // With an empty reason the key is left out altogether; no empty string is written.
  parsed->Why.clear();
  EXPECT_EQ(*parsed->Encode(), "{\n  \"format\": 1,\n  \"built\": \"2026-02-01T09:00:00Z\"\n}\n");
  // Encode applies the rules of parsing first, so a format of 0 gives an error.
  parsed->Format = 0;
  EXPECT_FALSE(parsed->Encode());
}

}  // namespace
}  // namespace tarvik::artifacts
