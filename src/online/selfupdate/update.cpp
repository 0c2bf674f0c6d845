#include "online/selfupdate/update.h"

#include <fmt/format.h>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "online/selfupdate/download.h"
#include "online/selfupdate/replace.h"

namespace tarvik::selfupdate {

std::string When(const text::Time& time) {
  return time.IsZero() ? "before manifests said when" : text::Rfc3339Seconds(time);
}

Result<Updater::Found> Updater::manifest(const tasks::StopToken& stop) const {
  std::vector<std::string> addresses{ManifestURL};
  addresses.insert(addresses.end(), Fallback.begin(), Fallback.end());
  const auto limit = CheckTimeout.count() > 0 ? CheckTimeout : std::chrono::milliseconds(5000);
  const clock::SystemMonotonic clock;
  std::vector<Error> failures;
  for (const std::string& address : addresses) {
    const tasks::StopToken bounded = stop.WithTimeout(clock, std::chrono::nanoseconds(limit).count());
    auto got = FetchManifest(bounded, Client, address);
    if (got) return Found{std::move(*got), address};
    if (addresses.size() == 1) return Fail(got.error());
    failures.push_back(Wrapf(got.error(), "{}", address));
    if (stop.Done()) break;
  }
  std::string text;
  for (const Error& failure : failures) text += (text.empty() ? "" : "\n") + failure.Text();
  return Fail(Error::Caused(std::move(text), std::move(failures)));
}

Result<UpdateResult> Updater::Run(const tasks::StopToken& stop,
                                  const std::function<void(const Progress&)>& progress) const {
  auto report = [&](Stage stage, int64_t done, int64_t total) {
    if (progress) progress(Progress{stage, done, total});
  };
  if (Current.empty()) return UpdateResult{{}, false, "a development build does not update itself"};
  report(Stage::kChecking, 0, 0);
  TRY(const Found found, manifest(stop));
  TRY(const std::optional<Release> picked, Pick(found.Manifest, found.URL, Current, Platform));
  const Manifest& offered = found.Manifest;
  UpdateResult result;
  if (picked) result.Release = *picked;
  if (offered.Version == Current) {
    result.Reason = "up to date";
    return result;
  }
  if (!picked) {
    result.Reason = fmt::format("no program of version {} for {}", offered.Version, Platform);
    return result;
  }
  if (!Built.IsZero() && !(offered.Built > Built)) {
    result.Reason = fmt::format("version {} is older than {} (made {}, this one {}); not going back",
                                offered.Version, Current, When(offered.Built), When(Built));
    return result;
  }
  if (offered.Version == Tried) {
    result.Reason = fmt::format("the update to {} brought a program of version {}; not trying again",
                                offered.Version, Current);
    return result;
  }
  const auto stall = Stall.count() > 0 ? Stall : std::chrono::milliseconds(20000);
  const files::Path folder = Exe.parent_path().empty() ? files::Path(".") : Exe.parent_path();
  TRY(const files::Path fresh,
      Download(
          stop, Client, folder, stall,
          [&](int64_t done, int64_t total) { report(Stage::kDownloading, done, total); }, *picked));
  report(Stage::kInstalling, picked->Entry.Size, picked->Entry.Size);
  if (auto replaced = Replace(Exe, fresh, Aside); !replaced) {
    (void)files::Remove(fresh);
    return Fail(replaced.error());
  }
  result.Updated = true;
  return result;
}

}  // namespace tarvik::selfupdate
