// The stand-in's editor half: the server side of the studio's request and reply protocol. A
// connection's StudioCall parts are gathered into one request text; the editor carries it out on
// a base folder through the studio's own workspace (drafts and history in the state folder, the
// same records and writer as the client's), and the reply goes back in StudioReply parts, the
// first one pushed and each later one pulled. A player who may not edit gets a reply of Parts 0.
//
// Entering and leaving the draft, the companion character, the draft's files, the history
// (newest first), undoing one change, publishing the draft into the base and throwing it away
// are carried out on the same state folder.
//
// Besides the studio's operations it answers "echo", whose reply's content is "limit" bytes long,
// for measuring the carrier. Map operations edit the map files of the base (shared/maps/<n>.map for the
// tiles, server/maps/<n>.json for creatures, objects, exits and information) with the terrain painter and the
// prefab catalogue, each edit one change of the history.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/request.h"
#include "creator/studio/workspace.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "sample/standin/studio_bots.h"
#include "wire/protocol/resources.h"

namespace tarvik::standin {

struct StudioSetup {
  files::Path Base;       // the base folder that is edited
  files::Path State;      // the editor's state folder: drafts and history
  files::Path Published;  // the game as its players have it, which restoring copies; empty: the base
  bool Direct = false;    // edits go straight into the base, no draft
  std::string Server = "standin";
  std::string Game, Name;  // the base's id and name that "hello" tells; empty: the served content's
};

// Faults of the editor protocol, each acted out on the next reply.
struct StudioFaults {
  std::atomic<bool> Refuse = false;      // every reply is Parts 0, GM or not
  std::atomic<bool> Silent = false;      // requests are never answered
  std::atomic<bool> OutOfOrder = false;  // the first reply part goes out numbered 1
  std::atomic<bool> StaleID = false;     // replies carry the id before the request's
  std::atomic<bool> Hangup = false;      // the connection is closed once a request is whole
  std::atomic<size_t> PartBytes = 0;     // reply parts of this many bytes; 0: the protocol's size
};

// What the editor does in the world for the one who asks: its companion character, the
// companion's talk, and the catalogue number of a creature on the map (0 for none).
struct Presence {
  std::function<bool(const std::string& name)> Companion;  // an empty name sends it away
  std::function<bool(const std::string& text)> Say;
  std::function<int64_t(uint32_t actor)> Creature;
  // A trip to a tile, or beside a creature of a catalogue number; false when there is no way.
  std::function<bool(int64_t map, int64_t x, int64_t y)> Goto;
  std::function<bool(int64_t creature)> GotoCreature;
  // What the one who asks has near, at most `limit` things.
  std::function<std::vector<studio::Thing>(int64_t limit)> Around;
  // Where the one who asks stands now: map, x and y.
  std::function<std::array<int64_t, 3>()> Where;
};

class World;
inline constexpr uint16_t kNearReach = 10;  // how far "around" looks, in tiles
// What a player has near, as the editor tells it.
std::vector<studio::Thing> NearOnEditor(const World& world, uint32_t actor, int64_t limit);
// The editor's requests about the one who asks in the world ("goto", "around"); none for another op.
std::optional<Result<studio::Reply>> WorldOp(const studio::Request& request, const Presence* here);

// Carries requests out; shared by every connection, one request at a time.
class Editor {
 public:
  static Result<std::unique_ptr<Editor>> Open(StudioSetup setup);
  // The reply text to one request text, made by `who`.
  std::string Answer(std::string_view who, std::string_view request, const Presence* here = nullptr);

 private:
  explicit Editor(StudioSetup setup);
  Result<studio::Reply> carry(std::string_view who, const studio::Request& request, const Presence* here);
  Result<studio::Reply> draftOp(std::string_view who, const studio::Request& request);

  StudioSetup setup_;
  std::map<std::string, std::string, std::less<>> originals_;  // the rules options' base values
  studio::Workspace workspace_;
  BotsDesk bots_;
  std::mutex mutex_;
};

// One connection's side: the request being gathered and the parts of the last reply.
class StudioDesk {
 public:
  // What to send for one StudioCall; `hangup` is set when the connection should close.
  std::vector<protocol::StudioReply> Take(const protocol::StudioCall& call, bool mayEdit, Editor* editor,
                                          std::string_view who, StudioFaults& faults, bool& hangup,
                                          const Presence* here = nullptr);

 private:
  std::vector<protocol::StudioReply> reply(uint32_t id, std::string text, StudioFaults& faults);

  std::optional<uint32_t> gathering_;
  uint16_t nextPart_ = 0;
  std::string request_;
  uint32_t replyID_ = 0;
  std::vector<protocol::StudioReply> parts_;  // of the last reply, for the pulls
};

}  // namespace tarvik::standin
