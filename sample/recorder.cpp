/*
 * Plays out a game of bots step by step and writes it as a recording. RecordBots checks the plan
 * and runs a Simulation, which lays out the grounds, places the bots on the maps and then advances
 * them all in fixed steps of time. Each block opens with a snapshot of every bot's view, and the
 * events after it carry only changes: moves, spawns, despawns, stats and note lines. The snapshot
 * and the events agree because both work from the same set of ids each bot has in sight. Chance
 * comes from one seeded source, so adding, dropping or reordering a roll changes all that follows.
 */
#include "sample/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "foundation/json/json.h"
#include "game/botmind/notes.h"
#include "game/recording/recording.h"
#include "sample/base.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/resources.h"
#include "wire/protocol/session.h"

namespace tarvik::sample {
namespace {

constexpr std::string_view kNames[] = {"Ana",  "Bruno", "Carla", "Dario", "Elena", "Fede", "Gala",  "Hugo",
                                       "Inés", "Joaco", "Leña",  "Maite", "Nico",  "Olga", "Pablo", "Quima"};
constexpr std::string_view kClasses[] = {"guerrero", "mago", "cazador", "clérigo"};
constexpr std::string_view kPrey[] = {"slime", "lobo", "cangrejo"};
constexpr std::string_view kGroundNames[] = {"Pradera", "Claro",       "Colina",
                                             "Playa",   "Bosquecillo", "Roquedal"};
// Used twice: makeGrounds plans one ground for every six bots, and pick() passes over a ground
// that already has six hunters.
constexpr int64_t kBerths = 6;
constexpr int64_t kRadius = 5;  // a ground's area reaches this far from its tile
constexpr int64_t kExpPerLevel = 120;

// A small deterministic random source, so that the same plan always writes the same file.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed * 6364136223846793005u + 1442695040888963407u) {}
  uint64_t Next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    // Drops the low 33 bits, which in a generator of this kind repeat after short cycles, and
    // leaves a number of 31 bits.
    return state_ >> 33;
  }
  // Gives 0 to n - 1. For n of zero or less it gives 0 and leaves the state as it was.
  int64_t Below(int64_t n) { return n <= 0 ? 0 : int64_t(Next() % uint64_t(n)); }

 private:
  uint64_t state_;
};

// A bot's state between steps. The field is an index into the plan's maps, while ground is a Place
// number that starts at 1.
struct Bot {
  uint32_t id = 0;
  std::string name;
  std::string cls;
  size_t field = 0;
  int64_t x = 0, y = 0;
  uint8_t heading = 3;
  int64_t level = 1, exp = 0, gold = 0, kills = 0;
  int64_t ground = 0;  // the Place it hunts at
  protocol::Look look;
  // The ids in sight after the last step. step() compares them with the new ones to tell who came
  // and who left.
  std::set<uint32_t> sees;
};

// Holds the whole game for a single Run(). Grounds come before bots, since each bot picks its
// first ground from them.
class Simulation {
 public:
  explicit Simulation(const BotsPlan& plan) : plan_(plan), dice_(plan.Seed) {}

  Result<std::string> Run() {
    makeGrounds();
    makeBots();
    // Sight must be filled before the first snapshot, which lists the others from it; otherwise
    // the first step would also announce everyone in view as a newcomer.
    for (auto& b : bots_) b.sees = seenBy(b);
    // The header carries the catalogue of grounds, so it can only be built after makeGrounds().
    RecordingWriter writer(header());
    std::vector<RecordedEvent> events;
    std::vector<RecordedFrame> frames;
    int64_t blockStart = 0;
    for (int64_t t = 0; t < plan_.Millis; t += plan_.StepMillis) {
      // The old block closes before this step runs, and the snapshot shows the bots as the
      // previous step left them. With the default lengths the blocks start at 0, 30000 and so on
      // to 270000.
      if (t == 0 || t - blockStart >= plan_.BlockMillis) {
        if (t != 0) TRY_VOID(writer.Block(blockStart, t, frames, events));
        blockStart = t;
        frames = snapshot();
        events.clear();
        // Every block repeats the minds, the board and the ranking: a snapshot of the notes
        // never reaches into earlier blocks.
        for (const auto& b : bots_) note(events, t, 'm', json::Encode(mind(b)));
        note(events, t, 'b', json::Encode(board()));
        note(events, t, 'r', json::Encode(ranking(t)));
      }
      step(t, events);
    }
    // The last block is still open when the loop ends, and it closes at the plan's end even if
    // that makes it shorter than the others.
    TRY_VOID(writer.Block(blockStart, plan_.Millis, frames, events));
    return writer.Finish(plan_.Millis);
  }

