/*
 * Holds what the tab shows (kind, search text, scroll position, catalogue) and what its buttons
 * do. Open has the catalogue read in a task whose result is stored back through a function that
 * gets the Studio; Press and Set change the selection; State builds the visible rows anew from it
 * on each call. Putting a prefab goes through Place, which fills the panel's Pointer slot with a
 * Placer, and Placing looks for it there, so the tab keeps no pointer of its own to it.
 */
#include "ui/studio/prefabs_tab.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "creator/graficos/catalog.h"
#include "foundation/text/numbers.h"
#include "model/biblioteca/licences.h"
#include "ui/studio/mod_names.h"
#include "ui/studio/panel.h"
#include "ui/studio/placer.h"

namespace tarvik::studiomode {

// The keyboard knows the tab as the owner of the "prefabs" box by a plain pointer. The destructor
// takes it back, so the panel has to outlive the tab.
PrefabsTab::PrefabsTab(Panel& panel) : panel_(panel) { panel_.Keyboard().Own("prefabs", this); }

PrefabsTab::~PrefabsTab() { panel_.Keyboard().Own("prefabs", nullptr); }

PrefabGame PrefabsTab::game(const Studio& studio) const {
  // Packed points at the studio's own value, so the result is meant for use while that studio is
  // alive.
  return {.Mod = graficos::BaseID(studio.Base()), .Packed = &studio.GamePrefabs()};
}

std::vector<const StudioPrefab*> PrefabsTab::shown(const Studio& studio) const {
  if (!list_) return {};
  return ShownPrefabs(*list_, kind_, search_, game(studio));
}

void PrefabsTab::Open(Studio& studio) {
  if (kind_.empty()) kind_ = "estampa";
  // A failed read leaves both unset, which is what lets the next Open try again.
  if (list_ || reading_) return;
  const StudioSession* session = studio.Session();
  if (session == nullptr || !session->Prefabs) return;
  reading_ = true;
  // The task works on its own copy of the read function. The tab's members change only in the
  // function it returns.
  studio.Later([read = session->Prefabs, this](const tasks::StopToken&) -> Studio::Done {
    Result<std::vector<StudioPrefab>> got = read();
    return [this, got = std::move(got)](Studio& s) mutable {
      reading_ = false;
      if (!got) {
        failed_ = got.error().Text();
        return;
      }
      failed_.clear();
      publish(s, std::move(*got));
    };
  });
}

void PrefabsTab::publish(Studio& studio, std::vector<StudioPrefab> list) {
  // Publishing comes first because the move on the next line empties the argument.
  studio.ByID->Publish(list);
  list_ = std::move(list);
}

std::optional<StudioPrefab> PrefabsTab::Prefab(const Studio& studio, std::string_view id) {
  const std::shared_ptr<const StudioPrefab> found = studio.ByID->Find(id);
  if (!found) return std::nullopt;
  return *found;
}

bool PrefabsTab::Press(Studio& studio, std::string_view action) {
  if (!action.starts_with("pf:")) return false;
  action.remove_prefix(3);
  // Only the first colon splits, so an argument may hold colons itself. Without one the whole rest
  // is the verb and the argument is empty.
  const size_t colon = action.find(':');
  const std::string_view verb = action.substr(0, colon);
  const std::string_view arg =
      colon == std::string_view::npos ? std::string_view() : action.substr(colon + 1);
  if (verb == "kind") {
    kind_ = std::string(arg);
    top_ = 0;
  } else if (verb == "scroll") {
    int64_t n = 0;
    const auto [end, failed] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    // A number with trailing characters is ignored whole, but the action still counts as taken.
    if (failed != std::errc() || end != arg.data() + arg.size()) return true;
    const auto count = int64_t(shown(studio).size());
    // With 60 rows, scrolling from 0 by 100 stops at 59. The inner max keeps the upper bound at 0
    // for an empty list, since clamp needs its bounds in order.
    top_ = std::clamp<int64_t>(text::SatAdd(top_, n), 0, std::max<int64_t>(count - 1, 0));
  } else if (verb == "search") {
    panel_.Keyboard().Give("prefabs");
  } else if (verb == "put") {
    if (const std::optional<StudioPrefab> found = Prefab(studio, arg)) Place(studio, *found);
  }
  return true;
}

void PrefabsTab::Set(Studio&, std::string text) {
  search_ = std::move(text);
  // A new search gives another list, so the old position would point at unrelated rows.
  top_ = 0;
}

void PrefabsTab::Enter(Studio&) { panel_.Keyboard().Drop(); }

exchange::StudioPrefabs PrefabsTab::State(const Studio& studio) const {
  exchange::StudioPrefabs out;
  const StudioSession* session = studio.Session();
  if (session == nullptr || !session->Prefabs) {
    out.Missing = true;
    out.Where =
        "Este cliente no trae el catálogo de prefabs: casas, calles, ríos, bosques… minados de los mapas de "
        "las bases.";
    return out;
  }
  // Before the first read ends there is no error and no list: the tab then shows its kinds and
  // search box with zero rows.
  if (!failed_.empty()) {
    out.Missing = true;
    out.Where = "No pude leer el catálogo de prefabs: " + failed_;
    return out;
  }
  for (const PrefabKind& k : kPrefabKinds)
    out.Kinds.push_back({.Key = std::string(k.Key), .Label = std::string(k.Label), .On = k.Key == kind_});
  const Focus& focus = panel_.Keyboard();
  out.Search = {.Text = search_,
                .Focus = focus.Has() && focus.Box() == "prefabs",
                .Hint = "Buscar: «casa», «fuente», «calle»…"};
  if (const Placer* placer = Placing())
    out.Placing = "Poniendo «" + placer->State().Prefab.Name + "»: " + placer->State().Hint();
  const std::vector<const StudioPrefab*> rows = shown(studio);
  out.Total = int64_t(rows.size());
  // Clamped again because the list may have become shorter since top_ was set. State is const, so
  // top_ itself keeps its value.
  out.Top = std::clamp<int64_t>(top_, 0, std::max<int64_t>(out.Total - 1, 0));
  const PrefabGame here = game(studio);
  for (int64_t i = out.Top; i < out.Total && i < out.Top + kPrefabRows; ++i) {
    const StudioPrefab& p = *rows[size_t(i)];
    out.Rows.push_back({.ID = p.ID,
                        .Name = p.Name,
                        .Description = p.Description,
                        .Image = PrefabImage(p),
                        .Size = PrefabSize(p),
                        .From = p.From.empty() ? std::string() : "de " + ModDisplayName(p.From),
                        .License = biblioteca::FindLicence(p.License) != nullptr
                                       ? p.License
                                       : std::string(biblioteca::kStrictestLicence),
                        .Off = CannotPut(p, here)});
  }
  return out;
}

void PrefabsTab::Fill(const Studio& studio, exchange::StudioState& state) const {
  state.Prefabs = State(studio);
}

const Placer* PrefabsTab::Placing() const { return dynamic_cast<const Placer*>(panel_.Pointer.get()); }

void PrefabsTab::Place(Studio& studio, const StudioPrefab& prefab) {
  // Checked here as well as in the row's Off text, because Place can be called without going
  // through a row.
  if (const std::string why = CannotPut(prefab, game(studio)); !why.empty()) return studio.Say(why, true);
  const clientcore::Game* g = studio.Game();
  if (!studio.On() || g == nullptr || !g->Ready()) return;
  if (prefab.Kind == "estampa" && prefab.Variants.empty())
    return studio.Say("«" + prefab.Name + "» no trae su huella.", true);
  // A marking for the assistant ends as not marked; the keyboard leaves the panel's boxes.
  if (panel_.Pointer) std::exchange(panel_.Pointer, nullptr)->End(studio);
  // The counter goes up first, so the placings of one tab get different numbers, starting at 1.
  panel_.Pointer = std::make_unique<Placer>(panel_, prefab, g->MapID, ++generation_);
  panel_.Keyboard().Drop();
}

}  // namespace tarvik::studiomode
