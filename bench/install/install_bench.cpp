// Installing a server's content of 5,000 files (300 MB) into an empty library: from its mirror
// over loopback HTTPS, and in chunks over the game connection, each against fetching and hashing
// the same bytes over one bare TLS connection; and a visit of a server once installed against
// reading its manifest alone over the same kind of connection.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/walk.h"
#include "model/base/base.h"
#include "model/stack/stack.h"
#include "online/install/session.h"
#include "online/resource/mirror.h"
#include "platform/net/tls.h"
#include "sample/artifacts/server.h"
#include "sample/standin/standin.h"
#include "sample/testca/authority.h"
#include "support/bases.h"
#include "wire/transport/dial.h"

namespace {

using namespace tarvik;
using bench::Must;

constexpr int kFiles = 5000;
// 61,440 bytes each, so 5,000 files come to 307,200,000 bytes.
constexpr size_t kFileBytes = 60 * 1024;  // 5,000 of them: 300 MB

// Made on the first call and shared by everything here; each user takes its own subfolder (served,
// server, mirrored, library, visited), so that emptying one leaves the others alone.
bench::ScratchFolder& scratch() {
  static bench::ScratchFolder made("install");
  return made;
}

// The served content, its stand-ins and the test authority, made once.
struct World {
  // Kept in memory with every file's bytes. It is what the servers are started from, what the bare
  // thread writes, and what the baseline reads its file sizes and order from.
  standin::Content content;
  int64_t bytes = 0;
  testca::Authority authority;
  std::unique_ptr<storestandin::FileServer> mirror;
  std::unique_ptr<standin::Server> server;  // no mirror named
  std::unique_ptr<standin::Server> mirrored;
  std::unique_ptr<net::Listener> bare;
  std::thread bareThread;
  clock::SystemWall wall;
};

// Reads each regular file under the base into memory, then opens the same folder as a stack to
// take the ID and hash that go with those files.
standin::Content contentOf(const files::Path& base) {
  standin::Content out;
  Must(files::Walk(base, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    if (entry.Type == files::FileType::kFile) out.Files.push_back({entry.Relative, *files::Read(entry.Full)});
    return files::WalkStep::kContinue;
  }));
  auto opened = stack::Open(*base::Load(base), {});
  Must(opened);
  out.Base = opened->ID();
  out.Hash = opened->Hash();
  return out;
}

// Built by whichever benchmark asks first. The World is allocated and not deleted, because the
// detached thread below goes on using it until the process ends.
World& world() {
  static World& made = *[] {
    auto* w = new World;
    testsupport::BaseBuilder builder(scratch().Root() / "served");
    builder.Content().File("client/main.lua", "print(1)");
    // Twice a file's size, so that a full file can be cut from any offset below kFileBytes: the
    // last one, 61,439, ends at byte 122,879 of 122,880.
    std::string block(kFileBytes * 2, '\0');
    // A fixed nonzero seed gives the same bytes on every run; from zero, these shifts and xors
    // would stay at zero.
    uint64_t state = 88172645463325252ull;
    for (char& c : block) state ^= state << 13, state ^= state >> 7, state ^= state << 17, c = char(state);
    for (int i = 0; i < kFiles; ++i) {
      // 13 shares no factor with 61,440, so the 5,000 offsets all differ and so do the slices.
      // File 4,726 starts at 61,438 and file 4,727 wraps to 11, as docs/d27/f04727.txt.
      builder.File(fmt::format("docs/d{:02}/f{:05}.txt", i % 50, i),
                   block.substr(size_t(i * 13) % kFileBytes, kFileBytes));
    }
    Must(builder.Build());
    w->content = contentOf(scratch().Root() / "served");
    for (const auto& file : w->content.Files) w->bytes += int64_t(file.Bytes.size());
    auto authority = testca::Make();
    Must(authority);
    w->authority = *authority;
    auto mirror = storestandin::FileServer::Start("127.0.0.1:0", w->authority.Server);
    Must(mirror);
    w->mirror = std::move(*mirror);
    // Files are stored under their content's hash, in a folder named by its first two hex digits.
    for (const auto& file : w->content.Files) {
      const std::string hex = resource::HexOf(resource::HashOf(file.Bytes));
      w->mirror->Put("files/" + hex.substr(0, 2) + "/" + hex, file.Bytes);
    }
    // Starts a server on the same content with a folder of its own; the two servers differ in the
    // mirror address they give.
    const auto start = [&](std::string mirrorURL, const char* folder) {
      standin::Options options;
      options.Folder = scratch().Root() / folder;
      options.Content = w->content;
      options.Content.ArtifactsURL = std::move(mirrorURL);
      auto server = standin::Server::Start(std::move(options), w->wall);
      Must(server);
      return std::move(*server);
    };
    w->server = start("", "server");
    w->mirrored = start(w->mirror->Url(), "mirrored");
    // The baseline's server: every content back to back on one TLS connection.
    auto bare = net::ListenTls("127.0.0.1:0", w->authority.Server);
    Must(bare);
    w->bare = std::move(*bare);
    // Takes one connection at a time and writes the whole content with nothing between files. A
    // failed write, as when the client leaves, drops that connection and waits for the next; a
    // failed Accept ends the thread.
    w->bareThread = std::thread([w] {
      while (auto stream = w->bare->Accept()) {
        for (const auto& file : w->content.Files) {
          if (!(*stream)->Write(file.Bytes)) break;
        }
      }
    });
    w->bareThread.detach();
    return w;
  }();
  return made;
}

