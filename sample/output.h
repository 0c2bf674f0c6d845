// The files of a generated base or mod, held in memory until the whole set is made: then the
// listing can be computed from the bytes themselves, and writing skips every file whose bytes
// on disk are already the same, so a second run touches nothing.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "platform/image/picture.h"

namespace tarvik::sample {

class Output {
 public:
  void Put(std::string_view relative, std::string bytes) { files_[std::string(relative)] = std::move(bytes); }
  Result<void> PutPng(std::string_view relative, const image::Picture& picture);
  template <class T>
  Result<void> PutJson(std::string_view relative, const T& record);
  template <class T>
  Result<void> PutToml(std::string_view relative, const T& record);

  const std::map<std::string, std::string>& Files() const { return files_; }

  // The asset listing of every listed file: one JSON object under "files", paths in byte order,
  // one space of indent per level, a line feed at the end.
  Result<std::string> Listing() const;

  // Writes every file below the folder, leaving alone those already holding the same bytes, and
  // removes the files there that are not in the set. Returns how many files were written.
  Result<int> Write(const files::Path& folder) const;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace tarvik::sample

#include "foundation/json/json.h"
#include "foundation/toml/toml.h"

namespace tarvik::sample {

template <class T>
Result<void> Output::PutJson(std::string_view relative, const T& record) {
  auto text = json::Encode(record, json::kContent);
  if (!text) return Fail(Wrapf(text.error(), "encode {}", relative));
  Put(relative, std::move(*text));
  return {};
}

template <class T>
Result<void> Output::PutToml(std::string_view relative, const T& record) {
  auto text = toml::Encode(record);
  if (!text) return Fail(Wrapf(text.error(), "encode {}", relative));
  Put(relative, std::move(*text));
  return {};
}

}  // namespace tarvik::sample
