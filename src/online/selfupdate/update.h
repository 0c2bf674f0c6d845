// One update attempt of the running program: read the update manifest from its addresses,
// decide whether the version it offers is one to take, download it and put it in the running
// program's place. The owner fills the Updater from the build record, the settings and the
// environment; Run blocks its background task for the whole attempt.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"
#include "foundation/text/times.h"
#include "online/selfupdate/manifest.h"
#include "platform/http/client.h"

namespace tarvik::selfupdate {

enum class Stage { kChecking = 0, kDownloading = 1, kInstalling = 2 };

struct Progress {
  selfupdate::Stage Stage = selfupdate::Stage::kChecking;
  int64_t Done = 0;
  int64_t Total = 0;
};

struct UpdateResult {
  selfupdate::Release Release;  // the release picked; empty when none
  bool Updated = false;         // the new program is in place
  std::string Reason;           // why nothing was installed
};

struct Updater {
  http::Client* Client = nullptr;  // null: a default client
  std::string ManifestURL;
  std::vector<std::string> Fallback;
  std::string Current;   // Running(); empty for a development build
  text::Time Built;      // RunningBuilt(); zero when unknown
  std::string Platform;  // os::SystemName()
  files::Path Exe;
  std::string Tried;  // the version the previous update installed (VEXAL_UPDATED)
  bool Aside = false;
  std::chrono::milliseconds CheckTimeout{0};  // one manifest address; zero or less: 5 s
  std::chrono::milliseconds Stall{0};         // zero or less: 20 s

  Result<UpdateResult> Run(const tasks::StopToken& stop,
                           const std::function<void(const Progress&)>& progress) const;

 private:
  struct Found {
    selfupdate::Manifest Manifest;
    std::string URL;
  };
  Result<Found> manifest(const tasks::StopToken& stop) const;
};

// "before manifests said when" for the zero time, else the time in UTC to whole seconds.
std::string When(const text::Time& time);

}  // namespace tarvik::selfupdate
