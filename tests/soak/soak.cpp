// The long run of the real client: the game process plays against the stand-in with a crowd of
// moving actors (bots over in-memory connections and wandering creatures), as a game master who
// ends by watching one of the bots live, and then the playback process plays a recording at
// speed 8 with the free camera sweeping the maps. Every 10 s it samples each process's resident
// memory and the statistics line the client writes with VEXAL_STATS (the heap's live bytes, the
// image cache against its budget, ticks that found the inbox full), then judges each phase after
// its warm-up. Started by tests/soak/run; the lengths come from the environment (seconds):
// SOAK_PLAY (1200, the last SOAK_WATCH of them watching, 300), SOAK_PLAYBACK (300), SOAK_WARMUP
// (120). SOAK_SERIES names a file that gets the series as tab-separated lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "foundation/files/file.h"
#include "platform/net/pipe.h"
#include "sample/recorder.h"
#include "tests/e2e/play_fixture.h"

namespace tarvik::e2e {
namespace {

using Clock = std::chrono::steady_clock;

int64_t setting(const char* name, int64_t fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::strtoll(value, nullptr, 10);
}

// Resident memory of a process from its status file, in bytes: in all, and the part mapped from
// files (the program's and its libraries' pages, which the system may drop and read again at any
// time, so that a fall there is none of the process's doing); none once it has gone.
struct Resident {
  int64_t All = 0, Files = 0;
};
std::optional<Resident> resident(int pid) {
  std::istringstream status(procText(std::filesystem::path("/proc") / std::to_string(pid) / "status"));
  const auto kib = [](const std::string& line) {
    return std::strtoll(line.c_str() + line.find(':') + 1, nullptr, 10) * 1024;
  };
  std::optional<int64_t> all;
  int64_t files = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) all = kib(line);
    if (line.starts_with("RssFile:")) files = kib(line);
  }
  if (!all) return std::nullopt;
  return Resident{.All = *all, .Files = files};
}

// The last statistics line of a log.
struct Stats {
  int64_t Heap = -1, Images = 0, Budget = 0, FullTicks = 0, Ticks = 0;
};
std::optional<Stats> lastStats(const files::Path& log) {
  const std::string text = files::Read(log).value_or("");
  const size_t at = text.rfind("stats: heap ");
  if (at == std::string::npos) return std::nullopt;
  static const std::regex line(
      R"(stats: heap (\d+|\?) B, images (\d+) of (\d+) B, inbox full (\d+) of (\d+) ticks)");
  std::smatch m;
  const std::string tail = text.substr(at, text.find('\n', at) - at);
  if (!std::regex_search(tail, m, line)) return std::nullopt;
  return Stats{.Heap = m[1] == "?" ? -1 : std::stoll(m[1]),
               .Images = std::stoll(m[2]),
               .Budget = std::stoll(m[3]),
               .FullTicks = std::stoll(m[4]),
               .Ticks = std::stoll(m[5])};
}

// The machine's load over the last minute, as the system reports it.
std::string load() {
  const std::string text = procText("/proc/loadavg");
  return text.substr(0, text.find(' '));
}

struct Sample {
  std::string Phase;
  int64_t Seconds = 0;                        // since the process started
  int64_t Resident = 0, Files = 0, Host = 0;  // Files: of Resident, the part mapped from files
  Stats Client;
};

