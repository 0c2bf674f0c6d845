// Downloading one published program file next to its final place: the gzip form first, inflated
// on the fly, the plain form if that fails; every byte counted against the published size,
// checked against its SHA-256, and a stall timer that ends a transfer which stopped coming.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"
#include "online/selfupdate/manifest.h"
#include "platform/http/client.h"

namespace tarvik::selfupdate {

inline constexpr ErrorKind kStalled{"the download stopped coming"};
// The prefix of a download's temporary in the program's folder.
inline constexpr std::string_view kTemporaryPrefix = ".vexal-update-";

// Bytes received so far of the expected download size.
using DownloadProgress = std::function<void(int64_t done, int64_t total)>;

// Writes the release's file, verified, as a temporary in `folder` (mode 0755) and returns its
// path; the caller moves it into place. On failure nothing is left behind. `stall` is the
// longest time without a received byte and must be positive.
Result<files::Path> Download(const tasks::StopToken& stop, http::Client* client, const files::Path& folder,
                             std::chrono::milliseconds stall, const DownloadProgress& progress,
                             const Release& release);

}  // namespace tarvik::selfupdate
