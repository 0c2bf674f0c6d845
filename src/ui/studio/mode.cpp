#include "ui/studio/mode.h"

#include "ui/studio/library_tab.h"
#include "ui/studio/prefabs_tab.h"

namespace tarvik::studiomode {

StudioPlayMode::StudioPlayMode(Setup setup)
    : studio_(std::move(setup)), panel_(studio_), pictures_(studio_.Crew()), tools_(studio_, panel_) {
  panel_.AddTab(std::make_unique<LibraryTab>(panel_));
  panel_.AddTab(std::make_unique<PrefabsTab>(panel_));
}

void StudioPlayMode::Tick(play::PlayHost& host) {
  if (closed_) return;
  bind(host);
  if (host.TakeStudioAtStart()) studio_.Toggle();
  studio_.Settle();
  if (studio_.On()) pictures_.Use(host, studio_);
}

std::optional<app::Framing> StudioPlayMode::Framing(const play::PlayHost&) const {
  if (!studio_.On()) return std::nullopt;
  return app::Framing::Studio;
}

play::Capture StudioPlayMode::Captures(const play::PlayHost&) const {
  return {.Keys = studio_.On() && (panel_.Keyboard().Has() || panel_.Pointer)};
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
  panel_.Close(host);
  pictures_.Drop(host);
}

}  // namespace tarvik::studiomode
