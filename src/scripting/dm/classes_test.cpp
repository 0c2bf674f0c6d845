/*
 * Checks the built-in class table of a DataModel and the defaults, flags and lookups that
 * instances show to scripts. Each test builds its own DataModel, so a class defined or a service
 * made in one test does not reach another. Some tests walk the whole table and compare it with
 * lists written out here, so a change to the built-in classes usually means a change to those
 * lists. The others read single properties through Get, try to write them through Set, or compare
 * the Prop records behind them.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/dm/data_model.h"

namespace tarvik::dm {
namespace {

// A misspelt key would read as a missing property (its zero) on every class, without a word.
TEST(Classes, EveryFrameKeyNamesARealPropertyAndClass) {
  DataModel dm;
  // A key and the name at the same position in kKeyNames must lead to the very same Prop, compared
  // by address. This ties the order of Key to the order of kKeyNames. Classes without the property
  // give null and are passed over, but at least one class must have it.
  for (size_t k = 0; k < kKeyCount; ++k) {
    bool found = false;
    for (const auto& [name, cls] : dm.Classes()) {
      if (const Prop* prop = cls->FindProp(static_cast<Key>(k))) {
        EXPECT_EQ(prop, cls->FindProp(kKeyNames[k])) << name;
        found = true;
      }
    }
    EXPECT_TRUE(found) << kKeyNames[k];
  }
  for (size_t k = 0; k < kClassKeyCount; ++k) {
    EXPECT_TRUE(dm.FindClass(kClassKeyNames[k])) << kClassKeyNames[k];
    // TextButton is the sample class: the lookup by number and the lookup by name must agree
    // whether the answer is yes or no, so the two orders cannot drift apart where their answers
    // differ.
    EXPECT_TRUE(dm.FindClass("TextButton")->IsA(static_cast<ClassKey>(k)) ==
                dm.FindClass("TextButton")->IsA(kClassKeyNames[k]))
        << kClassKeyNames[k];
  }
}

TEST(Classes, AllClassesWithTheirFlags) {
  DataModel dm;
  // With the 16 services and the 17 names in the second list, this total leaves 33 classes that
  // scripts may create.
  EXPECT_EQ(dm.Classes().size(), 66u);
  const std::set<std::string> services = {
      "Players",      "Workspace",         "ReplicatedStorage",    "ReplicatedFirst",
      "StarterGui",   "Lighting",          "RunService",           "UserInputService",
      "GuiService",   "CollectionService", "HttpService",          "TweenService",
      "SoundService", "TextService",       "ContextActionService", "TextChatService"};
  // These are abstract bases and classes that the host makes itself: neither reachable as a
  // service nor open to Instance.new.
  const std::set<std::string> neither = {
      "Instance",       "DataModel", "ModuleScript", "LocalScript", "ValueBase",        "Player",
      "PlayerGui",      "Backpack",  "Camera",       "Tween",       "InputObject",      "GuiBase2d",
      "LayerCollector", "GuiObject", "GuiButton",    "UIComponent", "UIGridStyleLayout"};
  for (const auto& [name, cls] : dm.Classes()) {
    EXPECT_EQ(cls->Service(), services.contains(name)) << name;
    EXPECT_EQ(cls->Creatable(), !services.contains(name) && !neither.contains(name)) << name;
    EXPECT_TRUE(cls->IsA("Instance")) << name;
    // No HostBudget is set here, so NewInstance can refuse for no reason but the class, and its
    // success has to mirror Creatable exactly.
    EXPECT_EQ(dm.NewInstance(name).has_value(), cls->Creatable()) << name;
  }
  // An existing class that is not creatable and a name that no class has give the same text, so a
  // script cannot tell the two apart.
  EXPECT_EQ(dm.NewInstance("Players").error().Text(), "unable to create an Instance of type \"Players\"");
  EXPECT_EQ(dm.NewInstance("Nope").error().Text(), "unable to create an Instance of type \"Nope\"");
  // Make is for host code, so an unknown class throws instead of returning an error.
  EXPECT_THROW(dm.Make("Nope", "x"), std::logic_error);
}

TEST(Classes, DefaultsReadWithoutStoredValues) {
  DataModel dm;
  const InstanceRef button = *dm.NewInstance("TextButton");
  // Nothing in Want means that the class has no such property and Get must fail. A property whose
  // real default is Nothing therefore cannot go into this table; such cases are checked singly
  // further down.
  struct Row {
    std::string_view Member;
    Value Want;
  };
  const Row rows[] = {
      {"Text", std::string("Label")},
      {"TextSize", 14.0},
      {"Font", MustItem("Font", "SourceSans")},
      {"BackgroundColor3", Color3{0.64, 0.64, 0.64}},
      {"ZIndex", 1.0},
      {"AutoButtonColor", true},
      {"MaxVisibleGraphemes", -1.0},
      {"ResampleMode", Nothing{}},  // not a TextButton property
  };
  for (const Row& row : rows) {
    if (IsNothing(row.Want)) {
      EXPECT_FALSE(button->Get(row.Member)) << row.Member;
    } else {
      EXPECT_EQ(*button->Get(row.Member), row.Want) << row.Member;
    }
  }
  EXPECT_EQ(*button->Get("ClassName"), Value(std::string("TextButton")));
  // The name appears twice because NewInstance names an instance after its class: the first is the
  // class, the quoted one the instance.
  EXPECT_EQ(button->Get("Nope").error().Text(), "Nope is not a valid member of TextButton \"TextButton\"");
  const InstanceRef image = *dm.NewInstance("ImageButton");
  // The property is ResampleMode but its enum is ResamplerMode; the two spellings are both meant
  // as they stand here.
  EXPECT_EQ(*image->Get("ResampleMode"), Value(MustItem("ResamplerMode", "Default")));
  // Each inner pair is scale, then offset, so the second axis defaults to a scale of 2 with no
  // offset.
  EXPECT_EQ(*(*dm.NewInstance("ScrollingFrame"))->Get("CanvasSize"), Value(UDim2{{0, 0}, {2, 0}}));
  EXPECT_EQ(*(*dm.NewInstance("UISizeConstraint"))->Get("MaxSize"), Value(Vector2{1e9, 1e9}));
  EXPECT_EQ(*(*dm.NewInstance("UICorner"))->Get("CornerRadius"), Value(UDim{0, 8}));
  // An empty instance property reads successfully as Nothing, which differs from the error that an
  // unknown member gives.
  EXPECT_EQ(*(*dm.NewInstance("ObjectValue"))->Get("Value"), Value(Nothing{}));
  // This stays empty until DataModel::LocalPlayer has made the player; making the service alone
  // does not fill it.
  EXPECT_EQ(*dm.MustService("Players")->Get("LocalPlayer"), Value(Nothing{}));
  EXPECT_EQ(*dm.MustService("Workspace")->Get("CurrentCamera"), Value(Nothing{}));
  EXPECT_EQ(*dm.MustService("Lighting")->Get("ClockTime"), Value(12.0));
}

TEST(Classes, PropsOfTextButtonInOrder) {
  DataModel dm;
  std::vector<std::string> names;
  for (const Prop* prop : dm.FindClass("TextButton")->Props()) names.push_back(prop->Name);
  // The order is part of what is checked, not just the set of names. Archivable, the one property
  // that Instance contributes, comes first. ClassName can be read through Get but is not listed
  // among the Props.
  const std::vector<std::string> want = {"Archivable",
                                         "AbsolutePosition",
                                         "AbsoluteSize",
                                         "AbsoluteRotation",
                                         "Position",
                                         "Size",
                                         "AnchorPoint",
                                         "BackgroundColor3",
                                         "BackgroundTransparency",
                                         "BorderColor3",
                                         "BorderSizePixel",
                                         "Visible",
                                         "ZIndex",
                                         "LayoutOrder",
                                         "ClipsDescendants",
                                         "Rotation",
                                         "Active",
                                         "Selectable",
                                         "AutomaticSize",
                                         "AutoButtonColor",
                                         "Modal",
                                         "Selected",
                                         "Text",
                                         "TextColor3",
                                         "TextSize",
                                         "TextTransparency",
                                         "TextXAlignment",
                                         "TextYAlignment",
                                         "TextWrapped",
                                         "TextScaled",
                                         "RichText",
                                         "Font",
                                         "TextStrokeTransparency",
                                         "TextStrokeColor3",
                                         "LineHeight",
                                         "MaxVisibleGraphemes",
                                         "TextBounds"};
  EXPECT_EQ(names, want);
}

TEST(Classes, ReadOnlyAndVisualFlags) {
  DataModel dm;
  for (const auto& [name, cls] : dm.Classes()) {
    // A property counts as visual when its class descends from one of these three and it can be
    // written. OwnProps suffices, since an inherited property is checked when the loop reaches the
    // class that declares it.
    const bool visualClass = cls->IsA("UIComponent") || cls->IsA("LayerCollector") || cls->IsA("GuiObject");
    for (const Prop& prop : cls->OwnProps()) {
      EXPECT_EQ(prop.Visual, visualClass && !prop.ReadOnly) << name << "." << prop.Name;
    }
  }
  // Make is used because Camera and InputObject are not creatable through NewInstance. The value
  // is a Vector2 even for KeyCode, so the expected text also shows that the read-only check comes
  // before any complaint about the type.
  const auto refused = [&](std::string_view cls, std::string_view member) {
    const InstanceRef instance = dm.Make(cls, "x");
    const auto result = instance->Set(member, Vector2{1, 2});
    return !result && result.error().Text() ==
                          fmt::format("unable to assign property {}. Property is read only", member);
  };
  EXPECT_TRUE(refused("Frame", "AbsoluteSize"));
  EXPECT_TRUE(refused("TextLabel", "TextBounds"));
  EXPECT_TRUE(refused("Camera", "ViewportSize"));
  EXPECT_TRUE(refused("InputObject", "KeyCode"));
  const InstanceRef camera = dm.Make("Camera", "Camera");
  // SetEngine is the host's way to write a property that Set refuses to scripts.
  camera->SetEngine("ViewportSize", Vector2{800, 600});
  EXPECT_EQ(*camera->Get("ViewportSize"), Value(Vector2{800, 600}));
}

TEST(Classes, TextGroupsAreDistinctRecordsWithEqualRows) {
  DataModel dm;
  const Prop* label = dm.FindClass("TextLabel")->FindProp("Text");
  const Prop* button = dm.FindClass("TextButton")->FindProp("Text");
  const Prop* box = dm.FindClass("TextBox")->FindProp("Text");
  // Compared by address: each text class has its own record for Text, so a Prop pointer taken from
  // one class does not identify the property on another, even though the rows hold equal values.
  EXPECT_NE(label, button);
  EXPECT_NE(button, box);
  EXPECT_EQ(label->Default, box->Default);
  EXPECT_EQ(label->Kind, button->Kind);
}

TEST(Classes, DefinedClassesStandAloneOrInherit) {
  DataModel dm;
  // The superclass does not exist, so the class has no parent at all: it lacks what Instance would
  // bring, including the Changed event, and has just its own Ping.
  const ClassRef loose = dm.DefineClass("Loose", "NoSuchClass", false, true, {"Ping"}, {});
  EXPECT_EQ(loose->Super(), nullptr);
  EXPECT_TRUE(loose->IsA("Loose"));
  EXPECT_FALSE(loose->IsA("Instance"));
  EXPECT_FALSE(loose->HasEvent("Changed"));
  Prop first{"Level", Kind::Number, "", 1.0};
  Prop second{"Level", Kind::Integer, "", 2.0};
  const ClassRef game = dm.DefineClass("Game2", "Instance", true, false, {}, {first, second});
  EXPECT_EQ(game->FindProp("Level")->Kind, Kind::Integer);  // the later one wins lookups
  // Three is Archivable from Instance plus the two Level entries.
  EXPECT_EQ(game->Props().size(), 3u);                      // both stay listed
  // The service flag alone makes a class available here; it need not be built in, and this one is
  // not creatable by scripts.
  EXPECT_TRUE(dm.Service("Game2"));
}

}  // namespace
}  // namespace tarvik::dm
