// The editor's world data and rules ops on a copy of the sample base: what the panel's Game and
// Rules tabs list, read and change.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "sample/standin/base_testing.h"
#include "sample/standin/studio.h"

namespace tarvik::standin {
namespace {

class StudioGameTest : public files::TestFolder {
 protected:
  void SetUp() override {
    // Setting a field or an option writes into the base, so each test edits its own copy; the
    // sample itself is passed as the published side and stays as the reference to compare with.
    std::filesystem::copy(SampleBaseFolder(), root() / "base", std::filesystem::copy_options::recursive);
    auto editor =
        Editor::Open({.Base = root() / "base", .State = root() / "state", .Published = SampleBaseFolder()});
    ASSERT_TRUE(editor) << editor.error().Text();
    editor_ = std::move(*editor);
  }
  // Request and reply both pass through JSON text, so the encoding of the fields is exercised too.
  // The expectation is only about decoding: a refused op still decodes, with OK false and Error
  // filled, and each test checks that itself.
  studio::Reply ask(const studio::Request& r) {
    auto reply = json::Decode<studio::Reply>(editor_->Answer("gm", json::Encode(r).value(), &here_));
    EXPECT_TRUE(reply) << reply.error().Text();
    return *reply;
  }
  // The result refers into the reply, so a temporary reply may be passed only when the field is
  // used within the same expression. An unknown key records a failure and falls back to the first
  // field, which needs an entry with at least one.
  const studio::Field& field(const studio::Reply& reply, std::string_view key) {
    for (const studio::Field& f : reply.Entry_->Fields_)
      if (f.Key == key) return f;
    ADD_FAILURE() << "no field " << key;
    return reply.Entry_->Fields_.front();
  }

