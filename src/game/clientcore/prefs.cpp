#include "game/clientcore/prefs.h"

#include <algorithm>

#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"

namespace tarvik::clientcore {
namespace {

// The comeback as the file holds it: the token as text, either its protected form or, from
// older files, plain base64.
struct StoredComeback : Comeback {
  std::string Token;  // hides Comeback::Token
  static constexpr auto Fields(auto& f) { return Comeback::Fields<StoredComeback>(f); }
};

// The file's form of Prefs: the same keys, with the comeback's token as text.
struct StoredPrefs : Prefs {
  std::optional<StoredComeback> Resume;  // hides Prefs::Resume
  static constexpr auto Fields(auto& f) { return Prefs::Fields<StoredPrefs>(f); }
};

// A secret as read: protected values are opened with the box, plain ones taken as they are.
// One that does not open (no box, or a key this run does not hold) reads as absent.
std::optional<std::string> Reveal(const os::SecretBox* box, const std::string& stored) {
  if (stored.empty()) return std::string();
  if (!os::SecretBox::IsProtected(stored)) return stored;
  if (!box) return std::nullopt;
  auto plain = box->Unprotect(stored);
  if (!plain) return std::nullopt;
  return std::move(*plain);
}

Result<std::string> Conceal(const os::SecretBox* box, const std::string& plain) {
  if (plain.empty() || !box) return std::string();
  return box->Protect(plain);
}

// A come-back's token belongs to its server and character.
std::string TokenOwner(const Comeback& back) { return back.Server + '\n' + back.Character; }

Result<Prefs> Decode(const std::string& text, const os::SecretBox* box, PrefsFile::Sealed& sealed) {
  TRY(StoredPrefs stored, json::Decode<StoredPrefs>(text));
  Prefs prefs = std::move(static_cast<Prefs&>(stored));
  sealed = {};
  const auto session = Reveal(box, prefs.Session);
  if (!session) sealed.Session = {prefs.Account, prefs.Session};
  prefs.Session = session.value_or("");
  prefs.Resume.reset();
  if (stored.Resume) {
    StoredComeback& from = *stored.Resume;
    Comeback back = static_cast<const Comeback&>(from);
    if (os::SecretBox::IsProtected(from.Token)) {
      const auto token = Reveal(box, from.Token);
      if (!token) sealed.Token = {TokenOwner(from), from.Token};
      // Held in a name: the bytes below are a view of it.
      const std::string plain = token.value_or("");
      const auto bytes = text::AsBytes(plain);
      back.Token.assign(bytes.begin(), bytes.end());
    } else if (auto bytes = text::ParseBase64(from.Token)) {
      back.Token = std::move(*bytes);
    }
    prefs.Resume = std::move(back);
  }
  return prefs;
}

// Whether a sealed secret still stands for the record's value: the same owner, and nothing put in
// its place.
bool Stands(const PrefsFile::Sealed::Secret& sealed, const std::string& plain, const std::string& owner) {
  return !sealed.Text.empty() && plain.empty() && owner == sealed.Owner;
}

Result<std::string> Keep(const os::SecretBox* box, const std::string& plain, const std::string& owner,
                         const PrefsFile::Sealed::Secret& sealed) {
  if (Stands(sealed, plain, owner)) return sealed.Text;
  return Conceal(box, plain);
}

// Forgets the sealed secrets that the saved record no longer stands for.
void Forget(PrefsFile::Sealed& sealed, const Prefs& prefs) {
  if (!Stands(sealed.Session, prefs.Session, prefs.Account)) sealed.Session = {};
  const bool token = prefs.Resume && Stands(sealed.Token, std::string(text::AsText(prefs.Resume->Token)),
                                            TokenOwner(*prefs.Resume));
  if (!token) sealed.Token = {};
}

Result<std::string> Encode(const Prefs& prefs, const os::SecretBox* box, const PrefsFile::Sealed& sealed) {
  StoredPrefs stored;
  static_cast<Prefs&>(stored) = prefs;
  TRY(stored.Session, Keep(box, prefs.Session, prefs.Account, sealed.Session));
  if (prefs.Resume) {
    const Comeback& from = *prefs.Resume;
    TRY(std::string token, Keep(box, std::string(text::AsText(from.Token)), TokenOwner(from), sealed.Token));
    stored.Resume.emplace();
    static_cast<Comeback&>(*stored.Resume) = from;
    stored.Resume->Token = std::move(token);
  }
  return json::Encode(stored, json::kIndented2);
}

}  // namespace

Prefs::Levels Prefs::Volumes() const {
  const auto level = [](int64_t quiet) {
    return 1.0 - static_cast<double>(std::clamp<int64_t>(quiet, 0, 100)) / 100.0;
  };
  return {level(QuietMusic), level(QuietSound)};
}

PrefsFile::Loaded PrefsFile::Load() {
  sealed_ = {};
  auto text = files::Read(path_);
  if (!text) {
    if (text.error().Is(kNotFound)) return {};
    damaged_ = true;
    return {{}, text.error()};
  }
  auto prefs = Decode(*text, box_, sealed_);
  if (!prefs) {
    damaged_ = true;
    return {{}, prefs.error().Wrap(files::ToUtf8(path_))};
  }
  damaged_ = false;
  return {std::move(*prefs), std::nullopt};
}

Result<void> PrefsFile::Save(const Prefs& prefs) {
  TRY(const std::string text, Encode(prefs, box_, sealed_));
  TRY_VOID(files::MakeFolders(path_.parent_path(), files::kPrivateFolderMode));
  if (damaged_) {
    files::Path copy = path_;
    copy += ".damaged";
    if (files::Exists(path_)) TRY_VOID(files::Rename(path_, copy));
    damaged_ = false;
  }
  TRY_VOID(files::WriteReplace(path_, text, files::kPrivateFileMode));
  Forget(sealed_, prefs);
  return {};
}

LoadedStore LoadStore(const files::Path& path) {
  auto text = files::Read(path);
  if (!text) {
    if (text.error().Is(kNotFound)) return {};
    return {{}, text.error()};
  }
  LoadedStore loaded;
  if (auto read = json::DecodeInto(*text, loaded.Store); !read) loaded.Problem = read.error();
  return loaded;
}

Result<void> SaveStore(const files::Path& path, const std::map<std::string, std::string>& store) {
  TRY(const std::string text, json::Encode(store, json::kCompact));
  TRY_VOID(files::MakeFolders(path.parent_path(), files::kPrivateFolderMode));
  files::Path part = path;
  part += ".part";
  // A leftover from an interrupted save goes first, so that the new one is made afresh with the
  // private mode rather than keeping whatever mode (or link) the old one had.
  if (auto removed = files::Remove(part); !removed && !removed.error().Is(kNotFound)) return removed;
  TRY_VOID(files::WriteInPlace(part, text, files::kPrivateFileMode));
  return files::Rename(part, path);
}

}  // namespace tarvik::clientcore
