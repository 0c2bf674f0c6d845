// The in-game preferences and the file they are kept in. A store without a file changes only in
// memory (a screenshot run, a game process told not to save). Saving goes through the
// preferences file, which replaces the file whole and keeps a copy of one that failed to load.
#pragma once

#include <functional>
#include <optional>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "game/clientcore/prefs.h"
#include "platform/os/secret.h"

namespace tarvik::app {

class PrefsStore {
 public:
  PrefsStore() = default;  // empty preferences, never saved

  // Reads the file: a missing one gives empty preferences; a broken one empty preferences and
  // the problem, and the next save first copies the broken file aside. The box (may be null)
  // must outlive the store.
  struct Opened;
  static Opened Open(files::Path path, const os::SecretBox* box);

  const clientcore::Prefs& Prefs() const { return prefs_; }
  // Applies the change; saves when the store has a file. A failed save leaves the change in
  // force and comes back.
  Result<> Change(const std::function<void(clientcore::Prefs&)>& change);
  // Takes preferences held elsewhere (the launcher's), keeping this store's file.
  void Use(clientcore::Prefs prefs) { prefs_ = std::move(prefs); }
  bool Saves() const { return file_.has_value(); }

 private:
  clientcore::Prefs prefs_;
  std::optional<clientcore::PrefsFile> file_;
};

struct PrefsStore::Opened {
  PrefsStore Store;
  std::optional<Error> Problem;
};

}  // namespace tarvik::app
