// The preferences file (the player's settings and a few remembered facts) and the data stores of
// servers' client scripts. Both are read whole and written whole, and a write replaces the file
// at once, so a reader sees the old or the new file and never half of one.
//
// The session token and the come-back's resume token are credentials: the file holds them only
// in the protected form of os::SecretBox. A plain value from an older file still reads, and is
// protected at the next save; a protected one this run cannot open is kept as it is.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "foundation/text/times.h"
#include "platform/os/secret.h"

namespace tarvik::clientcore {

// A session that may be resumed after the server restarts. All its keys are always written.
struct Comeback {
  std::string Server;
  std::string Name;
  std::string Address;
  std::string Key;
  fields::Bytes Token;  // a secret
  std::string Character;
  text::Time Until;
  template <class Owner = Comeback>
  static constexpr auto Fields(auto& f) {
    return f("server", &Owner::Server), f("name", &Owner::Name), f("address", &Owner::Address),
           f("key", &Owner::Key), f("token", &Owner::Token), f("character", &Owner::Character),
           f("until", &Owner::Until);
  }
  friend bool operator==(const Comeback&, const Comeback&) = default;
};

struct Prefs {
  std::string Name;  // the character last played
  bool MuteMusic = false;
  bool MuteSound = false;
  bool Fullscreen = false;
  bool HideNames = false;
  bool HideTips = false;
  bool NoAmbient = false;
  bool No3D = false;
  int64_t QuietMusic = 0;  // percent quieter, 0 to 100
  int64_t QuietSound = 0;
  std::string Account;
  std::string Session;                         // a secret
  std::map<std::string, std::string> Scripts;  // "server:" + id to the accepted scripts' hash
  std::optional<Comeback> Resume;
  std::vector<std::string> Unlisted;

  // Owner lets the file's form of the record, whose Resume keeps its token as text, share this
  // one list.
  template <class Owner = Prefs>
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty;
    using fields::kOmitZero;
    return f("name", &Owner::Name, kOmitZero), f("muteMusic", &Owner::MuteMusic, kOmitZero),
           f("muteSound", &Owner::MuteSound, kOmitZero), f("fullscreen", &Owner::Fullscreen, kOmitZero),
           f("hideNames", &Owner::HideNames, kOmitZero), f("hideTips", &Owner::HideTips, kOmitZero),
           f("noAmbient", &Owner::NoAmbient, kOmitZero), f("no3D", &Owner::No3D, kOmitZero),
           f("quietMusic", &Owner::QuietMusic, kOmitZero), f("quietSound", &Owner::QuietSound, kOmitZero),
           f("account", &Owner::Account, kOmitZero), f("session", &Owner::Session, kOmitZero),
           f("scripts", &Owner::Scripts, kOmitEmpty), f("resume", &Owner::Resume, kOmitEmpty),
           f("unlisted", &Owner::Unlisted, kOmitEmpty);
  }

  struct Levels {
    double Music = 1;
    double Sound = 1;
  };
  // Each 1 - q / 100, with q clamped to 0..100.
  Levels Volumes() const;
  friend bool operator==(const Prefs&, const Prefs&) = default;
};

// One preferences file. A file that fails to load is copied aside (as path + ".damaged") before
// the first save replaces it, so a broken file never costs the player its contents.
class PrefsFile {
 public:
  // Without a box, protected secrets read as absent (and are kept, see Sealed) and new ones are
  // not written.
  PrefsFile(files::Path path, const os::SecretBox* box) : path_(std::move(path)), box_(box) {}

  // A missing file gives empty preferences; a bad one empty preferences and the error.
  struct Loaded {
    clientcore::Prefs Prefs;
    std::optional<Error> Problem;
  };
  Loaded Load();
  Result<void> Save(const Prefs& prefs);
  const files::Path& Path() const { return path_; }

  // Secrets of the file that this run could not open (no box, or a key it does not hold). Each
  // is written back as it was while the record still belongs to its owner (the same account,
  // the same come-back) and nothing was put in its place, so a run without the protection
  // never costs the player a session or a come-back.
  struct Sealed {
    struct Secret {
      std::string Owner;
      std::string Text;
    };
    Secret Session;  // owned by the account
    Secret Token;    // owned by the come-back's server and character
  };

 private:
  files::Path path_;
  const os::SecretBox* box_;
  bool damaged_ = false;  // the file on disk failed to load and has not been copied aside yet
  Sealed sealed_;
};

// A client script's data store: texts by key. A missing file is an empty store; on any other
// error the store read so far comes back with it.
struct LoadedStore {
  std::map<std::string, std::string> Store;
  std::optional<Error> Problem;
};
LoadedStore LoadStore(const files::Path& path);
// Writes path + ".part" and renames it over the path.
Result<void> SaveStore(const files::Path& path, const std::map<std::string, std::string>& store);

}  // namespace tarvik::clientcore
