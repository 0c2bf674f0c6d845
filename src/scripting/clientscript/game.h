// The script engine of one game: the client scripts of its base and mods, or the interface
// kit, in one runtime, driven once a frame through exchange::Engine. Each package is mounted
// under its own alias and keeps its own permissions, which the game service's methods and the
// runtime's guarded operations check against the package that calls. Every script call runs
// under the runtime's budgets; three overruns switch the scripts off for good.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/json/json.h"
#include "scripting/clientscript/frame.h"
#include "scripting/dm/data_model.h"
#include "scripting/dmgui/draw.h"
#include "scripting/exchange/engine.h"

namespace tarvik::clientscript {

class Game final : public exchange::Engine {
 public:
  // A runtime for the packages, their store and the interface settings (none for a game's own
  // scripts); the main scripts have run when it returns. The measurer lays out texts and must
  // outlive the engine; none measures without fonts.
  static Result<std::unique_ptr<Game>> NewWith(const std::vector<exchange::Package>& packages,
                                               const exchange::Store& store,
                                               const std::optional<exchange::UI>& ui,
                                               const dmgui::TextMeasurer* measurer = nullptr);
  ~Game() override;

  exchange::Output Frame(const exchange::Input& in) override;
  bool Off() const override { return off_; }
  void SwitchOff() override;
  void Close() override { SwitchOff(); }
  const std::vector<exchange::Package>& Packages() const { return pkgs_; }
  // The engine's heap in bytes, after a full collection.
  int64_t Heap();

 private:
  explicit Game(const exchange::Store& store);
  Result<void> start(const std::vector<exchange::Package>& packages, const std::optional<exchange::UI>& ui,
                     const dmgui::TextMeasurer* measurer);
  void draw(const exchange::Input& in);
  exchange::Output take();

  clock::SystemMonotonic clock_;
  dm::DataModel model_;
  Context c_;
  std::unique_ptr<script::Runtime> rt_;
  std::vector<exchange::Package> pkgs_;
  bool gui_ = false;
  int64_t tick_ = 0;
  dm::Vector2 screen_;
  int64_t failures_ = 0;
  bool off_ = false;
};

// The starter that runs the engine in this process.
Result<std::unique_ptr<exchange::Engine>> InProcess(const std::vector<exchange::Package>& packages,
                                                    const exchange::Store& store,
                                                    const std::optional<exchange::UI>& ui);
// The same with a text measurer, which must outlive every engine the starter makes.
exchange::Starter InProcessMeasuring(const dmgui::TextMeasurer& measurer);

// The built-in interface kit's files: the top level of the kit folder, by name.
scriptpkg::Files ClientFiles();
// The built-in kit's package: owner "core", every permission.
exchange::Package KitPackage();
// An engine of the interface kit for a screen ("", "create", "watch", "studio"). The layout is
// the JSON of the base's interface or creation layout (empty for none).
Result<std::unique_ptr<Game>> NewKit(fields::Bytes layout, exchange::UI::SizeLookup sizeOf,
                                     std::string screen, const exchange::Package& package);
Result<std::unique_ptr<Game>> NewCore(fields::Bytes layout, exchange::UI::SizeLookup sizeOf,
                                      std::string screen);
// The same for a layout record, written as JSON with its field names as keys.
template <class Layout>
Result<std::unique_ptr<Game>> NewCore(const Layout& layout, exchange::UI::SizeLookup sizeOf,
                                      std::string screen) {
  TRY(const std::string text, json::Encode(layout).transform_error(Wrap("core: layout")));
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return NewCore(fields::Bytes(p, p + text.size()), std::move(sizeOf), std::move(screen));
}

}  // namespace tarvik::clientscript
