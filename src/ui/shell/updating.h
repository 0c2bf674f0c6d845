// The launcher's self-update: which manifest addresses it reads, the updater it builds for a
// build that knows its revision and path, one attempt with the screens' progress texts, the
// start of the new version with exactly one VEXAL_UPDATED, and the removal of leftovers.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/log/log.h"
#include "online/selfupdate/update.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

// The update address alone when given; else the artifact store's "/cliente/latest.json" (when
// set) and the identity service's "/descargas/latest.json". Untrusted ones are dropped and logged.
std::vector<std::string> ManifestURLs(const std::string& idUrl, const std::string& updateUrl,
                                      const std::string& artifactsUrl, log::Logger& log);

// The environment with every VEXAL_UPDATED entry replaced by one holding the version.
std::vector<std::string> UpdatedEnvironment(std::vector<std::string> environment, const std::string& version);

class SelfUpdate {
 public:
  // None for a development build, an unknown program path or no trusted address; each logged.
  // `running` is the build's revision (empty: development), `tried` the VEXAL_UPDATED value.
  static std::unique_ptr<SelfUpdate> Make(const std::string& running, const std::string& program,
                                          std::vector<std::string> urls, const std::string& tried,
                                          log::Logger& log);

  // One attempt; true when the program was replaced.
  Result<bool> Run(const Context& context, const tasks::ReportProgress& progress);
  // Starts the installed version with these arguments and environment.
  Result<void> Restart(const std::vector<std::string>& args, std::vector<std::string> environment) const;
  const selfupdate::Updater& Settings() const { return u_; }

 private:
  SelfUpdate(selfupdate::Updater u, log::Logger& log) : u_(std::move(u)), log_(log) {}
  selfupdate::Updater u_;
  log::Logger& log_;
  mutable std::mutex mu_;
  std::string installed_;
};

// Removes an earlier update's leftovers beside the program: up to 30 tries a second apart.
void RemoveOld(const std::string& program, log::Logger& log, const Context& context);

}  // namespace tarvik::shell