// The bots: players over in-memory connections to the world, each stepping in a random
// heading about twice a second, whatever they are sent read and dropped.
class Crowd {
 public:
  Crowd(standin::Server& server, const crypto::KeyPair& issuer, int count) {
    for (int i = 1; i <= count; ++i) {
      auto [near, served] = net::Pipe();
      server.Serve(std::move(served));
      auto conn = transport::NewConn(std::move(near));
      const std::string account = fmt::format("bot{}", i), name = fmt::format("Bot{}", i);
      const std::string ticket = *identity::Issue(issuer.Private, account, name, kServerID,
                                                  server.KeyFingerprint(), std::chrono::system_clock::now());
      (void)conn->Send({protocol::Hello{.Version = protocol::kProtocolVersion, .Base = "sample"},
                        protocol::Authenticate{.Token = protocol::Bytes(ticket.begin(), ticket.end())},
                        protocol::Login{.Name = name}});
      transport::Conn* raw = conn.get();
      readers_.emplace_back([raw] {
        std::vector<std::byte> buffer(64 * 1024);
        for (;;) {
          auto n = raw->Raw().Read(buffer);
          if (!n || *n == 0) return;
        }
      });
      conns_.push_back(std::move(conn));
    }
    mover_ = std::thread([this] {
      std::mt19937 random(7);
      std::vector<Clock::time_point> next(conns_.size(), Clock::now());
      while (!stop_) {
        const auto now = Clock::now();
        for (size_t i = 0; i < conns_.size(); ++i) {
          if (now < next[i]) continue;
          const auto heading = static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 4)(random));
          (void)conns_[i]->Send({protocol::Move{.Heading = heading}});
          next[i] = now + std::chrono::milliseconds(std::uniform_int_distribution<int>(350, 650)(random));
        }
        std::this_thread::sleep_for(50ms);
      }
    });
  }
  ~Crowd() {
    stop_ = true;
    mover_.join();
    for (auto& conn : conns_) conn->Close();
    for (auto& reader : readers_) reader.join();
  }

 private:
  std::vector<std::unique_ptr<transport::Conn>> conns_;
  std::vector<std::thread> readers_;
  std::thread mover_;
  std::atomic<bool> stop_ = false;
};

// A creature once a second and tile, as the stand-in's own program does, but twice as often.
class Wandering {
 public:
  explicit Wandering(standin::Server& server)
      : thread_([this, &server] {
          while (!stop_) {
            server.Wander();
            std::this_thread::sleep_for(500ms);
          }
        }) {}
  ~Wandering() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// Keeps a key held for a while, then lets it go.
void hold(XDisplay& display, std::string_view key, std::chrono::milliseconds span) {
  display.Press(key);
  std::this_thread::sleep_for(span);
  display.Release(key);
}

// Spread of a series: (largest - smallest) / smallest, and its fitted rise per 10 minutes as a
// share of its mean (least squares over the sample times).
struct Spread {
  double Range = 0, Climb = 0;
};
Spread spreadOf(const std::vector<std::pair<double, double>>& points) {
  if (points.size() < 2) return {};
  double lo = points[0].second, hi = lo, sx = 0, sy = 0;
  for (const auto& [x, y] : points) {
    lo = std::min(lo, y);
    hi = std::max(hi, y);
    sx += x;
    sy += y;
  }
  const double n = static_cast<double>(points.size()), mx = sx / n, my = sy / n;
  double sxy = 0, sxx = 0;
  for (const auto& [x, y] : points) {
    sxy += (x - mx) * (y - my);
    sxx += (x - mx) * (x - mx);
  }
  const double slope = sxx > 0 ? sxy / sxx : 0;
  return {.Range = lo > 0 ? (hi - lo) / lo : 0, .Climb = my > 0 ? slope * 600 / my : 0};
}

class Soak : public PlayFromHandoff {
 protected:
  // Samples one process every 10 s until `until` or its end, calling `act` in between with the
  // seconds since it started; `phase`, which `act` may change, names each sample.
  void sample(const std::string& phase, int pid, const files::Path& log, Clock::time_point started,
              Clock::time_point until, const std::function<void(int64_t)>& act) {
    auto next = Clock::now();
    while (Clock::now() < until) {
      if (Clock::now() >= next) {
        const auto rss = resident(pid);
        if (!rss) {
          ADD_FAILURE() << phase << ": the client ended early\n" << said();
          return;
        }
        const int host = ChildWhere(pid, [](const std::filesystem::path&) { return true; });
        Sample s{.Phase = phase,
                 .Seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count(),
                 .Resident = rss->All,
                 .Files = rss->Files,
                 .Host = host ? resident(host).value_or(Resident{}).All : 0,
                 .Client = lastStats(log).value_or(Stats{})};
        fmt::print(
            "{:<9} {:>5} s  resident {:>7.1f} MiB (files {:.1f})  heap {:>7.1f} MiB  "
            "images {:>6.1f} of {:.0f} MiB  inbox full {} of {} ticks  host {:.1f} MiB  load {}\n",
            s.Phase, s.Seconds, s.Resident / 1048576.0, s.Files / 1048576.0, s.Client.Heap / 1048576.0,
            s.Client.Images / 1048576.0, s.Client.Budget / 1048576.0, s.Client.FullTicks, s.Client.Ticks,
            s.Host / 1048576.0, load());
        std::fflush(stdout);
        samples_.push_back(std::move(s));
        next += 10s;
      }
      act(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count());
    }
  }

