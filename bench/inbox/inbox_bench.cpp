// How fast the play screen empties a full inbox: 1,024 queued messages of a busy town (moves,
// looks, chat, spawns, numbers over heads, sounds, notices, stats and ground changes) applied to
// the game by one Drain must take under a millisecond, so that a burst from the server never
// costs a frame. The messages come over a real link from a peer on an in-memory connection; each
// round waits until the receiver has filled the inbox, then times the drain alone.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "platform/net/pipe.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace {

using namespace tarvik;
using namespace tarvik::protocol;

constexpr int kRounds = 200;
constexpr double kGoalMs = 1.0;
constexpr uint32_t kSelf = 1;

// One inbox worth of what a crowded town sends, from a fixed seed.
std::vector<Message> TownBurst() {
  const Look look{56, 4, 2, 12, 3, kLookCriminal, 0};
  std::vector<Message> burst;
  uint32_t state = 11;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  while (burst.size() < clientcore::kInboxSize) {
    const uint32_t id = next() % 60 + 2;
    const auto x = uint16_t(next() % 90 + 5), y = uint16_t(next() % 90 + 5);
    switch (next() % 12) {
      case 0:
        burst.emplace_back(Spawn{id, "Guardia de Ullathorpe", x, y, 3, look, "<Legión>"});
        break;
      case 1:
        burst.emplace_back(Chat{id, kSpeak, "Ana", "¡Vendo espada larga, buen precio!"});
        break;
      case 2:
        burst.emplace_back(CharacterLook{id, 2, look});
        break;
      case 3:
        burst.emplace_back(Damage{id, next() % 300, 1});
        break;
      case 4:
        burst.emplace_back(Sound{uint16_t(next() % 200), x, y});
        break;
      case 5:
        burst.emplace_back(Notice{.Key = "see_item", .Name = "espada", .A = 2, .Speaker = id});
        break;
      case 6:
        burst.emplace_back(Stats{.Gold = int32_t(next() % 10000)});
        break;
      case 7:
        burst.emplace_back(Ground{.Items = {{.X = x, .Y = y, .Graphic = next() % 3}}});
        break;
      default:
        burst.emplace_back(CharacterMove{id, uint16_t(x), uint16_t(y)});
        break;
    }
  }
  return burst;
}

// The server's end: welcomes the link, then sends one burst each time it is asked to.
class Peer {
 public:
  explicit Peer(std::unique_ptr<transport::Conn> conn) : conn_(std::move(conn)) {
    thread_ = std::thread([this] { run(); });
  }
  ~Peer() {
    {
      std::scoped_lock lock(mu_);
      stop_ = true;
    }
    wake_.notify_one();
    conn_->Close();
    thread_.join();
  }
  void SendBurst() {
    {
      std::scoped_lock lock(mu_);
      ++asked_;
    }
    wake_.notify_one();
  }

 private:
  void run() {
    if (!conn_->Receive()) return;  // the Hello
    if (!conn_->Send({Welcome{}})) return;
    const std::vector<Message> burst = TownBurst();
    const std::vector<MessageRef> refs(burst.begin(), burst.end());
    for (int sent = 0;;) {
      std::unique_lock lock(mu_);
      wake_.wait(lock, [&] { return stop_ || asked_ > sent; });
      if (stop_) return;
      ++sent;
      lock.unlock();
      if (!conn_->Send(std::span(refs))) return;
    }
  }

  std::unique_ptr<transport::Conn> conn_;
  std::mutex mu_;
  std::condition_variable wake_;
  int asked_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

std::unique_ptr<clientcore::Game> Town() {
  clientcore::GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(grid::Grid::Sized(100, 100));
  auto game = std::make_unique<clientcore::Game>(std::move(content));
  Schema schema;
  schema.Inventory = 30;
  game->Use(schema);
  game->Apply(Message(EnterWorld{.ID = kSelf}));
  game->Apply(Message(ChangeMap{.Map = 1, .Name = "Ullathorpe"}));
  game->Apply(Message(Spawn{.ID = kSelf, .Name = "yo", .X = 50, .Y = 50, .Heading = 3}));
  return game;
}

}  // namespace

int main() {
  auto [client, server] = net::Pipe();
  Peer peer(transport::NewConn(std::move(server)));
  // Pings would only add noise to the timed drains.
  auto link = clientcore::Link::Greet(transport::NewConn(std::move(client)), {"bench", "hash"},
                                      {.PingEvery = 3600 * clock::kSecond});
  if (!link) {
    std::fprintf(stderr, "inbox bench: %s\n", link.error().Text().c_str());
    return 2;
  }
  auto game = Town();
  std::vector<double> ms;
  for (int round = 0; round < kRounds; ++round) {
    peer.SendBurst();
    const auto asked = std::chrono::steady_clock::now();
    while ((*link)->Queued() < clientcore::kInboxSize) {
      if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(10)) {
        std::fprintf(stderr, "inbox bench: the inbox never filled (%zu queued)\n", (*link)->Queued());
        return 2;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto start = std::chrono::steady_clock::now();
    (*link)->Drain(*game);
    const auto took = std::chrono::steady_clock::now() - start;
    ms.push_back(std::chrono::duration<double, std::milli>(took).count());
    for (int tick = 0; tick < 4; ++tick) game->Tick();
    game->TakeHeard();
  }
  std::ranges::sort(ms);
  const double median = ms[ms.size() / 2];
  const double worst = ms[ms.size() * 95 / 100];
  std::printf(
      "target inbox drain: %.3f ms median (95th percentile %.3f ms) for %zu messages, goal %.1f ms: %s\n",
      median, worst, clientcore::kInboxSize, kGoalMs, median < kGoalMs ? "holds" : "short");
  return median < kGoalMs ? 0 : 1;
}