 private:
  bool free(const Field& f, int64_t x, int64_t y) const {
    // Bounds come first, so At is asked only about tiles inside the map. Other bots are not looked
    // at: several may share a tile.
    if (!f.Tiles->InBounds(x, y)) return false;
    const grid::Tile tile = f.Tiles->At(x, y);
    return !tile.Blocked && !f.Tiles->IsWater(tile);
  }
  // The free tile nearest to (x, y), searching outwards ring by ring.
  std::pair<int64_t, int64_t> nearestFree(const Field& f, int64_t x, int64_t y) const {
    // Ring r is the square outline r tiles away, scanned from its lowest x and y: around (10, 10)
    // the first tile tried after the centre is (9, 9). If nothing is free within 59 tiles, the
    // starting tile comes back as it is, free or not.
    for (int64_t r = 0; r < 60; ++r)
      for (int64_t dy = -r; dy <= r; ++dy)
        for (int64_t dx = -r; dx <= r; ++dx)
          if ((std::abs(dx) == r || std::abs(dy) == r) && free(f, x + dx, y + dy)) return {x + dx, y + dy};
    return {x, y};
  }

  // Enough grounds on each map for its bots to find room, laid out evenly over the map.
  void makeGrounds() {
    int64_t place = 1;
    for (size_t i = 0; i < plan_.Maps.size(); ++i) {
      const Field& f = plan_.Maps[i];
      // The share of map i, rounded up, to match the way makeBots deals bots out in turn. Twelve
      // bots on five maps give 3, 3, 2, 2 and 2.
      const int64_t bots =
          (plan_.Bots - int64_t(i) + int64_t(plan_.Maps.size()) - 1) / int64_t(plan_.Maps.size());
      // At least two grounds per map, so that a bot has another one to change to. Thirteen bots
      // need three, which fall into two columns and two rows.
      const int64_t count = std::max<int64_t>(2, (bots + kBerths - 1) / kBerths);
      const auto cols = int64_t(std::ceil(std::sqrt(double(count))));
      const int64_t rows = (count + cols - 1) / cols;
      const int64_t w = f.Tiles->Width(), h = f.Tiles->Height();
      for (int64_t k = 0; k < count; ++k) {
        // Aims at the middle of each cell of the layout: on a map 100 wide with two columns, x is
        // 25 and then 75. The ground then moves to the nearest free tile.
        const auto [x, y] =
            nearestFree(f, (2 * (k % cols) + 1) * w / (2 * cols), (2 * (k / cols) + 1) * h / (2 * rows));
        const auto prey = kPrey[size_t(place) % std::size(kPrey)];
        std::string name =
            std::string(kGroundNames[size_t(place - 1) % std::size(kGroundNames)]) + " de " + f.Name;
        // The six names repeat from place 7 on, so from there the number is added to keep them
        // apart.
        if (place > int64_t(std::size(kGroundNames))) name += " " + std::to_string(place);
        // Places count up from 1 across all maps in the order they are stored, so a ground is
        // found at index Place - 1. groundOf() and pick() rely on this. The area is 11 by 11
        // tiles, the same square inArea() tests.
        grounds_.push_back({.Place = place,
                            .Name = std::move(name),
                            .Map = f.Map,
                            .X = x,
                            .Y = y,
                            .Area = {x - kRadius, y - kRadius, 2 * kRadius + 1, 2 * kRadius + 1},
                            .Prey = {{std::string(prey), 4 + place % 5}}});
        ++place;
      }
    }
  }