  // Judges the samples of a phase taken after the warm-up; false when it fails.
  bool judge(std::string_view phase, int64_t from, int64_t to) {
    std::vector<std::pair<double, double>> rss, heap;
    const Sample* last = nullptr;
    bool images = true;
    for (const Sample& s : samples_) {
      if (s.Phase != phase) continue;
      last = &s;
      if (s.Client.Images > s.Client.Budget || s.Client.Budget <= 0) images = false;
      if (s.Seconds < from || s.Seconds > to) continue;
      rss.emplace_back(s.Seconds, s.Resident);
      if (s.Client.Heap >= 0) heap.emplace_back(s.Seconds, s.Client.Heap);
    }
    if (!last || rss.size() < 3 || heap.size() < 3) {
      fmt::print("{}: too few samples after the warm-up ({} with the heap)\n", phase, heap.size());
      return false;
    }
    const Spread r = spreadOf(rss), h = spreadOf(heap);
    const bool flat = r.Range <= 0.05 && h.Range <= 0.05;
    const bool level = r.Climb < 0.01 && h.Climb < 0.01;
    const bool inbox = last->Client.FullTicks == 0;
    const bool ok = flat && level && images && inbox;
    fmt::print(
        "{} ({}-{} s, {} samples): resident spread {:.2f}%, climb {:+.2f}% per 10 min; heap spread {:.2f}%, "
        "climb {:+.2f}% per 10 min; images within budget: {}; ticks with the inbox full: {} of {}: {}\n",
        phase, from, to, rss.size(), r.Range * 100, r.Climb * 100, h.Range * 100, h.Climb * 100,
        images ? "yes" : "no", last->Client.FullTicks, last->Client.Ticks, ok ? "PASS" : "FAIL");
    return ok;
  }

  void writeSeries() const {
    const char* path = std::getenv("SOAK_SERIES");
    if (path == nullptr || *path == '\0') return;
    std::ofstream out(path);
    out << "phase\tseconds\tresident\theap\timages\tbudget\tinbox_full_ticks\tticks\thost_resident\t"
           "resident_files\n";
    for (const Sample& s : samples_) {
      out << s.Phase << '\t' << s.Seconds << '\t' << s.Resident << '\t' << s.Client.Heap << '\t'
          << s.Client.Images << '\t' << s.Client.Budget << '\t' << s.Client.FullTicks << '\t'
          << s.Client.Ticks << '\t' << s.Host << '\t' << s.Files << '\n';
    }
  }

  std::vector<Sample> samples_;
};

constexpr int kBots = 40;
constexpr int kActors = 200;

TEST_F(Soak, PlaysWatchesAndPlaysBackWithoutClimbing) {
  const int64_t play = setting("SOAK_PLAY", 1200), watch = std::min(setting("SOAK_WATCH", 300), play);
  const int64_t playback = setting("SOAK_PLAYBACK", 300), warmup = setting("SOAK_WARMUP", 120);
  ASSERT_EQ(setenv("VEXAL_STATS", "1", 1), 0);

  // The crowd: the bots' accounts, and wandering creatures around the start up to 200 movers.
  int creatures = 0;
  serve({"ana"}, false, [&](standin::Options& o) {
    for (int i = 1; i <= kBots; ++i) o.Accounts[fmt::format("bot{}", i)] = {fmt::format("Bot{}", i)};
    std::vector<uint16_t> kinds;
    for (const auto& kind : o.Scenery.Creatures)
      if (kind.Wanders) kinds.push_back(kind.Number);
    ASSERT_FALSE(kinds.empty());
    std::set<std::pair<int, int>> taken;
    for (const auto& c : o.Scenery.Standing) {
      taken.emplace(c.X, c.Y);
      const auto* kind = o.Scenery.Creature(c.Kind);
      creatures += kind && kind->Wanders;
    }
    std::mt19937 random(3);
    std::uniform_int_distribution<int> around(-24, 24);
    for (int tries = 0; creatures < kActors - kBots && tries < 100000; ++tries) {
      const int x = o.Start.X + around(random), y = o.Start.Y + around(random);
      if (x < 1 || y < 1 || x >= o.MapSize || y >= o.MapSize) continue;
      if (o.Scenery.BlockedAt(uint16_t(x), uint16_t(y)) || !taken.emplace(x, y).second) continue;
      if (std::abs(x - o.Start.X) <= 2 && std::abs(y - o.Start.Y) <= 2) continue;  // room to step off
      o.Scenery.Standing.push_back(
          {.Kind = kinds[size_t(creatures) % kinds.size()], .X = uint16_t(x), .Y = uint16_t(y)});
      ++creatures;
    }
  });
  ASSERT_TRUE(server_);
  ASSERT_EQ(creatures + kBots, kActors);
  std::optional<Crowd> crowd(std::in_place, *server_, issuer_, kBots);
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(kBots, 30s));
  std::optional<Wandering> wandering(std::in_place, *server_);

