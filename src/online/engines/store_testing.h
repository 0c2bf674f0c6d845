// For the engine store's tests: an artifact store on loopback HTTP whose files are signed with a
// key made for the tests, and a store over the test's folder that trusts that key and no other.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/archive/deflate.h"
#include "foundation/buildinfo/buildinfo.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "online/engines/store.h"
#include "platform/http/served_files_testing.h"

namespace tarvik::engines {

inline std::string Sha256Hex(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }

inline const crypto::KeyPair& TestKey() {
  static const crypto::KeyPair pair = *crypto::GenerateKeyPair();
  return pair;
}

// The signature line of `bytes` under the domain of their kind.
inline std::string SignatureLine(std::string_view domain, std::string_view bytes,
                                 const crypto::KeyPair& key = TestKey()) {
  const crypto::Signature signature = crypto::Sign(key.Private, std::string(domain) + std::string(bytes));
  return fmt::format("vexal-sig 1 {} {}", artifacts::KeyID(key.Public), text::Base64(signature.Bytes));
}

class StoreTest : public files::TestFolder {
 protected:
  static constexpr std::string_view kMarch = "2026-03-01T00:00:00Z";

  // A program for the platform, of some size, that differs for each code.
  static std::string ProgramOf(std::string_view code, std::string_view platform) {
    std::string program;
    while (program.size() < 200000)
      program += fmt::format("{} program of {} {}\n", platform, code, program.size());
    return program;
  }

  // The engine's programs (in both forms) on the server, and its manifest, not yet published.
  artifacts::EngineManifest Build(const std::string& code, std::string_view built = kMarch) {
    artifacts::EngineManifest m;
    m.Format = 1;
    m.Code = code;
    m.Commit = std::string(40, 'b');
    m.Built = *text::ParseRfc3339(built);
    for (const auto* platform : {"linux-amd64", "windows-amd64"}) {
      const std::string name = *artifacts::EngineProgram(platform);
      const std::string program = ProgramOf(code, platform);
      const std::string packed = *archive::Deflate(program, archive::Wrapping::kGzip);
      served.Put(EnginePath(code, name), program);
      served.Put(EnginePath(code, name + ".gz"), packed);
      m.Clients[platform] =
          selfupdate::File{name, Sha256Hex(program), static_cast<int64_t>(program.size()),
                           selfupdate::Packed{name + ".gz", static_cast<int64_t>(packed.size())}};
    }
    m.Server = selfupdate::File{std::string(artifacts::kServerArchive), Sha256Hex("server"), 6, std::nullopt};
    return m;
  }
  // The manifest's bytes and their signature line on the server.
  void Publish(const artifacts::EngineManifest& m) {
    const std::string bytes = *json::Encode(m, json::kCanonical);
    PublishManifest(m.Code, bytes, SignatureLine(buildinfo::EngineManifestDomain(), bytes));
  }
  void Publish(const std::string& code, std::string_view built = kMarch) { Publish(Build(code, built)); }
  void PublishManifest(const std::string& code, const std::string& bytes, const std::string& signature) {
    served.Put(EnginePath(code, "manifest.json"), bytes);
    served.Put(EnginePath(code, "manifest.sig"), signature);
  }
  void PublishMinimum(std::string_view built) {
    const std::string record = fmt::format("{{\"format\": 1, \"built\": \"{}\"}}\n", built);
    served.Put("/motor/minimum.json", record);
    served.Put("/motor/minimum.sig", SignatureLine(buildinfo::MinimumEngineDomain(), record));
  }
  static std::string EnginePath(std::string_view code, std::string_view name) {
    return fmt::format("/motor/{}/{}", code, name);
  }

  Store Engines() {
    return Store{.URL = served.Url("/"),
                 .Dir = root() / "engines",
                 .Platform = "linux-amd64",
                 .Logf = [this](std::string_view line) { logged.emplace_back(line); },
                 .Keys = artifacts::Keyring{{artifacts::KeyID(TestKey().Public), TestKey().Public}}};
  }
  Result<files::Path> Get(const Store& store, std::string_view code) { return store.Get({}, code, nullptr); }
  files::Path Folder(std::string_view code) const { return root() / "engines" / files::FromUtf8(code); }
  // The names in the engine's folder, sorted.
  std::vector<std::string> InFolder(std::string_view code) const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(code), ignored))
      names.push_back(files::ToUtf8(entry.path().filename()));
    std::ranges::sort(names);
    return names;
  }

  http::testing::ServedFiles served;
  std::vector<std::string> logged;
  const std::string code = Sha256Hex("engine A");
  const std::string linuxProgram = "skarnclient-linux-amd64";
};

}  // namespace tarvik::engines
