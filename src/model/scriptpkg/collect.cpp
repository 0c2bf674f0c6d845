/*
 * Turns client folders into packages, then packages into a digest. Collect handles the base first
 * and the mods after it: read() loads and converts the files, add() checks for a main script and
 * appends the package. The first error leaves through TRY, and the packages built so far are
 * dropped. Hash writes a text header and the sized files of each package into one SHA-256, so the
 * order of packages counts.
 */
#include <algorithm>
#include <cstring>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "model/scriptpkg/package.h"
#include "model/texts/scripts.h"

namespace tarvik::scriptpkg {

namespace {

constexpr std::string_view kKitPrefix = "kit/";
// What a compiled chunk begins with: client scripts travel as source only.
constexpr std::string_view kCompiledSignature = "\x1bLua";

// Holds views and references into the stack, so it must not outlive it. The packages made from it
// own their copies.
struct Source {
  std::string_view Owner;
  std::string_view Name;
  const files::Path& Dir;
  const base::Client& Client;
};

Result<Files> read(const Source& source) {
  // Finding nothing is no error: the empty map returned below makes add() skip this owner.
  TRY(auto found, texts::LoadLua(source.Dir, "client"));
  Files files;
  if (!found) return files;
  for (auto& [path, text] : *found) {
    if (std::string_view(text).starts_with(kCompiledSignature)) {
      return Fail("{}: {} is compiled: client scripts go as source", source.Owner, path);
    }
    fields::Bytes bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    files.emplace(path, std::move(bytes));
  }
  return files;
}

// Permissions and Required come from the source even when the owner differs, so the "core" package
// carries the base's.
Package package(const Source& source, std::string_view owner, std::string name, Files files, bool kit) {
  return {.Owner = std::string(owner),
          .Name = std::move(name),
          .Files = std::move(files),
          .Permissions = source.Client.Permissions,
          .Required = source.Client.Required,
          .Kit = kit};
}

Result<void> add(std::vector<Package>& out, const Source& source, Files files) {
  if (files.empty()) return {};
  // The keys are paths from the client folder, so "lib/main.lua" does not count as a main script.
  if (!files.contains("main.lua") && !files.contains("main.luau")) {
    return Fail("{}: client/main.lua is missing", source.Owner);
  }
  out.push_back(package(source, source.Owner, std::string(source.Name), std::move(files), false));
  return {};
}

bool sameKit(const Files& kit, const Files& builtIn) {
  // With equal sizes, finding each file of one map in the other with the same bytes proves both
  // equal.
  if (kit.size() != builtIn.size()) return false;
  return std::ranges::all_of(kit, [&](const auto& file) {
    const auto found = builtIn.find(file.first);
    return found != builtIn.end() && found->second == file.second;
  });
}

}  // namespace

std::pair<Files, Files> SplitKitFiles(Files files) {
  Files rest, kit;
  for (auto& [path, bytes] : files) {
    if (std::string_view(path).starts_with(kKitPrefix)) {
      // "kit/main.luau" becomes "main.luau", the form in which the built-in kit names its files.
      kit.emplace(path.substr(kKitPrefix.size()), std::move(bytes));
    } else {
      rest.emplace(path, std::move(bytes));
    }
  }
  return {std::move(rest), std::move(kit)};
}

Result<std::vector<Package>> Collect(const stack::Stack& stack, const Files& builtInKit) {
  std::vector<Package> out;
  const auto& manifest = stack.Base.Manifest;
  const Source base{.Owner = "base", .Name = manifest.Name, .Dir = stack.Base.Dir, .Client = manifest.Client};
  TRY(Files files, read(base));
  // Split before add(), so a base with only a kit has no files of its own and needs no main
  // script.
  auto [own, kit] = SplitKitFiles(std::move(files));
  TRY_VOID(add(out, base, std::move(own)));
  if (!kit.empty() && !sameKit(kit, builtInKit)) {
    if (!kit.contains("main.luau")) return Fail("base: client/kit/main.luau is missing");
    out.push_back(package(base, "core", manifest.Name + " · interfaz", std::move(kit), true));
  }
  for (const stack::Mod& mod : stack.Mods) {
    const Source source{
        .Owner = mod.Manifest.ID, .Name = mod.Manifest.Name, .Dir = mod.Dir, .Client = mod.Manifest.Client};
    TRY(Files modFiles, read(source));
    TRY_VOID(add(out, source, std::move(modFiles)));
  }
  return out;
}

std::string Hash(const std::vector<Package>& packages) {
  crypto::Sha256 digest;
  for (const Package& p : packages) {
    std::string head = "package ";
    text::AppendQuoted(head, p.Owner);
    head += ' ';
    text::AppendQuoted(head, p.Name);
    head += ' ' + text::List(p.Permissions) + (p.Required ? " true\n" : " false\n");
    if (p.Kit) head += "kit\n";
    digest.Update(head);
    // A map's order is the ascending byte order of its paths.
    for (const auto& [path, bytes] : p.Files) {
      // The size marks where the bytes end and the next path starts: three bytes "abc" give
      // "main.lua:3:abc".
      digest.Update(path + ":" + std::to_string(bytes.size()) + ":");
      digest.Update(std::span<const std::byte>(bytes));
    }
  }
  const crypto::Sha256Digest sum = digest.Finish();
  return text::Hex(std::span<const std::byte>(sum));
}

}  // namespace tarvik::scriptpkg