  const botmind::Ground& groundOf(const Bot& b) const { return grounds_[size_t(b.ground - 1)]; }
  bool inArea(const Bot& b) const {
    const auto& g = groundOf(b);
    return std::abs(b.x - g.X) <= kRadius && std::abs(b.y - g.Y) <= kRadius;
  }

  void makeBots() {
    for (int64_t i = 0; i < plan_.Bots; ++i) {
      Bot b;
      b.id = uint32_t(1000 + i);
      b.name = std::string(kNames[size_t(i) % std::size(kNames)]);
      // The seventeenth bot is "Ana 2": the names start over and a number tells the rounds apart.
      if (i >= int64_t(std::size(kNames))) b.name += " " + std::to_string(i / int64_t(std::size(kNames)) + 1);
      b.cls = std::string(kClasses[size_t(i) % std::size(kClasses)]);
      b.field = size_t(i) % plan_.Maps.size();
      b.level = 1 + i % 8;
      b.look = plan_.Looks.empty() ? protocol::Look{} : plan_.Looks[size_t(i) % plan_.Looks.size()];
      // Never empty once makeGrounds() has run, since every map gets at least two grounds; the
      // index below depends on it.
      const auto choices = groundsOn(b.field);
      b.ground = choices[size_t(dice_.Below(int64_t(choices.size())))];
      const Field& f = plan_.Maps[b.field];
      const auto [x, y] =
          nearestFree(f, 1 + dice_.Below(f.Tiles->Width()), 1 + dice_.Below(f.Tiles->Height()));
      b.x = x;
      b.y = y;
      bots_.push_back(std::move(b));
    }
  }

  std::vector<int64_t> groundsOn(size_t field) const {
    std::vector<int64_t> out;
    for (const auto& g : grounds_)
      if (g.Map == plan_.Maps[field].Map) out.push_back(g.Place);
    return out;
  }

  // Same map and within the view on both axes, edges included, and never the bot itself. Sight is
  // mutual: if one bot sees another, it is seen by it.
  std::set<uint32_t> seenBy(const Bot& b) const {
    std::set<uint32_t> out;
    for (const auto& o : bots_)
      if (o.id != b.id && o.field == b.field && std::abs(o.x - b.x) <= plan_.ViewX &&
          std::abs(o.y - b.y) <= plan_.ViewY)
        out.insert(o.id);
    return out;
  }

  protocol::Spawn spawnOf(const Bot& b) const {
    return {.ID = b.id,
            .Name = b.name,
            .X = uint16_t(b.x),
            .Y = uint16_t(b.y),
            .Heading = b.heading,
            .Look = b.look};
  }

  // One frame per bot, complete enough to start watching at this block: its own id, the map,
  // itself, those in sight and its stats. It reads the stored sight instead of working it out
  // again, so the events that follow continue from exactly what the frame shows.
  std::vector<RecordedFrame> snapshot() const {
    std::vector<RecordedFrame> out;
    for (const auto& b : bots_) {
      const Field& f = plan_.Maps[b.field];
      RecordedFrame frame{b.id, b.name, {}};
      frame.Msgs.push_back(Wire(protocol::EnterWorld{b.id}));
      frame.Msgs.push_back(Wire(protocol::ChangeMap{.Map = uint16_t(f.Map),
                                                    .X = uint16_t(b.x),
                                                    .Y = uint16_t(b.y),
                                                    .Heading = b.heading,
                                                    .Name = f.Name,
                                                    .Music = uint16_t(f.Music)}));
      frame.Msgs.push_back(Wire(spawnOf(b)));
      for (const auto& o : bots_)
        if (b.sees.contains(o.id)) frame.Msgs.push_back(Wire(spawnOf(o)));
      frame.Msgs.push_back(Wire(statsOf(b)));
      frame.Msgs.push_back(
          Wire(protocol::Watch{.On = true, .Name = b.name, .About = aboutOf(b), .Doing = doingOf(b)}));
      out.push_back(std::move(frame));
    }
    return out;
  }

