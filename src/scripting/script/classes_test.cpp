#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "scripting/dm/enums.h"
#include "scripting/script/fixture_test.h"

namespace tarvik::script {
namespace {

// Every built-in class and enum reached from a script: each instance is made the way scripts
// get one (Instance.new, GetService, or found in the tree), each property is read, written back
// unchanged where scripts may write it, and read again; each enum lists its items by value.
class EveryClass : public RuntimeTest {};

TEST_F(EveryClass, PropertiesRoundTripThroughScripts) {
  std::vector<dm::ClassRef> classes;
  for (const auto& [name, cls] : model.Classes()) classes.push_back(cls);
  std::sort(classes.begin(), classes.end(),
            [](const auto& a, const auto& b) { return a->Name() < b->Name(); });
  EXPECT_EQ(classes.size(), 66u);
  dm::InstanceRef holder = model.Make("Folder", "Holder", model.MustService("Workspace"));
  int made = 0;
  for (const dm::ClassRef& cls : classes) {
    std::string get;
    if (cls->Service())
      get = fmt::format("game:GetService('{}')", cls->Name());
    else if (cls->Creatable())
      get = fmt::format("Instance.new('{}')", cls->Name());
    else if (cls->Name() != "DataModel" && cls->Name() != "Instance" && !cls->IsA("GuiBase2d") &&
             cls->Name() != "GuiObject") {
      model.Make(cls->Name(), cls->Name(), holder);
      get = fmt::format("workspace.Holder:FindFirstChild('{}')", cls->Name());
    } else if (cls->Name() == "DataModel") {
      get = "game";
    } else {
      continue;  // abstract bases: no instance of their own
    }
    std::string source = fmt::format(
        "local i = {}\nassert(i and i.ClassName == '{}' and i:IsA('Instance'))\n", get, cls->Name());
    for (const dm::Prop* prop : cls->Props()) {
      source += fmt::format("do local v = i.{0} ", prop->Name);
      if (!prop->ReadOnly) source += fmt::format("i.{0} = v ", prop->Name);
      source += fmt::format("assert(i.{0} == v, '{0}') end\n", prop->Name);
    }
    source += "print('ok')";
    EXPECT_EQ(Run(source), "") << cls->Name() << "\n" << source;
    EXPECT_EQ(Printed(), "ok") << cls->Name();
    ++made;
  }
  EXPECT_GE(made, 60);
}

TEST_F(EveryClass, EveryEnumListsItsItemsByValue) {
  const auto enums = dm::Enums();
  EXPECT_EQ(enums.size(), 20u);
  for (const dm::EnumType& type : enums) {
    const std::string source = fmt::format(
        "local items = Enum.{0}:GetEnumItems()\n"
        "assert(#items == {1}, 'count')\n"
        "for i, item in items do\n"
        "  assert(item.Value == i - 1 and item.EnumType == Enum.{0} and Enum.{0}[item.Name] == item, "
        "item.Name)\n"
        "  assert(typeof(item) == 'EnumItem' and tostring(item) == 'Enum.{0}.' .. item.Name)\n"
        "end\n",
        type.Name, type.Items.size());
    EXPECT_EQ(Run(source), "") << type.Name;
  }
}

}  // namespace
}  // namespace tarvik::script
