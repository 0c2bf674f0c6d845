// Tool calls through the real relay (this program started again in its studio-mcp mode, the code
// the game process's own relay mode runs) to a tool bridge host in this process: a call that does
// nothing, timed one by one as the median of 1,000 in a row, beside a bare local-socket echo of
// the same lines; and a call answering a 2 MiB picture beside base64-encoding it and copying the
// text through a bare local socket.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/support/target.h"
#include "creator/bridge/host.h"
#include "creator/bridge/lines.h"
#include "creator/bridge/relay.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/text/encoding.h"
#include "platform/net/dial.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"

namespace {

using namespace tarvik;
using Clock = std::chrono::steady_clock;

constexpr int kCallsInARow = 1000;
constexpr size_t kPicture = 2 * 1024 * 1024;
constexpr size_t kLongest = 8 * 1024 * 1024;

template <class T>
T check(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().Text());
  return std::move(*result);
}

void check(Result<void> result) {
  if (!result) throw std::runtime_error(result.error().Text());
}

const std::vector<uint8_t>& picture() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out(kPicture);
    std::mt19937 random(7);
    for (uint8_t& b : out) b = uint8_t(random());
    return out;
  }();
  return bytes;
}

std::string noOpCall(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"nada","arguments":{}}})" + "\n";
}

// A host with the two tools and a relay process joined to it, spoken to over the relay's pipes.
class Relayed {
 public:
  Relayed() {
    host_ = check(bridge::Host::Open(
        {{.Name = "nada",
          .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>(""); }},
         {.Name = "imagen",
          .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>(""); },
          .Show =
              [](const tasks::StopToken&, std::string_view) {
                return Result<std::vector<studio::Content>>(
                    std::vector<studio::Content>{{.Image = picture(), .MIME = "image/png"}});
              }}}));
    std::vector<std::string> env =
        os::WithVariable(os::Environment(), bridge::kSocketSetting, host_->Socket());
    env = os::WithVariable(std::move(env), bridge::kTokenSetting, host_->Token());
    child_ = std::make_unique<os::Child>(check(os::Child::Start({.program = check(os::ExecutablePath()),
                                                                 .args = {"studio-mcp"},
                                                                 .environment = std::move(env),
                                                                 .input = os::Redirect::Pipe(),
                                                                 .output = os::Redirect::Pipe(),
                                                                 .error = os::Redirect::Inherit()})));
    in_ = child_->TakeInput();
    out_ = child_->TakeOutput();
    lines_ = std::make_unique<bridge::Lines>(*out_, kLongest);
  }
  ~Relayed() {
    in_->Close();
    (void)child_->Wait();
    (void)host_->Close();
  }
  std::string ask(const std::string& line) {
    check(in_->Write(line));
    return check(lines_->Next());
  }

 private:
  std::unique_ptr<bridge::Host> host_;
  std::unique_ptr<os::Child> child_;
  std::unique_ptr<net::Stream> in_, out_;
  std::unique_ptr<bridge::Lines> lines_;
};

// A bare local socket: what the client writes, a thread reads line by line; `echo` sends each
// line back, otherwise each line read is only counted.
class Bare {
 public:
  explicit Bare(bool echo) : echo_(echo) {
    folder_ = check(files::MakeTempFolder(files::FromUtf8(os::TempFolder()), "bench-bridge-*"));
    const std::string path = files::ToUtf8(folder_ / "s");
    listener_ = check(net::ListenLocal(path));
    server_ = std::thread([this] {
      auto accepted = listener_->Accept();
      if (!accepted) return;
      std::unique_ptr<net::Stream> peer = std::move(*accepted);
      bridge::Lines lines(*peer, kLongest);
      for (auto line = lines.Next(); line; line = lines.Next()) {
        if (echo_) {
          if (!peer->Write(*line + "\n")) return;
          continue;
        }
        const std::lock_guard lock(mutex_);
        ++received_;
        arrived_.notify_all();
      }
    });
    client_ = check(net::DialLocal(path, net::After(std::chrono::seconds(5))));
    lines_ = std::make_unique<bridge::Lines>(*client_, kLongest);
  }
  ~Bare() {
    client_->Close();
    listener_->Close();
    server_.join();
    (void)files::RemoveAll(folder_);
  }
  std::string ask(const std::string& line) {
    check(client_->Write(line));
    return check(lines_->Next());
  }
  // Sends one line and waits until the other side has read all of it.
  void copy(const std::string& line) {
    std::unique_lock lock(mutex_);
    const int64_t before = received_;
    lock.unlock();
    check(client_->Write(line));
    lock.lock();
    arrived_.wait(lock, [&] { return received_ > before; });
  }

