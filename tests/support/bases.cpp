#include "support/bases.h"

#include "foundation/files/file.h"
#include "model/base/listing.h"
#include "model/grid/map_file.h"

namespace tarvik::testsupport {

namespace {

Result<void> writeAll(const files::Path& dir, const std::map<std::string, std::string>& found) {
  for (const auto& [relative, bytes] : found) {
    const files::Path path = dir / files::FromUtf8(relative).make_preferred();
    TRY_VOID(files::MakeFolders(path.parent_path()));
    TRY_VOID(files::WriteInPlace(path, bytes));
  }
  return {};
}

void appendLines(std::string& to, std::string_view lines) { to.append(lines) += '\n'; }

constexpr std::string_view kAnim =
    R"({"graphics": {"1": {"sheet": 1, "w": 32, "h": 32}, "2": {"sheet": 1, "x": 32, "w": 32, "h": 32}}})";
constexpr std::string_view kTexts =
    "tips = [\"base tip\"]\nwounds = [\"scratch\"]\n\n[notices.hit]\ntone = \"fight\"\ntext = "
    "\"hit\"\n\n[body.head]\nmine = \"your head\"\n\n[seen]\nnewbie = \"new\"\ncitizen = \"citizen\"\n";

}  // namespace

std::string MapFile(int64_t w, int64_t h) { return grid::EncodeGrid(grid::Grid::Sized(w, h)); }

BaseBuilder::BaseBuilder(files::Path dir, std::string id, std::string version)
    : dir_(std::move(dir)), id_(std::move(id)), version_(std::move(version)) {}

BaseBuilder& BaseBuilder::Top(std::string_view lines) { return appendLines(top_, lines), *this; }
BaseBuilder& BaseBuilder::Assets(std::string_view lines) { return appendLines(assets_, lines), *this; }
BaseBuilder& BaseBuilder::Tables(std::string_view tables) { return appendLines(tables_, tables), *this; }
BaseBuilder& BaseBuilder::File(std::string relative, std::string bytes) {
  files_[std::move(relative)] = std::move(bytes);
  return *this;
}

BaseBuilder& BaseBuilder::Content() {
  File("shared/anim.json", std::string(kAnim));
  File("shared/maps/1.map", MapFile(3, 2));
  File("shared/maps/2.map", MapFile(3, 2));
  return File("text/es.toml", std::string(kTexts));
}

Result<files::Path> BaseBuilder::Build() const {
  std::string manifest = fmt::format("id = \"{}\"\nversion = \"{}\"\nname = \"Demo\"\n", id_, version_);
  if (top_.find("engine") == std::string::npos) manifest += "engine = \">=1.0, <2.0\"\n";
  manifest += top_ + "\n[assets]\n";
  if (assets_.find("mode") == std::string::npos) manifest += "mode = \"bundled\"\n";
  manifest += assets_ + "\n" + tables_;
  std::map<std::string, std::string> all = files_;
  all.try_emplace("base.toml", manifest);
  TRY_VOID(writeAll(dir_, all));
  TRY(const base::Files listing, base::Scan(dir_));
  TRY_VOID(base::Write(listing, dir_));
  return dir_;
}

ModBuilder::ModBuilder(files::Path dir, std::string id, std::string version, std::string base,
                       std::string baseRange)
    : dir_(std::move(dir)),
      id_(std::move(id)),
      version_(std::move(version)),
      base_(std::move(base)),
      baseRange_(std::move(baseRange)) {}

ModBuilder& ModBuilder::Top(std::string_view lines) { return appendLines(top_, lines), *this; }
ModBuilder& ModBuilder::File(std::string relative, std::string bytes) {
  files_[std::move(relative)] = std::move(bytes);
  return *this;
}

Result<files::Path> ModBuilder::Build() const {
  std::map<std::string, std::string> all = files_;
  all.try_emplace("mod.toml",
                  fmt::format("id = \"{}\"\nversion = \"{}\"\nlicense = \"CC0\"\n{}\n[base]\nid = \"{}\"\n"
                              "version = \"{}\"\n",
                              id_, version_, top_, base_, baseRange_));
  TRY_VOID(writeAll(dir_, all));
  return dir_;
}

}  // namespace tarvik::testsupport
