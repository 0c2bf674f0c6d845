// The projects service: projects, their versions, file contents and branch moves.
#include <fmt/format.h>

#include "online/idclient/client.h"
#include "online/idclient/wire.h"
#include "platform/http/escape.h"

namespace tarvik::idclient {
namespace {

using namespace wire;

// That is 16,777,216 bytes. A body of exactly this size is still read; one byte more makes Version
// fail as too large.
constexpr size_t kMaxVersionBytes = 16 << 20;

std::string blobPath(std::string_view owner, std::string_view name, std::string_view sha256) {
  return ProjectPath(owner, name) + "/blobs/" + http::EscapePathSegment(sha256);
}

}  // namespace

// Owner and name are escaped apart and joined after, so neither can add a segment or start a
// query: ana and a/b?c give /v1/projects/ana/a%2Fb%3Fc.
std::string ProjectPath(std::string_view owner, std::string_view name) {
  return fmt::format("/v1/projects/{}/{}", http::EscapePathSegment(owner), http::EscapePathSegment(name));
}

Result<idclient::Project> Client::CreateProject(const Context& context, std::string_view session,
                                                std::string_view name, std::string_view title,
                                                bool isPublic) const {
  // Filled by position, in the order of CreateBody's members: name, public, title. The last two
  // stand the other way round from this method's parameters.
  const CreateBody body{std::string(name), isPublic, std::string(title)};
  idclient::Project project;
  TRY_VOID(callAs(context, session, "POST", "/v1/projects", body, project));
  return project;
}

Result<std::vector<idclient::Project>> Client::Projects(const Context& context, std::string_view session,
                                                        std::string_view owner) const {
  const std::string path =
      owner.empty() ? "/v1/projects" : "/v1/projects?owner=" + http::EscapeQueryValue(owner);
  ProjectsAnswer answer;
  TRY_VOID(callAs(context, session, "GET", path, nullptr, answer));
  // A member of a local is not moved by a plain return, so without std::move the list would be
  // copied.
  return std::move(answer.Projects);
}

Result<idclient::Project> Client::Project(const Context& context, std::string_view session,
                                          std::string_view owner, std::string_view name) const {
  // Inside Client the bare name Project means the method, so the type needs its namespace.
  idclient::Project project;
  TRY_VOID(callAs(context, session, "GET", ProjectPath(owner, name), nullptr, project));
  return project;
}

Result<void> Client::DeleteProject(const Context& context, std::string_view session, std::string_view owner,
                                   std::string_view name) const {
  return callAs(context, session, "DELETE", ProjectPath(owner, name), nullptr, nullptr);
}

// An empty before and a limit of zero or less are left out, and with neither the path has no
// question mark. When both are set, before comes first: ?before=abc&limit=20.
Result<std::vector<repos::Manifest>> Client::Versions(const Context& context, std::string_view session,
                                                      std::string_view owner, std::string_view name,
                                                      int limit, std::string_view before) const {
  std::string path = ProjectPath(owner, name) + "/versions";
  std::vector<std::string> query;
  if (!before.empty()) query.push_back("before=" + http::EscapeQueryValue(before));
  if (limit > 0) query.push_back(fmt::format("limit={}", limit));
  if (!query.empty()) path += "?" + fmt::format("{}", fmt::join(query, "&"));
  VersionsAnswer answer;
  TRY_VOID(callAs(context, session, "GET", path, nullptr, answer));
  return std::move(answer.Versions);
}

// The answer here is the manifest's own bytes and not an envelope, so this goes through send and
// reads the body itself. It returns exactly the bytes that came, once they have proved to be the
// version asked for.
Result<std::string> Client::Version(const Context& context, std::string_view session, std::string_view owner,
                                    std::string_view name, std::string_view id) const {
  TRY(Answer answer,
      send(context, session, "GET", ProjectPath(owner, name) + "/versions/" + http::EscapePathSegment(id),
           nullptr, -1, ""));
  auto bytes = answer.Body.ReadAll(kMaxVersionBytes);
  // Closed before the result is looked at, so the failing returns below leave no open body either.
  answer.Body.Close();
  if (!bytes) {
    if (bytes.error().Is(http::kBodyTooLarge)) return Fail("tarvik-id: the version {} is too large", id);
    return Fail(bytes.error());
  }
  repos::Manifest manifest;
  // Parsing comes first because ID and Canonical need a filled manifest. The identifier rules out
  // another version; the comparison of bytes rules out the same content with other spacing or key
  // order.
  if (!repos::Parse(*bytes, manifest) || manifest.ID() != id || manifest.Canonical() != *bytes) {
    return Fail("tarvik-id: the version {} that came is not that one", id);
  }
  return std::move(*bytes);
}

Result<Missing> Client::MissingFiles(const Context& context, std::string_view session, std::string_view owner,
                                     std::string_view name, const std::vector<repos::File>& files) const {
  const FilesBody body{files};
  Missing missing;
  TRY_VOID(callAs(context, session, "POST", ProjectPath(owner, name) + "/missing", body, missing));
  return missing;
}

Result<void> Client::PutBlob(const Context& context, std::string_view session, std::string_view owner,
                             std::string_view name, std::string_view sha256, http::BodyReader content,
                             int64_t size) const {
  // The size goes out as Content-Length, and a null reader with size 0 uploads an empty blob.
  // Nothing in the answer's body is used, so it is closed unread once send has succeeded.
  TRY(Answer answer, send(context, session, "PUT", blobPath(owner, name, sha256), std::move(content), size,
                          "application/octet-stream"));
  answer.Body.Close();
  return {};
}

// Nothing is read here: the caller gets the answer with its body still open and streams the
// content from it.
Result<Answer> Client::Blob(const Context& context, std::string_view session, std::string_view owner,
                            std::string_view name, std::string_view sha256) const {
  return send(context, session, "GET", blobPath(owner, name, sha256), nullptr, -1, "");
}

Result<std::string> Client::SetRefChain(const Context& context, std::string_view session,
                                        std::string_view owner, std::string_view name,
                                        std::string_view branch, const std::vector<std::string>& ancestors,
                                        std::string_view manifest, std::string_view expect) const {
  // The manifest's text goes in as raw JSON, so it is embedded as a value and not as a quoted
  // string. The ancestors below are wrapped the same way and keep the caller's order.
  RefBody body{.Manifest = {std::string(manifest)}, .Expect = std::string(expect)};
  for (const std::string& ancestor : ancestors) body.Ancestors.push_back({ancestor});
  IDAnswer answer;
  TRY_VOID(callAs(context, session, "POST",
                  ProjectPath(owner, name) + "/refs/" + http::EscapePathSegment(branch), body, answer));
  return answer.ID;
}

Result<std::string> Client::SetRef(const Context& context, std::string_view session, std::string_view owner,
                                   std::string_view name, std::string_view branch, std::string_view manifest,
                                   std::string_view expect) const {
  // With no ancestors the body has no ancestors key at all.
  return SetRefChain(context, session, owner, name, branch, {}, manifest, expect);
}

Result<idclient::Quota> Client::Quota(const Context& context, std::string_view session) const {
  idclient::Quota quota;
  TRY_VOID(callAs(context, session, "GET", "/v1/quota", nullptr, quota));
  return quota;
}

Result<std::vector<repos::Pack>> Client::Packs(const Context& context) const {
  PacksAnswer answer;
  // An empty session sends no Authorization header, so this call needs no login.
  TRY_VOID(callAs(context, "", "GET", "/v1/packs", nullptr, answer));
  return std::move(answer.Packs);
}

Result<repos::Pack> Client::Pack(const Context& context, std::string_view base,
                                 std::string_view served) const {
  repos::Pack pack;
  TRY_VOID(
      callAs(context, "", "GET",
             fmt::format("/v1/packs/{}/{}", http::EscapePathSegment(base), http::EscapePathSegment(served)),
             nullptr, pack));
  return pack;
}

}  // namespace tarvik::idclient
