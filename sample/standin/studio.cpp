/*
 * Turns the parts a connection sends into one request text, has the editor carry it out on the
 * base folder and hands the answer back cut into parts. StudioDesk::Take is the way in: it gathers
 * parts in order, calls Editor::Answer once the last has come, and keeps the cut reply for later
 * fetches. Answer decodes the JSON and carry picks the operation, leaving drafts, history and
 * publishing to draftOp, and bots, rules, configuration and maps to their own handlers. A desk
 * holds one connection's state, while the editor is shared, so Answer keeps its mutex for the
 * whole request.
 */
#include "sample/standin/studio.h"

#include <algorithm>

#include "creator/studio/check.h"
#include "creator/studio/paths.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "model/base/listing.h"
#include "sample/standin/studio_config.h"
#include "sample/standin/studio_game.h"
#include "sample/standin/studio_maps.h"

namespace tarvik::standin {

using protocol::StudioCall;
using protocol::StudioReply;
using studio::Reply;
using studio::Request;

namespace {

// A request text past this is refused; the client sends at most 12 MiB.
constexpr size_t kMaxGathered = size_t{16} << 20;

// Parts 0 cannot be confused with a real reply, because reply() counts at least one part even for
// an empty text.
StudioReply refusal(uint32_t id) { return StudioReply{.ID = id, .Part = 0, .Parts = 0}; }

// The folder before the first slash: "rules/combat.toml" gives "rules", and a path without a
// slash, such as "base.toml", gives "base".
std::string section(std::string_view path) {
  const size_t slash = path.find('/');
  return std::string(slash == std::string_view::npos ? std::string_view("base") : path.substr(0, slash));
}

}  // namespace

// The text of base.toml is not used; reading it makes Open fail for a folder without a readable
// one before any editor exists. The constructor is private, hence the plain new instead of
// make_unique.
Result<std::unique_ptr<Editor>> Editor::Open(StudioSetup setup) {
  TRY(const std::string manifest, files::Read(setup.Base / "base.toml"));
  return std::unique_ptr<Editor>(new Editor(std::move(setup)));
}

// The originals are taken from setup_, not from the moved-from parameter, which works because
// setup_ is declared first in the class and so is initialized first. They are read once, so edits
// made later do not change what a reset puts back.
Editor::Editor(StudioSetup setup)
    : setup_(std::move(setup)),
      originals_(OptionOriginals(setup_.Published.empty() ? setup_.Base : setup_.Published)) {
  workspace_.Dir = setup_.Base;
  workspace_.State = setup_.State;
  workspace_.Direct = setup_.Direct;
  workspace_.Tools = true;
  // The lambda picks the overload for a path and its bytes; studio::Check also takes a bot plan,
  // so the bare name could not be turned into a callback.
  workspace_.Check = [](std::string_view path, std::string_view bytes) { return studio::Check(path, bytes); };
}

std::string Editor::Answer(std::string_view who, std::string_view text, const Presence* here) {
  std::lock_guard lock(mutex_);
  // and_then skips carry when the text does not decode, so a malformed request and a failed
  // operation both arrive below as an error and are answered in the same form.
  Result<Reply> reply =
      json::Decode<Request>(text).and_then([&](const Request& request) { return carry(who, request, here); });
  if (!reply) reply = Reply{.OK = false, .Error = reply.error().Text()};
  return json::Encode(*reply).value_or(R"({"ok":false,"error":"studio: the reply does not encode"})");
}

Result<Reply> Editor::draftOp(std::string_view who, const Request& r) {
  const studio::Workspace& w = workspace_;
  if (r.Op == "draft") {
    TRY(const std::vector<studio::DraftFile> files, w.Drafted());
    Reply reply{.OK = true};
    for (const studio::DraftFile& f : files) reply.Drafted.push_back({.Path = f.Path, .Action = f.Action});
    return reply;
  }
  if (r.Op == "history") {
    TRY(std::vector<studio::Change> changes, studio::Changes(setup_.State));
    // With the newest first, cutting the tail drops the oldest: changes 1, 2, 3 with a Limit of 2
    // give 3, 2. A Limit of 0 or less gives them all.
    std::reverse(changes.begin(), changes.end());
    if (r.Limit > 0 && changes.size() > size_t(r.Limit)) changes.resize(size_t(r.Limit));
    return Reply{.OK = true, .Changes = std::move(changes)};
  }
  if (r.Op == "revert") {
    TRY(const studio::Written written, w.Revert(who, r.ID));
    return Reply{.OK = true, .Pending = written.Pending, .Change_ = written.ID};
  }
  // Draft, history and revert are answered above this test, so they work on a server without a
  // draft too; publish and discard do not.
  if (setup_.Direct) return Fail("este servidor no tiene borrador");
  if (r.Op == "publish") {
    // The draft is listed before Publish moves it into the base. One file that is not server-only
    // is enough to make the reply Pending.
    TRY(const std::vector<studio::DraftFile> files, w.Drafted());
    bool downloaded = false;
    for (const studio::DraftFile& f : files) downloaded |= !base::ServerOnly(f.Path);
    TRY(const int64_t published, w.Publish());
    // The version published: the listing's own hash, kept in the state folder's log of versions.
    TRY(const std::string listing, files::Read(setup_.Base / base::kListingFile));
    const std::string commit = studio::Sum(listing).substr(0, 12);
    Result<std::string> log = files::Read(setup_.State / "published.log");
    // A log that does not exist yet starts empty. Any other read error has to stop here, since the
    // write below replaces the whole file and would lose the earlier lines.
    if (!log && !log.error().Is(kNotFound)) return Fail(std::move(log).error());
    std::string versions = log ? std::move(*log) : std::string();
    versions += commit + " " + std::to_string(published) + " " + std::string(who) + "\n";
    TRY_VOID(studio::WriteAtomic(setup_.State / "published.log", versions));
    return Reply{
        .OK = true, .Pending = downloaded, .Published = published, .Commit = published > 0 ? commit : ""};
  }
  if (r.Op == "discard") {
    TRY_VOID(w.Discard());
    return Reply{.OK = true};
  }
  return Fail("studio: {} no es una operación de este servidor", r.Op);
}

// The first branch that matches answers, and a name that none takes reaches the refusal at the
// end. A new operation must not begin with "bots" or "map_" unless those handlers are to get it.
Result<Reply> Editor::carry(std::string_view who, const Request& r, const Presence* here) {
  const studio::Workspace& w = workspace_;
  if (r.Op == "enter" || r.Op == "exit" || r.Op == "cast") return Reply{.OK = true};
  if (r.Op == "companion") {
    // The functions of Presence may be unset, and calling an empty std::function throws, so each
    // is tested before its call.
    if (here == nullptr || !here->Companion) return Fail("studio: no estás en el mundo");
    if (!here->Companion(r.Name)) return Fail("no hay lugar al lado tuyo para {}", r.Name);
    return Reply{.OK = true};
  }
  if (r.Op == "say") {
    if (r.Text.empty()) return Fail("say: falta el texto");
    if (here == nullptr || !here->Say || !here->Say(r.Text)) return Fail("no tenés compañero que lo diga");
    return Reply{.OK = true};
  }
  if (r.Op == "inspect") {
    const int64_t num = here != nullptr && here->Creature ? here->Creature(r.Actor) : 0;
    if (num == 0) return Fail("no hay una criatura {}", r.Actor);
    return Reply{.OK = true, .Num = num};
  }
  // An empty optional means the operation is not one of WorldOp's and the search goes on; a failed
  // Result inside it is still an answer.
  if (auto answered = WorldOp(r, here)) return std::move(*answered);
  if (r.Op == "draft" || r.Op == "history" || r.Op == "revert" || r.Op == "publish" || r.Op == "discard")
    return draftOp(who, r);
  if (r.Op == "hello") {
    return Reply{.OK = true,
                 .Base = setup_.Game,
                 .Name = setup_.Name,
                 .Engine = "dev",
                 .Server = setup_.Server,
                 .Who = std::string(who),
                 .Studio = 1,
                 .Running = true,
                 .Draft = !setup_.Direct,
                 .License = "CC BY 4.0"};
  }
  if (r.Op == "files") {
    TRY(const base::Files listed, base::ReadFiles(setup_.Base / "assets.manifest"));
    Reply reply{.OK = true};
    for (const auto& [path, entry] : listed) {
      if (!studio::Editable(path)) continue;  // maps are the map tools'
      auto contents = w.Read(path);
      if (!contents) continue;  // not editable
      // Live as the server's own editor reckons it: server-only files are taken up at once.
      studio::File file{.Path = path,
                        .Section = section(path),
                        .Live = base::ServerOnly(path),
                        .Pending = contents->Pending};
      if (contents->Bytes) {
        file.Size = int64_t(contents->Bytes->size());
        file.Sha256 = studio::Sum(*contents->Bytes);
      } else {
        // A file that reads without bytes stays in the list, marked deleted and with no size or
        // hash.
        file.Deleted = true;
      }
      reply.Files.push_back(std::move(file));
    }
    return reply;
  }
  if (r.Op == "read") {
    TRY(const studio::Contents contents, w.Read(r.Path));
    if (!contents.Bytes) return Fail("{}: no existe", r.Path);
    return Reply{.OK = true,
                 .Content = contents.Bytes,
                 .Sha256 = studio::Sum(*contents.Bytes),
                 .Pending = contents.Pending};
  }
  if (r.Op == "write") {
    TRY(const studio::Written written, w.Write(who, r.Path, r.Content, r.Sha256));
    return Reply{.OK = true,
                 .Sha256 = written.Hash,
                 .Pending = written.Pending,
                 .Live = written.Applied,
                 .Change_ = written.ID};
  }
  if (r.Op == "delete") {
    TRY(const studio::Written written, w.Remove(who, r.Path, r.Sha256));
    return Reply{.OK = true, .Pending = written.Pending, .Change_ = written.ID};
  }
  // The stand-in's own: a reply of `limit` bytes of content, for measuring the carrier.
  if (r.Op == "echo")
    return Reply{.OK = true,
                 .Content = std::string(size_t(std::clamp<int64_t>(r.Limit, 0, kMaxGathered)), 'a')};
  if (r.Op == "check") return Reply{.OK = true, .Problems = studio::Check(r.Path, r.Content)};
  if (r.Op.starts_with("bots")) return bots_.Op(r, !setup_.Direct);
  if (IsGameOp(r.Op))
    return GameOp(w, setup_.Published.empty() ? setup_.Base : setup_.Published, originals_, who, r);
  if (r.Op == "config" || r.Op == "set") return ConfigOp(w, who, r);
  if (r.Op.starts_with("map_"))
    return MapOp(w, setup_.Published.empty() ? setup_.Base : setup_.Published, who, r);
  return Fail("studio: {} no es una operación de este servidor", r.Op);
}

std::vector<StudioReply> StudioDesk::Take(const StudioCall& call, bool mayEdit, Editor* editor,
                                          std::string_view who, StudioFaults& faults, bool& hangup,
                                          const Presence* here) {
  // Tested before fetches as well, so a player who has lost the right to edit cannot pull the
  // parts of an earlier reply.
  if (!mayEdit || editor == nullptr || faults.Refuse) return {refusal(call.ID)};
  if (call.Fetch) {
    // Pulls are served from the last reply alone: another id or a part past the end gets nothing.
    // The parts are kept, so the same one may be asked for again.
    if (call.ID != replyID_ || call.Part >= parts_.size()) return {};
    return {parts_[call.Part]};
  }
  // Part 0 starts afresh whatever was being gathered, so a client can abandon a half-sent request.
  if (call.Part == 0) {
    gathering_ = call.ID;
    nextPart_ = 0;
    request_.clear();
  }
  // A part of another request, or one out of its turn, leaves nothing to answer.
  if (gathering_ != call.ID || call.Part != nextPart_) {
    gathering_.reset();
    return {};
  }
  // Measured before the append, so the gathered text stays within the limit. The parts still to
  // come of a refused request find nothing being gathered and get no answer.
  if (request_.size() + call.Data.size() > kMaxGathered) {
    gathering_.reset();
    return reply(call.ID, R"({"ok":false,"error":"studio: pedido demasiado largo"})", faults);
  }
  request_.append(reinterpret_cast<const char*>(call.Data.data()), call.Data.size());
  ++nextPart_;
  if (call.More) return {};
  gathering_.reset();
  // Here the request is dropped before the editor sees it; with Silent, below, it is carried out
  // and just the answer is withheld.
  if (faults.Hangup) {
    hangup = true;
    return {};
  }
  std::string text = editor->Answer(who, request_, here);
  request_.clear();
  if (faults.Silent) return {};
  return reply(call.ID, std::move(text), faults);
}

std::vector<StudioReply> StudioDesk::reply(uint32_t id, std::string text, StudioFaults& faults) {
  const size_t step = faults.PartBytes > 0 ? faults.PartBytes.load() : protocol::kStudioPartBytes;
  // Rounds up: 2500 bytes in steps of 1000 give (2500 + 999) / 1000 = 3 parts, of 1000, 1000 and
  // 500 bytes.
  const size_t count = std::max<size_t>(1, (text.size() + step - 1) / step);
  // Parts is a 16-bit number. The error text is far shorter than 65535 bytes, so it fits even in
  // one-byte parts and this calls itself just once.
  if (count > UINT16_MAX)
    return reply(id, R"({"ok":false,"error":"studio: la respuesta no entra en sus partes"})", faults);
  // The stale id is stored too, so pulls must name it: after request 7 both the parts and the
  // accepted fetches say 6.
  replyID_ = faults.StaleID ? id - 1 : id;
  parts_.clear();
  for (size_t i = 0; i < count; ++i) {
    StudioReply part{.ID = replyID_, .Part = uint16_t(i), .Parts = uint16_t(count)};
    const size_t at = i * step, size = std::min(step, text.size() - std::min(at, text.size()));
    part.Data.assign(text.begin() + ptrdiff_t(at), text.begin() + ptrdiff_t(at + size));
    parts_.push_back(std::move(part));
  }
  // A copy goes out, so that OutOfOrder renumbers what is sent while the stored part 0 keeps its
  // number.
  StudioReply first = parts_.front();
  if (faults.OutOfOrder) first.Part = 1;
  return {first};
}

}  // namespace tarvik::standin
