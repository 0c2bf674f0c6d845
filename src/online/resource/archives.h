// The source archives of imported bases: downloaded into a content-addressed cache of archives
// (laid out as the file cache, a "download-*" temporary beside the target while it comes) and
// unpacked, after every entry was checked, into a folder of originals. The checks keep an archive
// from writing outside its folder, from making links or special files, and from filling the disk.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"
#include "online/resource/mirror.h"
#include "platform/http/client.h"

namespace tarvik::resource {

inline constexpr int64_t kMaxArchive = int64_t(4) << 30;
inline constexpr int64_t kMaxArchiveEntries = 200'000;
inline constexpr int64_t kMaxUnpacked = int64_t(16) << 30;
// Longer than any name the players' system can unpack; making the folders of a name thousands
// of levels deep would cost memory and time that grow with the square of its depth.
inline constexpr size_t kMaxEntryName = 1024;
inline constexpr std::string_view kDownloadPattern = "download-*";

// Makes sure the archive with that SHA-256 (hexadecimal, either case) is in the cache folder and
// returns its path; one already there costs a status query and no traffic. The download stops
// with the token and after `stall` without data. Temporaries an hour old, which only a process
// ended on the way leaves, are removed first.
Result<files::Path> Download(const tasks::StopToken& stop, http::Client& client, std::string_view address,
                             std::string_view sha256, const files::Path& cacheDir,
                             clock::Nanos stall = kStall);

// Unpacks a zip archive into the folder (which need not exist). Hostile names, links, special
// entries, too many entries and too large a declared total are refused before anything is written.
Result<void> Unzip(const files::Path& archive, const files::Path& dest);

}  // namespace tarvik::resource