// Resident memory from /proc/self/status ("VmRSS", "VmHWM"), in bytes; -1 where unknown.
int64_t residentOf(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::stoll(line.substr(field.size() + 1)) * 1024;
  }
  return -1;
}

// Restarts the peak of resident memory from what is resident now.
bool resetPeak() {
  // On Linux, writing 5 here sets VmHWM back to the current VmRSS. The flush makes the write
  // happen now, so that its failure shows in the result.
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  return bool(refs.flush());
}

// The largest growth of resident memory over one install from the mirror; -1 when not measured.
int64_t mirrorGrowth = -1;

install::Setup setupOf(const World& w) {
  http::ClientOptions options = resource::MirrorClientOptions(true);
  // The mirror's certificate comes from the test authority, so its root has to be added for the
  // HTTPS client to accept it.
  options.extraRoots = {w.authority.RootPem};
  return install::Setup{.Mirror = std::make_shared<http::Client>(options)};
}

// Dials nothing yet: each call of the returned function opens a new connection. Address and pin
// path are captured by value, so the function may outlive the arguments.
install::Dial dialTo(std::string address, files::Path pins) {
  return [address = std::move(address), pins = std::move(pins)]() -> Result<std::unique_ptr<resource::Conn>> {
    TRY(auto conn, transport::Dial(address, transport::PinFile{.Path = pins}));
    return resource::OverTransport(std::move(conn));
  };
}

void installFrom(benchmark::State& state, standin::Server& server, int64_t* growth) {
  World& w = world();
  const install::Setup setup = setupOf(w);
  for (auto _ : state) {
    // Emptying the library and reading the counters stay outside the measured time.
    state.PauseTiming();
    const install::Library lib{.Dir = scratch().Root() / "library"};
    std::filesystem::remove_all(lib.Dir);
    // The served content is already resident by now, so it counts in this starting figure and not
    // in the growth.
    const int64_t before = residentOf("VmRSS");
    // Without a reset, the peak could date from building the World, so growth is then not
    // recorded. A null growth skips the reset as well.
    const bool peaks = growth && before >= 0 && resetPeak();
    const int64_t accepted = w.mirror->Accepted();
    state.ResumeTiming();
    auto session = install::Session::Connect({}, dialTo(server.Address(), lib.Pins()), lib, setup);
    // Carries a failed connection on as a failed install, so one check below covers both.
    auto installed =
        session ? (*session)->Install({}, {}, {}) : Result<install::Installed>(Unexpected(session.error()));
    if (!installed) {
      state.SkipWithError(installed.error().Text().c_str());
      break;
    }
    if (const int64_t peak = residentOf("VmHWM"); peaks && peak >= 0) {
      *growth = std::max(*growth, peak - before);
      state.counters["growth_MiB"] = double(peak - before) / (1 << 20);
    }
    // Connections the mirror took for this install: each costs a TLS handshake.
    state.counters["connections"] = double(w.mirror->Accepted() - accepted);
  }
  bench::SetBytes(state, double(w.bytes));
}

void InstallFromMirror(benchmark::State& state) { installFrom(state, *world().mirrored, &mirrorGrowth); }
void InstallInChunks(benchmark::State& state) { installFrom(state, *world().server, nullptr); }

