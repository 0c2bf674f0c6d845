// The script host's side of the stream. It runs in the child before any other start-up step of
// the program: the faces for measuring text are loaded, then the process locks itself down, and
// only then does it read the greeting, so no script ever runs unconfined.
#include <fmt/format.h>

#include <cstdio>

#include "scripting/clientscript/game.h"
#include "scripting/hostproc/host.h"
#include "scripting/hostproc/measurer.h"
#include "scripting/hostproc/stream.h"

namespace tarvik::hostproc {
namespace {

void logLine(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

int ServeOn(net::Stream& in, net::Stream& out, const std::function<bool()>& lockdown,
            const dmgui::TextMeasurer* measurer) {
  const bool guarded = lockdown();
  RecordReader requests(in);
  auto hello = requests.Receive<Hello>(kMaxRequest);
  if (!hello) return 1;
  auto game = clientscript::Game::NewWith(hello->Packages, hello->Store, hello->UI, measurer);
  if (!game) {
    (void)Send(out, Ready{.Err = game.error().Text(), .Guarded = false});
    return 1;
  }
  struct Off {
    clientscript::Game& game;
    ~Off() { game.SwitchOff(); }
  } off{**game};
  if (!Send(out, Ready{.Err = "", .Guarded = guarded, .Build = ThisBuild()})) return 1;
  std::vector<dmgui::Draw> last;  // the draw list the client holds
  for (;;) {
    auto input = requests.Receive<exchange::Input>(kMaxRequest);
    if (!input) return 0;
    if (!Send(out, Patch((*game)->Frame(*input), last))) return 1;
  }
}

int Serve() {
  std::unique_ptr<FaceMeasurer> measurer;
  if (auto loaded = FaceMeasurer::Load())
    measurer = std::move(*loaded);
  else
    logLine(fmt::format("script host: {}; it measures text without its faces", loaded.error().Text()));
  auto in = StandardInput();
  auto out = StandardOutput();
  auto lockdown = [] {
    auto locked = Lockdown();
    if (!locked) logLine(fmt::format("script host: {}; {}", locked.error().Text(), kWithoutLockdown));
    return locked.has_value();
  };
  const int code = ServeOn(*in, *out, lockdown, measurer.get());
  Exit(code);
}

}  // namespace tarvik::hostproc
