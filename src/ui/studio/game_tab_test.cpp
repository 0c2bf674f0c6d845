/*
 * Drives a GameTab against a scripted server: the fixture's answer function turns each request
 * into a JSON reply, and the tests then look at what the tab shows and at the requests it sent.
 * Replies arrive in the background, so a test waits with until for a visible effect before
 * checking it, and clear separates the requests of the setup from those under test. The tests of
 * ordering close a gate with hold, or block inside answer, so that a queue or an old reply is
 * caught at a known moment.
 */
#include "ui/studio/game_tab.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ui/studio/tab_testing.h"

namespace tarvik::studiomode {
namespace {

using studio::Request;

// A catalogue of 500 creatures ("Lobo 0" …), and an entry with one field of each kind.
std::string catalogue(const Request& r) {
  // Numbers start at 1 and names at 0, so offset 80 with limit 80 gives nums 81 to 160, named
  // "Lobo 80" to "Lobo 159". Past row 500 the list just ends short.
  std::string rows;
  for (int64_t n = r.Offset; n < r.Offset + r.Limit && n < 500; ++n)
    rows += fmt::format(R"({}{{"num":{},"name":"Lobo {}","look":{{"body":{}}}}})", rows.empty() ? "" : ",",
                        n + 1, n, n % 3);
  // The total stays 500 whatever window is asked, which is what lets the tab tell the end of the
  // window from the end of the catalogue.
  return fmt::format(R"({{"ok":true,"entries":[{}],"total":500,"kinds":["npc","item","spell"]}})", rows);
}

// Its values are chosen for their edges: combat.hostile holds the text "true" while respawns holds
// the literal true, level already sits at its maximum, and the references mix places on a map with
// another entry. Tests index the fields and references by position, so new ones belong at the end,
// and the scroll count has to follow.
constexpr std::string_view kWolf =
    R"j({"ok":true,"entry":{"kind":"npc","num":7,"name":"Lobo","look":{"body":3,"head":4},
  "fields":[
    {"key":"loot.gold","label":"Oro que suelta","doc":"","kind":"int","min":0,"max":10000000,"value":50},
    {"key":"combat.hostile","label":"Ataca","doc":"","kind":"bool","value":"true"},
    {"key":"respawns","label":"Reaparece","doc":"","kind":"bool","value":true},
    {"key":"movement","label":"Cómo se mueve","doc":"","kind":"choice","choices":[{"value":"static","label":"Quieto"},{"value":"random","label":"Deambula"}],"value":"random"},
    {"key":"name","label":"Nombre","doc":"","kind":"text","min":1,"max":60,"value":"Lobo"},
    {"key":"level","label":"Nivel","doc":"","kind":"int","min":0,"max":1000,"value":1000}],
  "refs":[{"group":"Aparece en","text":"Bosque (10, 12)","map":2,"x":10,"y":12},
          {"group":"Aparece en","text":"Cueva","map":3,"x":1,"y":1},
          {"group":"Suelta","text":"Piel","kind":"item","num":40}]}})j";

class GameTabTest : public testing::TabTest {
 protected:
  GameTabTest() {
    // The goto reply is the same place whatever was asked, so a test can tell whether the tab uses
    // the reply or its own request.
    answer = [](const Request& r) -> std::string {
      if (r.Op == "list") return catalogue(r);
      if (r.Op == "entry") return std::string(kWolf);
      if (r.Op == "goto") return R"({"ok":true,"map":2,"x":10,"y":12})";
      if (r.Op == "files")
        return R"({"ok":true,"files":[{"path":"server/data.json"},{"path":"server/scripts/a.lua"},
                   {"path":"server/scripts/deep/b.lua"},{"path":"text/es.toml","deleted":true},{"path":"base.toml"}]})";
      if (r.Op == "read") return R"({"ok":true,"content":"a\tb\nc"})";
      // Other operations, entry_set and history among them, simply succeed.
      return R"({"ok":true})";
    };
  }
  // Waits for the fields and not just for an entry, then clears, so a later sent("entry") counts
  // only reads made after the opening one.
  void open() {
    tab_.OpenEntry(studio_, "npc", 7);
    ASSERT_TRUE(until([&] { return tab_.Entry() && !tab_.Entry()->Fields_.empty(); }));
    clear();
  }
  // Gives the raw JSON text, so a string comes with its quotes and escapes; "?" means there is no
  // such field.
  std::string value(std::string_view key) const {
    for (const auto& f : tab_.Entry()->Fields_)
      if (f.Key == key) return f.Value.Text;
    return "?";
  }
  GameTab tab_{studio_, panel_.Keyboard()};
};

