/*
 * Builds downloadable files with their JSON records and puts both in a FileServer. The publishers
 * of engines and updates take each program through ProgramName, Gzip and entry, so the digest and
 * sizes in a record come from the very bytes served, and they put the record after the files it
 * lists. Engine and minimum records go through publishSigned, which signs the finished text;
 * update records carry no signature. Both key pairs come from fixed phrases, so they are the same
 * in every run.
 */
#include "sample/artifacts/store.h"

#include <fmt/format.h>

#include "foundation/archive/deflate.h"
#include "foundation/buildinfo/buildinfo.h"
#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"

namespace tarvik::storestandin {
namespace {

// The phrase's SHA-256 serves as the 32-byte private seed, and the public half is computed from
// it, so no key has to be stored.
crypto::KeyPair fromPhrase(std::string_view phrase) {
  const crypto::Sha256Digest seed = crypto::Sha256Of(phrase);
  crypto::KeyPair pair;
  pair.Private.Seed = seed;
  pair.Public = crypto::PublicKeyOf(pair.Private);
  return pair;
}

// One published file entry: path, digest, size and, for programs, its gzip variant.
std::string entry(std::string_view path, std::string_view bytes, const std::string* gzip) {
  // Digest and size are those of the unpacked bytes, also when a gzip variant follows. Nothing is
  // escaped, so a path must hold no quote or backslash. The object stays open here for the
  // optional "gzip" member.
  std::string text =
      fmt::format(R"({{"path": "{}", "sha256": "{}", "size": {})", path, Sha256Hex(bytes), bytes.size());
  if (gzip) text += fmt::format(R"(, "gzip": {{"path": "{}.gz", "size": {}}})", path, gzip->size());
  return text + "}";
}

void publishSigned(FileServer& server, const std::string& path, std::string bytes, std::string_view domain,
                   std::string_view otherDomain, Signing signing) {
  // Only the last extension is replaced: "motor/minimum.json" gives "motor/minimum.sig".
  const std::string sigPath = path.substr(0, path.rfind('.')) + ".sig";
  switch (signing) {
    case Signing::kGood:
      server.Put(sigPath, SignatureLine(TestKey(), domain, bytes));
      break;
    case Signing::kUnsigned:
      // An earlier call for the same path may have put a signature there.
      server.Drop(sigPath);
      break;
    case Signing::kStranger:
      server.Put(sigPath, SignatureLine(StrangerKey(), domain, bytes));
      break;
    case Signing::kChanged:
      server.Put(sigPath, SignatureLine(TestKey(), domain, bytes));
      // Changed after signing, so the signature no longer fits. The records end in a newline,
      // which becomes a space: the size stays the same and the JSON still parses, leaving only the
      // signature to show the change. The bytes must not be empty.
      bytes.back() = bytes.back() == ' ' ? '\t' : ' ';
      break;
    case Signing::kOtherKind:
      // Key and bytes are right here; only a check that includes the domain tells this signature
      // from a good one.
      server.Put(sigPath, SignatureLine(TestKey(), otherDomain, bytes));
      break;
  }
  server.Put(path, std::move(bytes));
}

}  // namespace

crypto::KeyPair TestKey() { return fromPhrase("tarvik sample artifact store: test key"); }
crypto::KeyPair StrangerKey() { return fromPhrase("tarvik sample artifact store: a stranger's key"); }

std::string KeyText(const crypto::PublicKey& key) { return text::Base64(key.Bytes); }

std::string KeyId(const crypto::PublicKey& key) {
  const crypto::Sha256Digest digest = crypto::Sha256Of(key.Bytes);
  // Eight bytes of the digest give the 16 hexadecimal characters of the id.
  return text::Hex(std::span(digest).first(8));
}

std::string SignatureLine(const crypto::KeyPair& key, std::string_view domain, std::string_view bytes) {
  // Domain and bytes are joined with nothing between them, so a verifier has to build the same
  // joined text.
  const crypto::Signature signature = crypto::Sign(key.Private, std::string(domain) + std::string(bytes));
  return fmt::format("vexal-sig 1 {} {}\n", KeyId(key.Public), text::Base64(signature.Bytes));
}

std::string Sha256Hex(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }

std::string Gzip(std::string_view bytes) { return archive::Deflate(bytes, archive::Wrapping::kGzip).value(); }

std::string ProgramName(std::string_view platform) {
  const std::string name = fmt::format("skarnclient-{}", platform);
  // "windows-amd64" gives "skarnclient-windows-amd64.exe", "linux-amd64" gives
  // "skarnclient-linux-amd64".
  return platform.starts_with("windows") ? name + ".exe" : name;
}

void PublishEngine(FileServer& server, EngineBuild build, Signing signing) {
  const std::string folder = "motor/" + build.Code + "/";
  std::string clients;
  std::string more;
  for (auto& [platform, program] : build.Programs) {
    const std::string name = ProgramName(platform);
    std::string gzip = Gzip(program);
    // The two required platforms are listed under "clients", others under "more_clients", a member
    // left out when it would be empty.
    std::string& list = platform == "linux-amd64" || platform == "windows-amd64" ? clients : more;
    list += fmt::format(R"({}"{}": {})", list.empty() ? "" : ", ", platform, entry(name, program, &gzip));
    // Gzip and entry have read the program above; moving it any earlier would record the digest of
    // an emptied string.
    server.Put(folder + name, std::move(program));
    server.Put(folder + name + ".gz", std::move(gzip));
  }
  // Copied, not moved: the manifest entry below still needs the bytes.
  server.Put(folder + "server-linux.tar.gz", build.Server);
  // ClaimedCode changes only this text. The folder keeps Code, so a manifest can claim a different
  // code from the one it is served under.
  std::string manifest = fmt::format(
      R"({{"format": 1, "code": "{}", "commit": "{}", "built": "{}", "clients": {{{}}}, )",
      build.ClaimedCode.empty() ? build.Code : build.ClaimedCode, build.Commit, build.Built, clients);
  if (!more.empty()) manifest += fmt::format(R"("more_clients": {{{}}}, )", more);
  manifest += fmt::format(R"("server": {}}})", entry("server-linux.tar.gz", build.Server, nullptr)) + "\n";
  publishSigned(server, folder + "manifest.json", std::move(manifest), buildinfo::EngineManifestDomain(),
                buildinfo::MinimumEngineDomain(), signing);
}

void PublishMinimum(FileServer& server, std::string_view built, Signing signing) {
  std::string record = fmt::format("{{\n  \"format\": 1,\n  \"built\": \"{}\"\n}}\n", built);
  publishSigned(server, "motor/minimum.json", std::move(record), buildinfo::MinimumEngineDomain(),
                buildinfo::EngineManifestDomain(), signing);
}

void PublishUpdate(FileServer& server, std::string_view folder, std::string_view version,
                   std::string_view built, std::map<std::string, std::string> programs) {
  std::string files;
  for (auto& [platform, program] : programs) {
    const std::string name = ProgramName(platform);
    std::string gzip = Gzip(program);
    files += fmt::format(R"({}"{}": {})", files.empty() ? "" : ", ", platform, entry(name, program, &gzip));
    server.Put(fmt::format("{}/{}", folder, name), std::move(program));
    server.Put(fmt::format("{}/{}.gz", folder, name), std::move(gzip));
  }
  std::string manifest = fmt::format(R"({{"version": "{}", "published": "2026-01-01T00:00:00Z", )", version);
  // An empty time drops the whole member instead of writing an empty string.
  if (!built.empty()) manifest += fmt::format(R"("built": "{}", )", built);
  manifest += fmt::format(R"("files": {{{}}}}})", files) + "\n";
  server.Put(fmt::format("{}/latest.json", folder), std::move(manifest));
}

std::string PutMirrored(FileServer& server, std::string_view bytes) {
  const std::string digest = Sha256Hex(bytes);
  // A digest starting "ab12" is stored at "files/ab/ab12...", the full digest being the file name.
  std::string path = fmt::format("files/{}/{}", digest.substr(0, 2), digest);
  server.Put(path, std::string(bytes));
  return path;
}

Archive PutSourceArchive(FileServer& server, std::string_view name, std::string zip) {
  // Digest and size are taken before the next statement moves the zip away.
  Archive archive{fmt::format("originales/{}.zip", name), Sha256Hex(zip), static_cast<int64_t>(zip.size())};
  server.Put(archive.Path, std::move(zip));
  return archive;
}

}  // namespace tarvik::storestandin
