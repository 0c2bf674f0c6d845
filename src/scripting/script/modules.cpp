/*
 * Turns what a script hands to require into a module's value in two steps: Resolve maps the name
 * to a canonical one, then Load runs that file and keeps its result. The canonical name is also
 * the chunk name the code is loaded under, so a nested require can resolve relative names against
 * its caller's source. The same text is the cache key and the mark of a module still running.
 * Script references carry it in __module, and requiring one goes through Resolve again. Start
 * reads and loads in the same way but uses neither the cache nor the marks.
 */
#include "scripting/script/modules.h"

#include <algorithm>

#include "foundation/files/caps.h"
#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

struct Split {
  std::string alias, path;
};

// Cuts at the first slash, after at most one leading "@": "@g/a/b.luau" gives {"g", "a/b.luau"}. A
// name without a slash is all alias, so "@g" is the top of g, with an empty path.
Split split(std::string_view name) {
  if (name.starts_with('@')) name.remove_prefix(1);
  const size_t slash = name.find('/');
  if (slash == std::string_view::npos) return {std::string(name), ""};
  return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

// The result is a view into path, which must outlive it; an entry at the top has the empty folder.
std::string_view folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view baseOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join(std::string_view folder, std::string_view name) {
  if (folder.empty()) return CleanPath(name);
  return CleanPath(std::string(folder) + "/" + std::string(name));
}

bool isScriptFile(std::string_view path) { return path.ends_with(".luau") || path.ends_with(".lua"); }

// The order is the precedence: "ui" tries ui.luau, ui.lua, ui/init.luau, then ui/init.lua. A name
// with an extension stands for that one file. The empty path reaches the init files at the top,
// which is how "@g" loads.
std::vector<std::string> candidates(const std::string& path) {
  if (isScriptFile(path)) return {path};
  return {path + ".luau", path + ".lua", join(path, "init.luau"), join(path, "init.lua")};
}

// The name a tree reads: "." for the top.
std::string_view treeName(std::string_view path) { return path.empty() ? std::string_view(".") : path; }

}  // namespace

