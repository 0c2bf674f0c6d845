// The store of other engine builds: the client programs of the engines that game servers run,
// kept in the library's "engines" folder (one folder per engine code, whose modification time
// is its last use), brought from the trusted artifact store with a signed manifest when
// missing, and refused when older than the oldest build still allowed. It keeps nothing in
// memory between calls; two calls meet only on disk.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"
#include "online/artifacts/engine.h"
#include "online/artifacts/signature.h"
#include "online/selfupdate/download.h"
#include "platform/http/client.h"

namespace tarvik::engines {

inline constexpr ErrorKind kNotCode{"engines: not the code of an engine"};
inline constexpr ErrorKind kNoStore{"engines: no trusted store of artifacts to bring engines from"};
inline constexpr ErrorKind kRetired{"engines: the engine is older than the oldest one still allowed"};
inline constexpr ErrorKind kNotInStore{"not in the store"};

// A kept file larger than this is refused when read; a fetched one larger than kMaxFetched.
inline constexpr size_t kMaxKept = 2 << 20;
inline constexpr size_t kMaxFetched = 1 << 20;

struct Store {
  std::string URL;
  files::Path Dir;                             // "engines" inside the library folder
  std::string Platform;                        // os::SystemName()
  http::Client* Client = nullptr;              // null: a default client
  std::chrono::milliseconds Stall{0};          // one fetch, and a download's stall; zero or less: 30 s
  std::function<void(std::string_view)> Logf;  // absent: nothing is logged
  // The keys that the store's signatures are checked against; absent: artifacts::TrustedKeys().
  // Only tests against a stand-in store set it.
  std::optional<artifacts::Keyring> Keys;

  // The path of the engine's client program, fetched and kept first when missing; kRetired when
  // the build is older than the minimum. Runs on a background task.
  Result<files::Path> Get(const tasks::StopToken& stop, std::string_view code,
                          const selfupdate::DownloadProgress& progress) const;
  // Where the program of the engine is kept (no test, no fetch); the engine's folder for a
  // platform that no table names.
  files::Path Program(std::string_view code) const;

 private:
  struct Signed {
    std::string Bytes;
    std::string Signature;
    artifacts::EngineManifest Manifest;
  };
  std::chrono::milliseconds stall() const;
  artifacts::Keyring keys() const;
  std::string address(std::string_view path) const;
  void log(const std::string& line) const;
  text::Time minimum(const tasks::StopToken& stop) const;
  Result<void> checkMinimum(std::string_view bytes, std::string_view signature) const;
  Result<void> checkKept(const tasks::StopToken& stop, std::string_view code,
                         const text::Time& minimum) const;
  Result<std::pair<selfupdate::Release, Signed>> release(const tasks::StopToken& stop,
                                                         std::string_view code) const;
  Result<Signed> manifest(const tasks::StopToken& stop, std::string_view code) const;
  Result<Signed> checkManifest(std::string_view code, std::string bytes, std::string signature) const;
  Result<std::string> fetch(const tasks::StopToken& stop, std::string_view path) const;
  void keep(std::string_view code, const Signed& manifest) const;
};

// Whether the store at the address may be used: HTTPS, or plain HTTP to this machine's loopback.
bool Trusted(std::string_view address);

// The kept form of a signed file: the signature line without trailing LFs, one LF, the bytes;
// written under "<name>.tmp" and a random part, then renamed over the path.
Result<void> WriteKept(const files::Path& path, std::string_view bytes, std::string_view signature);
struct Kept {
  std::string Bytes;
  std::string Signature;  // with its LF put back; empty when the first line was
};
Result<Kept> ReadKept(const files::Path& path);

}  // namespace tarvik::engines
