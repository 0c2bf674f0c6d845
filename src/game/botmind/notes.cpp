/*
 * Turns recorded note lines into a snapshot of the bots' minds, and reads and writes the array
 * records those lines carry. Open decodes the grounds from the recording's header and pairs them
 * with a reader of note lines; Notes::At runs that reader up to a moment, folds the lines and then
 * names the grounds in each pick. Folding depends on the order of the lines, since a later one
 * replaces an earlier one. The codecs at the end go by position in the array, so their Write and
 * Read must change together.
 */
#include "game/botmind/notes.h"

#include <cmath>
#include <limits>

#include "foundation/json/json.h"

namespace tarvik::botmind {
namespace {

// Keys as written; a line or catalogue may take at most 64 MiB once decoded.
constexpr json::ReadOptions kExact{.ExactKeys = true, .MaxDepth = 64, .MaxDecoded = uint64_t{64} << 20};

template <class T>
Result<T> decode(std::string_view text) {
  return json::Decode<T>(text, kExact);
}

}  // namespace

Result<Mind> DecodeMind(std::string_view text) { return decode<Mind>(text); }
Result<Pick> DecodePick(std::string_view text) { return decode<Pick>(text); }
Result<Ranking> DecodeRanking(std::string_view text) { return decode<Ranking>(text); }
Result<std::vector<Occupancy>> DecodeBoard(std::string_view text) {
  return decode<std::vector<Occupancy>>(text);
}
Result<Catalog> DecodeCatalog(std::string_view text) { return decode<Catalog>(text); }

// Level 5 gives 4 / 5 = 0 and level 6 gives 5 / 5 = 1. The clamp puts levels below 1 in band 0;
// without it, level -4 would give -1, which Ranking::Last uses for no bands.
int64_t BandOf(int64_t level) { return std::max<int64_t>(level - 1, 0) / 5; }

// The result points into Bands, so it holds only while that vector is unchanged and alive.
const Band* Ranking::Band(int64_t i) const {
  for (const auto& band : Bands)
    if (BandOf(band.Low) == i) return &band;
  return nullptr;
}

int64_t Ranking::Last() const { return Bands.empty() ? -1 : BandOf(Bands.back().Low); }

std::vector<bool> Band::Good(double share) const {
  std::vector<bool> out(Ranking.size(), false);
  // With a first rank at 0 experience, the test below would let others at 0 pass as good.
  if (Ranking.empty() || Ranking.front().ExpH <= 0) return out;
  const Rank& best = Ranking.front();
  // The yardstick is the first rank, whether or not another yields more. With share 0.7 and a
  // first rank of 1000 at risk 0.10, a ground of 750 at risk 0.12 is good, while one of 900 at
  // risk 0.20 is not.
  for (size_t i = 0; i < Ranking.size(); ++i)
    out[i] = double(Ranking[i].ExpH) >= share * double(best.ExpH) && Ranking[i].Risk <= best.Risk + 0.05;
  return out;
}

Snapshot Fold(const std::vector<recording::Bytes>& lines) {
  Snapshot snap;
  // Picks wait here until all lines are read: a pick may come before its bot's mind, and a later
  // mind line replaces the whole Mind, which would drop a pick already attached.
  std::map<uint32_t, botmind::Pick> picks;
  for (const auto& line : lines) {
    const std::string_view text = line.Text();
    // An empty line has no kind letter, and substr(1) would throw on it.
    if (text.empty()) continue;
    const std::string_view body = text.substr(1);
    switch (text[0]) {
      case 'b':
        if (auto board = DecodeBoard(body)) snap.Board = std::move(*board);
        break;
      case 'm':
        if (auto mind = DecodeMind(body)) snap.Minds.insert_or_assign(mind->ID, std::move(*mind));
        break;
      case 'p':
        if (auto pick = DecodePick(body)) picks.insert_or_assign(pick->ID, std::move(*pick));
        break;
      case 'r':
        if (auto ranking = DecodeRanking(body)) snap.Ranking = std::move(*ranking);
        break;
      default:
        break;
    }
  }
  // A pick whose bot has no mind in these lines is dropped.
  for (auto& [id, pick] : picks)
    if (const auto mind = snap.Minds.find(id); mind != snap.Minds.end()) mind->second.Pick = std::move(pick);
  return snap;
}

// Each call reads and folds the lines afresh. An option whose place is not among the grounds keeps
// an empty name and map 0.
Snapshot Notes::At(recording::Span t) const {
  Snapshot snap = Fold(reader_(t));
  for (auto& [id, mind] : snap.Minds) {
    if (!mind.Pick) continue;
    for (auto& option : mind.Pick->Options) {
      for (const auto& ground : grounds_)
        if (ground.Place == option.Place) {
          option.Name = ground.Name;
          option.Map = ground.Map;
          break;
        }
    }
  }
  return snap;
}

std::optional<Notes> Open(const std::shared_ptr<const recording::Recording>& rec) {
  const std::string& raw = rec->Header().Notes.Text;
  if (raw.empty()) return std::nullopt;
  auto catalog = DecodeCatalog(raw);
  if (!catalog || !catalog->Grounds) return std::nullopt;
  // The lambda holds its own share of the recording, so the reader stays valid after the caller
  // lets go of rec. An empty list of grounds still opens; only an absent one does not.
  return Notes(std::move(*catalog->Grounds), [rec](recording::Span t) { return rec->Notes(t); });
}

namespace {

struct Reason {
  std::string_view key;
  std::string_view text;
};

constexpr Reason kReasons[] = {
    {"best", "la mejor, y tiene lugar"},
    {"emptiest", "la más vacía de las buenas (valen al menos el 70 % de la mejor, contando el camino)"},
    {"stays", "se queda donde entrenaba: no está mucho más llena que otra buena"},
    {"fair", "las buenas están llenas: la más vacía de las que valen la mitad"},
    {"draw", "todas llenas: sorteo según lo que rinde cada una"},
    {"none", "ninguna zona de entrenamiento a su alcance"},
    {"resort", "ninguna zona de entrenamiento le alcanza: la de más criaturas que puede enfrentar"},
    {"over", "su zona de entrenamiento pasó sus lugares: se muda a la más vacía de las buenas"},
    {"better", "su zona de entrenamiento se llenó: otra rinde al menos 1,5 veces más, con el viaje"},
    {"emptied", "su zona de entrenamiento no tiene presas hace rato: se va a otra"},
};

}  // namespace

// An unknown key comes back as the caller's own view, so it lives no longer than the caller's
// string.
std::string_view WhyText(std::string_view key) {
  for (const auto& reason : kReasons)
    if (reason.key == key) return reason.text;
  return key;
}

}  // namespace tarvik::botmind