std::string CleanPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(at, slash - at);
    at = slash + 1;
    // Dropping empty elements also drops a leading slash, so the result never starts with one.
    if (part.empty() || part == ".") continue;
    // ".." takes back the element before it unless that is itself a ".." that stayed: "a/../../b"
    // pushes a, pops it, keeps the second ".." and ends as "../b".
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string out;
  for (std::string_view part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// A second mount under the same alias replaces the tree. The cache is not touched, so modules
// already loaded keep their values.
void Modules::Mount(std::string alias, std::shared_ptr<const files::Tree> tree) {
  mounts_.insert_or_assign(std::move(alias), std::move(tree));
}

// Lets go of the Lua values held here. The mounts stay, and the next ScriptRef makes the metatable
// again.
void Modules::Clear() {
  cache_.clear();
  refMeta_.reset();
}

// The pointer is borrowed from mounts_; null when the alias is not mounted.
const files::Tree* Modules::tree(std::string_view alias) const {
  auto found = mounts_.find(alias);
  return found == mounts_.end() ? nullptr : found->second.get();
}

// Nothing here is an error: a description that is missing, does not parse or has no usable main
// sends Resolve on to the ordinary candidates.
std::optional<std::string> Modules::packageMain(const files::Tree& tree, std::string_view folder) const {
  auto text = tree.ReadFile(join(folder, "package.json"), files::kDataCap);
  if (!text) return std::nullopt;
  // The server picks the description: it is read within one file's decode budget.
  auto doc = json::Parse(*text, {.MaxDecoded = json::kFileBudget});
  if (!doc || !doc->IsObject()) return std::nullopt;
  const json::Value* main = doc->Find("main");
  if (!main || !main->IsString() || main->Text().empty()) return std::nullopt;
  std::string path = join(folder, main->Text());
  // A main may not leave its package: in folder "light", "other.luau" gives "light/other.luau" and
  // passes, while "../x.luau" gives "x.luau" and is passed over.
  if (!path.starts_with(std::string(folder) + "/")) return std::nullopt;
  return path;
}

Result<std::string> Modules::Resolve(std::string_view name, std::string_view from) const {
  const std::string quoted = text::Quote(name);
  Split target;
  if (name.starts_with("./") || name.starts_with("../")) {
    if (from.empty()) return Fail("require({}) outside of a module", quoted);
    Split base = split(from);
    std::string folder(folderOf(base.path));
    std::string joined = folder.empty() ? std::string(name) : folder + "/" + std::string(name);
    std::string path = CleanPath(joined);
    // From "@g/far.luau" the folder is empty, so "../../c" keeps its leading ".." and fails; from
    // "@g/a/b.luau", "../c" folds to "c" and stays inside.
    if (path == ".." || path.starts_with("../")) return Fail("require({}) leaves @{}", quoted, base.alias);
    target = {base.alias, path};
  } else if (name.starts_with('@')) {
    target = split(name);
    // An aliased name is held at the top of its tree instead of failing: "@g/../x" becomes "x".
    target.path = CleanPath("/" + target.path);
    while (target.path.starts_with("../")) target.path.erase(0, 3);
    if (target.path == "..") target.path.clear();
  } else {
    return Fail("require({}): a module is \"./x\", \"../x\" or \"@alias/x\"", quoted);
  }
  const files::Tree* fs = tree(target.alias);
  if (!fs) return Fail("require({}): nothing is mounted at @{}", quoted, target.alias);
  if (target.alias == "pkg") {
    if (auto main = packageMain(*fs, target.path)) return "@pkg/" + *main;
  }
  // Folders are skipped, since one may bear a script's extension.
  for (const std::string& candidate : candidates(target.path)) {
    if (fs->Exists(candidate) && !fs->IsFolder(candidate)) return "@" + target.alias + "/" + candidate;
  }
  return Fail("require({}): no such module", quoted);
}

Result<luau::Value> Modules::Load(luau::State& s, const std::string& canonical) {
  if (auto cached = cache_.find(canonical); cached != cache_.end()) return cached->second;
  // The module is still running further up the stack, so its value does not exist yet. The chain
  // starts at its first entry in order_, leaving out the modules that merely led to the cycle.
  if (loading_.contains(canonical)) {
    std::string chain;
    auto from = std::find(order_.begin(), order_.end(), canonical);
    for (auto it = from; it != order_.end(); ++it) chain += *it + " -> ";
    chain += canonical;
    return Fail("require: {} requires itself ({})", canonical, chain);
  }
  Split where = split(canonical);
  const files::Tree* fs = tree(where.alias);
  if (!fs) return Fail("{}: nothing is mounted at @{}", canonical, where.alias);
  TRY(const std::string source, fs->ReadFile(treeName(where.path), files::kScriptCap));
  luau::Table env = r_.Env();
  env.RawSetString("script", ScriptRef(canonical));
  TRY(const luau::Function fn, s.Load(source, canonical, env));
  // Marked only once the code has compiled, so an early return above leaves no mark behind. PCall
  // hands a script error back as a result, so both marks are taken off on failure too.
  loading_.insert(canonical);
  order_.push_back(canonical);
  auto results = s.PCall(fn, 1);
  loading_.erase(canonical);
  order_.pop_back();
  if (!results) return Fail(results.error());
  // Only nil counts as nothing; false is a value and is cached. A module that fails is not cached,
  // so the next require runs it again.
  if (results->empty() || results->front().IsNil()) return Fail("require: {} returned nothing", canonical);
  cache_.insert_or_assign(canonical, results->front());
  return results->front();
}

Result<void> Modules::Start(std::string_view canonical) {
  Split where = split(canonical);
  const files::Tree* fs = tree(where.alias);
  if (!fs) return Fail("{}: nothing is mounted at @{}", canonical, where.alias);
  TRY(const std::string source, fs->ReadFile(treeName(where.path), files::kScriptCap));
  luau::Table env = r_.Env();
  env.RawSetString("script", ScriptRef(canonical));
  TRY(const luau::Function fn, r_.Vm().Load(source, canonical, env));
  // Only a failure before the script's first yield reaches the caller; a script that is waiting
  // counts as started.
  Result<void> result;
  r_.Within([&] {
    luau::Thread thread = r_.Vm().NewThread(fn);
    auto resumed = thread.Resume();
    if (resumed.Status == luau::ResumeStatus::Failed && resumed.Failure) result = Fail(*resumed.Failure);
  });
  return result;
}

void Modules::makeRefMeta(luau::State& s) {
  luau::Table meta = s.NewTable();
  meta.RawSetString("__index", s.NewNamedFunction("script.__index", [this](luau::State& s) {
    luau::Table self = s.CheckTable(1);
    const std::string key = s.CheckString(2);
    // A raw read, because an ordinary one would call this same function again when the field is
    // missing.
    luau::Value module = self.RawGetString("__module");
    std::string name;
    if (const auto* str = module.If<std::string>())
      name = *str;
    else if (module.If<double>())
      name = module.String();
    Split where = split(name);
    const std::string prefix = "@" + where.alias + "/";
    if (isScriptFile(where.path)) {
      if (key != "Parent") return s.Return(nullptr);
      std::string_view folder = folderOf(where.path);
      const std::string_view file = baseOf(where.path);
      // An init file stands for its folder, so its parent is one level higher: "@g/ui/init.luau"
      // gives "@g/", not "@g/ui".
      if (file == "init.luau" || file == "init.lua") folder = folderOf(folder);
      return s.Return(ScriptRef(prefix + std::string(folder)));
    }
    if (key == "Parent") return s.Return(ScriptRef(prefix + std::string(folderOf(where.path))));
    // Any other key names a child, whether or not it exists: Util on "@g/ui" gives "@g/ui/Util",
    // and a missing one fails when required.
    return s.Return(ScriptRef(prefix + join(where.path, key)));
  }));
  meta.RawSetString("__tostring", s.NewNamedFunction("script.__tostring", [](luau::State& s) {
    return s.Return(s.CheckTable(1).RawGetString("Name"));
  }));
  meta.SetReadOnly(true);
  refMeta_ = meta;
}

luau::Table Modules::ScriptRef(std::string_view name) {
  luau::VM& vm = r_.Vm();
  if (!refMeta_) makeRefMeta(vm);
  const std::string path = split(name).path;
  std::string_view last = baseOf(path);
  if (last.ends_with(".luau")) last.remove_suffix(5);
  if (last.ends_with(".lua")) last.remove_suffix(4);
  std::string shown(last);
  // An init file shows its folder's name: "@g/ui/init.luau" is "ui", and "@g/init.luau" is ".".
  if (last == "init") {
    std::string_view folder = baseOf(folderOf(path));
    shown = folder.empty() ? "." : std::string(folder);
  }
  if (path.empty()) shown = ".";
  luau::Table ref = vm.NewTable();
  ref.RawSetString("__module", name);
  ref.RawSetString("Name", shown);
  vm.SetMetatable(ref, *refMeta_);
  return ref;
}

luau::Function Modules::RequireFunction(luau::State& s) {
  return s.NewNamedFunction("require", [this](luau::State& s) {
    // A placeholder that both accepted cases overwrite; ArgError does not return.
    Result<std::string> resolved = Fail("");
    switch (s.TypeAt(1)) {
      case luau::Type::String:
        resolved = Resolve(s.CheckStringView(1), s.Source(1));
        break;
      case luau::Type::Table: {
        luau::Value module = s.CheckTable(1).RawGetString("__module");
        const auto* str = module.If<std::string>();
        if (!str) s.ArgError(1, "string or script reference expected");
        // With no module to start from, a relative name in __module is refused. Any table with a
        // string there is accepted, not just those ScriptRef makes.
        resolved = Resolve(*str, "");
        break;
      }
      default:
        s.ArgError(1, "string expected");
    }
    if (!resolved) s.RaiseError("{}", resolved.error().Text());
    auto value = Load(s, *resolved);
    if (!value) {
      // A module's own failure already carries its position.
      if (value.error().Is(luau::kScriptError)) s.Raise(value.error().Text());
      s.RaiseError("{}", value.error().Text());
    }
    return s.Return(*value);
  });
}

}  // namespace tarvik::script
