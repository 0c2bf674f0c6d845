// Moving a game's history to and from the projects stand-in through git and the remote helper,
// beside git doing the same over file:// (push, and clone --no-local). The repository is made at
// run time: 2,000 files of 30 MB in 20 commits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "bench/support/commands.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "online/idclient/client.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "sample/idservice/idservice.h"

namespace {

using tarvik::bench::Must;
using tarvik::files::Path;

constexpr int kFiles = 2000;
// 2,000 files of 15,000 bytes make 30,000,000 bytes, counted in decimal megabytes. That is the
// first commit; the later ones add new contents for some files on top.
constexpr size_t kFileBytes = 15 * 1000;  // 30 MB
// Counts the first commit, so the loop in repository() adds 19 more.
constexpr int kCommits = 20;

tarvik::bench::ScratchFolder& scratch() {
  static tarvik::bench::ScratchFolder made("gitremote");
  return made;
}

// An identity service running inside this process, with one account logged in. `wall` is handed to
// the service and declared before it, so it is destroyed after it.
struct Service {
  tarvik::clock::SystemWall wall;
  std::unique_ptr<tarvik::idservice::Service> service;
  tarvik::idclient::Client client;
  std::string token, owner;
  int projects = 0;

  Service() {
    tarvik::idservice::Options options;
    options.Issuer = *tarvik::crypto::GenerateKeyPair();
    auto started = tarvik::idservice::Service::Start(std::move(options), wall);
    Must(started);
    service = std::move(*started);
    client = tarvik::idclient::Client{.URL = service->URL()};
    const std::string email = "bench@example.invalid", password = "una clave larga";
    Must(client.CreateAccount({}, email, "Bench", password));
    // The code is read straight from the service in this process, so the account is verified
    // without any mail.
    Must(client.Verify({}, email, service->LastCode(email).value_or("")));
    auto session = client.LogIn({}, email, password);
    Must(session);
    token = session->Token;
  }
  // A new, empty project's address.
  std::string NewProject() {
    // The counter goes up before use, giving juego-1, juego-2 and so on; no name repeats within a
    // run.
    auto project = client.CreateProject({}, token, fmt::format("juego-{}", ++projects), "Juego", false);
    Must(project);
    owner = project->Owner;
    return fmt::format("tarvik://{}/{}", project->Owner, project->Name);
  }
};

Service& service() {
  static Service running;
  return running;
}

// What git and the remote helper run with, cut off from the user's own setup. Inherited GIT_
// variables go first: one such as GIT_DIR would point the commands at another repository, and
// erasing later would also drop the GIT_ settings added below.
std::vector<std::string> environment() {
  std::vector<std::string> env = tarvik::os::Environment();
  std::erase_if(env, [](const std::string& entry) { return entry.starts_with("GIT_"); });
  auto program = tarvik::os::ExecutablePath();
  Must(program);
  const std::string bin = tarvik::files::ToUtf8(tarvik::files::FromUtf8(*program).parent_path());
  env =
      tarvik::os::WithVariable(env, "PATH", bin + ":" + tarvik::os::Getenv("PATH").value_or("/usr/bin:/bin"));
  env = tarvik::os::WithVariable(env, "XDG_CONFIG_HOME", tarvik::files::ToUtf8(scratch().Root() / "config"));
  // With the global file empty and the system file skipped, settings such as commit signing or
  // line-ending conversion on this machine cannot change the work being timed.
  env = tarvik::os::WithVariable(env, "GIT_CONFIG_GLOBAL", std::string(tarvik::os::NullDevice()));
  env = tarvik::os::WithVariable(env, "GIT_CONFIG_NOSYSTEM", "1");
  // A commit needs a name and an email, and with the configuration files shut out these variables
  // have to supply them.
  for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
    env = tarvik::os::WithVariable(env, name, "B");
  for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) {
    env = tarvik::os::WithVariable(env, name, "b@b.invalid");
  }
  // The first call to service() starts the service and logs in, so the token and URL exist before
  // any git command runs.
  env = tarvik::os::WithVariable(env, "TARVIK_SESSION", service().token);
  env = tarvik::os::WithVariable(env, "TARVIK_ID", service().service->URL());
  return env;
}

