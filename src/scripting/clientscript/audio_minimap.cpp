// The sound settings, the ping and the minimap's marks and conversions.
#include <cmath>

#include "foundation/text/quote.h"
#include "scripting/clientscript/frame.h"
#include "scripting/dm/numbers.h"

namespace tarvik::clientscript {

namespace {

// Bounds what one SetMinimapMarkers call can make the client allocate and draw.
constexpr size_t kMaxMarks = 4096;

// Adding a half before the conversion rounds to the nearest step: 41.6 becomes 42.1 and then 42.
// Values outside the range are held at its ends and raise no error.
int64_t volume(double v) {
  const int64_t n = dm::ToInt64(v + 0.5);
  return std::clamp<int64_t>(n, 0, exchange::kMaxVolume);
}

// NaN is turned to 0 first, because clamp would let it through and casting it to a byte is
// undefined. A channel of 0.5 gives 127.5, which rounds to 128.
uint8_t colourByte(double v) {
  const double held = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
  return static_cast<uint8_t>(std::round(held * 255));
}

// Reads the script's list into markers, all or nothing: the first bad entry refuses the whole list
// and names its position, counted from 1 as in the script.
Result<std::vector<exchange::Marker>> markers(script::Runtime& rt, const luau::Table& list) {
  const int n = list.Len();
  // Checked before the reserve, so that an overlong list costs no memory.
  if (static_cast<size_t>(n) > kMaxMarks) return Fail("up to {} marks", kMaxMarks);
  std::vector<exchange::Marker> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const luau::Value entry = list.RawGetInt(i);
    const luau::Table* mark = entry.If<luau::Table>();
    if (!mark) return Fail("mark {}: want a table", i);
    // X and Y are required. Image and Size are optional, and one of the wrong type is passed over.
    const luau::Value x = mark->RawGetString("X"), y = mark->RawGetString("Y");
    if (!x.If<double>() || !y.If<double>()) return Fail("mark {}: want X and Y", i);
    exchange::Marker m{.X = dm::ToInt64(*x.If<double>()), .Y = dm::ToInt64(*y.If<double>())};
    if (const auto image = mark->RawGetString("Image").If<std::string>()) m.Image = *image;
    if (const auto size = mark->RawGetString("Size").If<double>()) {
      // A size out of range is held at the limit and does not fail the list.
      m.Size = std::clamp<int64_t>(dm::ToInt64(*size), 0, exchange::kMaxMarkerSize);
    }
    const luau::Value colour = mark->RawGetString("Color");
    // Unlike Image and Size, a Color of the wrong type is an error. The value goes through the
    // runtime because a Color3 is a host type and not a plain Luau value. The marker is made fully
    // opaque.
    if (!colour.IsNil()) {
      const dm::Value host = rt.FromLua(colour);
      const auto* c3 = std::get_if<dm::Color3>(&host);
      if (!c3) return Fail("mark {}: Color is a Color3", i);
      m.Color = {colourByte(c3->R), colourByte(c3->G), colourByte(c3->B), 255};
    }
    out.push_back(std::move(m));
  }
  return out;
}

// The minimap column or row whose centre lies on the screen offset: the guess from the
// inverse, or a neighbour when rounding put the centre one tile over.
int64_t tileAt(int64_t offset, double src, double tile, double scale, int64_t size) {
  // The inverse of centre, taken at the middle of the pixel. It yields a column counted from 0, so
  // g + 1 is the script's number for the same tile.
  const double g = std::floor(((static_cast<double>(offset) + 0.5) / scale + src) / tile);
  const auto centre = [&](double c) { return dm::ToInt64(((c - 1 + 0.5) * tile - src) * scale); };
  double pick = g + 1;
  // The guess goes first, then the tile before it and the one after. With a tile of 2, scale 1,
  // source 1.9 and offset 0, g is 1 and the guess is 2, but its centre 1.1 falls on 1; tile 1 has
  // its centre at -0.9, cut to 0, and is taken. Where no centre matches, the guess stands.
  for (const double c : {g + 1, g, g + 2}) {
    if (centre(c) == offset) {
      pick = c;
      break;
    }
  }
  // The lower limit is applied last, so the answer is at least 1 even for a size of 0.
  return std::max<int64_t>(std::min<int64_t>(dm::ToInt64(pick), size), 1);
}

}  // namespace

// Gives the screen point of a tile's centre, tiles counted from 1. With an origin of 10, tile size
// 4, source 0 and scale 2, tile 3 lies at 10 + 2.5 * 4 * 2 = 30. The point may lie outside the
// minimap's area, and the tile outside the map; neither is checked here.
std::pair<int64_t, int64_t> MinimapAt(const exchange::MinimapFrame& m, int64_t tx, int64_t ty) {
  const auto axis = [](int64_t origin, int64_t t, double tile, double src, double scale) {
    // Summed as doubles and cast once, so that a huge scale saturates instead of overflowing.
    return dm::ToInt64(static_cast<double>(origin) +
                       dm::Truncate(((static_cast<double>(t) - 1 + 0.5) * tile - src) * scale));
  };
  return {axis(m.Area.X, tx, m.TileX, m.SrcX, m.ScaleX), axis(m.Area.Y, ty, m.TileY, m.SrcY, m.ScaleY)};
}

