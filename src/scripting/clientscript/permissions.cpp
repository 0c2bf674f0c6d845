#include <algorithm>

#include "foundation/text/quote.h"
#include "scripting/clientscript/frame.h"

namespace tarvik::clientscript {

namespace {

// The generic operations of the data model that need a permission, by the runtime's kind and
// what. Both input services are children of the root from the start, so checking GetService
// and FindService ("service:") alone would be walked round with GetChildren: every method of
// their instances and every Connect, Once and Wait on their signals asks too ("use:").
struct Guarded {
  std::string_view Key;
  std::string_view Permission;
};
constexpr Guarded kGuarded[] = {
    {"service:UserInputService", "keys"},
    {"service:ContextActionService", "keys"},
    {"use:UserInputService", "keys"},
    {"use:ContextActionService", "keys"},
    {"new:TextChatCommand", "keys"},
    {"service:DataStoreService", "storage"},
    {"call:StarterGui:SetCoreGuiEnabled", "ui"},
    {"call:TextBox:CaptureFocus", "keys"},
};

}  // namespace

std::string AliasOf(std::string_view owner) {
  std::string alias(owner);
  std::ranges::replace(alias, '/', '.');
  std::ranges::replace(alias, '@', '.');
  return alias;
}

Result<void> Permissions::Add(const exchange::Package& package, bool kit) {
  const std::string alias = AliasOf(package.Owner);
  if (alias.empty() || alias == "pkg" || owners_.contains(alias) || (package.Owner == kKitOwner && !kit)) {
    return Fail("a package can't be named {}", text::Q(package.Owner));
  }
  owners_.emplace(alias, package.Owner);
  auto& grants = grants_[package.Owner];
  grants.clear();
  grants.insert(package.Permissions.begin(), package.Permissions.end());
  return {};
}

bool Permissions::May(std::string_view owner, std::string_view permission) const {
  const auto found = grants_.find(owner);
  return found != grants_.end() && found->second.contains(permission);
}

bool Permissions::Any(std::string_view permission) const {
  return std::ranges::any_of(grants_, [&](const auto& g) { return g.second.contains(permission); });
}

std::string Permissions::Caller(script::Runtime& rt, luau::State& s) const {
  const auto found = owners_.find(rt.Caller(s));
  return found == owners_.end() ? std::string() : found->second;
}

Result<void> Permissions::Guard(script::Runtime& rt, luau::State& s, std::string_view kind,
                                std::string_view what) const {
  const std::string key = fmt::format("{}:{}", kind, what);
  const auto row = std::ranges::find(kGuarded, std::string_view(key), &Guarded::Key);
  if (row == std::end(kGuarded)) return {};
  const std::string owner = Caller(rt, s);
  if (May(owner, row->Permission)) return {};
  return Fail("{} may not use {} (permission {})", owner, what, text::Q(row->Permission));
}

}  // namespace tarvik::clientscript
