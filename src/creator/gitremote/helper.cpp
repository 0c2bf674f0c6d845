// The conversation with git, and the listing: what git asks, and the branches as commit ids.
#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include "creator/gitremote/plumbing.h"
#include "creator/gitremote/remote.h"
#include "creator/gitremote/requests.h"
#include "creator/gitremote/run.h"
#include "creator/gitremote/state.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/times.h"
#include "foundation/text/words.h"
#include "online/idclient/client.h"
#include "online/repos/lock.h"
#include "online/repos/manifest.h"
#include "platform/http/client.h"

namespace tarvik::gitremote::detail {
std::optional<std::string> Conversation::Line() {
  while (true) {
    if (const size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    char chunk[4096];
    const size_t got = readSome(chunk, sizeof chunk);
    if (got == 0) return std::nullopt;
    pending_.append(chunk, got);
  }
}

bool Conversation::takeWaiting() {
  char chunk[4096];
  const size_t got = readSome(chunk, sizeof chunk);
  pending_.append(chunk, got);
  return got > 0;
}

Result<void> Conversation::Say(std::string_view text) {
  while (!text.empty()) {
    const size_t put = writeSome(text);
    if (put == 0) return Fail(kClosed, "git closed the conversation");
    text.remove_prefix(put);
  }
  return {};
}

Result<void> Helper::Run(Conversation& talk) {
  const NextLine next = [&talk] { return talk.Line(); };
  while (true) {
    TRY(Request request, ReadRequest(next));
    switch (request.What) {
      case Request::Kind::kEnd:
        return {};
      case Request::Kind::kCapabilities:
        TRY_VOID(talk.Say("fetch\npush\noption\nobject-format\n\n"));
        break;
      case Request::Kind::kOption:
        // Git asks to be told the object format when it can take ids of more than one kind:
        // the listing then names the repository's own, and its ids are of that kind.
        if (request.Items[0] == "object-format" && request.Items[1] == "true") {
          sayFormat_ = true;
          TRY_VOID(talk.Say("ok\n"));
        } else {
          TRY_VOID(talk.Say("unsupported\n"));
        }
        break;
      case Request::Kind::kList:
      case Request::Kind::kListForPush: {
        TRY(std::string listed, list(request.What == Request::Kind::kListForPush));
        TRY_VOID(talk.Say(listed));
        break;
      }
      case Request::Kind::kFetch:
        TRY_VOID(fetch(request.Items));
        TRY_VOID(talk.Say("\n"));
        break;
      case Request::Kind::kPush: {
        TRY(std::string said, push(talk, request.Items));
        TRY_VOID(talk.Say(said + "\n"));
        break;
      }
    }
  }
}

// ---- list

Result<std::string> Helper::objectFormat(bool forPush) {
  // Before a push, the batch the push reads through tells the format by the length of HEAD's
  // id, so that no git starts for this alone; an unborn HEAD leaves it to git to say.
  if (forPush && !repository_) {
    TRY(Batch * objects, asking());
    TRY(std::optional<Batch::Object> head, objects->Ask("HEAD", ""));
    if (head && head->ID.size() == 40) return std::string("sha1");
    if (head && head->ID.size() == 64) return std::string("sha256");
  }
  TRY(const Repository* repository, repo());
  return repository->Format;
}

Result<std::string> Helper::list(bool forPush) {
  // The batch a push asks its questions of starts now, so that git starts it while the
  // project's branches come.
  if (forPush) TRY_VOID(asking());
  TRY(idclient::Project project, client_.Project({}, token(), owner(), name()));
  std::string out;
  if (sayFormat_) {
    TRY(const std::string format, objectFormat(forPush));
    if (!format.empty()) out += ":object-format " + format + "\n";
  }
  refVersion_.clear();
  for (const auto& [branch, version] : project.Refs) {
    if (!repos::IsSha256(version))
      return Fail("tarvik-id dio una versión no válida para {}: {:?}", branch, version);
    std::string commit;
    if (auto known = state_.CommitOfVersion.find(version); known != state_.CommitOfVersion.end()) {
      commit = known->second;
    } else {
      TRY(std::string bytes, manifestBytes(version));
      repos::Manifest manifest;
      TRY_VOID(repos::Parse(bytes, manifest));
      if (!manifest.Commit.empty()) {
        TRY(const Repository* repository, repo());
        if (repository->Sha1) {
          commit = ObjectID(ObjectType::kCommit, manifest.Commit);
        } else {
          TRY(std::string id, git_.Run({"hash-object", "-t", "commit", "--stdin"}, manifest.Commit));
          commit = std::string(text::TrimSpace(id));
        }
      } else {
        TRY(commit, materialise(version));  // a version made elsewhere: its commit is built now
      }
    }
    refVersion_[branch] = version;
    refCommit_[branch] = commit;
    listedCommit_[commit] = version;
    out += fmt::format("{} refs/heads/{}\n", commit, branch);
  }
  if (project.Refs.contains("main")) out += "@refs/heads/main HEAD\n";
  out += "\n";
  return out;
}

// ---- fetch

}  // namespace tarvik::gitremote::detail

namespace tarvik::gitremote {

Result<void> Serve(const Options& options) {
  detail::Helper helper(options);
  detail::Conversation talk(options.In, options.Out);
  return helper.Run(talk);
}

}  // namespace tarvik::gitremote
