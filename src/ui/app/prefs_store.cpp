/*
 * Loads preferences into memory when a path is given, and after each change hands the whole set to
 * the file, if there is one, returning its result.
 */
#include "ui/app/prefs_store.h"

namespace tarvik::app {

PrefsStore::Opened PrefsStore::Open(files::Path path, const os::SecretBox* box) {
  Opened opened;
  if (path.empty()) return opened;
  opened.Store.file_.emplace(std::move(path), box);
  auto loaded = opened.Store.file_->Load();
  opened.Store.prefs_ = std::move(loaded.Prefs);
  opened.Problem = std::move(loaded.Problem);
  return opened;
}

Result<> PrefsStore::Change(const std::function<void(clientcore::Prefs&)>& change) {
  change(prefs_);
  if (!file_) return {};
  return file_->Save(prefs_);
}

}  // namespace tarvik::app
