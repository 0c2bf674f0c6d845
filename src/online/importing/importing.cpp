/*
 * Checks what an import needs and hands out one importer for each game in kGames. DefaultPlaces
 * gathers the folders to search, and CheckSources looks for ffmpeg and settles on a SoundFont.
 * Each importer from Registry runs that check first and then fails with kCannotConvert, so a
 * missing tool or file is reported ahead of the conversion.
 */
#include "online/importing/importing.h"

#include <algorithm>
#include <filesystem>

#include "foundation/files/file.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"

namespace tarvik::importing {

namespace {

// Sorted, so the choice does not hang on the order in which the folder lists its files. A folder
// that cannot be opened gives an empty result and no exception.
std::string firstSoundFont(const files::Path& folder) {
  if (folder.empty()) return "";
  std::vector<std::string> found;
  std::error_code code;
  for (std::filesystem::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (it->path().extension() == ".sf2" && it->is_regular_file()) found.push_back(files::ToUtf8(it->path()));
  }
  std::ranges::sort(found);
  return found.empty() ? "" : found.front();
}

}  // namespace

Places DefaultPlaces() {
  Places places;
  if (const std::string system = os::SoundFontFolder(); !system.empty())
    places.SoundFonts.push_back(files::FromUtf8(system));
  if (auto program = os::ExecutablePath())
    places.SoundFonts.push_back(files::FromUtf8(*program).parent_path());
  return places;
}

Result<std::string> CheckSources(const install::Sources& sources, const Places& places, files::Writer& log) {
  if (!sources.NoAudio) {
    auto ffmpeg =
        os::LookPath(sources.FFmpeg.empty() ? std::string_view("ffmpeg") : std::string_view(sources.FFmpeg));
    if (!ffmpeg) return Fail(ffmpeg.error().Wrap("ffmpeg is needed for audio (or pass --no-audio)"));
  }
  std::string soundFont = sources.SoundFont;
  // A SoundFont named by the caller must exist; finding none in the search below only logs a
  // warning and returns an empty string.
  if (!soundFont.empty() && !files::Exists(files::FromUtf8(soundFont))) {
    return Fail(kNotFound, "importing: the SoundFont {} is not there", soundFont);
  }
  for (const files::Path& folder : places.SoundFonts) {
    if (!soundFont.empty()) break;
    soundFont = firstSoundFont(folder);
  }
  if (soundFont.empty())
    TRY_VOID(log.Write(files::AsBytes("warning: no SoundFont found, music is skipped (see README)\n")));
  return soundFont;
}

install::Importers Registry(const Places& places) {
  install::Importers out;
  for (const std::string_view game : kGames) {
    // Places is captured by copy, since the importers outlive this call.
    out.emplace(
        std::string(game),
        [game, places](const install::Sources& sources, const files::Path&,
                       files::Writer& log) -> Result<void> {
          TRY_VOID(CheckSources(sources, places, log).transform_error(Wrap(std::string(game))));
          return Fail(Errorf(kCannotConvert, "{}: {}: the conversion of its files is not part of this build",
                             game, kCannotConvert.name));
        });
  }
  return out;
}

}  // namespace tarvik::importing