TEST_F(GameTabTest, TheWindowOfEightyRowsIsAskedAgainOnlyPastTwentyEitherWay) {
  tab_.Open(studio_);
  ASSERT_TRUE(until([&] { return tab_.State().Total == 500; }));
  tab_.ScrollList(studio_, 100);
  // The first row shown is 100 and 20 rows are asked above it, so the window held is 80 to 159.
  ASSERT_EQ(sent("list").back().Offset, 80);
  clear();
  // Row 120 is the last top that fits, as 120 + 40 = 160 is just the window's end, and 80 is the
  // first, being its start.
  for (const int64_t d : {20, -40, 20}) tab_.ScrollList(studio_, d);  // 120, 80, 100: all held
  EXPECT_TRUE(sent("list").empty());
  tab_.ScrollList(studio_, 21);  // 121 needs rows up to 161, past the window's end at 160
  ASSERT_EQ(sent("list").size(), 1u);
  EXPECT_EQ(sent("list").back().Offset, 101);
  EXPECT_EQ(sent("list").back().Limit, 80);
  const exchange::StudioGame g = tab_.State();
  ASSERT_EQ(g.Rows.size(), 40u);
  // Top row 121 has num 122 and body 121 % 3 = 1; the catalogue gives no head, which shows as 0 in
  // the address.
  EXPECT_EQ(g.Rows.front().Num, 122);
  EXPECT_EQ(g.Rows.front().Image, "skarn://char/1/0");
  // The quest sub-tab is gone: the server's kinds lack it.
  EXPECT_EQ(g.Subs.size(), 4u);
}

// The request for "lo" is stuck inside answer while "lob" is answered at once, so the older reply
// is sure to come last.
TEST_F(GameTabTest, AnOlderListReplyIsDropped) {
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  answer = [&](const Request& r) -> std::string {
    if (r.Text == "lo") {
      std::unique_lock hold(m);
      cv.wait(hold, [&] { return go; });
      return R"({"ok":true,"entries":[{"num":1,"name":"viejo","look":{}}],"total":1})";
    }
    return R"({"ok":true,"entries":[{"num":2,"name":"nuevo","look":{}}],"total":1})";
  };
  tab_.SearchFor(studio_, "lo");
  tab_.SearchFor(studio_, "lob");
  ASSERT_TRUE(until([&] { return tab_.State().Rows.size() == 1; }));
  {
    // The flag is set under the mutex the waiter checks it with; otherwise the wake-up could fall
    // between its check and its sleep and be lost.
    std::scoped_lock hold(m);
    go = true;
  }
  cv.notify_all();
  // The check below proves something only once the late reply has had its chance to land.
  settle();
  EXPECT_EQ(tab_.State().Rows.at(0).Name, "nuevo");
}

