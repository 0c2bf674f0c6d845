/*
 * Starts one engine for the server's packages, queues the commands typed for it and holds its
 * latest output. Start has to succeed before Command accepts anything, and the names it accepts
 * come from the output last given to Keep, so none match before the first frame is kept.
 */
#include "ui/play/server_scripts.h"

#include <algorithm>

#include "game/clientcore/prefs.h"
#include "scripting/clientscript/game.h"

namespace tarvik::play {

namespace {

// The casts matter because std::tolower is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool sameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<std::string> ServerScripts::Start(app::App& app) {
  const app::ScriptSet& set = app.Scripts();
  exchange::Store store;
  if (!set.Store.empty()) {
    clientcore::LoadedStore loaded = clientcore::LoadStore(set.Store);
    if (loaded.Problem) {
      // A store that cannot be loaded is only logged, and the scripts start with an empty one.
      app.Log().Printf("client scripts: store: {}", loaded.Problem->Text());
    } else {
      store = std::move(loaded.Store);
    }
  }
  std::vector<exchange::Package> packages;
  for (const exchange::Package& package : set.Packages) {
    if (!package.Kit) packages.push_back(package);
  }
  // Having nothing to run is not a failure: no text comes back, and Running stays false.
  if (packages.empty()) return std::nullopt;
  const exchange::Starter& start = set.Starter ? set.Starter : exchange::Starter(clientscript::InProcess);
  auto engine = start(packages, store, app.ScreenUI(app.EncodeLayout(app.Layout()), "", false));
  if (!engine) return std::string(kScriptsFailed) + engine.error().Text();
  engine_ = std::move(*engine);
  return std::nullopt;
}

void ServerScripts::Close() {
  if (engine_) engine_->Close();
}

bool ServerScripts::Command(std::string_view line) {
  if (!Running() || !line.starts_with('/')) return false;
  line.remove_prefix(1);
  const size_t blank = line.find(' ');
  const std::string_view name = line.substr(0, blank);
  // "/ir 10 20" gives the name "ir" and the arguments "10 20"; without a blank the whole line is
  // the name.
  const std::string_view args = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  // This word is refused in any letter case, while registered names must match exactly.
  if (sameLetters(name, "reporte")) return false;
  if (std::ranges::find(out_.Commands, name) == out_.Commands.end()) return false;
  pending_.push_back(
      {.Kind = exchange::EventKind::Command, .Name = std::string(name), .Args = std::string(args)});
  return true;
}

void ServerScripts::Keep(exchange::Output out) {
  // A frame that sets no drawing keeps the previous one on screen. The copy must come before the
  // move below empties the output.
  if (out.GUISet) gui_ = out.GUI;
  out_ = std::move(out);
}

}  // namespace tarvik::play