  // Ana plays, walking a square around the start, and for the last minutes watches a bot.
  const auto started = Clock::now();
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(kBots + 1, 60s)) << said();
  std::this_thread::sleep_for(2s);
  display_->MoveTo(640, 360);
  const int pid = child_->Pid();
  const std::vector<std::string_view> walk = {"Right", "Down", "Left", "Up"};
  size_t step = 0;
  std::string phase = "play";
  sample(phase, pid, root() / "config" / "game.log", started, started + std::chrono::seconds(play),
         [&](int64_t seconds) {
           if (seconds < play - watch) {
             hold(*display_, walk[step++ % walk.size()], 1500ms);
             return;
           }
           if (phase != "watch") {
             phase = "watch";
             display_->Tap("Return");
             display_->Type("/espectar Bot7");
             display_->Tap("Return");
             fmt::print("play: watching Bot7 from {} s\n", seconds);
           }
           std::this_thread::sleep_for(500ms);
         });
  const auto commands = server_->ReceivedOf<protocol::Command>();
  EXPECT_TRUE(std::ranges::any_of(commands, [](const auto& c) { return c.Text == "espectar Bot7"; }))
      << "the game master asked to watch";
  keepScreen("soak-watching");
  child_->Kill();
  child_.reset();
  wandering.reset();
  crowd.reset();

  // The playback: a recording long enough for the whole phase at speed 8.
  const sample::World world = sample::MakeWorld();
  sample::BotsPlan plan = sample::SamplePlan(world);
  plan.Millis = (playback * 8 + 300) * 1000;
  auto bytes = sample::RecordBots(plan);
  ASSERT_TRUE(bytes) << bytes.error().Text();
  ASSERT_TRUE(files::WriteReplace(root() / "bots.skrec", *bytes));
  const files::Path prefs = root() / "watch" / "options.json";
  ASSERT_TRUE(files::MakeFolders(prefs.parent_path()));
  const auto begun = Clock::now();
  auto child =
      os::Child::Start({.program = SKARNCLIENT,
                        .args = {"--playback", files::ToUtf8(root() / "bots.skrec"), "--base",
                                 files::ToUtf8(root() / "base"), "--prefs", files::ToUtf8(prefs), "--mute"},
                        .output = os::Redirect::AppendTo(files::ToUtf8(root() / "out")),
                        .error = os::Redirect::AppendTo(files::ToUtf8(root() / "err"))});
  ASSERT_TRUE(child) << child.error().Text();
  child_.emplace(std::move(*child));
  std::this_thread::sleep_for(5s);
  display_->MoveTo(640, 360);
  for (int i = 0; i < 3; ++i) {
    display_->Tap("bracketright");
    std::this_thread::sleep_for(300ms);
  }
  display_->Tap("f");
  const std::vector<std::string_view> sweep = {"Right", "Down", "Left", "Up"};
  size_t swept = 0;
  phase = "playback";
  sample(phase, child_->Pid(), prefs.parent_path() / "client.log", begun,
         begun + std::chrono::seconds(playback), [&](int64_t) {
           hold(*display_, sweep[swept % sweep.size()], 2000ms);
           if (++swept % 8 == 0) display_->Tap("Next");  // another map
         });
  keepScreen("soak-playback");
  child_->Kill();
  child_.reset();
  writeSeries();

  // Each phase after its warm-up; watching starts views of its own, so it is judged apart.
  bool ok = judge("play", warmup, play - watch);
  ok = judge("watch", play - watch + std::min<int64_t>(warmup, watch / 2), play) && ok;
  ok = judge("playback", warmup, playback) && ok;
  fmt::print("soak: {}\n", ok ? "PASS" : "FAIL");
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace tarvik::e2e