TEST_F(GameTabTest, ChangesGoInOrderAndTheEntryIsReadOnceTheSetterIsEmpty) {
  open();
  hold(true);
  // Each step starts from the value held locally, not from the server's, so three presses give 60,
  // 70 and 80 even though nothing has been answered yet.
  for (int i = 0; i < 3; ++i) tab_.Nudge(studio_, "loot.gold", true);  // 50 → 60 → 70 → 80
  tab_.Nudge(studio_, "level", true);                                  // at its maximum
  tab_.Flip(studio_, "combat.hostile");  // the text "true" is not the literal true
  tab_.Flip(studio_, "respawns");
  tab_.Choose(studio_, "movement", "static");
  // Still behind the closed gate: the panel shows the new value before the server has confirmed
  // any of them.
  EXPECT_EQ(value("loot.gold"), "80");
  EXPECT_EQ(tab_.State().Entry->Editable[0].Value, "80");
  hold(false);
  // The entry is read after the setter has emptied, so once that request is seen the list of
  // changes is complete.
  ASSERT_TRUE(until([&] { return sent("entry").size() == 1; }));
  const auto sets = sent("entry_set");
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& r : sets) got.emplace_back(r.Key, r.Value);
  // Values travel as JSON: a choice keeps its quotes, a switch is a bare literal. The press at the
  // maximum still sends 1000, and the switch holding the text "true" counts as off, so flipping it
  // sends true.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"loot.gold", "60"},
                                                                   {"loot.gold", "70"},
                                                                   {"loot.gold", "80"},
                                                                   {"level", "1000"},
                                                                   {"combat.hostile", "true"},
                                                                   {"respawns", "false"},
                                                                   {"movement", "\"static\""}}));
  EXPECT_EQ(sets.front().Kind, "npc");
  EXPECT_EQ(sets.front().Num, 7);
  EXPECT_EQ(sent("entry").size(), 1u) << "read again once, after the last change";
  EXPECT_EQ(sent("history").size(), 1u);
}

TEST_F(GameTabTest, AFullSetterRefusesAndKeepsTheLocalValue) {
  open();
  hold(true);
  tab_.Nudge(studio_, "loot.gold", true);  // taken by the setter, waiting at the gate
  // Until the first change has left the queue for the gate it takes up a slot, and the last of the
  // flips below would be refused instead of the change meant to be.
  ASSERT_TRUE(until([&] { return held() == 1; }));
  for (size_t i = 0; i < kSetterSlots; ++i) tab_.Flip(studio_, "respawns");
  EXPECT_TRUE(tab_.Problem().empty());
  tab_.Nudge(studio_, "loot.gold", false);
  EXPECT_EQ(tab_.Problem(), kTooManySets);
  EXPECT_EQ(value("loot.gold"), "50") << "60 down by 10";
  hold(false);
  // The one at the gate plus the full queue; the refused change is not among them.
  ASSERT_TRUE(until([&] { return sent("entry_set").size() == 1 + kSetterSlots; }));
}

TEST_F(GameTabTest, EditingATextCommitsTrimmedAndEscapeKeepsIt) {
  open();
  tab_.StartEdit("name");
  Focus& box = panel_.Keyboard();
  EXPECT_EQ(box.Box(), "edit");
  // The box starts with the decoded text, without the JSON quotes that value shows.
  EXPECT_EQ(box.Typed(), "Lobo");
  box.SetTyped(studio_, "  Lobo \"gris\" ");
  box.PressEnter(studio_);
  EXPECT_FALSE(box.Has());
  EXPECT_EQ(value("name"), R"("Lobo \"gris\"")");
  tab_.StartEdit("name");
  box.SetTyped(studio_, "otro");
  box.PressEscape(studio_);
  EXPECT_EQ(value("name"), R"("Lobo \"gris\"")");
  // Only Enter sent a change; the escaped edit sent none.
  EXPECT_EQ(sent("entry_set").size(), 1u);
}