// The environment is built once, at the first git command, and reused. The benchmarks call
// repository(), directly or through pushedProject() and pushedBare(), before their loops, so the
// service's start stays out of the timed stretches.
void git(std::vector<std::string> args, const Path& folder) {
  static const std::vector<std::string> env = environment();
  tarvik::bench::Git(folder, std::move(args), env);
}

// Built on first use and shared by all the benchmarks. The fixed seed gives the same file contents
// in each run. change() commits on top of it, so the history grows after the one-file pushes
// begin.
const Path& repository() {
  static const Path folder = [] {
    const Path dir = scratch().Root() / "juego";
    Must(tarvik::files::MakeFolders(dir));
    git({"init", "-q", "-b", "main"}, dir);
    std::mt19937_64 random(11);
    auto content = [&] {
      // Whole lines are added until the size is reached or passed, then the cut leaves exactly
      // 15,000 bytes, perhaps ending in the middle of a line.
      std::string text;
      while (text.size() < kFileBytes) text += fmt::format("{} {}\n", random(), random() % 1000);
      text.resize(kFileBytes);
      return text;
    };
    for (int i = 0; i < kFiles; ++i) {
      // Spreads the files over 50 folders of 40: file 123 goes to datos/23/0123.txt. The commit
      // loop below must build the path in the same way to hit existing files.
      const Path path = dir / fmt::format("datos/{:02}/{:04}.txt", i % 50, i);
      Must(tarvik::files::MakeFolders(path.parent_path()));
      Must(tarvik::files::WriteInPlace(path, content()));
    }
    git({"add", "-A"}, dir);
    git({"commit", "-q", "-m", "Primera"}, dir);
    for (int c = 1; c < kCommits; ++c) {
      for (int k = 0; k < 10; ++k) {
        // The same file can be drawn twice, so a commit changes at most ten files. They are all
        // tracked already, which is why `commit -a` picks them up without an add.
        const int i = int(random() % kFiles);
        Must(tarvik::files::WriteInPlace(dir / fmt::format("datos/{:02}/{:04}.txt", i % 50, i), content()));
      }
      git({"commit", "-q", "-am", fmt::format("Cambio {}", c)}, dir);
    }
    return dir;
  }();
  return folder;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int serial = 0;

void PushTarvik(benchmark::State& state) {
  const Path& dir = repository();
  for (auto _ : state) {
    // A new project, of which the helper knows nothing yet (the repository is made afresh by
    // each run and every project name is new). What it remembers of the others stays: the
    // repetitions of every benchmark are interleaved, and a one-file push that found its
    // project forgotten would hash all 2,000 files again.
    const std::string address = service().NewProject();
    // The clock covers the push alone; creating the project came before it. With UseManualTime the
    // library reports only what SetIterationTime is given.
    const auto start = std::chrono::steady_clock::now();
    git({"push", "-q", address, "main:main"}, dir);
    state.SetIterationTime(seconds(start));
  }
}

void PushFile(benchmark::State& state) {
  const Path& dir = repository();
  for (auto _ : state) {
    // A fresh bare repository for each iteration, so that git has to send the whole history, as
    // for a first push. Making and removing it are not timed.
    const Path bare = scratch().Root() / fmt::format("bare-{}.git", ++serial);
    git({"init", "-q", "--bare", tarvik::files::ToUtf8(bare)}, scratch().Root());
    const auto start = std::chrono::steady_clock::now();
    git({"push", "-q", "file://" + tarvik::files::ToUtf8(bare), "main:main"}, dir);
    state.SetIterationTime(seconds(start));
    Must(tarvik::files::RemoveAll(bare));
  }
}

// One pushed project and one bare repository holding the history, for the clones.
const std::string& pushedProject() {
  // The first caller pays for this full push. The benchmarks that use it ask for the address
  // before their loops, so it is never timed.
  static const std::string address = [] {
    std::string made = service().NewProject();
    git({"push", "-q", made, "main:main"}, repository());
    return made;
  }();
  return address;
}
const Path& pushedBare() {
  static const Path bare = [] {
    const Path made = scratch().Root() / "origen.git";
    git({"init", "-q", "--bare", tarvik::files::ToUtf8(made)}, scratch().Root());
    git({"push", "-q", "file://" + tarvik::files::ToUtf8(made), "main:main"}, repository());
    return made;
  }();
  return bare;
}

void CloneTarvik(benchmark::State& state) {
  const std::string& address = pushedProject();
  for (auto _ : state) {
    const Path copy = scratch().Root() / "copia";
    const auto start = std::chrono::steady_clock::now();
    git({"clone", "-q", address, tarvik::files::ToUtf8(copy)}, scratch().Root());
    state.SetIterationTime(seconds(start));
    // Both clone benchmarks use the same folder, and git refuses to clone into one that is not
    // empty, so the copy must go before the next clone.
    Must(tarvik::files::RemoveAll(copy));
  }
}

void CloneFile(benchmark::State& state) {
  const Path& bare = pushedBare();
  for (auto _ : state) {
    const Path copy = scratch().Root() / "copia";
    const auto start = std::chrono::steady_clock::now();
    git({"clone", "-q", "--no-local", "file://" + tarvik::files::ToUtf8(bare), tarvik::files::ToUtf8(copy)},
        scratch().Root());
    state.SetIterationTime(seconds(start));
    Must(tarvik::files::RemoveAll(copy));
  }
}

// One more commit changing one file, pushed to both.
void change() {
  // The number keeps rising for the life of the process, so the text always differs from the last
  // commit; with the same text git would find nothing to commit and fail. The first call replaces
  // 15,000 bytes with the 9 of "cambio 1" and its newline.
  static int changes = 0;
  Must(
      tarvik::files::WriteInPlace(repository() / "datos/00/0000.txt", fmt::format("cambio {}\n", ++changes)));
  git({"commit", "-q", "-am", "Un cambio"}, repository());
}

void PushOneTarvik(benchmark::State& state) {
  const std::string& address = pushedProject();
  const Path& bare = pushedBare();
  for (auto _ : state) {
    change();
    // The other remote gets the commit too, untimed. Both remotes thus stay level, and each timed
    // push carries exactly one new commit; without this, the next PushOneFile would send this
    // commit as well as its own.
    git({"push", "-q", "file://" + tarvik::files::ToUtf8(bare), "main:main"}, repository());
    const size_t before = service().service->Blobs();
    const auto start = std::chrono::steady_clock::now();
    git({"push", "-q", address, "main:main"}, repository());
    state.SetIterationTime(seconds(start));
    // How many more blobs the service holds after this push, reported beside the time as a figure
    // and not checked here.
    state.counters["blobs"] = double(service().service->Blobs() - before);
  }
}

void PushOneFile(benchmark::State& state) {
  const std::string& address = pushedProject();
  const Path& bare = pushedBare();  // made here, untimed, when this comes before the clones
  for (auto _ : state) {
    change();
    // The mirror of PushOneTarvik: here the project is brought level first, untimed, and the push
    // to the bare repository is timed.
    git({"push", "-q", address, "main:main"}, repository());
    const auto start = std::chrono::steady_clock::now();
    git({"push", "-q", "file://" + tarvik::files::ToUtf8(bare), "main:main"}, repository());
    state.SetIterationTime(seconds(start));
  }
}

// One iteration per run, because each needs slow untimed setup or cleanup that the library would
// otherwise repeat until the timed part added up to its minimum time.
BENCHMARK(PushTarvik)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PushFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CloneTarvik)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CloneFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PushOneTarvik)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PushOneFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The names carry the suffixes the library adds for fixed iterations and manual time. Changing a
// registration above, say to Iterations(2), means changing the matching strings here to
// iterations:2.
const tarvik::bench::Target kTargets[] = {
    {.name = "first push of 2,000 files (30 MB, 20 commits) to tarvik://",
     .measured = "PushTarvik/iterations:1/manual_time",
     .baseline = "PushFile/iterations:1/manual_time",
     .goal = 1.0 / 3},
    {.name = "clone of it from tarvik://",
     .measured = "CloneTarvik/iterations:1/manual_time",
     .baseline = "CloneFile/iterations:1/manual_time",
     .goal = 1.0 / 3},
    {.name = "push of a one-file change to tarvik://",
     .measured = "PushOneTarvik/iterations:1/manual_time",
     .baseline = "PushOneFile/iterations:1/manual_time",
     .goal = 1.0 / 3},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
