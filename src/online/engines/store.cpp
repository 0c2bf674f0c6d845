/*
 * Gets the client program of an engine, from the local folder if it is there and otherwise from
 * the store. Get first learns the minimum build time, then either checks the program on disk
 * against it or fetches a signed manifest, downloads and keeps both. Each engine has a folder
 * named by its code, with the program and a "manifest" file; the "minimum" file lies beside these
 * folders. Kept files hold their signature and are verified again on each use, so the disk gets no
 * more credit than the network.
 */
#include "online/engines/store.h"

#include <filesystem>

#include <fmt/format.h>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/text/quote.h"
#include "online/selfupdate/address.h"
#include "wire/engineid/engineid.h"

namespace tarvik::engines {
namespace {

std::string_view cut(std::string_view code) { return code.substr(0, 12); }

std::string when(const text::Time& time) { return text::Rfc3339Seconds(time); }

// Marks an engine's folder as used now; trimming reads its modification time.
void used(const files::Path& folder) {
  (void)files::SetModified(folder, clock::SystemWall().Now().UnixNanos);
}

// is_empty returns false when it fails with an error code, so a folder that cannot be read stays.
// One that still holds a program or a manifest stays too.
void removeIfEmpty(const files::Path& folder) {
  std::error_code ignored;
  if (std::filesystem::is_empty(folder, ignored)) std::filesystem::remove(folder, ignored);
}

// A build made exactly at the minimum is still allowed, and a zero minimum retires nothing. With a
// minimum of 2026-02-01, a build of 2026-01-01 is refused.
Result<void> retired(std::string_view code, const text::Time& built, const text::Time& minimum) {
  if (!minimum.IsZero() && built < minimum) {
    return Fail(Error(kRetired, fmt::format("{}: engine {} was built {}, before {}", kRetired.name, cut(code),
                                            when(built), when(minimum))));
  }
  return {};
}

}  // namespace

bool Trusted(std::string_view address) { return selfupdate::Trusted(address); }

Result<void> WriteKept(const files::Path& path, std::string_view bytes, std::string_view signature) {
  while (signature.ends_with('\n')) signature.remove_suffix(1);
  // The first LF in a kept file is what separates signature from content, so an LF inside the
  // signature would make ReadKept split in the wrong place.
  if (signature.find('\n') != std::string_view::npos)
    return Fail(kInvalid, "a signature of more than a line");
  std::string content(signature);
  content += '\n';
  content += bytes;
  // A name of its own for each writer: two calls that keep the same file at once must not
  // write into one temporary.
  TRY(files::TempFile temporary,
      files::TempFile::Create(path.parent_path(), files::ToUtf8(path.filename()) + ".tmp*",
                              files::kFileMode));
  TRY_VOID(temporary.Write(files::AsBytes(content)));
  // The temporary lies in the same folder as its target, so the rename stays within one file
  // system and readers do not meet a half-written file under the final name.
  return temporary.Rename(path);
}

Result<Kept> ReadKept(const files::Path& path) {
  const std::string name = files::ToUtf8(path);
  auto content = files::Read(path, kMaxKept);
  if (!content) {
    if (content.error().Is(files::kTooLarge)) return Fail("{} is too big", name);
    return Fail(content.error());
  }
  const size_t lineEnd = content->find('\n');
  if (lineEnd == std::string::npos) return Fail("{} is not a kept file", name);
  Kept kept;
  // Undoes WriteKept: the file "s\n{}\n" gives the signature "s\n" and the bytes "{}\n". A file
  // that starts with LF was kept without a signature, and Signature stays empty.
  if (lineEnd > 0) kept.Signature = content->substr(0, lineEnd + 1);
  kept.Bytes = content->substr(lineEnd + 1);
  return kept;
}

// A zero or negative Stall means 30 seconds.
std::chrono::milliseconds Store::stall() const {
  return Stall.count() > 0 ? Stall : std::chrono::milliseconds(30000);
}

artifacts::Keyring Store::keys() const { return Keys ? *Keys : artifacts::TrustedKeys(); }

std::string Store::address(std::string_view path) const {
  std::string_view base = URL;
  while (base.ends_with('/')) base.remove_suffix(1);
  return fmt::format("{}/{}", base, path);
}

void Store::log(const std::string& line) const {
  if (Logf) Logf(line);
}

files::Path Store::Program(std::string_view code) const {
  const files::Path folder = Dir / files::FromUtf8(code);
  // For a platform in neither table the result is the engine's folder itself, so Get checks the
  // platform before it relies on this path.
  const auto name = artifacts::EngineProgram(Platform);
  return name ? folder / files::FromUtf8(*name) : folder;
}

Result<std::string> Store::fetch(const tasks::StopToken& stop, std::string_view path) const {
  const std::string url = address(path);
  // Declared outside the choice below, so that a client made here lives until the response has
  // been read.
  std::optional<http::Client> own;
  http::Client& use = Client ? *Client : own.emplace();
  TRY(http::Response response,
      use.Send({.url = url}, {.time = stall(), .stop = stop, .redirect = selfupdate::TrustedRedirects()}));
  if (response.Status() == 200) {
    auto body = response.ReadAll(kMaxFetched);
    if (!body && body.error().Is(http::kBodyTooLarge)) return Fail("{} is too big", url);
    return body;
  }
  // Both answers mean that the store lacks the file. Callers treat this kind differently from
  // other failures, so it must stay distinct.
  if (response.Status() == 403 || response.Status() == 404)
    return Fail(Error(kNotInStore, fmt::format("{}: {}", kNotInStore.name, url)));
  return Fail("{}: {}", url, response.StatusLine());
}

Result<void> Store::checkMinimum(std::string_view bytes, std::string_view signature) const {
  TRY_VOID(artifacts::VerifyMinimum(keys(), bytes, signature));
  // The parsed record is dropped, but the check counts: minimum() parses the same bytes again and
  // dereferences the result without a test.
  TRY_VOID(artifacts::ParseMinimum(bytes));
  return {};
}

// Returns the later of the kept and the store's minimum, or zero if there is neither. It has no
// way to fail: a bad or unreachable record is logged and the kept value applies.
text::Time Store::minimum(const tasks::StopToken& stop) const {
  text::Time kept;
  const files::Path keptPath = Dir / "minimum";
  if (auto read = ReadKept(keptPath)) {
    if (auto checked = checkMinimum(read->Bytes, read->Signature); !checked) {
      log(fmt::format("engines: the minimum kept in {}: {}", files::ToUtf8(keptPath),
                      checked.error().Text()));
    } else {
      kept = artifacts::ParseMinimum(read->Bytes)->Built;
    }
  }
  if (!Trusted(URL)) return kept;
  const clock::SystemMonotonic clock;
  // One limit of five seconds covers both fetches, so a slow store delays Get only that long
  // before the kept minimum is used.
  const tasks::StopToken bounded = stop.WithTimeout(clock, 5 * clock::kSecond);
  auto bytes = fetch(bounded, artifacts::kMinimumName);
  // A store without a minimum record is normal and is not logged. A record whose signature is
  // missing does get logged, through the check below.
  if (!bytes && bytes.error().Is(kNotInStore)) return kept;
  auto signature = bytes ? fetch(bounded, "motor/minimum.sig") : Result<std::string>(Fail(bytes.error()));
  auto checked = signature ? checkMinimum(*bytes, *signature) : Result<void>(Fail(signature.error()));
  if (!checked) {
    log(fmt::format("engines: the minimum of the store: {}", checked.error().Text()));
    return kept;
  }
  const text::Time store = artifacts::ParseMinimum(*bytes)->Built;
  // The minimum only moves forward: an older record from the store, even if properly signed,
  // neither lowers the kept one nor replaces it.
  if (!(store > kept)) return kept;
  // Failing to keep the record is ignored, as the new minimum still applies to this call.
  if (files::MakeFolders(Dir)) (void)WriteKept(keptPath, *bytes, *signature);
  return store;
}

Result<Store::Signed> Store::checkManifest(std::string_view code, std::string bytes,
                                           std::string signature) const {
  if (auto verified = artifacts::VerifyEngineManifest(keys(), bytes, signature); !verified)
    return Fail(Wrapf(verified.error(), "engines: the manifest of engine {}", cut(code)));
  auto parsed = artifacts::ParseEngineManifest(bytes);
  if (!parsed) return Fail(parsed.error().Wrap("engines"));
  // The signature proves who published the manifest, not which engine was asked for, so a genuine
  // manifest of another engine has to be refused here.
  if (parsed->Code != code)
    return Fail("engines: the manifest of engine {} is engine {}'s", cut(code), cut(parsed->Code));
  // The exact bytes and signature go along with the parsed form, because the signature covers
  // those bytes and a manifest encoded anew might not match it.
  return Signed{std::move(bytes), std::move(signature), std::move(*parsed)};
}

Result<Store::Signed> Store::manifest(const tasks::StopToken& stop, std::string_view code) const {
  const std::string folder = fmt::format("motor/{}/", code);
  auto bytes = fetch(stop, folder + "manifest.json");
  if (!bytes) return Fail(Wrapf(bytes.error(), "engines: the manifest of engine {}", cut(code)));
  auto signature = fetch(stop, folder + "manifest.sig");
  if (!signature) {
    if (!signature.error().Is(kNotInStore))
      return Fail(Wrapf(signature.error(), "engines: the signature of engine {}", cut(code)));
    // A missing signature becomes an empty one, so that Verify reports the manifest as unsigned;
    // other failures to fetch it return above.
    signature = std::string();
  }
  return checkManifest(code, std::move(*bytes), std::move(*signature));
}

// A failure is only logged: the program is usable without its kept manifest, and checkKept fetches
// the manifest again when it needs it. The engine's folder must exist by now, since WriteKept does
// not create it.
void Store::keep(std::string_view code, const Signed& manifest) const {
  const files::Path path = Dir / files::FromUtf8(code) / "manifest";
  if (auto kept = WriteKept(path, manifest.Bytes, manifest.Signature); !kept)
    log(fmt::format("engines: keeping the manifest of engine {}: {}", cut(code), kept.error().Text()));
}

Result<void> Store::checkKept(const tasks::StopToken& stop, std::string_view code,
                              const text::Time& minimum) const {
  // Without a minimum nothing can be retired, so a program on disk is usable with no manifest and
  // no further fetch.
  if (minimum.IsZero()) return {};
  const files::Path keptPath = Dir / files::FromUtf8(code) / "manifest";
  if (auto read = ReadKept(keptPath)) {
    auto checked = checkManifest(code, std::move(read->Bytes), std::move(read->Signature));
    // A good kept manifest settles the question without the network; a bad or absent one leads on
    // to the store.
    if (checked) return retired(code, checked->Manifest.Built, minimum);
    log(fmt::format("engines: the manifest kept in {}: {}", files::ToUtf8(keptPath), checked.error().Text()));
  }
  if (Trusted(URL)) {
    TRY(const Signed fetched, manifest(stop, code));
    keep(code, fetched);
    return retired(code, fetched.Manifest.Built, minimum);
  }
  // The build time cannot be learned here, so the program counts as retired and does not slip past
  // the minimum.
  return Fail(Error(kRetired, fmt::format("{}: engine {} may be, and its manifest is not at hand",
                                          kRetired.name, cut(code))));
}

Result<std::pair<selfupdate::Release, Store::Signed>> Store::release(const tasks::StopToken& stop,
                                                                     std::string_view code) const {
  TRY(Signed signed_, manifest(stop, code));
  const std::optional<selfupdate::File> entry = signed_.Manifest.Client(Platform);
  // The addresses below already contain the engine's folder, so only bare file names fit. The form
  // with the code in each path passes Validate but is refused here.
  if (!entry || entry->Path.find('/') != std::string::npos || !entry->Gzip ||
      entry->Gzip->Path.find('/') != std::string::npos)
    return Fail("engines: engine {} has no game for {}", cut(code), Platform);
  const std::string folder = address(fmt::format("motor/{}/", code));
  selfupdate::Release order{std::string(code), folder + entry->Path, folder + entry->Gzip->Path, *entry};
  return std::pair{std::move(order), std::move(signed_)};
}

Result<files::Path> Store::Get(const tasks::StopToken& stop, std::string_view code,
                               const selfupdate::DownloadProgress& progress) const {
  // The code becomes a folder name and part of an address, so it is checked before either is
  // built.
  if (!engineid::ValidCode(code))
    return Fail(Error(kNotCode, fmt::format("{}: {}", kNotCode.name, text::Quote(code))));
  if (!artifacts::EngineProgram(Platform)) return Fail("engines: no engine has a game for {}", Platform);
  const files::Path folder = Dir / files::FromUtf8(code);
  files::Path program = Program(code);
  const text::Time least = minimum(stop);

  // Anything but a regular file at this path, such as a pipe, counts as no program, and the
  // download takes its place.
  if (auto info = files::Info(program); info && info->Type == files::FileType::kFile) {
    TRY_VOID(checkKept(stop, code, least));
    used(folder);
    return program;
  }
  if (!Trusted(URL)) return Fail(Error(kNoStore, std::string(kNoStore.name)));
  TRY(auto order, release(stop, code));
  auto& [release, signed_] = order;
  // Checked before any folder is made, so a retired engine leaves nothing on disk and costs no
  // download.
  TRY_VOID(retired(code, signed_.Manifest.Built, least));
  if (auto made = files::MakeFolders(folder); !made) return Fail(made.error().Wrap("engines"));
  auto downloaded = selfupdate::Download(stop, Client, folder, stall(), progress, release);
  // Clears away a folder that this call may have just created; one with other files in it is left
  // alone.
  if (!downloaded) {
    removeIfEmpty(folder);
    return Fail(Wrapf(downloaded.error(), "engines: the game of engine {}", cut(code)));
  }
  // The program gets its final name only after the download has succeeded, so the test at the top
  // of Get does not take an unfinished file for a program.
  if (auto renamed = files::Rename(*downloaded, program); !renamed) {
    (void)files::Remove(*downloaded);
    removeIfEmpty(folder);
    return Fail(renamed.error().Wrap("engines"));
  }
  // Comes after the rename: the manifest is kept for a program that is in place, and later calls
  // can check it against a new minimum without the store.
  keep(code, signed_);
  used(folder);
  return program;
}

}  // namespace tarvik::engines