TEST_F(GameTabTest, TheOpenEntryItsReferencesAndGoingThere) {
  open();
  // With the picker open the two choices take up rows of their own, giving 13 in all, so scrolling
  // by 1000 stops at the last one, 12.
  tab_.Press(studio_, "pick:movement");
  tab_.ScrollDetail(1000);
  const exchange::StudioOpen e = *tab_.State().Entry;
  // Six fields, the two choices shown, two headings and three references.
  EXPECT_EQ(e.Scroll, 6 + 2 + 2 + 3 - 1);
  EXPECT_EQ(e.GoTo, "npc:7");
  EXPECT_EQ(e.Image, "skarn://char/3/4");
  EXPECT_EQ(e.Editable[1].On, false);
  EXPECT_EQ(e.Editable[2].On, true);
  EXPECT_EQ(e.Editable[3].Value, "Deambula");
  EXPECT_EQ(e.Editable[5].Value, "1.000");
  EXPECT_EQ(e.Refs[0].GoTo, "at:2:10:12");
  EXPECT_EQ(e.Refs[2].Open, "item:40");
  EXPECT_EQ(tab_.Looking(), "la criatura 7, Lobo");

  // Too few parts, too many parts and an unknown kind of target: none of them may send a request,
  // which the count of one below confirms.
  for (const char* ignored : {"goto:at:1:2", "goto:at:1:2:3:4", "goto:lugar:3"}) tab_.Press(studio_, ignored);
  // The shape is right but x is not a number; it is sent as 0.
  tab_.Press(studio_, "goto:at:2:x:12");
  ASSERT_TRUE(until([&] { return !studio_.Notice().empty(); }));
  const auto gone = sent("goto");
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].Map, 2);
  EXPECT_EQ(gone[0].X, 0);
  EXPECT_EQ(gone[0].Y, 12);
  // The notice tells the place in the reply, x 10, not the 0 that was asked.
  EXPECT_EQ(studio_.Notice(), "Fuiste al mapa 2 (10, 12).");

  // A reference of another kind switches to that catalogue and lists it.
  clear();
  tab_.Press(studio_, "open:item:40");
  EXPECT_EQ(tab_.Sub(), "item");
  ASSERT_EQ(sent("list").size(), 1u);
  EXPECT_EQ(sent("list")[0].Kind, "item");
}

TEST_F(GameTabTest, AFailedReadStillOpensTheEntry) {
  answer = [](const Request&) { return std::string(R"({"ok":false,"error":"no hay criatura 9"})"); };
  tab_.OpenEntry(studio_, "npc", 9);
  ASSERT_TRUE(until([&] { return tab_.Entry().has_value(); }));
  EXPECT_EQ(tab_.Entry()->Num, 9);
  // Searched for and not compared whole, so the tab may put its own words around the server's.
  EXPECT_NE(tab_.State().Entry->Error.find("no hay criatura 9"), std::string::npos);
}

TEST_F(GameTabTest, TheFileTreeAndAnOpenFile) {
  tab_.ShowSub(studio_, "file");
  ASSERT_TRUE(until([&] { return tab_.State().Total > 0; }));
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& r : tab_.State().Rows) out.push_back(std::string(r.Depth, ' ') + r.Name);
    return out;
  };
  // The deleted file is left out, and the folder "text" with it, as it held nothing else.
  EXPECT_EQ(names(), (std::vector<std::string>{"server", "base.toml"}));
  tab_.Press(studio_, "folder:server");
  tab_.Press(studio_, "folder:server/scripts/deep");  // open, but under a closed folder
  EXPECT_EQ(names(), (std::vector<std::string>{"server", " data.json", " scripts", "base.toml"}));
  tab_.Press(studio_, "folder:server/scripts");
  // The folder opened earlier under its closed parent was remembered, so its file shows as soon as
  // the parent opens.
  EXPECT_EQ(names(), (std::vector<std::string>{"server", " data.json", " scripts", "  a.lua", "  deep",
                                               "   b.lua", "base.toml"}));
  tab_.Press(studio_, "file:server/scripts/a.lua");
  ASSERT_TRUE(until([&] { return tab_.State().File && tab_.State().File->Total == 2; }));
  // The tab character becomes four spaces and the line break splits the content in two.
  EXPECT_EQ(tab_.State().File->Lines, (std::vector<std::string>{"a    b", "c"}));
  EXPECT_EQ(tab_.Looking(), "el archivo server/scripts/a.lua");
}

}  // namespace
}  // namespace tarvik::studiomode
