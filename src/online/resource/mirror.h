// A game server's artifact mirror: an HTTP store that holds the files of the server's base under
// their content hashes, at <mirror>/files/<first two hex digits>/<all 64>. The server names it
// over the game connection; the address must be https, or http to a loopback host. Missing files
// are fetched from it by up to 32 downloads at once, each streamed into the cache and checked;
// whatever the mirror cannot give is handed back for the game connection.
//
// The mirror client is one HTTP client that the program makes at start and passes in: it
// refuses this machine and its local network (unless the local-artifacts setting allows them),
// on every address it dials, redirects included.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"
#include "online/resource/cache.h"
#include "online/resource/conn.h"
#include "online/resource/manifest.h"
#include "platform/http/client.h"

namespace tarvik::resource {

inline constexpr ErrorKind kNotHTTPS{"resource: the store of artifacts is not an https address"};
inline constexpr ErrorKind kLocalStore{"resource: the store of artifacts is on this machine or its network"};

inline constexpr size_t kMirrorWorkers = 32;
inline constexpr size_t kMirrorFailures = 32;  // in a row, then the mirror is given up for the call
inline constexpr clock::Nanos kStall = 20 * clock::kSecond;

// The environment setting that allows local mirrors; read once at start.
inline constexpr std::string_view kLocalArtifactsSetting = "VEXAL_LOCAL_ARTIFACTS";
// Exactly "1" allows; anything else, or nothing, refuses.
bool LocalArtifactsAllowed(const char* setting);

// The mirror client's settings: 10 s to connect, keep-alive every 30 s, 32 idle connections,
// headers within 20 s, no proxy, local addresses refused unless allowed.
http::ClientOptions MirrorClientOptions(bool allowLocal);
std::shared_ptr<http::Client> NewMirrorClient(bool allowLocal);

// The accepted form of a mirror address, trailing slashes removed; empty stays empty. Anything
// else fails with kNotHTTPS as "<text>: <quoted address>".
Result<std::string> MirrorURL(std::string_view address);
// Whether the host (without port or brackets) is "localhost" or a loopback IP address.
bool LoopbackHost(std::string_view host);

// Asks the game server for its mirror; the accepted address.
Result<std::string> Artifacts(Conn& conn);
// On a fresh connection: whether the server still hands out the same base (kChanged if not).
Result<void> Reopen(Conn& conn, const Fetched& fetched);

using OnBytes = std::function<void(int64_t)>;
using OnFile = std::function<void(const BaseFile&)>;

// Fetches from the mirror the contents of `files` that the cache lacks. Only the stop token's
// failure is returned as an error; every other failure leaves its files in the list returned
// (every path of each content left over, sorted by path). onBytes and onFile are called one at a
// time; onBytes takes back a failed download's bytes with one negative count.
Result<std::vector<BaseFile>> TakeHTTP(const tasks::StopToken& stop, http::Client& client,
                                       std::string_view mirror, const Cache& cache, const OnBytes& onBytes,
                                       const OnFile& onFile, std::span<const BaseFile> files,
                                       clock::Nanos stall = kStall);

}  // namespace tarvik::resource
