/*
 * Runs one prefab placing from the pointer to the server. Input gathers a frame into a PlaceFrame,
 * Step handles the keys and point the mouse, and a confirmed placing goes out through Lay; for a
 * stamp, AskFit first fetches the Probe that Lay demands. They all share the Placing state. A
 * request has two stages in Studio::Later: the call itself, then a returned step that looks the
 * placer up with Of and may find none. Since drop ends the placer, nothing of it may be used
 * afterwards.
 */
#include "ui/studio/placer.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "ui/studio/overlay.h"
#include "ui/studio/panel.h"

namespace tarvik::studiomode {
namespace {

constexpr std::string_view kNoTrial = "este servidor no prueba prefabs";

struct Rect {
  int64_t X = 0, Y = 0, W = 0, H = 0;
};

// Turns two corners in any order into an origin and a size, both corner tiles included: X 7 and 3
// give X 3 and W 5. The sums saturate, so extreme coordinates cannot overflow.
Rect normalised(const Spot& a, const Spot& b) {
  return {std::min(a.X, b.X), std::min(a.Y, b.Y),
          text::SatAdd(text::SatSub(std::max(a.X, b.X), std::min(a.X, b.X)), 1),
          text::SatAdd(text::SatSub(std::max(a.Y, b.Y), std::min(a.Y, b.Y)), 1)};
}

bool inside(const Spot& from, const Spot& to, const Spot& s) {
  return s.X >= std::min(from.X, to.X) && s.X <= std::max(from.X, to.X) && s.Y >= std::min(from.Y, to.Y) &&
         s.Y <= std::max(from.Y, to.Y);
}

Spot spotOf(const clientcore::Tile& t) { return {t.X, t.Y}; }

// True for an empty list too, so callers rule that case out first.
bool allForced(const std::vector<studio::PrefabClash>& clashes) {
  return std::ranges::all_of(clashes, [](const studio::PrefabClash& c) { return c.Force; });
}

}  // namespace

// Wraps Variant into range for negatives as well: with 4 variants, -1 gives ((-1 % 4) + 4) % 4 =
// 3. The pointer reaches into Prefab and lasts only while that list is unchanged.
const PrefabBody* Placing::Body() const {
  if (Prefab.Variants.empty()) return nullptr;
  const auto n = int64_t(Prefab.Variants.size());
  return &Prefab.Variants[size_t(((Variant % n) + n) % n)];
}

// Moving the pointer does not clear a stored answer; it just stops matching here. Callers take
// null as "not known yet".
const Probe* Placing::Current() const {
  if (!Answer || Answer->At != At || Answer->Variant != Variant || Answer->Map != Map) return nullptr;
  return &*Answer;
}

bool Placing::Forceable() const {
  const Probe* p = Current();
  return p != nullptr && p->Failed.empty() && !p->Clashes.empty() && allForced(p->Clashes);
}

std::string Placing::Hint() const {
  if (IsStamp()) {
    std::string hint = "Click en el mundo para ponerlo";
    if (Prefab.Variants.size() > 1)
      hint += fmt::format(" · R: variante {} de {}", Variant + 1, Prefab.Variants.size());
    return hint + " · Esc: cancelar";
  }
  if (IsStroke()) return "Click en cada punto · Retroceso borra el último · Enter lo traza · Esc: cancelar";
  if (IsFill()) return "Arrastrá un área · − y + cambian la densidad · Enter lo siembra · Esc: cancelar";
  return "Arrastrá un área · Enter lo pone · Esc: cancelar";
}

Placer::Placer(Panel& panel, StudioPrefab prefab, int64_t map, uint64_t generation)
    : panel_(panel), generation_(generation) {
  state_.Density = prefab.Density;
  state_.Prefab = std::move(prefab);
  state_.Map = map;
}

// Gives null when the panel holds no tool, another kind of tool, or a placer of another
// generation.
Placer* Placer::Of(Panel& panel, uint64_t generation) {
  auto* placer = dynamic_cast<Placer*>(panel.Pointer.get());
  return placer != nullptr && placer->generation_ == generation ? placer : nullptr;
}

void Placer::drop() { panel_.Pointer.reset(); }

bool Placer::Input(play::PlayHost& host, Studio& studio) {
  if (!chatClosed_) {
    chatClosed_ = true;
    if (host.Typing()) host.EndTyping();
  }
  const clientcore::Game& game = host.Game();
  const gfx::Input& in = host.Input();
  PlaceFrame frame{.InWorld = studio.On() && game.Ready() && !game.Watching(),
                   .Map = game.MapID,
                   .View = host.View(),
                   .Pointer = host.Cursor(),
                   .Held = in.Held(gfx::Button::Left) > 0,
                   .Down = in.JustPressed(gfx::Button::Left),
                   .ClickTaken = host.ClickTaken(),
                   // The placing takes the frame's input, so the view key is looked at here.
                   .ViewKeyed = panel_.World && panel_.World->Keyed(host),
                   .Escape = host.Pressed(gfx::Key::Escape),
                   .R = host.Pressed(gfx::Key::R),
                   .Backspace = host.Pressed(gfx::Key::Backspace),
                   .Enter = host.Pressed(gfx::Key::Return) || host.Pressed(gfx::Key::KeypadEnter)};
  // Step may have ended this placer, so from here on only host is used.
  if (Step(studio, frame)) host.WalkStep();  // walking goes on while placing
  return true;
}

void Placer::Draw(play::PlayHost& host, const Studio& studio, const render::Canvas& canvas) {
  const clientcore::Game& game = host.Game();
  if (!studio.On() || !game.Ready() || game.Watching()) return;
  DrawPlacer(canvas, host.Assets().Text, host.View(), host.Cursor(), state_);
}

// Keys come before the mouse, and Escape or Enter ends the frame's work, so a click in the same
// frame is not looked at. False holds back walking; after Enter the placer may still be there, as
// Finish can refuse.
bool Placer::Step(Studio& studio, const PlaceFrame& f) {
  if (!f.InWorld) {
    drop();
    return false;
  }
  if (!f.ViewKeyed) {
    if (f.Escape) {
      drop();
      studio.Say("No puse nada.", false);
      return false;
    }
    if (f.R && state_.IsStamp()) {
      NextVariant(studio);
    } else if (f.Backspace && state_.IsStroke() && !state_.Points.empty()) {
      state_.Points.pop_back();
    } else if (f.Enter) {
      Finish(studio);
      return false;
    }
  }
  return point(studio, f);
}

bool Placer::point(Studio& studio, const PlaceFrame& f) {
  Placing& s = state_;
  // Points, mark and answer belong to the map that was left. Asked stays set because its question
  // is still in flight; the reply clears it.
  if (f.Map != s.Map) {
    s.Map = f.Map;
    s.Answer.reset();
    s.Points.clear();
    s.Marking = s.Marked = false;
  }
  const bool onWorld = f.View.Contains(f.Pointer) && !s.Banner.Contains(f.Pointer);
  bool counted = false;
  if (f.Down) {
    if (s.No.Contains(f.Pointer)) {
      drop();
      return false;
    }
    if (s.IsStamp() && s.Force.Contains(f.Pointer)) {
      Lay(studio, true);
      return true;
    }
    if (s.Ok.Contains(f.Pointer)) {
      Finish(studio);
      return true;
    }
    if (s.Less.Contains(f.Pointer) || s.More.Contains(f.Pointer)) {
      // Moves in steps of 5 within 5 to 100: 98 goes up to 100, and 7 goes down to 5.
      s.Density = std::clamp<int64_t>(text::SatAdd(s.Density, s.Less.Contains(f.Pointer) ? -5 : 5), 5, 100);
      return true;
    }
    if (!onWorld || f.ClickTaken) return true;
    counted = true;
  }
  const std::optional<clientcore::Tile> under = onWorld ? f.View.TileAt(f.Pointer) : std::nullopt;
  if (s.IsStroke()) {
    // A second click on the last point adds nothing, but an earlier point may be clicked again, so
    // a stroke can close on itself.
    if (counted && under && (s.Points.empty() || s.Points.back() != spotOf(*under)))
      s.Points.push_back(spotOf(*under));
    if (under) s.At = spotOf(*under);
  } else if (s.IsStamp()) {
    if (under) {
      const PrefabBody* body = s.Body();
      const int64_t w = body != nullptr ? body->Size[0] : 1, h = body != nullptr ? body->Size[1] : 1;
      // Shifts the pointer's tile by half the size to centre the stamp: width 3 at X 10 gives 9,
      // and width 4 also gives 9, as the halving rounds down. Without a body the stamp counts as 1
      // by 1 and is not shifted.
      s.At = {text::SatSub(under->X, (w - 1) / 2), text::SatSub(under->Y, (h - 1) / 2)};
    }
    AskFit(studio);
    if (counted) Lay(studio, false);
  } else if (counted && under) {
    if (s.Marked && inside(s.From, s.To, spotOf(*under))) {
      Finish(studio);
    } else {
      s.From = s.To = spotOf(*under);
      s.Marking = true;
      s.Marked = false;
    }
  } else if (!counted && s.Marking) {
    // While the button is held off the world, To keeps its last tile. The release needs no tile,
    // so a drag that ends over the panel still becomes a mark.
    if (f.Held && under) {
      s.To = spotOf(*under);
    } else if (!f.Held) {
      s.Marking = false;
      s.Marked = true;
    }
  }
  return true;
}

void Placer::NextVariant(Studio& studio) {
  const auto n = int64_t(state_.Prefab.Variants.size());
  if (n <= 1) return;
  state_.Variant = (state_.Variant + 1) % n;
  AskFit(studio);
}

// At most one fit question is out at a time. While the one for spot A is in flight, moves to B and
// C send nothing; its reply calls AskFit again, which asks about C and skips B. The chain stops
// once Current() has an answer, and a stored failure counts as one, so a refusal is not asked over
// and over.
void Placer::AskFit(Studio& studio) {
  Placing& s = state_;
  if (!s.IsStamp() || s.Asked || s.Current() != nullptr || s.At.None()) return;
  s.Asked = s.At;
  s.AskedVariant = s.Variant;
  s.AskedMap = s.Map;
  studio::Request request{
      .Op = "map_prefab",
      .Area = studio::MapRequest{
          .Map = s.Map, .X = s.At.X, .Y = s.At.Y, .Prefab = s.Prefab.ID, .Variant = s.Variant, .Try = true}};
  Probe asked{.At = s.At, .Variant = s.Variant, .Map = s.Map};
  studio.Later([&studio, panel = &panel_, generation = generation_, request = std::move(request),
                asked = std::move(asked)](const tasks::StopToken& stop) mutable -> Studio::Done {
    Result<studio::Reply> reply = studio.Call(stop, kCallLimit, request);
    return [panel, generation, asked = std::move(asked), reply = std::move(reply)](Studio& st) mutable {
      Placer* placer = Of(*panel, generation);
      if (placer == nullptr) return;
      Placing& p = placer->state_;
      p.Asked.reset();
      // An answer about the map the game has left is no answer here: the spot is asked again.
      if (asked.Map == p.Map) {
        if (!reply) {
          asked.Failed = reply.error().Text();
        } else if (!reply->Laid || !reply->Laid->Tried) {
          asked.Failed = std::string(kNoTrial);
        } else if (reply->Laid->Fits || !reply->Laid->Clashes.empty()) {
          asked.Clashes = reply->Laid->Clashes;
        } else {
          // A refusal that names no clash is stored as a failure, because Lay reads a probe with
          // neither failure nor clashes as a fit.
          asked.Failed = "no entra ahí";
        }
        p.Answer = std::move(asked);
      }
      placer->AskFit(st);
    };
  });
}

void Placer::Finish(Studio& studio) {
  const Placing& s = state_;
  if (s.IsStroke()) {
    if (s.Points.size() < 2)
      return studio.Say("Un trazo necesita al menos dos puntos: click en el mundo para marcarlos.", true);
  } else if (!s.IsStamp() && !s.Marked) {
    return studio.Say("Arrastrá un área en el mundo primero.", true);
  }
  Lay(studio, false);
}

// A stamp goes out only with a current probe, and its clashes pass only when force is set and
// every one of them allows it. Laying is raised after these checks, so a refused call does not
// block the next one, and lowered by the reply, so a second click meanwhile sends nothing.
void Placer::Lay(Studio& studio, bool force) {
  Placing& s = state_;
  if (s.Laying) return;
  studio::Request request{.Op = "map_prefab",
                          .Area = studio::MapRequest{.Map = s.Map, .Prefab = s.Prefab.ID}};
  studio::MapRequest& area = *request.Area;
  if (s.IsStroke()) {
    request.Op = "map_stroke";
    for (const Spot& p : s.Points) area.Points.push_back({p.X, p.Y});
  } else if (s.IsStamp()) {
    const Probe* probe = s.Current();
    if (probe == nullptr) return;  // the click waits for the answer
    if (!probe->Failed.empty() || !probe->Clashes.empty()) {
      if (!force || !probe->Failed.empty() || !allForced(probe->Clashes))
        return studio.Say(NotFit(s.Prefab.Name, *probe), true);
    }
    area.X = s.At.X;
    area.Y = s.At.Y;
    area.Variant = s.Variant;
    area.Force = force;
  } else {
    const Rect r = normalised(s.From, s.To);
    area.X = r.X, area.Y = r.Y, area.W = r.W, area.H = r.H;
    if (s.IsFill()) {
      request.Op = "map_fill";
      area.Density = s.Density;
    }
  }
  s.Laying = true;
  // The prefab is copied along because the notice is worded even if the placer has ended by then.
  studio.Later([&studio, panel = &panel_, generation = generation_, request = std::move(request),
                prefab = s.Prefab](const tasks::StopToken& stop) mutable -> Studio::Done {
    Result<studio::Reply> reply = studio.Call(stop, kCallLimit, request);
    return [panel, generation, prefab = std::move(prefab), reply = std::move(reply)](Studio& st) {
      Placer* placer = Of(*panel, generation);
      if (placer != nullptr) placer->state_.Laying = false;
      if (!reply) {
        st.Say("No se puso: " + reply.error().Text(), true);
        if (placer != nullptr && placer->state_.IsStamp()) {
          // The stored answer had let this request through, so it is dropped and the fit is asked
          // anew.
          placer->state_.Answer.reset();
          placer->AskFit(st);
        }
        return;
      }
      const std::string text = LaidText(*reply, prefab);
      if (prefab.Kind == "relleno" && reply->Laid && reply->Laid->Placed == 0) {
        // A fill that put nothing keeps the placer and its density; only the mark goes, so another
        // area can be dragged at once.
        if (placer != nullptr) placer->state_.Marking = placer->state_.Marked = false;
        return st.Say(text, true);
      }
      if (placer != nullptr) placer->drop();
      st.Say(text, false);
      st.Refresh();
    };
  });
}

// Words only the first clash and counts the rest: three clashes give "(y 2 más)". The offer of
// «Poner igual» needs every clash to be forceable, the same test as in Lay.
std::string NotFit(const std::string& name, const Probe& probe) {
  if (!probe.Failed.empty()) return "«" + name + "» no se puede poner: " + probe.Failed;
  if (probe.Clashes.empty()) return "«" + name + "» no se puede poner";
  const studio::PrefabClash& c = probe.Clashes.front();
  std::string text = fmt::format("«{}» no entra ahí: en {},{} {}", name, c.X, c.Y, c.What);
  if (probe.Clashes.size() >= 2) text += fmt::format(" (y {} más)", probe.Clashes.size() - 1);
  return text + (allForced(probe.Clashes) ? ". Con «Poner igual» se saca lo que estorba." : ".");
}

std::string SowedNothing(const std::string& name, const studio::PrefabReply& laid) {
  if (laid.Free > 0)
    return fmt::format(
        "«{}» no puso nada: de {} tiles libres, ninguno le tocó con esa densidad. Marcá un área más grande o "
        "subí la densidad.",
        name, laid.Free);
  std::string text = fmt::format("«{}» no puso nada: en el área no hay tiles libres", name);
  if (!laid.Skipped.empty()) {
    std::vector<std::pair<std::string, int64_t>> reasons(laid.Skipped.begin(), laid.Skipped.end());
    // Highest count first; the map's order already puts equal counts by reason.
    std::ranges::stable_sort(reasons, [](const auto& a, const auto& b) { return a.second > b.second; });
    if (reasons.size() > 3) reasons.resize(3);
    text += " (";
    for (size_t i = 0; i < reasons.size(); ++i)
      text += fmt::format("{}{}: {}", i > 0 ? ", " : "", reasons[i].first, reasons[i].second);
    text += ")";
  }
  return text + ". Marcá otro lugar.";
}

std::string LaidText(const studio::Reply& reply, const StudioPrefab& prefab) {
  std::string unchanged = "«" + prefab.Name + "»: ya estaba así, no cambió nada.";
  if (!reply.Laid) return unchanged;
  const studio::PrefabReply& l = *reply.Laid;
  // Must come before the test for no change, which would otherwise answer an empty fill with "ya
  // estaba así".
  if (prefab.Kind == "relleno" && l.Placed == 0) return SowedNothing(prefab.Name, l);
  if (reply.Tiles <= 0 && l.Changed <= 0) return unchanged;
  const std::string place = l.X1 == l.X2 && l.Y1 == l.Y2
                                ? fmt::format("en ({}, {})", l.X1, l.Y1)
                                : fmt::format("de ({}, {}) a ({}, {})", l.X1, l.Y1, l.X2, l.Y2);
  // The larger count is told, so Tiles 0 with Changed 3 reads "3 tiles".
  const int64_t n = std::max(reply.Tiles, l.Changed);
  std::string text = fmt::format("Puse «{}» {}: {}. Se deshace en Cambios.", prefab.Name, place,
                                 n == 1 ? std::string("1 tile") : fmt::format("{} tiles", n));
  if (!l.Removed.empty()) {
    text += " Saqué ";
    for (size_t i = 0; i < l.Removed.size(); ++i) text += (i > 0 ? ", " : "") + l.Removed[i];
    text += ".";
  }
  for (size_t i = 0; i < l.Notes.size(); ++i) text += " " + l.Notes[i];
  return text;
}

}  // namespace tarvik::studiomode
