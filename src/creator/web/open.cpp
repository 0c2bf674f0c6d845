#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "creator/web/server.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "platform/os/desktop.h"
#include "platform/os/folders.h"

namespace tarvik::web {
namespace {

constexpr auto kForwardLife = std::chrono::minutes(1);

std::string attribute(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The forwarding pages still on disk, each removed a minute after it was written by a task
// that lives as long as the program.
class Forwards {
 public:
  ~Forwards() {
    {
      std::lock_guard lock(mu_);
      ending_ = true;
    }
    changed_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
    DropAll();
  }

  void Add(files::Path folder) {
    std::lock_guard lock(mu_);
    folders_.push_back({std::move(folder), std::chrono::steady_clock::now() + kForwardLife});
    if (!sweeper_.joinable()) sweeper_ = std::thread([this] { sweep(); });
    changed_.notify_all();
  }

  void DropAll() {
    std::vector<Folder> gone;
    {
      std::lock_guard lock(mu_);
      gone.swap(folders_);
    }
    for (const Folder& folder : gone) (void)files::RemoveAll(folder.path);
  }

 private:
  struct Folder {
    files::Path path;
    std::chrono::steady_clock::time_point until;
  };

  void sweep() {
    std::unique_lock lock(mu_);
    while (!ending_) {
      const auto now = std::chrono::steady_clock::now();
      std::vector<Folder> keep;
      std::vector<Folder> gone;
      for (Folder& folder : folders_) (folder.until <= now ? gone : keep).push_back(std::move(folder));
      folders_.swap(keep);
      if (!gone.empty()) {
        lock.unlock();
        for (const Folder& folder : gone) (void)files::RemoveAll(folder.path);
        lock.lock();
        continue;
      }
      if (folders_.empty()) {
        changed_.wait(lock);
      } else {
        auto next = folders_.front().until;
        for (const Folder& folder : folders_) next = std::min(next, folder.until);
        changed_.wait_until(lock, next);
      }
    }
  }

  std::mutex mu_;
  std::condition_variable changed_;
  std::vector<Folder> folders_;
  bool ending_ = false;
  std::thread sweeper_;
};

Forwards& forwards() {
  static Forwards all;
  return all;
}

Result<files::Path> writeForward(std::string_view address) {
  TRY(files::Path folder,
      files::MakeTempFolder(files::FromUtf8(os::TempFolder()), "vexal-studio-*", files::kPrivateFolderMode));
  const std::string url = attribute(address);
  const std::string page =
      "<!doctype html>\n<html lang=\"es\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta http-equiv=\"refresh\" content=\"0; url=" +
      url +
      "\">\n"
      "<title>Tarvik Studio</title></head>\n"
      "<body><p><a href=\"" +
      url + "\">Abrir Studio</a></p></body></html>\n";
  files::Path file = folder / "studio.html";
  if (Result<bool> wrote = files::WriteNew(file, page, files::kPrivateFileMode); !wrote || !*wrote) {
    (void)files::RemoveAll(folder);
    if (!wrote) return Fail(wrote.error().Wrap("studio: la página de paso"));
    return Fail("studio: la página de paso ya existía");
  }
  forwards().Add(folder);
  return file;
}

}  // namespace

Result<void> Open(std::string_view address) {
  if (address.find('#') == std::string_view::npos) return os::OpenInSystem(address);
  TRY(files::Path file, writeForward(address));
  return os::OpenInSystem(files::ToUtf8(file));
}

void DropForwards() { forwards().DropAll(); }

}  // namespace tarvik::web