std::optional<std::pair<int64_t, int64_t>> MinimapTileAt(const exchange::MinimapFrame& m, int64_t px,
                                                         int64_t py) {
  // Points outside the area have no tile, so tileAt gets offsets measured from the area's own
  // corner.
  if (!m.Area.Contains(px, py)) return std::nullopt;
  // Written as "not greater than 0" so that NaN is refused along with zero and negative values;
  // tileAt divides by both the scale and the tile size.
  if (!(m.TileX > 0) || !(m.TileY > 0) || !(m.ScaleX > 0) || !(m.ScaleY > 0)) return std::nullopt;
  return std::pair{tileAt(px - m.Area.X, m.SrcX, m.TileX, m.ScaleX, m.Width),
                   tileAt(py - m.Area.Y, m.SrcY, m.TileY, m.ScaleY, m.Height)};
}

void AudioMethods(Context& c) {
  c.Rt->Methods(
      "Orvane",
      {{"GetAudio",
        [&c](luau::State& s, const dm::InstanceRef&) {
          // The script gets a copy of the current view. It is made read-only once filled, so that
          // a script does not take writing to it for a way to change the sound; that is what
          // SetAudio is for.
          const exchange::Audio& a = c.Game.View.Audio;
          luau::Table t = s.NewTable();
          t.RawSetString("Music", a.Music);
          t.RawSetString("Sounds", a.Sounds);
          t.RawSetString("Ambient", a.Ambient);
          t.RawSetString("Sound3D", a.Sound3D);
          t.RawSetString("MusicVolume", static_cast<double>(a.MusicVolume));
          t.RawSetString("SoundVolume", static_cast<double>(a.SoundVolume));
          t.SetReadOnly(true);
          return s.Return(t);
        }},
       {"GetPing", [&c](luau::State& s,
                        const dm::InstanceRef&) { return s.Return(static_cast<double>(c.Game.View.Ping)); }},
       {"SetAudio", [&c](luau::State& s, const dm::InstanceRef&) {
          const std::string owner = c.Caller(s);
          if (!c.Grants.May(owner, "sound")) {
            s.RaiseError("SetAudio: {} may not change the sound (permission {})", owner, text::Q("sound"));
          }
          // Argument 1 is the object the method is called on, so the settings are argument 2.
          const luau::Table settings = s.CheckTable(2);
          // Starts from what an earlier call left in Out, so changes add up: one call setting
          // MusicVolume and a later one setting SoundVolume both remain. A volume that is missing
          // or not a number keeps its earlier state.
          exchange::AudioSet set = c.Out.Audio.value_or(exchange::AudioSet{});
          const std::pair<std::string_view, std::optional<bool> exchange::AudioSet::*> flags[] = {
              {"Music", &exchange::AudioSet::Music},
              {"Sounds", &exchange::AudioSet::Sounds},
              {"Ambient", &exchange::AudioSet::Ambient},
              {"Sound3D", &exchange::AudioSet::Sound3D}};
          for (const auto& [name, field] : flags) {
            if (const auto b = settings.RawGetString(name).If<bool>()) set.*field = b;
          }
          const std::pair<std::string_view, std::optional<int64_t> exchange::AudioSet::*> volumes[] = {
              {"MusicVolume", &exchange::AudioSet::MusicVolume},
              {"SoundVolume", &exchange::AudioSet::SoundVolume}};
          for (const auto& [name, field] : volumes) {
            if (const auto v = settings.RawGetString(name).If<double>()) set.*field = volume(*v);
          }
          c.Out.Audio = set;
          return 0;
        }}});
}

void MinimapMethods(Context& c) {
  script::Runtime& rt = *c.Rt;
  rt.Methods("Orvane",
             {{"SetMinimapMarkers",
               [&c, &rt](luau::State& s, const dm::InstanceRef&) {
                 const std::string owner = c.Caller(s);
                 if (!c.Grants.May(owner, "ui")) {
                   s.RaiseError("SetMinimapMarkers: {} may not draw (permission {})", owner, text::Q("ui"));
                 }
                 auto marks = markers(rt, s.CheckTable(2));
                 // RaiseError must not return here, since the next line takes the value out of
                 // marks. Out is still untouched at this point, so a refused list leaves the
                 // earlier marks in place.
                 if (!marks) s.RaiseError("SetMinimapMarkers: {}", marks.error().Text());
                 c.Out.Markers = std::move(*marks);
                 // An empty list is a valid request for no marks; the flag tells it apart from no
                 // request.
                 c.Out.MarkersSet = true;
                 return 0;
               }},
              {"TileToMinimap",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 const auto& m = c.Game.View.Minimap;
                 // Without a minimap the script gets nil, and this comes before the arguments are
                 // checked.
                 if (!m) return s.Return(nullptr);
                 const int64_t x = s.CheckInt(2), y = s.CheckInt(3);
                 const auto [px, py] = MinimapAt(*m, x, y);
                 return s.Return(static_cast<double>(px), static_cast<double>(py));
               }},
              {"MinimapToTile", [&c](luau::State& s, const dm::InstanceRef&) {
                 const auto& m = c.Game.View.Minimap;
                 if (!m) return s.Return(nullptr);
                 const int64_t x = s.CheckInt(2), y = s.CheckInt(3);
                 const auto tile = MinimapTileAt(*m, x, y);
                 // Also nil when the point is outside the minimap or the frame has no usable
                 // scale.
                 if (!tile) return s.Return(nullptr);
                 return s.Return(static_cast<double>(tile->first), static_cast<double>(tile->second));
               }}});
}

}  // namespace tarvik::clientscript