namespace tarvik::json {
namespace {

Error notNote() { return Error(botmind::kNotNote, "not a note of the minds of bots"); }

// The numbers of an array form, at least `least` of them.
Result<std::vector<double>> numbers(Reader& r, const Value& v, size_t least) {
  TRY_VOID(r.Expect(v, Value::Kind::Array));
  // Only too few items fail; extra ones are read as numbers too and left to the caller.
  if (v.Items().size() < least) return Fail(notNote());
  std::vector<double> out;
  for (size_t i = 0; i < v.Items().size(); ++i) {
    r.PushIndex(i);
    TRY(const double d, r.Double(v.Items()[i]));
    r.Pop();
    out.push_back(d);
  }
  return out;
}

// The float truncated toward zero; one beyond the 64-bit range is no whole number at all.
Result<int64_t> whole(double d) {
  // The upper bound is 2^63, which a double holds exactly, unlike the largest int64_t; hence >=
  // above and < below. Converting a value outside the range would be undefined behaviour.
  if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return Fail(notNote());
  return int64_t(std::trunc(d));
}

// For values of zero or more this rounds to the nearest thousandth: 0.0456 becomes 45.6, then
// 46.1, is cut to 46 and gives 0.046.
double round3(double d) { return std::trunc(d * 1000 + 0.5) / 1000; }

}  // namespace

void Codec<botmind::Stack>::Write(Writer& w, const botmind::Stack& s) {
  w.BeginArray();
  w.String(s.Name);
  w.Int(s.Amount);
  w.EndArray();
}

// Reads its items one by one because numbers() would reject the name. Items after the second are
// ignored.
Result<void> Codec<botmind::Stack>::Read(Reader& r, const Value& v, botmind::Stack& into) {
  TRY_VOID(r.Expect(v, Value::Kind::Array));
  if (v.Items().size() < 2) return Fail(notNote());
  TRY_VOID(r.String(v.Items()[0], into.Name));
  TRY(into.Amount,
      r.Int(v.Items()[1], std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
  return {};
}

// Name and Map are not written; Notes::At restores them from the grounds.
void Codec<botmind::Option>::Write(Writer& w, const botmind::Option& o) {
  w.BeginArray();
  w.Int(o.Place);
  w.Int(o.ExpH);
  w.Double(o.Worth);
  w.Double(o.Risk);
  w.Int(o.Hunters);
  w.Double(o.Berths);
  // Good alone is 1, full alone 2, both 3; Read takes the bits apart again.
  w.Int((o.Good ? 1 : 0) + (o.Full ? 2 : 0));
  w.Double(o.Learned);
  w.Double(o.Walk);
  w.EndArray();
}

Result<void> Codec<botmind::Option>::Read(Reader& r, const Value& v, botmind::Option& into) {
  TRY(const auto n, numbers(r, v, 7));
  into = {};
  TRY(into.Place, whole(n[0]));
  TRY(into.ExpH, whole(n[1]));
  into.Worth = n[2];
  into.Risk = n[3];
  TRY(into.Hunters, whole(n[4]));
  into.Berths = n[5];
  TRY(const int64_t flags, whole(n[6]));
  into.Good = (flags & 1) != 0;
  into.Full = (flags & 2) != 0;
  // Learned and Walk come as a pair: an array of seven or eight items leaves both at 0.
  if (n.size() > 8) {
    into.Learned = n[7];
    into.Walk = n[8];
  }
  return {};
}

// The order here is the format, not that of the struct: FitExpH goes last, which lets Read accept
// arrays that end before it.
void Codec<botmind::Rank>::Write(Writer& w, const botmind::Rank& k) {
  w.BeginArray();
  w.Int(k.Place);
  w.Int(k.ExpH);
  w.Int(k.GoldH);
  for (const double d : {k.Risk, k.Berths, k.Fit, k.Reach, k.Chosen}) w.Double(round3(d));
  w.Int(k.FitExpH);
  w.EndArray();
}

Result<void> Codec<botmind::Rank>::Read(Reader& r, const Value& v, botmind::Rank& into) {
  TRY(const auto n, numbers(r, v, 8));
  // Clears what the target held, so FitExpH is 0 when the array has just eight items.
  into = {};
  TRY(into.Place, whole(n[0]));
  TRY(into.ExpH, whole(n[1]));
  TRY(into.GoldH, whole(n[2]));
  into.Risk = n[3];
  into.Berths = n[4];
  into.Fit = n[5];
  into.Reach = n[6];
  into.Chosen = n[7];
  if (n.size() > 8) {
    TRY(into.FitExpH, whole(n[8]));
  }
  return {};
}

}  // namespace tarvik::json
