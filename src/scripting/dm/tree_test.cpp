/*
 * Exercises the instance tree through a fresh DataModel per test: moves, destruction, copies,
 * searches, attributes, tags, coercion of numbers, and the step and memory budgets. Many tests
 * build a few folders, connect logging handlers, make one change and compare the whole log, which
 * pins both the events and their order. The handlers that re-parent or destroy things check the
 * state a move or a destroy is left in when the tree changes under it. A test that sets HostBudget
 * to a local object must clear it before returning, because the model is a fixture member and
 * outlives the test body.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "scripting/dm/coerce.h"
#include "scripting/dm/data_model.h"
#include "scripting/dm/numbers.h"
#include "scripting/dm/tags.h"

namespace tarvik::dm {
namespace {

// A model with a helper that logs "<instance>.<event>" for each event it watches.
class TreeTest : public ::testing::Test {
 protected:
  InstanceRef Folder(const std::string& name, const InstanceRef& parent = nullptr) {
    return dm.Make("Folder", name, parent);
  }
  // The events must be declared for the instance's class, since Event gives null for other names.
  // The name is captured when the watch starts, so an instance renamed later still logs under its
  // old name.
  void Watch(const InstanceRef& instance, std::initializer_list<std::string_view> events) {
    for (std::string_view event : events) {
      instance->Event(event)->Connect(
          [this, name = instance->Name(), event = std::string(event)](std::span<const Value> args) {
            std::string line = fmt::format("{}.{}", name, event);
            if (!args.empty()) {
              // Only a string argument is shown, as in "f.Changed(ZIndex)"; events that pass an
              // instance log just their name.
              if (const auto* text = std::get_if<std::string>(&args[0])) line += "(" + *text + ")";
            }
            log.push_back(line);
          });
    }
  }
  void WatchParent(const InstanceRef& instance) {
    (*instance->PropertyChanged("Parent"))->Connect([this, name = instance->Name()](std::span<const Value>) {
      log.push_back(name + ".Parent");
    });
  }
  DataModel dm;
  std::vector<std::string> log;
};

TEST_F(TreeTest, NewModel) {
  EXPECT_EQ(dm.LiveCount(), 1u);
  const InstanceRef& root = dm.Root();
  EXPECT_EQ(root->Id(), 1);
  EXPECT_EQ(root->ClassName(), "DataModel");
  EXPECT_EQ(root->Name(), "Game");
  EXPECT_TRUE(root->Locked());
  // The root's own name is left out of full names, which is why the player below is "Players.ana"
  // and not "Game.Players.ana".
  EXPECT_EQ(root->FullName(), "");
  EXPECT_EQ(dm.ByID(1), root);
  const InstanceRef players = *dm.Service("Players");
  EXPECT_EQ(*dm.Service("Players"), players);
  EXPECT_EQ(players->Parent(), root);
  EXPECT_TRUE(players->Locked());
  EXPECT_EQ(dm.Service("Folder").error().Text(), "\"Folder\" is not a valid Service name");
  const InstanceRef player = dm.LocalPlayer("ana");
  // The name counts only when the player is first made; later calls return the same player
  // whatever they pass.
  EXPECT_EQ(dm.LocalPlayer("other"), player);
  EXPECT_EQ(player->FullName(), "Players.ana");
  EXPECT_TRUE(player->FindFirstChild("PlayerGui")->Locked());
  EXPECT_EQ(*player->Get("DisplayName"), Value(std::string("ana")));
}

TEST_F(TreeTest, StoresFireOnlyOnChange) {
  const InstanceRef frame = dm.Make("Frame", "f");
  Watch(frame, {"Changed"});
  // Reading the changes also resets them, so this call drops what making the frame recorded and
  // the checks below see only their own writes.
  dm.Changes();
  EXPECT_TRUE(frame->Set("ZIndex", 1.0));  // the default, nothing stored: no change
  EXPECT_TRUE(frame->Set("Name", std::string("f")));
  EXPECT_EQ(dm.Changes(), std::pair(false, false));
  EXPECT_TRUE(frame->Set("ZIndex", 5.0));
  EXPECT_EQ(dm.Changes(), std::pair(true, false));
  EXPECT_TRUE(frame->Set("ZIndex", 1.0));  // the default again after another value: fires
  EXPECT_TRUE(frame->Set("Name", std::string("g")));
  EXPECT_EQ(dm.Changes(), std::pair(true, true));
  // The last entry still says "f" although the frame is now "g", because the log name was captured
  // by Watch.
  EXPECT_EQ(log, (std::vector<std::string>{"f.Changed(ZIndex)", "f.Changed(ZIndex)", "f.Changed(Name)"}));
  // Renaming a folder sets neither flag, unlike the same write on the frame above.
  const InstanceRef folder = Folder("x");
  EXPECT_TRUE(folder->Set("Name", std::string("y")));
  EXPECT_EQ(dm.Changes(), std::pair(false, false));
  EXPECT_EQ(frame->Set("Name", 3.0).error().Text(), "Name must be a string");
  EXPECT_EQ(frame->Set("Parent", 3.0).error().Text(), "Parent must be an Instance");
  EXPECT_EQ(frame->Set("ClassName", std::string("x")).error().Text(),
            "ClassName is not a valid member of Frame \"g\"");
  EXPECT_EQ(frame->PropertyChanged("Nope").error().Text(), "Nope is not a valid property name");
}

TEST_F(TreeTest, ParentChecks) {
  const InstanceRef a = Folder("a"), b = Folder("b", a), c = Folder("c", b);
  // The cycle check starts at the new parent itself, so an instance counts as its own ancestor.
  // For c the walk goes c, b, a and fails on the third step.
  EXPECT_EQ(a->SetParent(a).error().Text(), "attempt to set parent would result in circular reference");
  EXPECT_EQ(a->SetParent(c).error().Text(), "attempt to set parent would result in circular reference");
  EXPECT_EQ(b->Parent(), a);
  Watch(a, {"ChildAdded", "ChildRemoved"});
  EXPECT_TRUE(b->SetParent(a));  // the current parent: nothing fires
  EXPECT_TRUE(log.empty());
  b->SetLocked(true);
  // The lock is tested before the check for an unchanged parent, so even setting the current
  // parent fails here.
  EXPECT_EQ(b->SetParent(a).error().Text(), "the Parent property is locked");
  b->SetLocked(false);
  const InstanceRef dead = Folder("dead");
  dead->Destroy();
  EXPECT_EQ(c->SetParent(dead).error().Text(), "the instance was destroyed");
  EXPECT_EQ(dead->SetParent(a).error().Text(),
            "the Parent property of dead is locked, current parent: NULL, new parent a");
  // A destroyed instance refuses every parent, nil included, although its parent is nil already:
  // that test comes first in SetParent.
  EXPECT_EQ(dead->SetParent(nullptr).error().Text(),
            "the Parent property of dead is locked, current parent: NULL, new parent <nil>");
  EXPECT_EQ(dead->Set("Name", std::string("z")).error().Text(), "the instance was destroyed");
  // A binding that outlives its instance: its next property update is refused, nothing changes.
  EXPECT_EQ(dead->Set("Archivable", false).error().Text(), "the instance was destroyed");
  EXPECT_EQ(dead->ValueOf("Archivable"), Value(true));
  EXPECT_EQ(dead->Name(), "dead");  // still readable
}

TEST_F(TreeTest, MoveFiresInOrder) {
  const InstanceRef top = Folder("top"), a = Folder("a", top), b = Folder("b", top);
  const InstanceRef x = Folder("x", a), kid = Folder("kid", x);
  for (const InstanceRef& i : {top, a, b})
    Watch(i, {"ChildAdded", "ChildRemoved", "DescendantAdded", "DescendantRemoving"});
  Watch(x, {"Changed", "AncestryChanged"});
  WatchParent(x);
  Watch(kid, {"AncestryChanged"});
  // The handlers were connected after the tree was built, so the log holds this move alone.
  // Removal events climb the old chain (a, top), then x and its descendants learn of the change,
  // then the arrival events climb the new chain (b, top). top is above both places and so hears of
  // the leaving and the arrival.
  ASSERT_TRUE(x->SetParent(b));
  EXPECT_EQ(log, (std::vector<std::string>{"a.ChildRemoved", "a.DescendantRemoving", "top.DescendantRemoving",
                                           "x.Parent", "x.Changed(Parent)", "x.AncestryChanged",
                                           "kid.AncestryChanged", "b.ChildAdded", "b.DescendantAdded",
                                           "top.DescendantAdded"}));
  EXPECT_EQ(x->Parent(), b);
  EXPECT_TRUE(a->Children().empty());
}

TEST_F(TreeTest, RemovalHandlersSeeTheInstanceDetached) {
  const InstanceRef a = Folder("a"), b = Folder("b"), x = Folder("x", a);
  a->Event("ChildRemoved")->Connect([&](std::span<const Value>) {
    EXPECT_EQ(x->Parent(), nullptr);
    EXPECT_TRUE(a->Children().empty());
  });
  ASSERT_TRUE(x->SetParent(b));
  EXPECT_EQ(b->Children(), std::vector<InstanceRef>{x});
}

TEST_F(TreeTest, AHandlerThatReparentsEndsTheMove) {
  const InstanceRef a = Folder("a"), b = Folder("b"), c = Folder("c"), x = Folder("x", a);
  int removed = 0;
  a->Event("ChildRemoved")->Connect([&](std::span<const Value>) {
    ++removed;
    // x has no parent at this moment, so the inner call has nothing to remove and fires no second
    // ChildRemoved. The outer call then finds x attached, returns success and leaves b alone.
    ASSERT_TRUE(x->SetParent(c));  // re-entrant: attaches to c
  });
  Watch(b, {"ChildAdded"});
  ASSERT_TRUE(x->SetParent(b));
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(x->Parent(), c);
  EXPECT_EQ(c->Children(), std::vector<InstanceRef>{x});
  EXPECT_TRUE(a->Children().empty());
  EXPECT_TRUE(b->Children().empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(TreeTest, AHandlerThatMakesACycleLeavesTheInstanceDetached) {
  const InstanceRef a = Folder("a"), x = Folder("x", a), b = Folder("b");
  // At this point x is already detached, so putting b under it is legal. The outer move then
  // repeats its check, walks from b up to x and fails, which leaves x without a parent.
  a->Event("DescendantRemoving")->Connect([&](std::span<const Value>) { ASSERT_TRUE(b->SetParent(x)); });
  EXPECT_EQ(x->SetParent(b).error().Text(), "attempt to set parent would result in circular reference");
  EXPECT_EQ(x->Parent(), nullptr);
  EXPECT_EQ(b->Parent(), x);
  EXPECT_EQ(x->Children(), std::vector<InstanceRef>{b});
}

TEST_F(TreeTest, AHandlerThatDestroysTheNewParentOrTheInstance) {
  const InstanceRef a = Folder("a"), b = Folder("b"), x = Folder("x", a);
  // b passes the first check and is destroyed between the two, so it is the second check that
  // reports the error.
  auto killB = a->Event("ChildRemoved")->Connect([&](std::span<const Value>) { b->Destroy(); });
  EXPECT_EQ(x->SetParent(b).error().Text(), "the instance was destroyed");
  EXPECT_EQ(x->Parent(), nullptr);
  // Without this the next move of x out of a would run the old handler as well.
  killB->Disconnect();
  ASSERT_TRUE(x->SetParent(a));
  a->Event("ChildRemoved")->Connect([&](std::span<const Value>) { x->Destroy(); });
  const InstanceRef c = Folder("c");
  // Success although x never arrives: the handler destroyed it, which ends the move without an
  // error.
  EXPECT_TRUE(x->SetParent(c));
  EXPECT_TRUE(x->Destroyed());
  EXPECT_TRUE(c->Children().empty());
}

TEST_F(TreeTest, DestroyOrder) {
  const InstanceRef top = Folder("top"), p = Folder("p", top), c1 = Folder("c1", p), c2 = Folder("c2", p);
  for (const InstanceRef& i : {p, c1, c2}) Watch(i, {"Destroying"});
  Watch(p, {"ChildRemoved"});
  Watch(top, {"ChildRemoved"});
  const ConnectionRef kept = c1->Event("Changed")->Connect([](std::span<const Value>) {});
  p->Destroy();
  // A parent announces its end before its children do, but finishes after them. c1 is gone from p
  // before c2 starts, hence the two "p.ChildRemoved" lines around "c2.Destroying", and p leaves
  // top last.
  EXPECT_EQ(log, (std::vector<std::string>{"p.Destroying", "c1.Destroying", "p.ChildRemoved", "c2.Destroying",
                                           "p.ChildRemoved", "top.ChildRemoved"}));
  EXPECT_FALSE(kept->Connected());
  for (const InstanceRef& i : {p, c1, c2}) {
    EXPECT_TRUE(i->Destroyed());
    // ByID finds only instances that are not destroyed, while Find also reaches destroyed ones
    // that something still holds.
    EXPECT_EQ(dm.ByID(i->Id()), nullptr);
    EXPECT_EQ(dm.Find(i->Id()), i);  // still readable by id while held
  }
  p->Destroy();  // twice: nothing
}

// Children leave a wide list from the front, the back and the middle, near either end, until
// none is left; the list keeps every other child in its order all along, and takes new ones at
// its end.
TEST_F(TreeTest, ChildrenKeepTheirOrderWhereverOneLeaves) {
  const InstanceRef p = Folder("p");
  std::vector<InstanceRef> model;
  for (int i = 0; i < 40; ++i) model.push_back(Folder(fmt::format("c{}", i), p));
  // Generic, because it reads both the model vector and the list type that ChildList returns.
  auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (const InstanceRef& child : list) out.push_back(child->Name());
    return out;
  };
  // Places to remove, counted from the front (>= 0) or from the back (< 0).
  const int places[] = {0, -1, 0, 3, -4, 0, 0, 17, -2, 1, 0, -1, 5, 0, 0, 0, 2, -3};
  int step = 0;
  while (!model.empty()) {
    const int at = places[step % std::size(places)];
    // Places are clamped to the list, so any of them works at any length: -4 means index 33 of 37
    // children but index 0 of 3, and 17 means index 4 of 5.
    const size_t index =
        at >= 0 ? std::min<size_t>(at, model.size() - 1) : model.size() - std::min<size_t>(-at, model.size());
    const InstanceRef leaving = model[index];
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
    // Steps 4, 9, 14 and so on destroy the child and the others only detach it; both ways out must
    // leave the same order behind.
    if (step % 5 == 4) {
      leaving->Destroy();
    } else {
      ASSERT_TRUE(leaving->SetParent(nullptr));
    }
    // By now 21 of the 40 children have left, so the newcomer is appended to a list of 19 that has
    // lost children at both ends and in between.
    if (step == 20) model.push_back(Folder("late", p));
    ASSERT_EQ(names(p->ChildList()), names(model)) << "step " << step;
    ASSERT_EQ(p->ChildList().size(), model.size());
    if (!model.empty()) {
      EXPECT_EQ(p->ChildList()[model.size() - 1], model.back());
    }
    ++step;
  }
  EXPECT_TRUE(p->ChildList().empty());
  // A list that was emptied must take a child again and let it go.
  EXPECT_TRUE(Folder("again", p)->SetParent(nullptr));
  EXPECT_TRUE(p->Children().empty());
}

TEST_F(TreeTest, DestroyingHandlersThatDestroyOrReattach) {
  const InstanceRef a = Folder("a"), x = Folder("x", a), keep = Folder("keep");
  int destroying = 0;
  x->Event("Destroying")->Connect([&](std::span<const Value>) {
    ++destroying;
    x->Destroy();  // re-entered: nothing
  });
  // x is not yet marked destroyed when it leaves a, so this move succeeds. Destroy has to detach
  // it a second time from keep before it marks it.
  a->Event("ChildRemoved")->Connect([&](std::span<const Value>) { (void)x->SetParent(keep); });
  x->Destroy();
  EXPECT_EQ(destroying, 1);
  EXPECT_TRUE(x->Destroyed());
  EXPECT_EQ(x->Parent(), nullptr);
  EXPECT_TRUE(keep->Children().empty());  // a destroyed instance belongs to no parent
}

TEST_F(TreeTest, ADestroyThatAHandlerAbortsCanRunAgain) {
  const InstanceRef p = Folder("p"), c = Folder("c", p);
  bool fail = true;
  c->Event("Destroying")->Connect([&](std::span<const Value>) {
    if (fail) throw std::runtime_error("script error");
  });
  // The exception leaves both p and c unfinished. Their "being destroyed" marks are cleared on the
  // way out; if they stayed set, the second Destroy would return at once and do nothing.
  EXPECT_THROW(p->Destroy(), std::runtime_error);
  EXPECT_FALSE(p->Destroyed());
  fail = false;
  p->Destroy();
  EXPECT_TRUE(p->Destroyed());
  EXPECT_TRUE(c->Destroyed());
}

TEST_F(TreeTest, CloneCopiesTheSubtree) {
  const InstanceRef top = dm.Make("Frame", "top");
  ASSERT_TRUE(top->Set("ZIndex", 4.0));
  top->SetAttribute("hp", 3.0);
  EXPECT_TRUE(top->AddTag("ui"));
  // Data that the host hangs on an instance stays with the original: the copy's Data is checked to
  // be empty below.
  top->Data = StoreKey{"k"};
  const InstanceRef a = dm.Make("TextLabel", "a", top), b = Folder("b", top);
  ASSERT_TRUE(a->Set("Text", std::string("hi")));
  ASSERT_TRUE(top->SetParent(dm.Root()));
  const InstanceRef copy = *top->Clone();
  EXPECT_NE(copy->Id(), top->Id());
  // The original sits under the root, but a copy starts without a parent.
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(*copy->Get("ZIndex"), Value(4.0));
  EXPECT_EQ(copy->Attribute("hp"), Value(3.0));
  EXPECT_TRUE(copy->HasTag("ui"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(copy->Data));
  ASSERT_EQ(copy->Children().size(), 2u);
  EXPECT_EQ(copy->Children()[0]->Name(), "a");
  EXPECT_EQ(*copy->Children()[0]->Get("Text"), Value(std::string("hi")));
  EXPECT_EQ(copy->Children()[1]->ClassName(), "Folder");
  // Ids are handed out in pre-order, so a child's copy has a higher id than its parent's.
  EXPECT_GT(copy->Children()[0]->Id(), copy->Id());
}

// Adds up every step asked for, including those it refuses, so a test can compare the exact cost.
class CountingBudget : public Budget {
 public:
  explicit CountingBudget(int64_t steps) : left(steps) {}
  bool Charge(int64_t steps) override {
    charged += steps;
    left -= steps;
    // Spending the last step still succeeds: with 100 steps the 100th charge leaves 0 and passes,
    // and the 101st fails.
    return left >= 0;
  }
  int64_t left, charged = 0;
};

TEST_F(TreeTest, CloneChargesOneStepPerInstance) {
  const InstanceRef f = Folder("f");
  // Each round attaches a copy of the whole tree to its own top, so the sizes go 2, 4, 8 and up to
  // 256.
  for (int round = 0; round < 8; ++round) ASSERT_TRUE((*f->Clone())->SetParent(f));  // doubles: 256
  CountingBudget wide(1000);
  ASSERT_TRUE(f->Clone(&wide));
  EXPECT_EQ(wide.charged, 256);
  const size_t live = dm.LiveCount();
  CountingBudget narrow(100);
  // The budget ends at the 101st instance, when 100 copies exist already; the unchanged live count
  // shows that none of them stays behind.
  const auto failed = f->Clone(&narrow);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(kOutOfBudget));
  EXPECT_EQ(dm.LiveCount(), live);  // the partial copy is destroyed again
}

// A memory ceiling of its own: refuses holds past the cap, counts everything else.
class CappedMemory : public Budget {
 public:
  explicit CappedMemory(int64_t cap) : cap(cap) {}
  // Steps are unlimited, so a write or a copy in the test below can fail only for memory.
  bool Charge(int64_t) override { return true; }
  bool Hold(int64_t bytes) override {
    // Reaching the cap exactly is allowed, and a refused hold leaves the count as it was.
    if (held + bytes > cap) return false;
    held += bytes;
    return true;
  }
  // Counts without testing the cap, so it can push the total above it; only Hold refuses.
  void Keep(int64_t bytes) override { held += bytes; }
  void Free(int64_t bytes) override { held -= bytes; }
  int64_t cap, held = 0;
};

TEST_F(TreeTest, WritesPastTheMemoryCeilingChangeNothing) {
  // The cap is 65536 bytes and `big` is 102400, so `big` can never fit, however empty the model
  // is.
  CappedMemory memory(64 << 10);
  dm.HostBudget = &memory;
  const std::string big(100 << 10, 'x');
  struct Case {
    const char* what;
    // Writes that return a value drop it with transform, so that one signature fits all the cases.
    std::function<Result<void>(const InstanceRef&)> write;
  };
  const Case cases[] = {
      {"name", [&](const InstanceRef& i) { return i->Set("Name", big); }},
      {"text property", [&](const InstanceRef& i) { return i->Set("Value", big); }},
      {"attribute value", [&](const InstanceRef& i) { return i->TrySetAttribute("a", big); }},
      {"attribute name", [&](const InstanceRef& i) { return i->TrySetAttribute(big, 1.0); }},
      {"tag", [&](const InstanceRef& i) { return i->AddTag(big).transform([](bool) {}); }},
      {"copy",
       [&](const InstanceRef& i) {
         // This attribute fits once, at 40960 bytes, but its copy would bring the total past
         // 81920, so it is the Clone that must fail.
         EXPECT_TRUE(i->TrySetAttribute("b", std::string(40 << 10, 'y')));
         return i->Clone().transform([](const InstanceRef&) {});
       }},
  };
  for (const auto& [what, write] : cases) {
    const InstanceRef v = dm.Make("StringValue", "v");
    ASSERT_TRUE(v->Set("Value", std::string("small")));
    const int64_t before = memory.held, own = v->Held();
    const size_t live = dm.LiveCount();
    const auto tried = write(v);
    ASSERT_FALSE(tried) << what;
    EXPECT_TRUE(tried.error().Is(kOutOfMemory)) << what;
    EXPECT_EQ(tried.error().Text(), "not enough memory");
    EXPECT_EQ(v->Name(), "v") << what;
    EXPECT_EQ(*v->Get("Value"), Value(std::string("small"))) << what;
    EXPECT_TRUE(IsNothing(v->Attribute("a"))) << what;
    EXPECT_TRUE(v->Tags().empty()) << what;
    EXPECT_EQ(dm.LiveCount(), live) << what;
    // In most cases both sides are 0. In the copy case the attribute stays on v, so both grow by
    // its size, and anything the failed copy kept would upset the balance.
    EXPECT_EQ(memory.held - before, v->Held() - own) << what;  // only what did fit
    // Gives the bytes back, so the next case starts with the same room.
    v->Destroy();
  }
  // What fits is counted, and given back when it goes.
  const int64_t start = memory.held;
  {
    const InstanceRef v = dm.Make("StringValue", "v");
    ASSERT_TRUE(v->Set("Value", std::string(10 << 10, 'z')));
    ASSERT_TRUE(v->TrySetAttribute("k", std::string(10 << 10, 'z')));
    const InstanceRef copy = *v->Clone();
    // Two strings of 10240 bytes on v and two on its copy make 40960 before any overhead, still
    // below the cap.
    EXPECT_GT(memory.held, start + (40 << 10));
    EXPECT_EQ(memory.held, start + v->Held() + copy->Held());
    // A shorter value must give back the difference at once, not only when the instance goes.
    ASSERT_TRUE(v->Set("Value", std::string()));
    EXPECT_EQ(memory.held, start + v->Held() + copy->Held());
    v->Destroy();
    copy->Destroy();
  }
  EXPECT_EQ(memory.held, start);
  // `memory` dies with this function while the model lives on in the fixture, so the pointer must
  // not stay.
  dm.HostBudget = nullptr;
}

TEST_F(TreeTest, DeepTreesNeedNoNativeStack) {
  constexpr int kDepth = 100000;
  // Built from the leaf up, so that each move walks a short chain.
  const InstanceRef leaf = Folder("n");
  InstanceRef node = leaf;
  for (int i = 1; i < kDepth; ++i) {
    InstanceRef up = Folder("n");
    // The new parent has no ancestors, so the cycle check takes one step. Built from the top down,
    // 100000 levels would take about 5 billion steps in these checks.
    ASSERT_TRUE(node->SetParent(up));
    node = std::move(up);
  }
  const InstanceRef top = Folder("top");
  ASSERT_TRUE(node->SetParent(top));
  // "top" has 3 characters and each of the 100000 levels adds ".n", which makes 200003.
  EXPECT_EQ(leaf->FullName().size(), 3 + 2u * kDepth);
  EXPECT_EQ(top->Descendants().size(), static_cast<size_t>(kDepth));
  EXPECT_EQ(top->FindFirstChild("missing", true), nullptr);
  EXPECT_TRUE(leaf->IsDescendantOf(top.get()));
  int ancestry = 0;
  // Asking for this event on one leaf is enough to make the move below walk the entire subtree.
  leaf->Event("AncestryChanged")->Connect([&](std::span<const Value>) { ++ancestry; });
  ASSERT_TRUE(top->SetParent(dm.Root()));  // walks the whole subtree once
  EXPECT_EQ(ancestry, 1);
  const InstanceRef copy = *top->Clone();
  EXPECT_EQ(copy->Descendants().size(), static_cast<size_t>(kDepth));
  node = nullptr;
  top->Destroy();
  EXPECT_TRUE(leaf->Destroyed());
  // The root, the copied top and its 100000 descendants make 100002.
  EXPECT_EQ(dm.LiveCount(), 1u + kDepth + 1);  // root, the copy; the original is gone
  copy->Destroy();
  EXPECT_EQ(dm.LiveCount(), 1u);
}

TEST_F(TreeTest, WalksUpDeepTreesAreCharged) {
  CountingBudget budget(1000000);
  dm.HostBudget = &budget;
  InstanceRef node = Folder("top");
  // No handler is connected: asking for the event already makes each later move walk the chain for
  // it.
  node->Event("DescendantAdded");
  for (int i = 0; i < 100; ++i) node = Folder("n", node);
  // Each move walks the new parent's chain for the cycle check and for DescendantAdded.
  EXPECT_EQ(budget.charged, 2 * (100 * 101 / 2));
  dm.HostBudget = nullptr;
}

TEST_F(TreeTest, DroppingADeepChainOfReferencesIsIterative) {
  // Destroyed instances leave the index; a chain of them held through instance-valued
  // properties is freed from its head, one link at a time.
  InstanceRef head = dm.Make("ObjectValue", "v");
  InstanceRef node = head;
  for (int i = 0; i < 100000; ++i) {
    InstanceRef next = dm.Make("ObjectValue", "v");
    // After this round only the property of the previous instance holds `next`, so the chain hangs
    // from `head` alone.
    node->SetEngine("Value", next);
    node->Destroy();
    node = std::move(next);
  }
  node->Destroy();
  std::weak_ptr<Instance> tail = node;
  node = nullptr;
  EXPECT_FALSE(tail.expired());
  // This one release frees 100001 instances. If each freed the next from within its own
  // destructor, the nesting would be as deep as the chain.
  head = nullptr;
  EXPECT_TRUE(tail.expired());
  EXPECT_EQ(dm.LiveCount(), 1u);
}

TEST_F(TreeTest, ClosingBreaksCycles) {
  std::weak_ptr<Instance> watchA, watchB;
  {
    DataModel model;
    const InstanceRef a = model.Make("ObjectValue", "a"), b = model.Make("ObjectValue", "b", a);
    a->SetEngine("Value", b);
    b->SetEngine("Value", a);
    b->Event("Changed")->Connect([a](std::span<const Value>) {});  // a handler closing over its instance
    // Takes b down too, as its child, and cuts the handler. The two Value references still point
    // at each other, so without help from the closing model neither instance would be freed.
    a->Destroy();
    watchA = a;
    // The block destroys its locals in reverse order, so a and b let go before the model closes,
    // and the cycle is then all that could hold them.
    watchB = b;
  }
  EXPECT_TRUE(watchA.expired());
  EXPECT_TRUE(watchB.expired());
  InstanceRef survivor;
  {
    DataModel model;
    survivor = model.Make("Folder", "s", model.Root());
  }
  EXPECT_EQ(survivor->Model(), nullptr);  // outlives its model, readable and inert
  EXPECT_EQ(survivor->Name(), "s");
  EXPECT_EQ(survivor->Parent(), nullptr);
  // Making a copy needs a model, so this fails instead of returning an instance.
  EXPECT_FALSE(survivor->Clone());
}

TEST_F(TreeTest, Searches) {
  const InstanceRef top = Folder("top"), a = Folder("a", top), b = dm.Make("Frame", "b", top);
  Folder("target", a);  // deeper, earlier in child order
  const InstanceRef direct = Folder("target", top);
  // A match among the direct children wins over the deeper one, which a plain pre-order walk would
  // meet first.
  EXPECT_EQ(top->FindFirstChild("target", true), direct);
  EXPECT_EQ(top->FindFirstChild("target"), direct);
  EXPECT_EQ(a->FindFirstChild("target", false)->Parent(), a);
  EXPECT_EQ(top->FindFirstChildOfClass("Frame"), b);
  // Without the flag the class must match exactly; with it a derived class counts, so the Frame is
  // found as a GuiObject.
  EXPECT_EQ(top->FindFirstChildOfClass("GuiObject"), nullptr);
  EXPECT_EQ(top->FindFirstChildOfClass("GuiObject", true), b);
  EXPECT_EQ(b->FindFirstAncestor("top"), top);
  // With the flag the argument is compared with class names: no ancestor is called "Folder", yet
  // top is one.
  EXPECT_EQ(b->FindFirstAncestor("Folder", true), top);
  const auto all = top->Descendants();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1]->Name(), "target");  // pre-order: a, a's child, b, target
  EXPECT_FALSE(top->IsDescendantOf(top.get()));
  EXPECT_FALSE(top->IsDescendantOf(nullptr));
  EXPECT_EQ(b->FullName(), "top.b");
}

TEST_F(TreeTest, AttributesAndTags) {
  const InstanceRef x = Folder("x");
  int own = 0;
  x->AttributeChanged("hp")->Connect([&](std::span<const Value>) { ++own; });
  Watch(x, {"AttributeChanged"});
  x->SetAttribute("hp", 1.0);
  x->SetAttribute("hp", 1.0);  // unchanged
  x->SetAttribute("hp", std::string("1"));
  x->SetAttribute("hp", Nothing{});
  x->SetAttribute("other", Nothing{});  // absent already
  // The three changes are absent to 1, 1 to "1" and "1" to absent. The repeated value and the
  // removal of an absent name fire nothing.
  EXPECT_EQ(own, 3);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "x.AttributeChanged(hp)");
  // Storing Nothing removes the entry instead of keeping an empty one.
  EXPECT_TRUE(x->Attributes().empty());

  Tags tags;
  std::vector<std::string> seen;
  tags.AddedSignal("b")->Connect(
      [&](std::span<const Value> args) { seen.push_back("+" + AsInstance(args[0])->Name()); });
  tags.RemovedSignal("b")->Connect(
      [&](std::span<const Value> args) { seen.push_back("-" + AsInstance(args[0])->Name()); });
  EXPECT_TRUE(tags.Add(*x, "b"));
  EXPECT_TRUE(tags.Add(*x, "b"));
  // Nobody asked for a signal of "a", so this tag is added silently.
  EXPECT_TRUE(tags.Add(*x, "a"));
  tags.Remove(*x, "b");
  tags.Remove(*x, "b");
  EXPECT_TRUE(tags.Add(*x, "c"));
  // Each second call finds the tag already there, or already gone, and fires nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"+x", "-x"}));
  EXPECT_EQ(Tags::Of(*x), (std::vector<std::string>{"a", "c"}));
  ASSERT_TRUE(x->SetParent(dm.Root()));
  const InstanceRef y = Folder("y");
  EXPECT_TRUE(tags.Add(*y, "a"));  // outside the tree: not found
  EXPECT_EQ(Tags::Tagged(*dm.Root(), "a"), std::vector<InstanceRef>{x});
  tags.Close();
}

TEST_F(TreeTest, EventsOnlyForDeclaredNames) {
  const InstanceRef event = dm.Make("BindableEvent", "e");
  EXPECT_TRUE(event->EventOrError("Event"));
  const InstanceRef folder = Folder("f");
  EXPECT_EQ(folder->Event("Event"), nullptr);
  EXPECT_EQ(folder->EventOrError("Event").error().Text(), "no Event signal");
  // The signal is made once and then shared, so handlers connected through separate calls meet on
  // the same one.
  EXPECT_EQ(folder->Event("Changed"), folder->Event("Changed"));
}

TEST_F(TreeTest, HostileNumbers) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const InstanceRef frame = dm.Make("Frame", "f");
  const Prop& z = *frame->GetClass().FindProp("ZIndex");
  struct Row {
    Value In;
    double Stored;
  };
  const Row rows[] = {{2.9, 2}, {-2.9, -2}, {kNaN, 0}, {1e300, kMaxInt64Double}, {-1e300, kMinInt64Double}};
  for (const Row& row : rows) {
    // The value is coerced before it is stored, and the fraction is cut toward zero: -2.9 becomes
    // -2, not -3.
    const Value v = *Coerce(z, row.In);
    ASSERT_TRUE(frame->Set("ZIndex", v));
    EXPECT_EQ(std::get<double>(frame->ValueOf("ZIndex")), row.Stored);
  }
  // A NaN number property fires every time, since NaN is not equal to itself, and never fails.
  int changed = 0;
  frame->Event("Changed")->Connect([&](std::span<const Value>) { ++changed; });
  ASSERT_TRUE(frame->Set("Rotation", *Coerce(*frame->GetClass().FindProp("Rotation"), kNaN)));
  ASSERT_TRUE(frame->Set("Rotation", kNaN));
  EXPECT_EQ(changed, 2);
  const Prop& align = *dm.FindClass("TextLabel")->FindProp("TextXAlignment");
  // -0.5 and NaN below both give Left, in line with Truncate, which turns each into 0.
  EXPECT_EQ(*Coerce(align, -0.5), Value(MustItem("TextXAlignment", "Left")));
  EXPECT_EQ(*Coerce(align, std::string("Right")), Value(MustItem("TextXAlignment", "Right")));
  EXPECT_EQ(*Coerce(align, kNaN), Value(MustItem("TextXAlignment", "Left")));
  EXPECT_EQ(Coerce(align, 1e300).error().Text(),
            "invalid value for TextXAlignment (Enum.TextXAlignment expected, got number)");
  // An item of another enum is refused even though it is an EnumItem, so the message names the
  // expected enum.
  EXPECT_EQ(Coerce(align, MustItem("TextYAlignment", "Top")).error().Text(),
            "invalid value for TextXAlignment (Enum.TextXAlignment expected, got EnumItem)");
  const Prop& text = *dm.FindClass("TextLabel")->FindProp("Text");
  // The conversion goes one way: a text property accepts a number, but the number property below
  // refuses the string "12".
  EXPECT_EQ(*Coerce(text, 12.0), Value(std::string("12")));
  EXPECT_EQ(*Coerce(text, 1e15), Value(std::string("1e+15")));
  EXPECT_EQ(*Coerce(text, kNaN), Value(std::string("nan")));
  const Prop& size = *dm.FindClass("TextLabel")->FindProp("TextSize");
  EXPECT_EQ(Coerce(size, std::string("12")).error().Text(),
            "invalid value for TextSize (number expected, got string)");
  const Prop& color = *dm.FindClass("Frame")->FindProp("BackgroundColor3");
  EXPECT_EQ(Coerce(color, Nothing{}).error().Text(),
            "invalid value for BackgroundColor3 (Color3 expected, got nil)");
  const Prop& object = *dm.FindClass("ObjectValue")->FindProp("Value");
  // An instance property takes nil, which the colour property above refuses.
  EXPECT_TRUE(Coerce(object, Nothing{}));
  EXPECT_EQ(Coerce(object, 1.0).error().Text(), "invalid value for Value (Instance expected, got number)");
}

}  // namespace
}  // namespace tarvik::dm