  std::unique_ptr<Editor> editor_;
  Presence here_;
};

TEST_F(StudioGameTest, ListsReadsAndChangesACreature) {
  const studio::Reply all = ask({.Op = "list", .Limit = 80, .Kind = "npc"});
  ASSERT_TRUE(all.OK) << all.Error;
  // The checks below index the second creature and expect a search by name to leave some creatures
  // out.
  ASSERT_GT(all.Total, 2);
  EXPECT_TRUE(std::ranges::find(all.Kinds, "npc") != all.Kinds.end());
  const studio::CatalogEntry first = all.Entries.at(0);
  // Offset counts from zero: skipping one entry with a limit of one must give what the full list
  // holds at index 1.
  const studio::Reply page = ask({.Op = "list", .Limit = 1, .Kind = "npc", .Offset = 1});
  ASSERT_EQ(page.Entries.size(), 1u);
  EXPECT_EQ(page.Entries[0].Num, all.Entries.at(1).Num);
  const studio::Reply found = ask({.Op = "list", .Limit = 80, .Text = first.Name, .Kind = "npc"});
  EXPECT_GE(found.Total, 1);
  EXPECT_LT(found.Total, all.Total);

  const studio::Reply read = ask({.Op = "entry", .Num = first.Num, .Kind = "npc"});
  ASSERT_TRUE(read.OK) << read.Error;
  EXPECT_EQ(read.Entry_->Name, first.Name);
  // Field values travel as JSON text, hence the decoding here and the bare true or false below.
  const int64_t gold = json::Decode<int64_t>(field(read, "loot.gold").Value.Text).value();
  const std::string respawns = field(read, "respawns").Value.Text;
  EXPECT_TRUE(respawns == "true" || respawns == "false") << respawns;

  // Adding to the value read ensures a real change whatever the sample holds: 10 would become 17.
  const std::string raised = std::to_string(gold + 7);
  const studio::Reply set =
      ask({.Op = "entry_set", .Key = "loot.gold", .Value = raised, .Num = first.Num, .Kind = "npc"});
  ASSERT_TRUE(set.OK) << set.Error;
  // Read back with a fresh request, so the check doesn't rest on the reply to the change.
  EXPECT_EQ(field(ask({.Op = "entry", .Num = first.Num, .Kind = "npc"}), "loot.gold").Value.Text, raised);
  // The server's own data is live: the base holds the change at once, and the history names it.
  EXPECT_NE(*files::Read(root() / "base" / "server" / "data.json"),
            *files::Read(SampleBaseFolder() / "server" / "data.json"));
  const studio::Reply history = ask({.Op = "history", .Limit = 40});
  // Listing and reading entries must leave no trace in the history, so the one change is the gold.
  ASSERT_EQ(history.Changes.size(), 1u);
  EXPECT_EQ(history.Changes[0].Path, "server/data.json");
  EXPECT_NE(set.Change_, 0);

  // One refusal for each kind of mistake: a negative amount, a string where a number goes, a
  // number where a boolean goes, an unknown movement word, an empty name and a key that isn't in
  // the table.
  for (const auto& [key, value] :
       std::initializer_list<std::pair<const char*, const char*>>{{"loot.gold", "-1"},
                                                                  {"loot.gold", "\"5\""},
                                                                  {"respawns", "1"},
                                                                  {"movement", "\"volar\""},
                                                                  {"name", "\"\""},
                                                                  {"nada", "1"}}) {
    const studio::Reply refused =
        ask({.Op = "entry_set", .Key = key, .Value = value, .Num = first.Num, .Kind = "npc"});
    EXPECT_FALSE(refused.OK) << key << " = " << value;
  }
}

TEST_F(StudioGameTest, OptionsByTopicSetAsTypedAndReset) {
  // With neither topic nor text the reply carries the topics alone.
  const studio::Reply topics = ask({.Op = "options"});
  ASSERT_TRUE(topics.OK) << topics.Error;
  EXPECT_EQ(topics.Topics.size(), 3u);
  EXPECT_TRUE(topics.Options.empty());
  const studio::Reply progress = ask({.Op = "options", .Kind = "progreso"});
  ASSERT_FALSE(progress.Options.empty());
  // Options are picked by their type, so the test doesn't depend on their ids.
  const auto sailing =
      std::ranges::find_if(progress.Options, [](const studio::Option& o) { return o.Kind == "float"; });
  ASSERT_NE(sailing, progress.Options.end());
  const auto first =
      std::ranges::find_if(progress.Options, [](const studio::Option& o) { return o.Kind == "int"; });
  EXPECT_EQ(first->Value, "300");
  EXPECT_EQ(first->Original, "300");
  EXPECT_GT(first->Max, 0);

  // A decimal comma is accepted as typed, and the value reads back below with a point, as 2.25.
  ASSERT_TRUE(ask({.Op = "option_set", .Key = sailing->ID, .Value = "2,25"}).OK);
  ASSERT_TRUE(ask({.Op = "option_set", .Key = first->ID, .Value = "350"}).OK);
  // The refused 0 must leave the earlier 350 in place, which the loop below confirms.
  EXPECT_FALSE(ask({.Op = "option_set", .Key = first->ID, .Value = "0"}).OK) << "below its range";
  const studio::Reply again = ask({.Op = "options", .Kind = "progreso"});
  for (const studio::Option& o : again.Options) {
    if (o.ID == sailing->ID) {
      EXPECT_EQ(o.Value, "2.25");
    } else if (o.ID == first->ID) {
      EXPECT_EQ(o.Value, "350");
    }
  }
  // Both edited options now differ from their originals, and the refused one adds nothing to the
  // count.
  EXPECT_EQ(again.Topics.front().Changed, 2);
  ASSERT_TRUE(ask({.Op = "option_reset", .Key = first->ID}).OK);
  // Text without a topic does return options. The single match holds 300 again, the value before
  // the 350 that the reset undid.
  const studio::Reply searched = ask({.Op = "options", .Text = "PRIMER"});
  ASSERT_EQ(searched.Options.size(), 1u);
  EXPECT_EQ(searched.Options[0].Value, "300");
}

}  // namespace
}  // namespace tarvik::standin