 private:
  bool echo_;
  files::Path folder_;
  std::unique_ptr<net::Listener> listener_;
  std::thread server_;
  std::unique_ptr<net::Stream> client_;
  std::unique_ptr<bridge::Lines> lines_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  int64_t received_ = 0;
};

void checkReply(const std::string& reply) {
  if (reply.empty() || reply.back() != '}') throw std::runtime_error("no reply: " + reply.substr(0, 200));
}

// Each iteration: 1,000 calls in a row, timed one by one; the iteration's time is their median.
template <class Ask>
void medianOfARow(benchmark::State& state, Ask ask) {
  std::vector<double> times(kCallsInARow);
  int id = 0;
  for (auto _ : state) {
    for (double& time : times) {
      const auto started = Clock::now();
      const std::string reply = ask(noOpCall(++id));
      checkReply(reply);
      time = std::chrono::duration<double>(Clock::now() - started).count();
    }
    std::nth_element(times.begin(), times.begin() + kCallsInARow / 2, times.end());
    state.SetIterationTime(times[kCallsInARow / 2]);
  }
}

void RelayNoOpCall(benchmark::State& state) {
  Relayed relayed;
  medianOfARow(state, [&](const std::string& line) { return relayed.ask(line); });
}

void BareEcho(benchmark::State& state) {
  Bare bare(true);
  medianOfARow(state, [&](const std::string& line) { return bare.ask(line); });
}

void RelayPictureCall(benchmark::State& state) {
  Relayed relayed;
  const std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"imagen"}})"
                           "\n";
  for (auto _ : state) {
    const std::string reply = relayed.ask(line);
    if (reply.size() < kPicture * 4 / 3) throw std::runtime_error("the picture did not come back");
    benchmark::DoNotOptimize(reply.data());
  }
  bench::SetBytes(state, double(kPicture));
}

void Base64AndBareCopy(benchmark::State& state) {
  Bare bare(false);
  for (auto _ : state) {
    std::string text = text::Base64(std::as_bytes(std::span(picture())));
    text += '\n';
    bare.copy(text);
  }
  bench::SetBytes(state, double(kPicture));
}

BENCHMARK(RelayNoOpCall)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);
BENCHMARK(BareEcho)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);
// A picture's time swings with what else the machine runs, more than a short call's: nine runs
// each steady the medians.
BENCHMARK(RelayPictureCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);
BENCHMARK(Base64AndBareCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);

const bench::Target kTargets[] = {
    {.name = "a no-op tool call through the relay, median of 1,000 in a row, within 0.5 ms",
     .measured = "RelayNoOpCall/iterations:3/manual_time",
     .baseline = "BareEcho/iterations:3/manual_time",
     .goal = 0,
     .within = 0.0005},
    {.name = "a tool call answering a 2 MiB picture within 2x of base64 and a bare socket copy",
     .measured = "RelayPictureCall/repeats:9/real_time",
     .baseline = "Base64AndBareCopy/repeats:9/real_time",
     .goal = 0.5},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "studio-mcp") return bridge::Main();
  return bench::RunBenchmarks(argc, argv, kTargets);
}