  // A bot's numbers as its own client is told them: whole health and the rest, its level's
  // experience and its gold.
  static protocol::Stats statsOf(const Bot& b) {
    const protocol::Gauge full{.Cur = 100, .Max = 100};
    // NextLevel is the same product hunt() compares with: 360 at level 3.
    return protocol::Stats{.Health = full,
                           .Mana = full,
                           .Stamina = full,
                           .Hunger = full,
                           .Thirst = full,
                           .Gold = int32_t(b.gold),
                           .Exp = int32_t(b.exp),
                           .NextLevel = int32_t(b.level * kExpPerLevel),
                           .Level = uint8_t(b.level)};
  }

  std::string aboutOf(const Bot& b) const { return b.cls + ", nivel " + std::to_string(b.level); }
  // The text follows the bot's position, so it turns from walking to hunting once the bot is
  // inside the area. Both the Watch message and the mind's goal use it.
  std::string doingOf(const Bot& b) const { return (inArea(b) ? "caza en " : "va a ") + groundOf(b).Name; }

  // One step of every bot: walking to its ground, or hunting there; what each viewer is told.
  void step(int64_t t, std::vector<RecordedEvent>& events) {
    std::vector<bool> moved(bots_.size(), false);
    for (size_t i = 0; i < bots_.size(); ++i) {
      Bot& b = bots_[i];
      const Field& f = plan_.Maps[b.field];
      const auto& g = groundOf(b);
      int64_t dx = 0, dy = 0;
      if (!inArea(b)) {
        // The sign of the distance on each axis: -1, 0 or 1.
        dx = (g.X > b.x) - (g.X < b.x);
        dy = (g.Y > b.y) - (g.Y < b.y);
        // One axis at a time, x before y, so a bot never steps diagonally. If neither way is open,
        // a random step may take it around the obstacle.
        if (dx != 0 && free(f, b.x + dx, b.y)) {
          dy = 0;
        } else if (dy != 0 && free(f, b.x, b.y + dy)) {
          dx = 0;
        } else {
          dx = dice_.Below(3) - 1;
          dy = dx == 0 ? dice_.Below(3) - 1 : 0;
        }
      } else if (dice_.Below(2) == 0) {
        dx = dice_.Below(3) - 1;
        dy = dx == 0 ? dice_.Below(3) - 1 : 0;
        hunt(b);
        // Only the bot's own watcher gets its stats: id 1000 becomes item 2001, while 2000 would
        // be the character itself.
        events.push_back({t, Wire(statsOf(b)), {uint64_t(b.id) << 1 | 1}});
      }
      // Random steps have not been tested yet, so the target tile is checked here for every kind
      // of step.
      if ((dx != 0 || dy != 0) && free(f, b.x + dx, b.y + dy)) {
        b.x += dx;
        b.y += dy;
        // Headings run 2 east, 4 west, 3 south and 1 north, with y growing southwards.
        b.heading = dx > 0 ? 2 : dx < 0 ? 4 : dy > 0 ? 3 : 1;
        moved[i] = true;
      }
    }
    for (size_t i = 0; i < bots_.size(); ++i) {
      Bot& b = bots_[i];
      if (moved[i])
        events.push_back({t,
                          Wire(protocol::CharacterMove{b.id, uint16_t(b.x), uint16_t(b.y)}),
                          {uint64_t(b.id) << 1 | 1}});
    }
    // What each character sees after the step: newcomers spawn, the gone despawn, and moves of
    // those that stayed in sight are told.
    std::map<uint32_t, std::vector<uint64_t>> spawnTo, moveTo, goneTo;
    // Runs after every bot has moved, so all viewers judge the same positions. The lists are keyed
    // by the bot seen and hold its viewers, which lets one message serve them all: when 1000 and
    // 1001 meet, the spawn of 1001 goes to item 2000 and that of 1000 to 2002.
    for (auto& viewer : bots_) {
      auto now = seenBy(viewer);
      for (const uint32_t id : now)
        (viewer.sees.contains(id) ? moveTo : spawnTo)[id].push_back(uint64_t(viewer.id) << 1);
      for (const uint32_t id : viewer.sees)
        if (!now.contains(id)) goneTo[id].push_back(uint64_t(viewer.id) << 1);
      viewer.sees = std::move(now);
    }
    for (size_t i = 0; i < bots_.size(); ++i) {
      const Bot& b = bots_[i];
      if (auto it = spawnTo.find(b.id); it != spawnTo.end())
        events.push_back({t, Wire(spawnOf(b)), it->second});
      // moveTo lists everyone who stayed in sight, moved or not, hence the second test. Newcomers
      // get no move, because their spawn already has the new position.
      if (auto it = moveTo.find(b.id); it != moveTo.end() && moved[i])
        events.push_back({t, Wire(protocol::CharacterMove{b.id, uint16_t(b.x), uint16_t(b.y)}), it->second});
      if (auto it = goneTo.find(b.id); it != goneTo.end())
        events.push_back({t, Wire(protocol::Despawn{b.id}), it->second});
    }
    // The notes: each bot's mind every 5 seconds and its pick every 20, in turn; the board every
    // 10 seconds and the ranking every 30.
    const int64_t stepNo = t / plan_.StepMillis;
    // Twenty steps at 250 ms. The floor of 1 keeps the remainders below from dividing by zero when
    // a step is longer than 5 seconds.
    const int64_t perFive = std::max<int64_t>(1, 5000 / plan_.StepMillis);
    for (auto& b : bots_) {
      // Adding the id spreads the notes over the steps: bot 1000 picks at step 40 and bot 1001 at
      // step 39. The pick comes before the mind, so that the mind noted in the same step already
      // shows the new goal.
      if ((stepNo + b.id) % (4 * perFive) == 0) pick(t, b, events);
      if ((stepNo + b.id) % perFive == 0) note(events, t, 'm', json::Encode(mind(b)));
    }
    // At time 0 the block's opening has just noted the board and the ranking, so they are not
    // repeated.
    if (t % 10000 == 0 && t > 0) note(events, t, 'b', json::Encode(board()));
    if (t % 30000 == 0 && t > 0) note(events, t, 'r', json::Encode(ranking(t)));
  }

