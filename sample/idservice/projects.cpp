// Projects, their versions and contents, branch moves, the quota and the content packs.
#include <fmt/format.h>

#include <algorithm>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "online/idclient/wire.h"
#include "sample/idservice/state.h"

namespace tarvik::idservice {
namespace {

using namespace idclient::wire;

constexpr int kMaxProjects = 20;
constexpr int64_t kMaxFileBytes = 64 << 20;
constexpr int kMaxPushes = 1000;
// The cast comes before the shift because 4 << 30 is 4294967296, which does not fit a 32-bit int.
constexpr int64_t kMaxUpload = int64_t(4) << 30;
constexpr int kMaxFiles = 100000;

// Owner and project name as they stand in the path. It must give the same text as the key built in
// create, and takeVersion compares it with the project named in each manifest.
std::string keyOf(const Call& call) { return call.Segments[1] + "/" + call.Segments[2]; }

// A null caller is an anonymous one and may read public projects only.
bool mayRead(const ProjectEntry& project, const Account* caller) {
  return project.Record.Public || (caller && caller->Owner == project.Record.Owner);
}

// The caller's account when the request carries a live session; reading public projects needs none.
const Account* optionalCaller(Service::State& s, const Call& call) {
  const std::string header = call.Request.HeaderValue("Authorization").value_or("");
  if (!header.starts_with("Bearer ")) return nullptr;
  const auto found = s.sessions.find(header.substr(7));
  return found == s.sessions.end() ? nullptr : &s.accounts.at(found->second.Email);
}

http::ServerResponse noProject() { return Refuse(404, "no_project", "There is no such project."); }

// The project the call names when the caller may read it (or, with `own`, change it).
ProjectEntry* projectOf(Service::State& s, const Call& call, bool own) {
  // Returns null both when the project does not exist and when the caller may not have it, so
  // callers answer "no such project" in either case and a private project is not given away. The
  // pointer leads into the map and is no longer valid once the project is erased.
  const auto found = s.projects.find(keyOf(call));
  if (found == s.projects.end()) return nullptr;
  // Routes that need a session have Caller set by signIn. The open routes don't, so the header is
  // read here.
  const Account* caller = call.Caller ? call.Caller : optionalCaller(s, call);
  // With `own`, being public does not help: only the owner passes.
  if (own ? !(caller && caller->Owner == found->second.Record.Owner) : !mayRead(found->second, caller))
    return nullptr;
  return &found->second;
}

http::ServerResponse create(Service::State& s, Call& call) {
  const auto body = BodyOf<CreateBody>(call);
  if (!body) return Refuse(400, "bad_request", "The request is not what this call takes.");
  if (!repos::IsName(body->Name))
    return Refuse(400, "bad_name", "A project name is 3 to 40 letters, digits or -.");
  const std::string key = call.Caller->Owner + "/" + body->Name;
  // A name already in use is reported before the quota, so an owner at the limit still gets the
  // more exact answer.
  if (s.projects.contains(key))
    return Refuse(409, "project_exists", "You already have a project of that name.");
  const auto owned = std::ranges::count_if(
      s.projects, [&](const auto& p) { return p.second.Record.Owner == call.Caller->Owner; });
  // Counted before the new project is added: the owner of 19 may make a twentieth, and the owner
  // of 20 is refused.
  if (owned >= kMaxProjects) return Refuse(403, "quota", "You have as many projects as you may.");
  ProjectEntry& project = s.projects[key];
  project.Record = {
      .Owner = call.Caller->Owner, .Name = body->Name, .Title = body->Title, .Public = body->Public};
  return OkRecord(project.Record);
}

http::ServerResponse list(Service::State& s, Call& call) {
  const Account* caller = optionalCaller(s, call);
  const std::string owner = call.Request.QueryValue("owner").value_or("");
  ProjectsAnswer answer;
  for (const auto& [key, project] : s.projects) {
    // An empty owner filter takes in all owners. Private projects of others are left out silently.
    if ((owner.empty() || project.Record.Owner == owner) && mayRead(project, caller)) {
      answer.Projects.push_back(project.Record);
    }
  }
  return OkRecord(answer);
}

http::ServerResponse show(Service::State& s, Call& call) {
  const ProjectEntry* project = projectOf(s, call, false);
  return project ? OkRecord(project->Record) : noProject();
}

http::ServerResponse remove(Service::State& s, Call& call) {
  if (!projectOf(s, call, true)) return noProject();
  s.projects.erase(keyOf(call));
  return Ok();
}

// Walks the order of arrival backwards, so the newest version comes first. `before` is exclusive:
// with a, b, c, d stored, before=c and limit=1 give b.
http::ServerResponse versions(Service::State& s, Call& call) {
  const ProjectEntry* project = projectOf(s, call, false);
  if (!project) return noProject();
  const std::string before = call.Request.QueryValue("before").value_or("");
  // A missing or unreadable limit becomes 0, and 0 or less means no limit.
  const int64_t limit = text::ParseInt(call.Request.QueryValue("limit").value_or("0")).value_or(0);
  VersionsAnswer answer;
  // Without `before` the walk collects from the first step. With an ID the project does not have,
  // it never starts and the answer is empty.
  bool started = before.empty();
  for (auto id = project->Order.rbegin(); id != project->Order.rend(); ++id) {
    if (!started) {
      started = *id == before;
      continue;
    }
    // Tested after the skipping above, so versions passed over on the way to `before` do not use
    // up the limit.
    if (limit > 0 && int64_t(answer.Versions.size()) >= limit) break;
    // The parse result is dropped because takeVersion stores only the canonical text of a manifest
    // that has already parsed.
    repos::Manifest manifest;
    (void)repos::Parse(project->Versions.at(*id), manifest);
    answer.Versions.push_back(std::move(manifest));
  }
  return OkRecord(answer);
}

http::ServerResponse version(Service::State& s, Call& call) {
  const ProjectEntry* project = projectOf(s, call, false);
  if (!project) return noProject();
  const auto found = project->Versions.find(call.Segments[4]);
  if (found == project->Versions.end()) return Refuse(404, "no_version", "There is no such version.");
  // Sends the stored canonical text as it is, without the usual "ok" wrapper, so the client gets
  // exactly the bytes kept here.
  return Raw(200, found->second, "application/json");
}

// Contents that the known packs provide.
bool inPack(const Service::State& s, std::string_view sha256) {
  return std::ranges::any_of(s.options.Packs, [&](const repos::Pack& pack) {
    return std::ranges::any_of(pack.Files, [&](const repos::File& file) { return file.SHA256 == sha256; });
  });
}

// Sorts the files a client means to push into refused ones, contents a pack provides and contents
// to upload. The first case that fits wins, so a file with a bad path is not also asked for.
// Contents already stored appear in no list.
http::ServerResponse missing(Service::State& s, Call& call) {
  if (!projectOf(s, call, true)) return noProject();
  const auto body = BodyOf<FilesBody>(call);
  if (!body) return Refuse(400, "bad_request", "The request is not what this call takes.");
  idclient::Missing answer;
  for (const repos::File& file : body->Files) {
    if (std::ranges::find(s.refusedPaths, file.Path) != s.refusedPaths.end()) {
      answer.Refused.push_back({file.Path, "bad_file", "Este archivo no se acepta en Tarvik."});
    } else if (auto ok = repos::PathOK(file.Path); !ok) {
      answer.Refused.push_back({file.Path, "bad_path", ok.error().Text()});
    } else if (file.Size > kMaxFileBytes) {
      answer.Refused.push_back({file.Path, "too_large", "The file is larger than a project may hold."});
    } else if (inPack(s, file.SHA256)) {
      answer.Packs.push_back(file.SHA256);
    } else if (!s.blobs.contains(file.SHA256)) {
      // Blobs are kept by digest for all projects together, so a content uploaded for one is not
      // asked for again for another.
      answer.Upload.push_back(file.SHA256);
    }
  }
  return OkRecord(answer);
}

http::ServerResponse putBlob(Service::State& s, Call& call) {
  if (!projectOf(s, call, true)) return noProject();
  const std::string& sha256 = call.Segments[4];
  // Checked before storing, so every blob stands under its own digest. takeVersion relies on this
  // when it looks only for the key.
  if (text::Hex(crypto::Sha256Of(call.Request.body)) != sha256) {
    return Refuse(400, "hash_mismatch", "The content does not have that SHA-256.");
  }
  // Adds the size of each accepted upload, also when the same content was stored before.
  s.uploaded += int64_t(call.Request.body.size());
  s.blobs[sha256] = call.Request.body;
  return Ok();
}

http::ServerResponse getBlob(Service::State& s, Call& call) {
  if (!projectOf(s, call, false)) return noProject();
  const auto found = s.blobs.find(call.Segments[4]);
  if (found == s.blobs.end()) return Refuse(404, "no_blob", "There is no such content.");
  // This fault flips the lowest bit of the last byte, so the length stays the same but the SHA-256
  // no longer fits. The empty case is left out because back() needs at least one byte. Only the
  // copy is changed, so a later fetch without the fault is whole.
  if (s.switches.DamagedBlobs && !found->second.empty()) {
    std::string damaged = found->second;
    damaged.back() = char(damaged.back() ^ 1);
    return Raw(200, damaged);
  }
  return Raw(200, found->second);
}

// One version of a move: checked, its parents known, its own contents stored.
std::optional<std::string> takeVersion(const Service::State& s, ProjectEntry& project, std::string_view key,
                                       std::string_view bytes, std::vector<std::string>& added) {
  repos::Manifest manifest;
  if (auto checked = repos::Parse(bytes, manifest); !checked) return checked.error().Text();
  if (manifest.Project != key) return fmt::format("the version belongs to {}", manifest.Project);
  // Parents must already be in this project, so a chain has to arrive with parents before
  // children.
  for (const std::string& parent : manifest.Parents) {
    if (!project.Versions.contains(parent)) return fmt::format("the parent {} is not known", parent);
  }
  for (const repos::File& file : manifest.Files) {
    // A file marked as coming from a pack must be in a known pack; any other must have been
    // uploaded. A blob does not stand in for a pack file, nor the reverse.
    if (file.Pack ? !inPack(s, file.SHA256) : !s.blobs.contains(file.SHA256)) {
      return fmt::format("{}: the content is not stored", file.Path);
    }
  }
  const std::string id = manifest.ID();
  // A version already known is accepted without being stored again. It is not put in `added`
  // either, or undoing a refused move would erase a version that was there before it.
  if (!project.Versions.contains(id)) {
    project.Versions[id] = manifest.Canonical();
    project.Order.push_back(id);
    added.push_back(id);
  }
  return std::nullopt;
}

http::ServerResponse moveRef(Service::State& s, Call& call) {
  ProjectEntry* project = projectOf(s, call, true);
  if (!project) return noProject();
  const auto body = BodyOf<RefBody>(call);
  if (!body || body->Manifest.Text.empty())
    return Refuse(400, "bad_request", "The request is not what this call takes.");
  if (s.switches.OneVersionPerMove && !body->Ancestors.empty()) {
    return Refuse(400, "", "One version per move.");
  }
  const std::string& branch = call.Segments[4];
  // The branch moves only if it still points where the caller last saw it. A branch that does not
  // exist counts as an empty string, so an empty Expect creates it and fails if it is already
  // there.
  const auto current = project->Record.Refs.find(branch);
  if ((current == project->Record.Refs.end() ? std::string() : current->second) != body->Expect) {
    return Refuse(409, "ref_cambio", "La rama cambió desde que la leíste.");
  }
  std::vector<json::Raw> chain = body->Ancestors;
  // The ancestors go first and the new head last. With ancestors A and B and head C, A is stored
  // before B is checked, so B may name A as its parent. If B is refused, A is taken out again.
  chain.push_back(body->Manifest);
  std::vector<std::string> added;
  for (const json::Raw& raw : chain) {
    if (auto problem = takeVersion(s, *project, keyOf(call), raw.Text, added)) {
      for (const std::string& id : added) {  // a refused move leaves nothing behind
        project->Versions.erase(id);
        std::erase(project->Order, id);
      }
      return Refuse(400, "bad_version", *problem);
    }
  }
  // Parsed again only to get the ID; the same text has just passed takeVersion in the loop.
  repos::Manifest manifest;
  (void)repos::Parse(body->Manifest.Text, manifest);
  const std::string id = manifest.ID();
  project->Record.Refs[branch] = id;
  ++s.pushes;
  project->Record.Versions = int(project->Order.size());
  // Summed anew from all stored version texts, so a move that brings only known versions leaves
  // the number as it was.
  project->Record.Bytes = 0;
  for (const auto& [version, bytes] : project->Versions) project->Record.Bytes += int64_t(bytes.size());
  return Ok(fmt::format(R"({{"id":"{}"}})", id));
}

http::ServerResponse quota(Service::State& s, Call& call) {
  idclient::Quota quota{.Name = call.Caller->Name,
                        .Owner = call.Caller->Owner,
                        .MaxProjects = kMaxProjects,
                        .PushesToday = s.pushes,
                        .MaxPushesDay = kMaxPushes,
                        .PushesHour = s.pushes,
                        .MaxPushesHour = kMaxPushes,
                        .UploadedToday = s.uploaded,
                        .MaxUploadDay = kMaxUpload,
                        .MaxProjectBytes = kMaxUpload,
                        .MaxFileBytes = kMaxFileBytes,
                        .MaxFiles = kMaxFiles};
  // The comparison adds 1 for a project of the caller and 0 for any other.
  for (const auto& [key, project] : s.projects) quota.Projects += project.Record.Owner == call.Caller->Owner;
  return OkRecord(quota);
}

http::ServerResponse packs(Service::State& s, Call&) { return OkRecord(PacksAnswer{s.options.Packs}); }

http::ServerResponse pack(Service::State& s, Call& call) {
  for (const repos::Pack& pack : s.options.Packs) {
    // Both the base and the served name must match.
    if (pack.Base == call.Segments[1] && pack.Served == call.Segments[2]) return OkRecord(pack);
  }
  return Refuse(404, "no_pack", "There is no such pack.");
}

// A row marked false is still guarded where a project is concerned, because its handler goes
// through projectOf or mayRead. In the longer patterns segments 1 and 2 are owner and name, and
// segment 4 is the version, digest or branch.
constexpr RouteRow kRoutes[] = {
    {"POST", "projects", true, create},
    {"GET", "projects", false, list},
    {"GET", "projects/*/*", false, show},
    {"DELETE", "projects/*/*", true, remove},
    {"GET", "projects/*/*/versions", false, versions},
    {"GET", "projects/*/*/versions/*", false, version},
    {"POST", "projects/*/*/missing", true, missing},
    {"PUT", "projects/*/*/blobs/*", true, putBlob},
    {"GET", "projects/*/*/blobs/*", false, getBlob},
    {"POST", "projects/*/*/refs/*", true, moveRef},
    {"GET", "quota", true, quota},
    {"GET", "packs", false, packs},
    {"GET", "packs/*/*", false, pack},
};

}  // namespace

std::span<const RouteRow> ProjectRoutes() { return kRoutes; }

}  // namespace tarvik::idservice
