// Binding the rules to a character schema: every class id the rules name is looked up once, and
// per-class tables become lists by class number.
#include "foundation/text/quote.h"
#include "model/rules/rules.h"

namespace tarvik::rules {

// Gives the lookups here one wording, with the id in quotes, for example: combat.classes names the
// class "zed", which the schema lacks.
Error MissingClass(std::string_view location, std::string_view id) {
  return Errorf("{} names the class {}, which the schema lacks", location, text::Q(id));
}

// Borrows the schema by reference, so a Binding must not outlive it; results are written into the
// rules passed to its methods.
struct Binding {
  const schema::Schema& schema;

  // A class number is the class's position in schema.Classes, the same order in which perClass and
  // marks lay out their lists.
  Result<int64_t> classOf(std::string_view location, std::string_view id) const {
    const auto n = schema::Index(schema.Classes, id);
    if (!n) return Fail(MissingClass(location, id));
    return *n;
  }

  template <class Table>
  Result<void> allClasses(std::string_view location, const Table& table) const {
    // Only a failure matters here and the number is dropped: perClass walks the schema's classes
    // and would silently pass over a table key that matches none of them.
    for (const auto& entry : table) TRY_VOID(classOf(location, entry.first));
    return {};
  }

  // One entry per schema class: the table's entry under its id, else the default.
  template <class T>
  std::vector<T> perClass(const std::map<std::string, T>& table, const T& fallback) const {
    std::vector<T> out;
    out.reserve(schema.Classes.size());
    for (const schema::Class& c : schema.Classes) {
      const auto found = table.find(c.ID);
      // Pushing exactly one entry per class keeps position equal to class number: with classes a b
      // c and a table holding just b, the list is default, b's entry, default.
      out.push_back(found == table.end() ? fallback : found->second);
    }
    return out;
  }

  // Marks the named classes, in list order.
  Result<std::vector<bool>> marks(std::string_view location, const std::vector<std::string>& names) const {
    // Starts with every class unmarked, so an empty list marks none and a name listed twice does
    // no harm.
    std::vector<bool> out(schema.Classes.size(), false);
    for (const std::string& name : names) {
      TRY(const int64_t n, classOf(location, name));
      out[static_cast<size_t>(n)] = true;
    }
    return out;
  }

  Result<void> gatherings(Work& work) const {
    for (auto& [name, g] : work.Gatherings) {
      // -1 stands for no expert; setting it first drops the number of an earlier binding when the
      // name is empty.
      g.expert_ = -1;
      if (!g.Expert.empty()) {
        TRY(g.expert_, classOf("work.gathering." + name + ".expert", g.Expert));
      }
    }
    return {};
  }

  Result<void> crafts(Work& work) const {
    const std::pair<std::string_view, Craft*> crafts[] = {{"work.smelting", &work.Smelting},
                                                          {"work.smithing", &work.Smithing},
                                                          {"work.carpentry", &work.Carpentry},
                                                          {"work.alchemy", &work.Alchemy},
                                                          {"work.tailoring", &work.Tailoring}};
    for (const auto& [location, craft] : crafts) {
      TRY(craft->experts_, marks(std::string(location) + ".experts", craft->Experts));
    }
    return {};
  }

  Result<void> uniforms(Faction& faction) const {
    const std::pair<std::string_view, Side*> sides[] = {{"faction.royal", &faction.Royal},
                                                        {"faction.chaos", &faction.Chaos}};
    for (const auto& [side, record] : sides) {
      const std::pair<std::string_view, UniformSet*> builds[] = {{"tall", &record->Uniform.Tall},
                                                                 {"short", &record->Uniform.Short}};
      for (const auto& [build, set] : builds) {
        // Entries are added by number, so those of an earlier binding would otherwise survive: b
        // moving from 1 to 0 would leave its armor under 1 too.
        set->byClass_.clear();
        const std::string location = fmt::format("{}.uniform.{}", side, build);
        for (const auto& [id, armor] : set->ByClass) {
          TRY(const int64_t n, classOf(location, id));
          set->byClass_[n] = armor;
        }
      }
    }
    return {};
  }

  Result<void> bind(Rules& rules) const {
    // Both key checks run before either list is built, so an unknown class in progress also leaves
    // the combat list as it was.
    TRY_VOID(allClasses("combat.classes", rules.Combat.Classes));
    TRY_VOID(allClasses("progress.classes", rules.Progress.Classes));
    rules.Combat.byClass_ = perClass(rules.Combat.Classes, rules.Combat.Default);
    rules.Progress.byClass_ = perClass(rules.Progress.Classes, rules.Progress.Default);
    TRY_VOID(gatherings(rules.Work));
    TRY_VOID(crafts(rules.Work));
    TRY_VOID(uniforms(rules.Faction));
    TRY(rules.Magic.staff_, marks("magic.staff_classes", rules.Magic.StaffClasses));
    TRY_VOID(rules.Magic.Taming.resolve("magic.taming", schema));
    TRY_VOID(rules.Magic.StolenGold.resolve("magic.stolen_gold", schema));
    rules.Combat.roles_ = schema.Roles();
    rules.Work.roles_ = schema.Roles();
    rules.Combat.limits_ = schema.Limits;
    rules.Progress.limits_ = schema.Limits;
    return rules.Bots.resolve(schema);
  }
};

Result<void> Rules::Resolve(const schema::Schema& schema) {
  TRY_VOID(Binding{schema}.bind(*this));
  // Reached only when every step of bind succeeded, so a first binding that fails leaves the rules
  // unresolved.
  resolved_ = true;
  return {};
}

}  // namespace tarvik::rules
