// The game service's read and act methods, RemoteEvent:FireServer and Sound:Play. Acting
// methods only append to the frame's output; the client carries it out after the frame.
#include "foundation/text/quote.h"
#include "scripting/clientscript/channel.h"
#include "scripting/clientscript/frame.h"
#include "scripting/dm/numbers.h"

namespace tarvik::clientscript {

namespace {

using exchange::ActionKind;

// Matched exactly, including case: "East" gives 2, "east" is refused.
constexpr std::pair<std::string_view, int64_t> kHeadings[] = {
    {"North", 1}, {"East", 2}, {"South", 3}, {"West", 4}};

// The one gate for playing actions. It checks the package that calls now, and RaiseError unwinds
// out of the method, so a refused action never reaches the output. Callers read their arguments
// first, so a bad argument is reported before a missing permission.
void act(Context& c, luau::State& s, exchange::Action action) {
  const std::string owner = c.Caller(s);
  if (!c.Grants.May(owner, "actions")) {
    s.RaiseError("{} may not play for the player (permission {})", owner, text::Q("actions"));
  }
  c.Out.Actions.push_back(std::move(action));
}

// A method that reads one slot-like number and acts.
script::Method slotAction(Context& c, ActionKind kind) {
  return [&c, kind](luau::State& s, const dm::InstanceRef&) {
    // Index 1 is the service itself, so a script's first argument is at 2: Use(5) queues Kind Use
    // with Slot 5.
    const int64_t slot = s.CheckInt(2);
    act(c, s, {.Kind = kind, .Slot = slot});
    return 0;
  };
}

script::Method plainAction(Context& c, ActionKind kind) {
  return [&c, kind](luau::State& s, const dm::InstanceRef&) {
    act(c, s, {.Kind = kind});
    return 0;
  };
}

// One table per record, in order: the kit's kept ones, new ones for any other caller.
template <class Record>
luau::Table tables(Context& c, luau::State& s, const std::vector<Record>& records, KeptTables<Record>& kept,
                   luau::Table (*make)(const luau::State&, const Record&)) {
  // The kit may share tables between calls because it does not change them. Another package could
  // write into its table, so it gets new ones and cannot alter what a later call returns.
  if (c.Caller(s) == kKitOwner) return kept.List(s, std::span(records), make);
  std::vector<luau::Value> list;
  list.reserve(records.size());
  for (const Record& r : records) list.emplace_back(make(s, r));
  return s.NewList(list);
}

}  // namespace

// Needs c.Rt and c.Game.Service set, and c must outlive the runtime, since the methods hold it by
// reference. Reading methods answer from c.Game while acting ones only queue, so a script that
// calls Walk and then GetSelf still sees the place it had before the step.
void GameMethods(Context& c) {
  script::Runtime& rt = *c.Rt;
  rt.Methods("Orvane",
             {{"Walk",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 const std::string_view heading = s.CheckStringView(2);
                 const auto* row =
                     std::ranges::find(kHeadings, heading, &std::pair<std::string_view, int64_t>::first);
                 // ArgError unwinds, which keeps the end pointer from being read as a row below.
                 if (row == std::end(kHeadings)) s.ArgError(2, "North, East, South or West");
                 act(c, s, {.Kind = ActionKind::Walk, .Heading = row->second});
                 return 0;
               }},
              {"Attack", plainAction(c, ActionKind::Attack)},
              {"Select", slotAction(c, ActionKind::Select)},
              {"Use", slotAction(c, ActionKind::Use)},
              {"Equip", slotAction(c, ActionKind::Equip)},
              {"CastSpell", slotAction(c, ActionKind::CastSpell)},
              {"Target",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 const int64_t x = s.CheckInt(2), y = s.CheckInt(3);
                 act(c, s, {.Kind = ActionKind::Target, .X = x, .Y = y});
                 return 0;
               }},
              {"Say",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 std::string line = s.CheckString(2);
                 act(c, s, {.Kind = ActionKind::Say, .Text = std::move(line)});
                 return 0;
               }},
              {"PickUp", plainAction(c, ActionKind::PickUp)},
              {"Print",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 // Printing and sound do not go through act: each has its own permission, so a
                 // package without "actions" can still use them.
                 if (!c.May(s, "ui")) s.RaiseError("Print: permission {}", text::Q("ui"));
                 c.Out.Console.push_back(s.CheckString(2));
                 return 0;
               }},
              {"PlayMusic",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 if (!c.May(s, "sound")) s.RaiseError("PlayMusic: permission {}", text::Q("sound"));
                 // A single value, not a queue: after PlayMusic(3) and PlayMusic(7) in one frame,
                 // only 7 goes out.
                 c.Out.Music = s.CheckInt(2);
                 return 0;
               }},
              {"GetActors",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 return s.Return(tables(c, s, c.Game.View.Actors, c.Game.KitActors, ActorTable));
               }},
              {"GetSelf", [&c](luau::State& s,
                               const dm::InstanceRef&) { return s.Return(ActorTable(s, c.Game.View.Self)); }},
              {"GetFarActors",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 return s.Return(tables(c, s, c.Game.View.Far, c.Game.KitFar, FarTable));
               }},
              {"GetTile",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 const int64_t x = s.CheckInt(2), y = s.CheckInt(3);
                 return s.Return(TileTable(s, c.Game, x, y));
               }},
              {"GetCursorTile",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 const auto& cursor = c.Game.View.Cursor;
                 // No cursor tile gives one nil; otherwise the script receives two numbers, x and
                 // y.
                 if (!cursor) return s.Return(nullptr);
                 return s.Return(static_cast<double>(cursor->X), static_cast<double>(cursor->Y));
               }},
              {"GetConsole",
               [&c](luau::State& s, const dm::InstanceRef&) {
                 const int64_t n = s.OptInt(2, 1);
                 // Must come before the cast to size_t, where -1 would turn into a huge count and
                 // return the whole history.
                 if (n < 0) s.ArgError(2, "a count of 0 or more");
                 const auto& history = c.Game.History;
                 const size_t take = std::min<size_t>(static_cast<size_t>(n), history.size());
                 luau::Table list = s.CreateTable(static_cast<int>(take), 0);
                 int i = 0;
                 // Copies the newest lines, oldest of them first. With 5 lines and a count of 3 it
                 // starts at 2 and fills list places 1 to 3; a count of 9 is cut to 5, and 0 gives
                 // an empty list.
                 for (size_t at = history.size() - take; at < history.size(); ++at)
                   list.RawSetInt(++i, history[at]);
                 return s.Return(list);
               }},
              {"GetExt", [&c](luau::State& s, const dm::InstanceRef&) {
                 const auto found = c.Game.Ext.find(s.CheckString(2));
                 // An unknown key gives nil, which a script can tell from a key kept with an empty
                 // text.
                 if (found == c.Game.Ext.end()) return s.Return(nullptr);
                 return s.Return(found->second);
               }}});
  rt.Methods("RemoteEvent", {{"FireServer", [&c](luau::State& s, const dm::InstanceRef& self) {
                                const std::string owner = c.Caller(s);
                                if (!c.Grants.May(owner, "channel")) {
                                  s.RaiseError("FireServer: {} may not speak to the server (permission {})",
                                               owner, text::Q("channel"));
                                }
                                // The channel is the instance's name, so it is checked on each
                                // call and not once when the event is made.
                                if (auto ok = CheckChannel(self->Name()); !ok) {
                                  s.RaiseError("FireServer: {}", ok.error().Text());
                                }
                                // Only the first argument is sent. A call without one encodes the
                                // same empty Value as its data.
                                auto data = Encode(s.GetTop() >= 2 ? s.Get(2) : luau::Value());
                                if (!data) s.RaiseError("FireServer: {}", data.error().Text());
                                // Queued in call order; the name and the encoded data are stored
                                // here, so later changes to the script's table do not reach the
                                // message.
                                c.Out.Send.push_back({.Channel = self->Name(), .Data = std::move(*data)});
                                return 0;
                              }}});
  rt.Methods("Sound", {{"Play", [&c](luau::State& s, const dm::InstanceRef& self) {
                          if (!c.May(s, "sound")) s.RaiseError("Sound:Play: permission {}", text::Q("sound"));
                          (void)self->Set("Playing", true);
                          // Playing is set either way, but a sound is queued only when SoundId
                          // holds a sound address with a number above 0: number 12 queues 12,
                          // number 0 queues nothing.
                          if (auto n = AssetNumber(self->ValueOf("SoundId"), "sound"))
                            c.Out.Sounds.push_back(*n);
                          return 0;
                        }}});
  // Whoever set it, the world stays drawn unless some package may hide it.
  dm::InstanceRef service = c.Game.Service;
  // This watches the property itself, because scripts set it without passing through a method
  // here. The test is whether any package holds "scene", not whether the one that wrote it does.
  service->PropertyChanged("HideWorld").value()->Connect([&c, service](std::span<const dm::Value>) {
    const dm::Value v = service->ValueOf("HideWorld");
    if (v == dm::Value(true) && !c.Grants.Any("scene")) {
      // If this change calls the handler again, it reads false and stops there, so the report is
      // not repeated.
      service->SetEngine("HideWorld", false);
      c.Log.Report("Orvane.HideWorld: permission scene");
    }
  });
}

}  // namespace tarvik::clientscript
