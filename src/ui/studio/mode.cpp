#include "ui/studio/mode.h"

#include "ui/studio/bots.h"
#include "ui/studio/library_tab.h"
#include "ui/studio/prefab_list.h"
#include "ui/studio/prefabs_tab.h"

namespace tarvik::studiomode {

StudioPlayMode::StudioPlayMode(Setup setup)
    : studio_(std::move(setup)), panel_(studio_), pictures_(studio_.Crew()), tools_(studio_, panel_) {
  pictures_.Prefabs = [](biblioteca::Library& library, const PrefabBody& body) {
    return DrawPrefab(library, body);
  };
  panel_.AddTab(std::make_unique<GameTab>(studio_, panel_.Keyboard()));
  panel_.AddTab(std::make_unique<RulesTab>(studio_, panel_.Keyboard()));
  panel_.AddTab(std::make_unique<LibraryTab>(panel_));
  panel_.AddTab(std::make_unique<PrefabsTab>(panel_));
  panel_.AddTab(std::make_unique<BotsTab>(panel_.Keyboard()));
  auto world = std::make_unique<StudioWorld>(studio_);
  world_ = world.get();
  panel_.World = std::move(world);
}

void StudioPlayMode::Tick(play::PlayHost& host) {
  if (closed_) return;
  bind(host);
  if (host.TakeStudioAtStart()) studio_.Toggle();
  studio_.Settle();
  if (studio_.On()) pictures_.Use(host, studio_);
  world_->Keep(host);
}

std::optional<app::Framing> StudioPlayMode::Framing(const play::PlayHost& host) const {
  if (!studio_.On()) return std::nullopt;
  return world_->Shown(host) ? app::Framing::StudioWorld : app::Framing::Studio;
}

play::Capture StudioPlayMode::Captures(const play::PlayHost& host) const {
  return {.Keys = studio_.On() && (panel_.Keyboard().Has() || panel_.Pointer), .Mouse = world_->Shown(host)};
}

void StudioPlayMode::Frame(play::PlayHost& host, std::span<const dmgui::InputEvent> events,
                           std::vector<bool>& taken) {
  if (closed_) return;
  bind(host);
  panel_.Frame(host, events, taken);
}

bool StudioPlayMode::Input(play::PlayHost& host) {
  if (closed_) return false;
  bind(host);
  // The pointer tool first (a placing, or a request to mark), then the panel's typing.
  if (panel_.Pointer) {
    const bool taken = panel_.Pointer->Input(host, studio_);
    if (panel_.Pointer && panel_.Pointer->Ended()) std::exchange(panel_.Pointer, nullptr)->End(studio_);
    if (taken) return true;
  }
  return panel_.TypeIn(host.Input());
}

bool StudioPlayMode::Key(play::PlayHost& host) {
  if (closed_) return false;
  return world_->Keyed(host);
}

bool StudioPlayMode::Wheel(play::PlayHost& host) { return !closed_ && world_->Wheel(host); }

std::optional<play::WorldView> StudioPlayMode::View(const play::PlayHost& host) const {
  if (closed_) return std::nullopt;
  return world_->View(host);
}

play::DrawTurn StudioPlayMode::DrawInstead(play::PlayHost& host, const render::Canvas& canvas) {
  if (closed_) return play::DrawTurn::None;
  return world_->Draw(host, canvas);
}

bool StudioPlayMode::Line(play::PlayHost& host, std::string_view line) {
  if (closed_) return false;
  bind(host);
  return studio_.Line(line);
}

void StudioPlayMode::ClickWorld(play::PlayHost& host, clientcore::Tile tile) {
  if (!closed_) panel_.ClickWorld(host.Game(), tile);
}

void StudioPlayMode::DrawOver(play::PlayHost& host, const render::Canvas& canvas) {
  if (closed_) return;
  if (panel_.Pointer && studio_.On()) panel_.Pointer->Draw(host, studio_, canvas);
  panel_.Draw(host, canvas);
}

void StudioPlayMode::Close(play::PlayHost& host) {
  if (closed_) return;
  closed_ = true;
  studio_.Close();
  tools_.Close();
  world_->Close();
  panel_.Close(host);
  pictures_.Drop(host);
}

}  // namespace tarvik::studiomode