  void hunt(Bot& b) {
    // From 1 up to 3, 4 or 5, depending on the ground: place 2 gives up to 5.
    const int64_t gained = 1 + dice_.Below(3 + groundOf(b).Place % 3);
    b.exp += gained;
    // Credited before any change of level, so it counts for the band the bot was in when it earned
    // it.
    earned_[{b.ground, botmind::BandOf(b.level)}] += gained;
    if (dice_.Below(8) == 0) {
      ++b.kills;
      b.gold += 5 + dice_.Below(20);
    }
    // The count starts again from 0 and any surplus is dropped: level 1 with 118 that gains 4
    // becomes level 2 with 0. At level 30 the level stays and only the count starts over.
    if (b.exp >= b.level * kExpPerLevel) {
      b.exp = 0;
      b.level = std::min<int64_t>(b.level + 1, 30);
    }
  }

  // Counts only bots already inside the area; those still on their way appear as Coming on the
  // board. A bot that asks about the ground it is hunting at counts itself.
  int64_t huntersAt(int64_t place) const {
    int64_t n = 0;
    for (const auto& b : bots_) n += b.ground == place && inArea(b);
    return n;
  }

  // Weighs the grounds of the bot's map and keeps or changes its own.
  void pick(int64_t t, Bot& b, std::vector<RecordedEvent>& events) {
    botmind::Pick p{.ID = b.id, .At = t};
    // Starting from its own ground means the bot stays there when every option is full.
    int64_t bestExp = -1, chosen = b.ground;
    for (const int64_t place : groundsOn(b.field)) {
      const auto& g = grounds_[size_t(place - 1)];
      const int64_t hunters = huntersAt(place);
      // Each hunter already there takes 40 off: place 2 with three hunters gives 600 + 300 - 120 =
      // 780.
      const int64_t expH = 600 + 150 * (place % 3) - 40 * hunters;
      // How much longer the way makes an hour there: one more for every 50 tiles to walk.
      const double walk = 1 + std::hypot(double(g.X - b.x), double(g.Y - b.y)) / 50;
      p.Options.push_back({.Place = place,
                           .ExpH = expH,
                           .Learned = 0.5,
                           .Walk = walk,
                           .Worth = double(expH) / walk,
                           .Risk = 0.02 * double(place),
                           .Hunters = hunters,
                           .Berths = double(kBerths),
                           .Full = hunters >= kBerths});
      // The choice goes by ExpH alone, and on a tie the first ground listed wins. Worth, which
      // counts the way, is only noted.
      if (hunters < kBerths && expH > bestExp) {
        bestExp = expH;
        chosen = place;
      }
    }
    // Each ground is worth its share of the best one's hour, the way counted.
    double best = 0;
    for (const auto& o : p.Options) best = std::max(best, o.Worth);
    // Needs the best of all options, hence a second pass. A ground of 780 at 25 tiles is worth 780
    // / 1.5 = 520; against a best of 650 that is 0.8, and so good.
    for (auto& o : p.Options) {
      o.Worth = best > 0 ? o.Worth / best : 0;
      o.Good = o.Worth >= 0.7;  // within 70 % of the best
    }
    p.Why = chosen == b.ground ? "stays" : "best";
    if (p.Options.size() > 1 &&
        std::all_of(p.Options.begin(), p.Options.end(), [](const auto& o) { return o.Full; }))
      p.Why = "draw";
    p.Chosen = chosen;
    // Takes effect at once: a bot that leaves a ground it was hunting at no longer counts there
    // for those that pick later in the same step.
    b.ground = chosen;
    note(events, t, 'p', json::Encode(p));
  }

