#include "online/selfupdate/manifest.h"

#include <gtest/gtest.h>

#include "online/selfupdate/address.h"

namespace tarvik::selfupdate {
namespace {

const std::string kSum(64, 'a');

File good() { return File{"skarnclient", kSum, 10, Packed{"skarnclient.gz", 5}}; }

TEST(UpdateManifest, FileRules) {
  struct Row {
    const char* name;
    File file;
    std::string error;  // empty: valid
  };
  auto with = [](auto change) {
    File file = good();
    change(file);
    return file;
  };
  const Row rows[] = {
      {"valid", good(), ""},
      {"sub-folder", with([](File& f) { f.Path = "v2/skarnclient"; }), ""},
      {"two dots inside a name", with([](File& f) { f.Path = "a..b"; }), ""},
      {"upper-case digest", with([](File& f) { f.Sha256 = std::string(64, 'A'); }), ""},
      {"largest size", with([](File& f) { f.Size = 536870912; }), ""},
      {"empty path", with([](File& f) { f.Path = ""; }), R"(path "" is not a file next to the manifest)"},
      {"dot segment", with([](File& f) { f.Path = "a/./b"; }),
       R"(path "a/./b" is not a file next to the manifest)"},
      {"dot-dot segment", with([](File& f) { f.Path = "a/../b"; }), "is not a file next to the manifest"},
      {"climbing", with([](File& f) { f.Path = "../b"; }), "is not a file next to the manifest"},
      {"dot-dot", with([](File& f) { f.Path = ".."; }), "is not a file next to the manifest"},
      {"trailing slash", with([](File& f) { f.Path = "a/"; }), "is not a file next to the manifest"},
      {"doubled slash", with([](File& f) { f.Path = "a//b"; }), "is not a file next to the manifest"},
      {"leading slash", with([](File& f) { f.Path = "/a"; }), "is not a file next to the manifest"},
      {"colon", with([](File& f) { f.Path = "c:a"; }), "is not a file next to the manifest"},
      {"backslash", with([](File& f) { f.Path = "a\\b"; }), "is not a file next to the manifest"},
      {"gzip path", with([](File& f) { f.Gzip->Path = "../x.gz"; }), "is not a file next to the manifest"},
      {"gzip size 0", with([](File& f) { f.Gzip->Size = 0; }), "gzip size 0"},
      {"short digest", with([](File& f) { f.Sha256 = "abc"; }), R"(sha256 "abc" is not one)"},
      {"size 0", with([](File& f) { f.Size = 0; }), "size 0"},
      {"too large", with([](File& f) { f.Size = 536870913; }), "size 536870913"},
      {"not hex", with([](File& f) { f.Sha256 = std::string(64, 'g'); }), "is not one"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto valid = ValidateFile(row.file);
    if (row.error.empty()) {
      EXPECT_TRUE(valid) << valid.error().Text();
    } else {
      ASSERT_FALSE(valid);
      EXPECT_NE(valid.error().Text().find(row.error), std::string::npos) << valid.error().Text();
    }
  }
}

TEST(UpdateManifest, ParsesLenientlyAndNamesThePlatformOfABadFile) {
  auto parsed = ParseManifest(R"({"version": "abc", "extra": 1, "files": {"linux-amd64": {"path": "p",
      "sha256": ")" + kSum + R"(", "size": 3}}})");
  ASSERT_TRUE(parsed) << parsed.error().Text();
  EXPECT_EQ(parsed->Files.at("linux-amd64").Size, 3);
  EXPECT_FALSE(parsed->Files.at("linux-amd64").Gzip);

  EXPECT_EQ(ParseManifest(R"({"version": " \t"})").error().Text(), "the update manifest names no version");
  EXPECT_TRUE(ParseManifest(R"({"version": "v"})"));  // no files: valid, offers nothing
  EXPECT_EQ(ParseManifest(R"({"version": "v", "files": {"x": {"path": "p", "sha256": "", "size": 1}}})")
                .error()
                .Text(),
            R"(the update manifest, x: sha256 "" is not one)");
  EXPECT_TRUE(ParseManifest("[").error().Text().starts_with("the update manifest: "));
}

TEST(UpdateManifest, PicksAnotherVersionWithAddressesResolvedAndEscaped) {
  Manifest manifest{"v2", {}, {}, {{"linux-amd64", good()}}};
  manifest.Files["linux-amd64"].Path = "dir/a b?c#d";
  const std::string from = "https://example.org/cliente/latest.json?x=1";

  for (const std::string_view running : {"", "v2"}) {
    auto none = Pick(manifest, from, running, "linux-amd64");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none) << running;
  }
  EXPECT_FALSE(*Pick(manifest, from, "v1", "windows-amd64"));

  auto picked = Pick(manifest, from, "v1", "linux-amd64");
  ASSERT_TRUE(picked && *picked);
  EXPECT_EQ((*picked)->Version, "v2");
  EXPECT_EQ((*picked)->URL, "https://example.org/cliente/dir/a%20b%3Fc%23d");
  EXPECT_EQ((*picked)->GzipURL, "https://example.org/cliente/skarnclient.gz");

  manifest.Files["linux-amd64"].Gzip.reset();
  EXPECT_EQ((**Pick(manifest, "http://127.0.0.1:8080", "v1", "linux-amd64")).GzipURL, "");
  EXPECT_EQ((**Pick(manifest, "http://127.0.0.1:8080", "v1", "linux-amd64")).URL,
            "http://127.0.0.1:8080/dir/a%20b%3Fc%23d");
  EXPECT_FALSE(Pick(manifest, "no address", "v1", "linux-amd64"));
}

TEST(Trust, HttpsAnywhereAndPlainHttpOnlyToLoopback) {
  const std::pair<const char*, bool> rows[] = {
      {"https://store.example/motor", true},
      {"HTTPS://store.example", true},
      {"http://localhost:8080/x", true},
      {"http://127.0.0.2/", true},
      {"http://[::1]:9000/", true},
      {"http://[0:0:0:0:0:0:0:1]/", true},
      {"http://store.example/", false},
      {"http://10.0.0.1/", false},
      {"http://127.0.0.1.example/", false},
      {"http://localhost.example/", false},
      {"http://[::2]/", false},
      {"ftp://localhost/", false},
      {"https:///nohost", false},
      {"store.example/motor", false},
      {"", false},
  };
  for (const auto& [address, trusted] : rows) EXPECT_EQ(Trusted(address), trusted) << address;

  auto check = TrustedRedirects();
  std::vector<http::Request> previous(1);
  http::Request next{.url = "http://store.example/file"};
  EXPECT_TRUE(check(next, previous).error().Is(kUntrustedAddress));
  next.url = "https://mirror.example/file";
  EXPECT_TRUE(check(next, previous));
  previous.resize(10);
  EXPECT_FALSE(check(next, previous));
}

}  // namespace
}  // namespace tarvik::selfupdate
