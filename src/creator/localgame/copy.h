// What the ways of making a game share: progress reports, the checked copy of a base's listed
// files, and the moment a game is made.
#pragma once

#include <functional>
#include <string_view>

#include "creator/localgame/library.h"
#include "creator/studio/workspace.h"
#include "model/base/base.h"

namespace tarvik::localgame {

void Report(const ProgressFn& progress, std::string_view stage, int64_t done = 0, int64_t total = 0);

// Copies the files of the source's listing that `keep` takes, in path order, into a destination
// where none of them exists, each checked against the listing; progress counts listed bytes
// under "Copiando la base...". A stop ends it before the next file.
Result<void> CopyListed(const tasks::StopToken& stop, const files::Path& destination,
                        const ProgressFn& progress, const base::Base& source,
                        const std::function<bool(std::string_view)>& keep);

// The editor workspace a creation writes the game's base through: straight into it.
studio::Workspace CreationWorkspace(const Game& game);

// Fills the game's new folder with `make`, then, unless stopped meanwhile, saves its record; any
// failure removes the folder.
Result<Game> Finish(const tasks::StopToken& stop, Game game,
                    const std::function<Result<void>(const Game&)>& make);

// Now, in UTC.
text::Time Now();

// Makes a game of packs; `name` is the request's name, cleaned and checked.
Result<Game> CreatePacks(const Library& library, const tasks::StopToken& stop, const Spec& spec,
                         std::string_view name, const std::vector<Source>& sources,
                         const ProgressFn& progress);

}  // namespace tarvik::localgame
