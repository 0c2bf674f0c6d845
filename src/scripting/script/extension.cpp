// What the embedding side uses to build on the runtime: permissions asked of its hook, the
// package that called a host function, the sounds played, the focused text box and the method
// names scripts find.
#include <algorithm>
#include <set>

#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

// The shared packages' alias: their code acts for whoever set it going.
constexpr std::string_view kSharedPackages = "pkg";

// The alias of a package chunk name ("@alias/path"), or "" for any other name.
std::string_view aliasOf(std::string_view source) {
  if (source.empty() || source.front() != '@') return {};
  source.remove_prefix(1);
  return source.substr(0, source.find('/'));
}

}  // namespace

void Runtime::Permit(luau::State& s, std::string_view permission, std::string_view detail) {
  if (auto allowed = Allowed(s, permission, detail); !allowed) s.RaiseError("{}", allowed.error().Text());
}

std::string Runtime::Caller(luau::State& s) const {
  // Level 1 is the function that called the running host function. A host function there
  // (pcall, a metamethod dispatcher) has no package: permissions never pass through it.
  const std::string caller = s.Source(1);  // the alias below points into it
  std::string_view alias = aliasOf(caller);
  if (alias != kSharedPackages) return std::string(alias);
  // The shared packages call back and forth through their own pcalls; the first function of
  // another package further up is the one whose work this is.
  constexpr int kMaxLevels = 256;
  for (int level = 2; level < kMaxLevels; ++level) {
    const std::string source = s.Source(level);
    if (source.empty()) break;
    std::string_view up = aliasOf(source);
    if (!up.empty() && up != kSharedPackages) return std::string(up);
  }
  // Nothing but the shared packages on this stack: their work for whoever started the thread.
  if (auto running = s.Running(); running && credits_) {
    const luau::Value credit = credits_->RawGet(running->GetValue());
    if (const auto* who = credit.If<std::string>()) return *who;
  }
  return {};
}

void Runtime::CreditThread(luau::State& s, const luau::Thread& thread) {
  std::string who = Caller(s);
  if (who.empty()) return;
  if (!credits_) {
    // Weak keys: a finished thread is not kept alive by its credit.
    luau::Table meta = vm_->NewTable();
    meta.RawSetString("__mode", "k");
    credits_ = vm_->NewTable();
    vm_->SetMetatable(*credits_, meta);
  }
  credits_->RawSet(thread.GetValue(), who);
}

Result<json::Value> Runtime::Plain(const luau::Value& value) { return PlainValue(*this, value); }

std::vector<dm::InstanceRef> Runtime::Played() { return std::exchange(played_, {}); }

dm::InstanceRef Runtime::Focused() const { return gui_->Gui().Focused(); }

std::vector<std::string> Runtime::MethodNames(std::string_view className) const {
  std::set<std::string, std::less<>> names;
  const dm::ClassRef cls = dm_.FindClass(className);
  for (const dm::Class* c = cls.get(); c; c = c->Super()) {
    for (const std::string& name : OwnMethodNames(c->Name())) names.insert(name);
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> Runtime::OwnMethodNames(std::string_view className) const {
  std::vector<std::string> names;
  if (const auto found = methods_.find(className); found != methods_.end()) {
    for (const auto& [name, fn] : found->second) names.push_back(name);
  }
  return names;  // the map keeps byte order
}

}  // namespace tarvik::script
