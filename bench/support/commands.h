// Outside programs that make a benchmark's data (git repositories, copies): each must succeed, or
// the benchmark would measure nothing, so a failure says why and ends the program. Header-only:
// the benchmarks that use it already link the process package.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/scratch.h"
#include "foundation/files/path.h"
#include "platform/os/process.h"

namespace tarvik::bench {

// Runs `args` (the program first) in `folder`, its output dropped. `environment`, when given,
// is the whole environment of the program.
inline void MustRun(std::vector<std::string> args, const files::Path& folder = {},
                    std::optional<std::vector<std::string>> environment = std::nullopt) {
  os::Command command{.program = args.front(), .args = {args.begin() + 1, args.end()}};
  command.environment = std::move(environment);
  command.folder = files::ToUtf8(folder);
  command.output = os::Redirect::Null();
  auto ran = os::Run(std::move(command));
  Must(ran);
  if (!ran->exit.Success()) {
    std::fprintf(stderr, "%s %s failed: %s\n", args.front().c_str(), args.size() > 1 ? args[1].c_str() : "",
                 ran->err.c_str());
    std::exit(1);
  }
}

// git in `folder` with a fixed author and unsigned commits, whatever the user's configuration.
inline void Git(const files::Path& folder, std::vector<std::string> args,
                std::optional<std::vector<std::string>> environment = std::nullopt) {
  args.insert(args.begin(),
              {"git", "-c", "user.name=B", "-c", "user.email=b@b.invalid", "-c", "commit.gpgsign=false"});
  MustRun(std::move(args), folder, std::move(environment));
}

}  // namespace tarvik::bench
