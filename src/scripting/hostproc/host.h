// The server's client scripts run in a child process: the small host program beside the client
// (or, where an install holds none, the client itself), started with exactly VEXAL_SCRIPT_HOST=1,
// no arguments, pipes for its standard input and output and our standard error. Host is the client's Engine
// over that child: it forwards each frame, waits a bounded time for the answer, holds the answer to the
// engine's own limits again, and at the first fault kills the child and switches the scripts off for good.
// Serve is the child's side.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "platform/net/stream.h"
#include "platform/os/process.h"
#include "scripting/dmgui/draw.h"
#include "scripting/dmgui/gui.h"
#include "scripting/exchange/engine.h"
#include "scripting/hostproc/confine.h"

namespace tarvik::hostproc {

class RecordReader;

inline constexpr std::string_view kHostVariable = "VEXAL_SCRIPT_HOST";
// The engine's budget for one call, plus time for the round trip.
inline constexpr std::chrono::milliseconds kAnswerLimit{5000};
// The greeting: this much, and kStartPerPackage more for each package.
inline constexpr std::chrono::milliseconds kStartLimit{2000};
inline constexpr std::chrono::milliseconds kStartPerPackage{3000};

// Lines the client logs about the child's confinement.
using Log = std::function<void(std::string_view line)>;

class Host final : public exchange::Engine {
 public:
  // Starts the program at `path` as the script host and greets it. `log` takes the line that
  // tells when the child could not be confined (it then runs without).
  static Result<std::unique_ptr<Host>> StartWith(const std::string& path,
                                                 const std::vector<exchange::Package>& packages,
                                                 const exchange::Store& store,
                                                 const std::optional<exchange::UI>& ui, const Log& log);
  ~Host() override;

  exchange::Output Frame(const exchange::Input& in) override;
  bool Off() const override { return off_; }
  void SwitchOff() override { kill(); }
  void Close() override { kill(); }
  // Both sides' confinement took and the child still runs.
  bool Isolated() const { return guarded_ && !off_; }
  bool Guarded() const { return guarded_; }
  // The build of the child's program, as it said in its answer to the greeting.
  const std::string& Build() const { return build_; }
  int Pid() const { return pid_; }

 private:
  Host() = default;
  void kill();
  exchange::Output fault(const exchange::Input& in, std::string_view reason);

  std::optional<os::Child> child_;
  std::unique_ptr<Jail> jail_;
  std::unique_ptr<net::Stream> stdin_;
  std::unique_ptr<net::Stream> stdout_;
  std::unique_ptr<RecordReader> answers_;  // over stdout_
  int pid_ = 0;
  bool off_ = false;
  bool guarded_ = false;
  std::string build_;
  std::vector<dmgui::Draw> lastGUI_;   // the draw list the child sent last
  std::vector<dmgui::Draw> aheadGUI_;  // empty, or a copy of lastGUI_ for the next answer
};

// The longest draw list the engine lays out: one item for each object it admits, and one more
// for the scroll bar of each scrolling frame among them. A longer one is no answer of ours.
inline constexpr size_t kMaxDrawItems = 2 * size_t(dmgui::LayoutLimits{}.MaxObjects);

// The host program's name, beside the client's own with the client's extension.
inline constexpr std::string_view kHostProgram = "skarnhost";

// The program to start as the script host for the client at `client`: the host program in the
// same folder, else the client itself, which serves as the host too when started so.
std::string HostProgram(const std::string& client);

// This program's build as a host reports it: the revision, with "+" when its tree had changes.
std::string ThisBuild();

// The host starter: the host program for this client as the child. A host program of another
// build (one left beside a client that replaced itself with a newer one) may speak another
// stream, so the client then serves as its own host, as it does when that program fails to start.
Result<std::unique_ptr<exchange::Engine>> Start(const std::vector<exchange::Package>& packages,
                                                const exchange::Store& store,
                                                const std::optional<exchange::UI>& ui);

// The child's side over its standard streams: lock down, read the greeting, make the engine,
// then answer one frame at a time until the input ends. Gives the exit code.
int Serve();
// The same over given streams, after `lockdown` (which gives whether the guard took), with a
// text measurer that outlives the call (none: the rough one).
int ServeOn(net::Stream& in, net::Stream& out, const std::function<bool()>& lockdown,
            const dmgui::TextMeasurer* measurer);

// The answer held to what the engine promises: log lines, reports and cut lines bounded and cut
// to their length, markers and volumes in range, texts valid.
void Bound(exchange::Output& out);

}  // namespace tarvik::hostproc
