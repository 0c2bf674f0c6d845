/*
 * Shows the TOML configuration files as tables and entries, and changes one value inside a file's
 * text. For "config" the base's listing is filtered and describe turns each file that can be read
 * into a record; for "set" the file is read, parsed, edited and written back, and a failure at any
 * step returns before the write.
 */
#include "sample/standin/studio_config.h"

#include <utility>

#include "creator/studio/paths.h"
#include "creator/studio/tomldoc.h"
#include "model/base/listing.h"

namespace tarvik::standin {
namespace {

// Guards "set" as well as the list, so a request cannot reach a file of another kind through this
// operation.
bool configFile(std::string_view path) {
  return path.ends_with(".toml") && (path.starts_with("rules/") || path == "base.toml");
}

studio::ConfigFile describe(std::string path, const studio::Contents& contents) {
  studio::ConfigFile file{.Path = std::move(path), .Pending = contents.Pending};
  file.Live = file.Path.starts_with("rules/");
  // The caller must have made sure that there are bytes, as ConfigOp does.
  const std::string& bytes = *contents.Bytes;
  file.Sha256 = studio::Sum(bytes);
  Result<studio::Doc> doc = studio::ParseDoc(bytes);
  // A file that does not parse is still listed, with its hash and the error but no entries, so one
  // bad file does not hide the others.
  if (!doc) {
    file.Error = doc.error().Text();
    return file;
  }
  file.Head = doc->Head;
  file.Tables = doc->Tables;
  for (const studio::Entry& e : doc->Entries) {
    file.Entries.push_back({.Table = e.Table,
                            .Key = e.Key,
                            .Item = e.Item,
                            .Value = e.Value,
                            .Line = e.Line,
                            .Comment = e.Comment});
  }
  return file;
}

}  // namespace

Result<studio::Reply> ConfigOp(const studio::Workspace& w, std::string_view who, const studio::Request& r) {
  if (r.Op == "config") {
    TRY(const base::Files listed, base::ReadFiles(w.Dir / "assets.manifest"));
    studio::Reply reply{.OK = true};
    for (const auto& [path, entry] : listed) {
      if (!configFile(path) || !studio::Editable(path)) continue;
      Result<studio::Contents> contents = w.Read(path);
      if (!contents || !contents->Bytes) continue;
      reply.Config.push_back(describe(path, *contents));
    }
    return reply;
  }
  // "set": the write refuses a file that changed since the page read it.
  if (!configFile(r.Path)) return Fail("{}: no es un archivo de configuración", r.Path);
  TRY(const studio::Contents contents, w.Read(r.Path));
  if (!contents.Bytes) return Fail("{}: no existe", r.Path);
  TRY(const studio::Doc doc, studio::ParseDoc(*contents.Bytes));
  TRY(const std::string changed, doc.Set(r.Table, r.Key, r.Item, r.Value));
  // The hash passed is the request's, not that of the text just read; with the latter, a change
  // made since the page loaded would go unnoticed.
  TRY(const studio::Written written, w.Write(who, r.Path, changed, r.Sha256));
  return studio::Reply{.OK = true,
                       .Sha256 = written.Hash,
                       .Pending = written.Pending,
                       .Live = written.Applied,
                       .Change_ = written.ID};
}

}  // namespace tarvik::standin
