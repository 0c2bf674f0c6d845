#include "online/selfupdate/replace.h"

#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "foundation/files/file.h"
#include "online/selfupdate/download.h"
#include "platform/os/process.h"
#include "platform/os/system_name.h"

namespace tarvik::selfupdate {
namespace {

files::Path suffixed(const files::Path& path, std::string_view suffix) {
  files::Path out = path;
  out += files::FromUtf8(suffix);
  return out;
}

Result<void> removeIfThere(const files::Path& path) {
  auto removed = files::Remove(path);
  if (!removed && removed.error().Is(kNotFound)) return {};
  return removed;
}

Result<void> link(const files::Path& from, const files::Path& to) {
  std::error_code code;
  std::filesystem::create_hard_link(from, to, code);
  if (code) return Fail("link {} {}: {}", files::ToUtf8(from), files::ToUtf8(to), code.message());
  return {};
}

}  // namespace

Result<void> RetryingRename(const files::Path& from, const files::Path& to, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  std::chrono::milliseconds pause{50};
  for (;;) {
    auto renamed = files::Rename(from, to);
    if (renamed || renamed.error().Is(kNotFound)) return renamed;
    if (std::chrono::steady_clock::now() - start > limit) return renamed;
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::seconds(1));
  }
}

namespace detail {

Result<void> Replace(const files::Path& program, const files::Path& fresh, bool aside, const Renamer& rename,
                     bool replaceable) {
  TRY(const files::FileInfo info, files::Info(program));
  TRY_VOID(files::SetMode(fresh, files::Mode{(info.ModeBits & 0777) | 0111}));
  if (!aside) return rename(fresh, program);

  const files::Path ready = suffixed(fresh, "-ready");
  const files::Path old = suffixed(program, ".old");
  TRY_VOID(rename(fresh, ready));
  if (auto removed = removeIfThere(old); !removed) {
    (void)files::Remove(ready);
    return Fail(removed.error().Wrap("the client before the last update is still there"));
  }
  // P stays in place throughout: the old program gains a second name, the new one takes P. A
  // file system without links takes the way of renaming P aside.
  if (replaceable && link(program, old)) {
    if (auto placed = rename(ready, program); !placed) {
      (void)files::Remove(old);
      (void)files::Remove(ready);
      return placed;
    }
    return {};
  }
  if (auto moved = rename(program, old); !moved) {
    (void)files::Remove(ready);
    return moved;
  }
  auto placed = rename(ready, program);
  if (placed) return {};
  Error failure = placed.error();
  if (auto back = rename(old, program); !back) {
    failure = Error::Caused(
        fmt::format("{}; and the client could not be put back: {}", failure.Text(), back.error().Text()),
        {failure});
  }
  (void)files::Remove(ready);
  return Fail(failure);
}

}  // namespace detail

Result<void> Replace(const files::Path& program, const files::Path& fresh, bool aside) {
  return detail::Replace(
      program, fresh, aside,
      [](const files::Path& from, const files::Path& to) { return RetryingRename(from, to); },
      os::RunningProgramReplaceable());
}

Result<void> Cleanup(const files::Path& program) {
  const files::Path folder = program.parent_path().empty() ? files::Path(".") : program.parent_path();
  const auto now = std::filesystem::file_time_type::clock::now();
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
    if (!files::ToUtf8(entry.path().filename()).starts_with(kTemporaryPrefix)) continue;
    std::error_code ignored;
    const auto modified = entry.last_write_time(ignored);
    if (!ignored && now - modified > std::chrono::hours(1)) std::filesystem::remove(entry.path(), ignored);
  }
  return removeIfThere(suffixed(program, ".old"));
}

Result<void> Restart(const files::Path& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment) {
  os::Command command{.program = files::ToUtf8(program), .args = args, .environment = environment};
  TRY_VOID(os::Child::StartDetached(command));
  return {};
}

}  // namespace tarvik::selfupdate
