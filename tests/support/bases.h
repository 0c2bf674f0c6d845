// Bases and mods written to a folder for tests: a manifest, the files a test names, a small but
// complete shared content and texts, and (for a base) the listing scanned from what was written,
// so that the folder opens as it stands and a test can then break exactly one thing.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::testsupport {

class BaseBuilder {
 public:
  BaseBuilder(files::Path dir, std::string id = "demo", std::string version = "1.0.0");

  // Lines added to the [assets] table ("mode" is "bundled" unless given).
  BaseBuilder& Top(std::string_view lines);      // top-level keys such as engine = "..."
  BaseBuilder& Assets(std::string_view lines);   // keys of [assets]
  BaseBuilder& Tables(std::string_view tables);  // whole tables after [assets]
  BaseBuilder& File(std::string relative, std::string bytes);
  // shared/anim.json with graphics 1 and 2, maps 1 and 2 (3 by 2), text/es.toml.
  BaseBuilder& Content();

  // Writes everything and the listing; the base's folder.
  Result<files::Path> Build() const;

 private:
  files::Path dir_;
  std::string id_, version_, top_, assets_, tables_;
  std::map<std::string, std::string> files_;
};

class ModBuilder {
 public:
  ModBuilder(files::Path dir, std::string id, std::string version = "1.0.0", std::string base = "demo",
             std::string baseRange = ">=1.0");

  ModBuilder& Top(std::string_view lines);  // extra top-level keys: engine, needs
  ModBuilder& File(std::string relative, std::string bytes);

  Result<files::Path> Build() const;

 private:
  files::Path dir_;
  std::string id_, version_, base_, baseRange_, top_;
  std::map<std::string, std::string> files_;
};

// A map grid file of w by h empty tiles.
std::string MapFile(int64_t w, int64_t h);

// A P4 map file of the largest size, 4096 by 4096 empty tiles of six layers of 4-byte graphics
// (436 MB of records in 2.6 MB), made without a grid: its stream is one fixed-code deflate block
// of back references, which any zlib reader inflates.
std::string LargestMapFile();

}  // namespace tarvik::testsupport
