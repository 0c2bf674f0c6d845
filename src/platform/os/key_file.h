// The key file of SecretBox on every system: read, made once, never rewritten. Each system
// gives the form of the key in the file (hexadecimal digits on Linux, the key sealed for the
// user on Windows); the rest is here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::os {

struct KeyFileForm {
  // The file's bytes for a key.
  Result<std::string> (*Write)(const std::string& key);
  // The key in the file's bytes; bytes that hold no key fail with kSecretDamaged.
  Result<std::string> (*Read)(std::string_view bytes, const std::string& path);
};

// A fresh key from the system's cryptographic random source.
Result<std::string> FreshKey();

// The key in the file, or nullopt when there is none: no file, or an empty one (a maker of an
// older build was killed between creating it and writing the key). A file that holds anything
// else fails with kSecretDamaged and is never replaced.
Result<std::optional<std::string>> ReadKeyFile(const std::string& path, const KeyFileForm& form);

// Puts the key into the file (mode 0600, its folders made 0700) where the file holds none, and
// returns the key that the file then holds: this one, or that of a maker who came first. The
// file is written whole beside its place and linked in only where no file is (an empty one is
// renamed over, under a lock), so a kill on the way leaves no file or the file as it was, and
// makers at once all end up with the winner's key, read whole.
Result<std::string> MakeKeyFile(const std::string& path, const std::string& key, const KeyFileForm& form);

}  // namespace tarvik::os