  botmind::Mind mind(const Bot& b) const {
    const Field& f = plan_.Maps[b.field];
    const auto& g = groundOf(b);
    botmind::Mind m{.ID = b.id,
                    .Name = b.name,
                    .Class = b.cls,
                    .Race = "humano",
                    .Level = b.level,
                    .Exp = b.exp,
                    .Gold = b.gold,
                    .Map = f.Map,
                    .X = b.x,
                    .Y = b.y,
                    .Kills = b.kills};
    m.Goal = {.Kind = inArea(b) ? "hunt" : "walk",
              .Text = doingOf(b),
              .Map = g.Map,
              .X = g.X,
              .Y = g.Y,
              .Place = g.Place};
    if (b.id % 3 == 0) m.Vault = std::vector<botmind::Stack>{};
    // Replaces the empty vault when the id divides by both 3 and 5: bot 1005 has 4 potions, bot
    // 1002 an empty vault, and bot 1001 keeps the field as it starts.
    if (b.id % 5 == 0) m.Vault = std::vector<botmind::Stack>{{"poción roja", 3 + int64_t(b.id % 4)}};
    return m;
  }

  std::vector<botmind::Occupancy> board() const {
    std::vector<botmind::Occupancy> out;
    for (const auto& g : grounds_) {
      int64_t coming = 0;
      // Hunters and Coming together are all the bots that have this ground as their goal.
      for (const auto& b : bots_) coming += b.ground == g.Place && !inArea(b);
      out.push_back(
          {.Place = g.Place, .Hunters = huntersAt(g.Place), .Coming = coming, .Berths = double(kBerths)});
    }
    return out;
  }

