// Studio mode as a plug-in of the play screen: the session and its panel, reached through the
// play screen's hooks in their fixed order.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/play/play_host.h"
#include "ui/studio/game_tab.h"
#include "ui/studio/game_tools.h"
#include "ui/studio/library_pictures.h"
#include "ui/studio/panel.h"
#include "ui/studio/rules_tab.h"
#include "ui/studio/studio.h"
#include "ui/studio/world.h"

namespace tarvik::studiomode {

class StudioPlayMode final : public play::PlayMode {
 public:
  explicit StudioPlayMode(Setup setup);
  // The studio closes before the tools wait for their calls.
  ~StudioPlayMode() override {
    studio_.Close();
    tools_.Close();
  }

  void Tick(play::PlayHost& host) override;
  void Resize(play::PlayHost& host) override { panel_.Resize(host); }
  std::optional<app::Framing> Framing(const play::PlayHost&) const override;
  play::Capture Captures(const play::PlayHost&) const override;
  void Frame(play::PlayHost& host, std::span<const dmgui::InputEvent> events,
             std::vector<bool>& taken) override;
  bool Input(play::PlayHost& host) override;
  bool Key(play::PlayHost& host) override;
  bool Wheel(play::PlayHost& host) override;
  std::optional<play::WorldView> View(const play::PlayHost& host) const override;
  play::DrawTurn DrawInstead(play::PlayHost& host, const render::Canvas& canvas) override;
  bool Line(play::PlayHost& host, std::string_view line) override;
  void ClickWorld(play::PlayHost& host, clientcore::Tile tile) override;
  void DrawOver(play::PlayHost& host, const render::Canvas& canvas) override;
  void Close(play::PlayHost& host) override;

  Studio& Session() { return studio_; }
  Panel& SidePanel() { return panel_; }
  PictureLoader& Pictures() { return pictures_; }
  GameTools& Tools() { return tools_; }
  StudioWorld& World() { return *world_; }

 private:
  void bind(play::PlayHost& host) {
    studio_.Bind(host.Game(), host.Connection());
    tools_.Bind(host);
  }

  Studio studio_;
  Panel panel_;
  PictureLoader pictures_;
  GameTools tools_;
  StudioWorld* world_ = nullptr;  // the panel's world slot
  bool closed_ = false;
};

}  // namespace tarvik::studiomode
