// The studio's carrier over a real TLS link to the stand-in: a 12 MiB request (1,024 parts) and
// a 12 MiB reply (1,025 parts, 1,024 of them pulled), each against the same parts sent and
// received by a bare loop on the same link, so that what is measured is the carrier alone.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>

#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "creator/studio/remote.h"
#include "foundation/crypto/ed25519.h"
#include "foundation/files/file.h"
#include "game/clientcore/link.h"
#include "sample/standin/standin.h"
#include "wire/identity/identity.h"
#include "wire/transport/dial.h"

namespace {

using namespace tarvik;
using bench::Must;
using protocol::StudioCall;
using protocol::StudioReply;

constexpr size_t kBytes = studio::kMaxRequestBytes;

// Must sees the result before it is dereferenced, and the value is moved out, which lets it carry
// types that cannot be copied, such as the unique_ptr of the server.
template <class T>
T take(Result<T> result) {
  Must(result);
  return std::move(*result);
}

bench::ScratchFolder& scratch() {
  static bench::ScratchFolder made("remote");
  return made;
}

// The request text of exactly 12 MiB: a check of a long document, answered in one part.
const std::string& longRequest() {
  // The filler takes what head and tail leave over, so the whole text is kBytes long. The letter a
  // needs no escaping in JSON, so one character stays one byte.
  static const std::string text = [] {
    const std::string head = R"({"op":"check","path":"docs/largo.txt","content":")", tail = R"("})";
    return head + std::string(kBytes - head.size() - tail.size(), 'a') + tail;
  }();
  return text;
}

// Asks for a reply of 12 MiB of content.
const std::string kLongReply = fmt::format(R"({{"op":"echo","limit":{}}})", kBytes);

// Everything both ways of calling share: one server, one link and one carrier. The mutex guards
// bare and inbox, which the link's handler and the benchmark's thread both touch.
struct World {
  clock::SystemWall wall;
  clock::SystemMonotonic clock;
  crypto::KeyPair issuer = *crypto::GenerateKeyPair();
  std::unique_ptr<standin::Server> server;
  std::unique_ptr<clientcore::Link> link;
  studio::Remote remote;
  // The bare loop's inbox, used while the carrier is not.
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<StudioReply> inbox;
  bool bare = false;
  // Raised before use, so the first bare call has ID 1,000,001. Only the calling thread uses it,
  // hence no lock.
  uint32_t bareID = 1'000'000;
};

// Built once and never deleted: the callbacks below keep plain pointers to the World and its link,
// and these stay valid until the process ends.
World& shared() {
  static World& made = *[] {
    auto* w = new World;
    const auto base = scratch().Root() / "base";
    std::filesystem::create_directories(base);
    Must(files::WriteReplace(base / "base.toml", "id = \"bench\"\n"));
    standin::Options options;
    options.Folder = scratch().Root() / "server";
    options.Issuer = w->issuer.Public;
    options.Content = {.Base = "bench", .Hash = "bench"};
    options.Accounts = {{"gm", {"Gm"}}};
    options.GameMasters = {"gm"};
    options.Studio = true;
    options.Editing = {.Base = base, .State = scratch().Root() / "state"};
    w->server = take(standin::Server::Start(std::move(options), w->wall));
    auto conn =
        take(transport::Dial(w->server->Address(), transport::PinFile{.Path = scratch().Root() / "pins"}));
    // Base and hash repeat what the server was given as its content above; change them together.
    w->link = take(clientcore::Link::Greet(std::move(conn), {.Base = "bench", .Hash = "bench"}));
    const auto issued =
        std::chrono::system_clock::time_point(std::chrono::nanoseconds(w->wall.Now().UnixNanos));
    // Signed with the private half of the key whose public half the server got as Issuer. The
    // account gm is also the one listed in Accounts and GameMasters, and the issue time comes from
    // the same wall clock the server runs on.
    Must(w->link->Authenticate(take(
        identity::Issue(w->issuer.Private, "gm", "Gm", "standin", w->server->KeyFingerprint(), issued))));
    w->remote.Send = [link = w->link.get()](protocol::MessageRef m) { return link->Send(m); };
    // Each studio reply goes to exactly one reader, chosen by bare: the inbox or the carrier. The
    // part is copied into the inbox because the message is only borrowed here. The lock ends
    // before deliver, so the carrier's handler never runs under this mutex.
    w->link->OnStudio([w, deliver = w->remote.Handler()](const protocol::Message& m) {
      const auto* part = m.As<StudioReply>();
      if (part == nullptr) return;
      {
        std::lock_guard lock(w->mutex);
        if (w->bare) {
          w->inbox.push_back(*part);
          w->arrived.notify_all();
          return;
        }
      }
      deliver(*part);
    });
    return w;
  }();
  return made;
}

// Blocks without a time limit. The predicate is checked before sleeping, so a part that came in
// before the wait began is not missed.
StudioReply receive(World& w) {
  std::unique_lock lock(w.mutex);
  w.arrived.wait(lock, [&] { return !w.inbox.empty(); });
  StudioReply part = std::move(w.inbox.front());
  w.inbox.pop_front();
  return part;
}

// The same messages as a call, without the carrier: every part sent, the reply's first part
// awaited, every later one pulled and awaited.
size_t bareCall(World& w, std::string_view data) {
  const uint32_t id = ++w.bareID;
  // The end is tested after sending, so even empty data goes out as one part with More false. Data
  // of two and a half parts gives sizes of one, one and a half, with More true, true, false.
  for (size_t at = 0, part = 0;; ++part) {
    const size_t size = std::min(protocol::kStudioPartBytes, data.size() - at);
    StudioCall call{.ID = id, .Part = uint16_t(part), .More = at + size < data.size()};
    call.Data.assign(reinterpret_cast<const uint8_t*>(data.data()) + at,
                     reinterpret_cast<const uint8_t*>(data.data()) + at + size);
    Must(w.link->Send(call));
    at += size;
    if (at >= data.size()) break;
  }
  std::string reply;
  const auto keep = [&](const StudioReply& part) {
    reply.append(reinterpret_cast<const char*>(part.Data.data()), part.Data.size());
  };
  const StudioReply first = receive(w);
  keep(first);
  // Part 0 came unasked, so pulling starts at 1: 1,025 parts mean 1,024 fetches, and a reply of
  // one part means none. Each part is awaited before the next is asked for, which keeps the text
  // in order without looking at part numbers.
  for (uint16_t j = 1; j < first.Parts; ++j) {
    Must(w.link->Send(StudioCall{.ID = id, .Part = j, .Fetch = true}));
    keep(receive(w));
  }
  return reply.size();
}

// bare must be false before the first call; otherwise the handler would put the replies in the
// inbox and the call would wait in vain for its 60 seconds. Each call gets a fresh time limit.
void throughRemote(benchmark::State& state, const std::string& request, size_t bytes) {
  World& w = shared();
  {
    std::lock_guard lock(w.mutex);
    w.bare = false;
  }
  for (auto _ : state) {
    auto reply = w.remote.Call(tasks::StopToken().WithTimeout(w.clock, 60 * clock::kSecond), request);
    if (!reply) {
      state.SkipWithError(reply.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(reply->size());
  }
  bench::SetBytes(state, double(bytes));
}

// Sets the switch itself rather than relying on the order in which benchmarks run. bareCall takes
// every reply it asks for, so the inbox is empty again after each round.
void bareLoop(benchmark::State& state, const std::string& request, size_t bytes) {
  World& w = shared();
  {
    std::lock_guard lock(w.mutex);
    w.bare = true;
  }
  for (auto _ : state) benchmark::DoNotOptimize(bareCall(w, request));
  bench::SetBytes(state, double(bytes));
}

void RequestThroughRemote(benchmark::State& state) { throughRemote(state, longRequest(), kBytes); }
void RequestByBareLoop(benchmark::State& state) { bareLoop(state, longRequest(), kBytes); }
void ReplyThroughRemote(benchmark::State& state) { throughRemote(state, kLongReply, kBytes); }
void ReplyByBareLoop(benchmark::State& state) { bareLoop(state, kLongReply, kBytes); }

// Real time, because much of a call is spent waiting for the link, which the calling thread's CPU
// time would not show. It also adds the /real_time that the target names contain.
BENCHMARK(RequestThroughRemote)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RequestByBareLoop)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyThroughRemote)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyByBareLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

const bench::Target kTargets[] = {
    {.name = "a 12 MiB request through the studio carrier",
     .measured = "RequestThroughRemote/real_time",
     .baseline = "RequestByBareLoop/real_time",
     .goal = 1 / 1.25},
    {.name = "a 12 MiB reply through the studio carrier",
     .measured = "ReplyThroughRemote/real_time",
     .baseline = "ReplyByBareLoop/real_time",
     .goal = 1 / 1.25},
};

}  // namespace

// Server, link and login are set up before any benchmark is chosen or run, so a failure there
// shows at once.
int main(int argc, char** argv) {
  shared();
  return bench::RunBenchmarks(argc, argv, kTargets);
}
