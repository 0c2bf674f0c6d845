// A program that updates itself as the launcher does: at start it removes what an earlier
// update left, reports who it is, asks the update server for a newer version, replaces its
// own file with it and starts it with the same arguments. Built twice with fixed revisions, so
// that tests can watch a real executable replace itself, and kill it at any moment.
//
//   updating --manifest URL --report FILE     update, appending "<revision> <engine> <updated>" to FILE
//   updating --version                        print the revision and exit
//
// Each stage is printed on its own line as it begins ("checking", "downloading <done> <total>",
// "installing", "restarting"), so that a test can stop the program at its boundaries.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/files/file.h"
#include "online/selfupdate/replace.h"
#include "online/selfupdate/running.h"
#include "online/selfupdate/update.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/os/system_name.h"
#include "wire/engineid/engineid.h"

using namespace tarvik;

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int update(const std::vector<std::string>& args, const std::string& manifest, const std::string& report) {
  auto exe = os::ExecutablePath();
  if (!exe) {
    say(exe.error().Text());
    return 1;
  }
  const files::Path program = files::FromUtf8(*exe);
  (void)selfupdate::Cleanup(program);
  const std::string tried = os::Getenv("VEXAL_UPDATED").value_or("");
  const std::string line =
      fmt::format("{} {} {}\n", selfupdate::Running(), engineid::Current().Code, tried.empty() ? "-" : tried);
  auto writer = files::FileWriter::Append(files::FromUtf8(report));
  if (!writer || !writer->Write(files::AsBytes(line))) return 1;

  const selfupdate::Updater updater{.ManifestURL = manifest,
                                    .Current = selfupdate::Running(),
                                    .Built = selfupdate::RunningBuilt(),
                                    .Platform = std::string(os::SystemName()),
                                    .Exe = program,
                                    .Tried = tried,
                                    .Aside = true,
                                    .Stall = std::chrono::milliseconds(5000)};
  auto result = updater.Run({}, [](const selfupdate::Progress& p) {
    static constexpr const char* kNames[] = {"checking", "downloading", "installing"};
    say(p.Stage == selfupdate::Stage::kDownloading ? fmt::format("downloading {} {}", p.Done, p.Total)
                                                   : kNames[static_cast<int>(p.Stage)]);
  });
  if (!result) {
    say("failed: " + result.error().Text());
    return 2;
  }
  if (!result->Updated) {
    say("stays: " + result->Reason);
    return 0;
  }
  say("restarting");
  const auto environment = os::WithVariable(os::Environment(), "VEXAL_UPDATED", result->Release.Version);
  if (auto restarted = selfupdate::Restart(program, args, environment); !restarted) {
    say("failed: " + restarted.error().Text());
    return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    say(selfupdate::Running());
    return 0;
  }
  if (args.size() == 4 && args[0] == "--manifest" && args[2] == "--report")
    return update(args, args[1], args[3]);
  say("usage: updating --manifest URL --report FILE | --version");
  return 64;
}