  botmind::Ranking ranking(int64_t t) const {
    botmind::Ranking r{.GoodShare = 0.7};
    // Rates cover the whole game so far, not just the block. The floor of 1 ms avoids dividing by
    // zero at the start.
    const double hours = std::max(1.0, double(t)) / 3'600'000.0;
    for (int64_t band = 0; band < 3; ++band) {
      botmind::Band entry{.Low = band * 5 + 1, .High = band * 5 + 5, .From = 0, .At = t};
      for (const auto& b : bots_) entry.Bots += botmind::BandOf(b.level) == band;
      for (const auto& g : grounds_) {
        // A ground where the band has earned nothing has no entry and counts as 0, but it is still
        // listed.
        const auto it = earned_.find({g.Place, band});
        const int64_t exp = it == earned_.end() ? 0 : it->second;
        entry.Looks += exp > 0;
        // After 15 minutes, 50 experience gives an ExpH of 200, a FitExpH of 160 and a GoldH of
        // 20.
        entry.Ranking.push_back({.Place = g.Place,
                                 .ExpH = int64_t(double(exp) / hours),
                                 .FitExpH = int64_t(double(exp) / hours * 0.8),
                                 .GoldH = int64_t(double(exp) / hours / 10),
                                 .Risk = 0.02 * double(g.Place),
                                 .Berths = double(kBerths),
                                 .Fit = 0.8,
                                 .Reach = 1,
                                 .Chosen = double(huntersAt(g.Place))});
      }
      // Stable, so that grounds with equal rates keep their place order.
      std::stable_sort(entry.Ranking.begin(), entry.Ranking.end(),
                       [](const auto& a, const auto& b) { return a.ExpH > b.ExpH; });
      r.Bands.push_back(std::move(entry));
    }
    return r;
  }

  static void note(std::vector<RecordedEvent>& events, int64_t t, char kind,
                   const Result<std::string>& json) {
    // The kind is the first character of the line, with the JSON right after it, and item 0 marks
    // it as a note. A note that fails to encode is left out and the recording goes on.
    if (json) events.push_back({t, kind + *json, {0}});
  }

  std::string header() const {
    recording::Header h{.Format = 1,
                        .Base = plan_.Base,
                        .Hash = plan_.Hash,
                        .Protocol = 1,
                        .Seed = plan_.Seed,
                        .Args = {"--bots", std::to_string(plan_.Bots)},
                        .Program = "sampleworld",
                        .Every = plan_.StepMillis * 1'000'000};
    // The catalogue goes in as JSON text, with "null" in its place if it cannot be encoded.
    h.Notes.Text = json::Encode(botmind::Catalog{grounds_}).value_or("null");
    return json::Encode(h).value_or("{}");
  }

  // Held by reference: the plan, and the grids its maps point to, must outlive the simulation.
  const BotsPlan& plan_;
  Dice dice_;
  std::vector<botmind::Ground> grounds_;
  std::vector<Bot> bots_;
  std::map<std::pair<int64_t, int64_t>, int64_t> earned_;  // experience by ground and band
};

}  // namespace

Result<std::string> RecordBots(const BotsPlan& plan) {
  // Bots are dealt out by remainder over the number of maps, so there must be at least one.
  if (plan.Maps.empty()) return Fail("no maps for the bots");
  for (const auto& f : plan.Maps)
    if (!f.Tiles) return Fail("map {} has no tiles", f.Map);
  // A step of 0 would never advance the time, and step() divides by it.
  if (plan.StepMillis <= 0 || plan.BlockMillis <= 0) return Fail("the steps and blocks need a length");
  return Simulation(plan).Run();
}

// The plan points to the tiles inside the world, so the world must outlive it.
BotsPlan SamplePlan(const World& world) {
  BotsPlan plan;
  for (const auto& map : world.Maps)
    plan.Maps.push_back({map.Number, map.Server.Info.Name, map.Server.Info.Music, &map.Tiles});
  const auto& people = world.People;
  for (size_t i = 0; i < people.Clothes.size(); ++i) {
    // Takes the races in turn and alternates between the first two kinds of each; the last
    // remainder brings a race with a single kind back to it. With three races, clothes 5 get race
    // 2, kind 1. There must be a race whenever there are clothes.
    const auto& kind =
        people.Races[i % people.Races.size()][i % 2 % people.Races[i % people.Races.size()].size()];
    plan.Looks.push_back(
        {.Body = uint16_t(people.Clothes[i]),
         .Head = uint16_t(kind.FirstHead),
         .Weapon = uint16_t(people.Weapons.empty() ? 0 : people.Weapons[i % people.Weapons.size()])});
  }
  return plan;
}

}  // namespace tarvik::sample
