#include "ui/shell/updating.h"

#include "online/engines/store.h"
#include "online/selfupdate/replace.h"
#include "online/selfupdate/running.h"
#include "platform/os/system_name.h"

namespace tarvik::shell {
namespace {

constexpr std::string_view kUpdated = "VEXAL_UPDATED=";

std::string trimSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string_view stageText(selfupdate::Stage stage) {
  switch (stage) {
    case selfupdate::Stage::kChecking:
      return "Buscando una versión nueva del cliente...";
    case selfupdate::Stage::kDownloading:
      return "Actualizando el cliente...";
    case selfupdate::Stage::kInstalling:
      return "Instalando la versión nueva...";
  }
  return {};
}

}  // namespace

std::vector<std::string> ManifestURLs(const std::string& idUrl, const std::string& updateUrl,
                                      const std::string& artifactsUrl, log::Logger& log) {
  std::vector<std::string> urls;
  if (!updateUrl.empty()) {
    urls.push_back(updateUrl);
  } else {
    if (!artifactsUrl.empty()) urls.push_back(trimSlash(artifactsUrl) + "/cliente/latest.json");
    urls.push_back(trimSlash(idUrl) + "/descargas/latest.json");
  }
  std::erase_if(urls, [&log](const std::string& url) {
    if (engines::Trusted(url)) return false;
    log.Printf("update: {} is not https: no program is taken from it", url);
    return true;
  });
  return urls;
}

std::vector<std::string> UpdatedEnvironment(std::vector<std::string> environment,
                                            const std::string& version) {
  std::erase_if(environment, [](const std::string& entry) { return entry.starts_with(kUpdated); });
  environment.push_back(std::string(kUpdated) + version);
  return environment;
}

std::unique_ptr<SelfUpdate> SelfUpdate::Make(const std::string& running, const std::string& program,
                                             std::vector<std::string> urls, const std::string& tried,
                                             log::Logger& log) {
  if (running.empty()) {
    log.Print("update: a development build does not update itself");
    return nullptr;
  }
  if (program.empty()) {
    log.Print("update: the program's path is not known");
    return nullptr;
  }
  if (urls.empty()) return nullptr;
  selfupdate::Updater u;
  u.ManifestURL = urls.front();
  u.Fallback.assign(urls.begin() + 1, urls.end());
  u.Current = running;
  u.Built = selfupdate::RunningBuilt();
  u.Platform = std::string(os::SystemName());
  u.Exe = files::FromUtf8(program);
  u.Tried = tried;
  u.Aside = true;
  return std::unique_ptr<SelfUpdate>(new SelfUpdate(std::move(u), log));
}

Result<bool> SelfUpdate::Run(const Context& context, const tasks::ReportProgress& progress) {
  auto ran = u_.Run(context, [&progress](const selfupdate::Progress& p) {
    if (progress) progress({.Stage = std::string(stageText(p.Stage)), .Done = p.Done, .Total = p.Total});
  });
  if (!ran) {
    log_.Printf("update: {}; playing with {}", ran.error().Text(), u_.Current);
    return Unexpected(ran.error());
  }
  if (ran->Updated) {
    {
      const std::scoped_lock lock(mu_);
      installed_ = ran->Release.Version;
    }
    log_.Printf("update: {} in place of {}", ran->Release.Version, u_.Current);
    return true;
  }
  log_.Printf("update: {} ({})", ran->Reason, u_.Current);
  return false;
}

Result<void> SelfUpdate::Restart(const std::vector<std::string>& args,
                                 std::vector<std::string> environment) const {
  std::string version;
  {
    const std::scoped_lock lock(mu_);
    version = installed_;
  }
  return selfupdate::Restart(u_.Exe, args, UpdatedEnvironment(std::move(environment), version));
}

void RemoveOld(const std::string& program, log::Logger& log, const Context& context) {
  if (program.empty()) return;
  Result<void> last;
  for (int attempt = 0; attempt < 30; ++attempt) {
    last = selfupdate::Cleanup(files::FromUtf8(program));
    if (last) return;
    if (attempt < 29 && !context.Sleep(clock::kSecond)) return;
  }
  log.Printf("update: {}", last.error().Text());
}

}  // namespace tarvik::shell