void FetchAndHashOverTls(benchmark::State& state) {
  World& w = world();
  std::vector<uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    net::TlsClientOptions tls{.check = [](auto) { return Result<void>{}; }};
    auto stream = net::DialTls(w.bare->Address(), tls, net::After(std::chrono::seconds(10)));
    if (!stream) {
      state.SkipWithError(stream.error().Text().c_str());
      break;
    }
    // The stream has no framing: the client relies on the server sending these files in this
    // order, and caps each read at what is left of the current file so that no byte of the next
    // enters its hash.
    for (const auto& file : w.content.Files) {
      crypto::Sha256 hasher;
      size_t left = file.Bytes.size();
      while (left > 0) {
        auto got = (*stream)->Read(std::span(buffer.data(), std::min(left, buffer.size())));
        // A read of zero bytes means the server closed before the file was complete.
        if (!got || *got == 0) {
          state.SkipWithError("the bare connection ended early");
          return;
        }
        hasher.Update(std::as_bytes(std::span(buffer.data(), *got)));
        left -= *got;
      }
      benchmark::DoNotOptimize(hasher.Finish());
    }
  }
  bench::SetBytes(state, double(w.bytes));
}

// A visit once installed, as the launcher makes it: the manifest, the installed check and the
// early files (the missing bytes are counted only for a content not installed).
void VisitInstalled(benchmark::State& state) {
  World& w = world();
  const install::Library lib{.Dir = scratch().Root() / "visited"};
  const install::Setup setup = setupOf(w);
  {
    // Untimed preparation, with its session closed before the loop. The library may call this
    // function several times to choose an iteration count; the folder is kept, so later calls find
    // it filled.
    auto session = install::Session::Connect({}, dialTo(w.server->Address(), lib.Pins()), lib, setup);
    Must(session);
    Must((*session)->Install({}, {}, {}));
    if ((*session)->Missing() != 0) {
      state.SkipWithError("the install left files missing");
      return;
    }
  }
  for (auto _ : state) {
    auto session = install::Session::Connect({}, dialTo(w.server->Address(), lib.Pins()), lib, setup);
    // The session must be tested first, since the other two conditions dereference it.
    if (!session || !(*session)->Installed().second || !(*session)->Early({}, {})) {
      state.SkipWithError("the visit failed");
      break;
    }
  }
}

void ReadManifestAlone(benchmark::State& state) {
  World& w = world();
  const files::Path pins = scratch().Root() / "visited" / "pins";
  for (auto _ : state) {
    // Connects anew each time, as a visit does, so both sides of the comparison pay for the
    // handshake.
    auto conn = dialTo(w.server->Address(), pins)();
    if (!conn || !resource::ReadManifest(**conn)) {
      state.SkipWithError("reading the manifest failed");
      break;
    }
  }
}

// Real time, because much of an install is waiting on the connection, which CPU time would miss.
// The fixed iteration count and the clock become part of the benchmark's name, which kTargets must
// repeat exactly.
BENCHMARK(InstallFromMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(InstallInChunks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(FetchAndHashOverTls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(VisitInstalled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadManifestAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

const bench::Target kTargets[] = {
    {.name = "install from the mirror",
     .measured = "InstallFromMirror/iterations:1/real_time",
     .baseline = "FetchAndHashOverTls/iterations:1/real_time",
     .goal = 0.5},
    {.name = "install in chunks",
     .measured = "InstallInChunks/iterations:1/real_time",
     .baseline = "FetchAndHashOverTls/iterations:1/real_time",
     .goal = 1.0 / 3},
    {.name = "visit once installed",
     .measured = "VisitInstalled/real_time",
     .baseline = "ReadManifestAlone/real_time",
     .goal = 0.5},
};

constexpr int64_t kGrowthGoal = int64_t(100) << 20;

}  // namespace

int main(int argc, char** argv) {
  // Has to come first: InstallFromMirror fills mirrorGrowth while it runs. If it is filtered out,
  // or the memory figures can't be read, the value stays -1 and the program fails.
  const int code = bench::RunBenchmarks(argc, argv, kTargets);
  if (mirrorGrowth < 0) {
    std::printf("target memory of the install from the mirror: not measured, goal under 100 MiB: short\n");
    return 1;
  }
  // Strictly under: a growth of exactly 104,857,600 bytes is short.
  const bool holds = mirrorGrowth < kGrowthGoal;
  std::printf(
      "target memory of the install from the mirror: %.1f MiB of growth at most, goal under 100 MiB: %s\n",
      double(mirrorGrowth) / (1 << 20), holds ? "holds" : "short");
  // Success needs both: a memory goal missed gives 1 even when the time targets hold.
  return holds ? code : 1;
}
