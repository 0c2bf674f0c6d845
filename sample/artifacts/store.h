// The stand-in's three roles over one FileServer: the artifact store (signed engine builds under
// "motor/", with a test key of the sample's own), the update server ("cliente/latest.json",
// "descargas/latest.json", the programs and their ".gz") and a mirror ("files/xx/<sha256>").
// Records are written here by hand, as a publisher would, not with the client's own codecs.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/crypto/ed25519.h"
#include "sample/artifacts/server.h"

namespace tarvik::storestandin {

// The sample's publishing key: a fixed test key, trusted only by test programs.
crypto::KeyPair TestKey();
// Another key, for files signed by someone the client does not trust.
crypto::KeyPair StrangerKey();
// The key in padded base64, and its 16-character id.
std::string KeyText(const crypto::PublicKey& key);
std::string KeyId(const crypto::PublicKey& key);

// "vexal-sig 1 <key id> <signature>\n" over `domain` and the bytes.
std::string SignatureLine(const crypto::KeyPair& key, std::string_view domain, std::string_view bytes);

enum class Signing {
  kGood,       // by the test key
  kUnsigned,   // no signature file
  kStranger,   // by another key
  kChanged,    // by the test key, then the file changed by one byte
  kOtherKind,  // by the test key under another kind's domain line
};

// The SHA-256 of bytes, lower-case hexadecimal.
std::string Sha256Hex(std::string_view bytes);
std::string Gzip(std::string_view bytes);

struct EngineBuild {
  std::string Code;    // 64 lower-case hexadecimal digits
  std::string Commit;  // 40
  std::string Built;   // RFC 3339
  // Client programs by platform; the two required platforms must be there for a valid manifest.
  std::map<std::string, std::string> Programs;
  std::string Server = "server archive";
  std::string ClaimedCode;  // the code written into the manifest; empty: Code
};

// The client file names of the store, by platform.
std::string ProgramName(std::string_view platform);

// Publishes "motor/<code>/manifest.json", its ".sig", the programs and their ".gz". The programs
// move into the server: pass them as temporaries to keep one copy of a large program.
void PublishEngine(FileServer& server, EngineBuild build, Signing signing = Signing::kGood);
// Publishes "motor/minimum.json" and its ".sig".
void PublishMinimum(FileServer& server, std::string_view built, Signing signing = Signing::kGood);

// Publishes "<folder>/latest.json" offering `version` with one program per platform, each at
// "<folder>/<file name>" with its ".gz", the programs moved into the server. `built` empty: left
// out.
void PublishUpdate(FileServer& server, std::string_view folder, std::string_view version,
                   std::string_view built, std::map<std::string, std::string> programs);

// Puts bytes in the mirror at "files/xx/<sha256>" and returns that path.
std::string PutMirrored(FileServer& server, std::string_view bytes);

// A source archive of an original game, a zip (zip.h), at "originales/<name>.zip".
struct Archive {
  std::string Path;
  std::string Sha256;
  int64_t Size = 0;
};
Archive PutSourceArchive(FileServer& server, std::string_view name, std::string zip);

}  // namespace tarvik::storestandin
