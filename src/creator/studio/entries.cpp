/*
 * Turns compact constant rows into the field tables of the four entry kinds, and judges and
 * measures bot plans. The rows are copied into owning strings once, on the first request, and
 * EntryKinds and KindOf then hand out views into that single shared copy. Fold works on its text
 * alone, and the bot functions depend only on the plan and game they are given. Check reports the
 * first broken rule as Spanish text for the user, so the order of its tests decides which message
 * is seen.
 */
#include "creator/studio/entries.h"

#include <algorithm>
#include <array>

#include "foundation/text/quote.h"

namespace tarvik::studio {

namespace {

// One row of a field table; "text" limits are lengths.
struct Row {
  // The views point at string literals, so a row owns nothing; build makes the owning copies.
  std::string_view Key, Label, Kind;
  // Bool and choice rows put 0 in both, as they have no range.
  int64_t Min, Max;
  std::string_view Needs, Doc;
  // Named only by the choice rows. The span does not own its pairs, so it must refer to an array
  // that lives as long as the program, as the constants below do.
  std::span<const std::pair<std::string_view, std::string_view>> Choices = {};
};

using Pairs = std::pair<std::string_view, std::string_view>;

// The first of a pair is the stored value and the second the label shown. Changing a first string
// changes the data written, while a second is only wording.
constexpr auto kMovement = std::to_array<Pairs>({{"static", "Quieto"},
                                                 {"random", "Deambula"},
                                                 {"hunt_users", "Caza jugadores"},
                                                 {"defend", "Se defiende"},
                                                 {"guard", "Guardia"},
                                                 {"attack_npcs", "Ataca criaturas"},
                                                 {"follow_owner", "Sigue a su dueño"},
                                                 {"pathfinding", "Camina hacia un lugar"},
                                                 {"hold", "Quieto, pero golpea"}});

constexpr auto kRoles = std::to_array<Pairs>({{"common", "Común"},
                                              {"priest", "Sacerdote"},
                                              {"guard", "Guardia"},
                                              {"trainer", "Entrenador"},
                                              {"banker", "Banquero"},
                                              {"noble", "Noble"},
                                              {"dragon", "Dragón"},
                                              {"gambler", "Apostador"},
                                              {"chaos_guard", "Guardia del caos"},
                                              {"ferryman", "Barquero"},
                                              {"resetter", "Reseteador"}});

constexpr auto kTargets = std::to_array<Pairs>(
    {{"user", "Personajes"}, {"npc", "Criaturas"}, {"anyone", "Cualquiera"}, {"terrain", "El terreno"}});

// Shared by creatures, items and spells; quests spell out their own sentence because the Spanish
// pronoun is feminine there.
constexpr std::string_view kName = "Cómo lo ven los jugadores.";

// Row order becomes the field order of the kind, and the tests look up some fields by position, so
// a row inserted in the middle shifts those after it.
const auto kNPC = std::to_array<Row>({
    {"combat.hp.max", "Vida máxima", "int", 1, 1'000'000, "", "La vida con la que puede llegar a aparecer."},
    {"combat.hp.min", "Vida mínima", "int", 1, 1'000'000, "", "La vida con la que aparece como mínimo."},
    {"combat.hit.min", "Golpe mínimo", "int", 0, 100'000, "", "El daño más chico de sus golpes."},
    {"combat.hit.max", "Golpe máximo", "int", 0, 100'000, "", "El daño más grande de sus golpes."},
    {"combat.defense", "Defensa", "int", 0, 100'000, "", "Cuánto le cuesta a un golpe acertarle."},
    {"loot.gold", "Oro que suelta", "int", 0, 10'000'000, "", "El oro que gana quien lo mata."},
    {"loot.exp", "Experiencia", "int", 0, 100'000'000, "", "La experiencia que da al morir."},
    {"pace.stepMs", "Paso (ms)", "int", 0, 60'000, "",
     "Cada cuánto decide moverse o atacar: menos es más rápido. 0 es el ritmo de la base."},
    {"combat.hostile", "Ataca a los jugadores", "bool", 0, 0, "",
     "Si sale a buscar pelea o espera a que lo provoquen."},
    {"combat.attackable", "Se lo puede atacar", "bool", 0, 0, "", "Si los jugadores le pueden pegar."},
    {"level", "Nivel", "int", 0, 1'000, "", "Su nivel, donde la base lo usa."},
    {"combat.attackPower", "Poder de ataque", "int", 0, 100'000, "", "Cuánto acierta sus golpes."},
    {"combat.evasion", "Evasión", "int", 0, 100'000, "", "Cuánto esquiva los golpes."},
    {"body", "Cuerpo", "int", 0, 1'000'000, "", "El gráfico de su cuerpo (el número en anim.json)."},
    {"head", "Cabeza", "int", 0, 1'000'000, "", "El gráfico de su cabeza; 0 si no tiene."},
    {"respawns", "Reaparece", "bool", 0, 0, "", "Si vuelve a nacer después de morir."},
    {"combat.poisons", "Envenena", "bool", 0, 0, "", "Si sus golpes envenenan."},
    {"combat.immuneParalysis", "No se paraliza", "bool", 0, 0, "",
     "Si los hechizos de parálisis no lo frenan."},
    {"movement", "Cómo se mueve", "choice", 0, 0, "", "Lo que hace cuando nadie lo molesta.", kMovement},
    {"role", "Qué es", "choice", 0, 0, "", "Su oficio: un sacerdote resucita, un banquero guarda.", kRoles},
    {"name", "Nombre", "text", 1, 60, "", kName},
    {"description", "Descripción", "text", 0, 400, "", "Lo que dice cuando le hacen click."},
});

// Rows with a part in Needs make sense only for entries that have it: a sword has "weapon" and so
// a hit range, while an item without "armor" has no defense to edit.
const auto kItem = std::to_array<Row>({
    {"value", "Precio", "int", 0, 1'000'000'000, "", "Lo que cuesta en un comercio."},
    {"graphic", "Gráfico", "int", 1, 1'000'000, "", "El dibujo del objeto (el número en anim.json)."},
    {"restrictions.minLevel", "Nivel mínimo", "int", 0, 1'000, "", "El nivel que hace falta para usarlo."},
    {"weapon.hit.min", "Golpe mínimo", "int", 0, 100'000, "weapon", "El daño más chico del arma."},
    {"weapon.hit.max", "Golpe máximo", "int", 0, 100'000, "weapon", "El daño más grande del arma."},
    {"armor.defense.min", "Defensa mínima", "int", 0, 100'000, "armor", "Lo menos que frena de un golpe."},
    {"armor.defense.max", "Defensa máxima", "int", 0, 100'000, "armor", "Lo más que frena de un golpe."},
    {"ammo.hit.min", "Golpe mínimo", "int", 0, 100'000, "ammo", "El daño más chico de la munición."},
    {"ammo.hit.max", "Golpe máximo", "int", 0, 100'000, "ammo", "El daño más grande de la munición."},
    {"potion.amount.min", "Efecto mínimo", "int", 0, 100'000, "potion", "Lo menos que da la poción."},
    {"potion.amount.max", "Efecto máximo", "int", 0, 100'000, "potion", "Lo más que da la poción."},
    {"nourishment.hunger", "Quita hambre", "int", 0, 1'000, "nourishment", "Cuánta hambre quita al comerlo."},
    {"nourishment.thirst", "Quita sed", "int", 0, 1'000, "nourishment", "Cuánta sed quita al tomarlo."},
    {"noDrop", "No se cae", "bool", 0, 0, "", "Si se queda en el inventario al morir."},
    {"restrictions.newbieOnly", "Solo novatos", "bool", 0, 0, "", "Si lo usan solo los personajes nuevos."},
    {"restock", "Se repone", "bool", 0, 0, "", "Si los comerciantes lo reponen apenas se acaba."},
    {"name", "Nombre", "text", 1, 60, "", kName},
});

// The amount rows need "effects.0.amount", a deeper path than the items use, because having a
// first effect is not enough: that effect must also carry an amount.
const auto kSpell = std::to_array<Row>({
    {"mana", "Maná", "int", 0, 100'000, "", "Lo que cuesta lanzarlo."},
    {"stamina", "Energía", "int", 0, 100'000, "", "La energía que gasta."},
    {"minSkill", "Skill de magia", "int", 0, 1'000, "", "La magia que hace falta para lanzarlo."},
    {"effects.0.amount.min", "Efecto mínimo", "int", 0, 100'000, "effects.0.amount",
     "Lo menos que hace: daño, curación, lo que sea."},
    {"effects.0.amount.max", "Efecto máximo", "int", 0, 100'000, "effects.0.amount", "Lo más que hace."},
    {"fx", "Efecto visual", "int", 0, 1'000'000, "",
     "El efecto que se ve al lanzarlo (el número en anim.json); 0 ninguno."},
    {"sound", "Sonido", "int", 0, 1'000'000, "", "El sonido que hace; 0 ninguno."},
    {"target", "Sobre quién", "choice", 0, 0, "", "A quién se le puede lanzar.", kTargets},
    {"name", "Nombre", "text", 1, 60, "", kName},
    {"words", "Palabras mágicas", "text", 0, 60, "", "Lo que dice quien lo lanza."},
    {"description", "Descripción", "text", 0, 400, "", "Lo que se lee en el libro de hechizos."},
});

// A maxLevel of 0 means no upper limit, so it must not be read as a range that ends below the
// minimum level.
const auto kQuest = std::to_array<Row>({
    {"level", "Nivel mínimo", "int", 0, 1'000, "", "El nivel que hace falta para tomarla."},
    {"maxLevel", "Nivel máximo", "int", 0, 1'000, "", "El nivel más alto que la toma; 0 cualquiera."},
    {"gold", "Oro de premio", "int", 0, 1'000'000'000, "", "El oro que da al terminarla."},
    {"exp", "Experiencia de premio", "int", 0, 1'000'000'000, "", "La experiencia que da al terminarla."},
    {"repeatable", "Se repite", "bool", 0, 0, "", "Si se puede hacer más de una vez."},
    {"name", "Nombre", "text", 1, 60, "", "Cómo la ven los jugadores."},
    {"description", "Descripción", "text", 0, 400, "", "Lo que cuenta al darla."},
});

std::vector<FieldDef> build(std::span<const Row> rows) {
  std::vector<FieldDef> out;
  for (const Row& row : rows) {
    // Value is not set here and stays empty, since the tables describe fields and hold no entry's
    // data.
    FieldDef def{.Field = {.Key = std::string(row.Key),
                           .Label = std::string(row.Label),
                           .Doc = std::string(row.Doc),
                           .Kind = std::string(row.Kind),
                           .Min = row.Min,
                           .Max = row.Max},
                 .Needs = std::string(row.Needs)};
    for (const auto& [value, label] : row.Choices)
      def.Field.Choices.push_back({.Value = std::string(value), .Label = std::string(label)});
    out.push_back(std::move(def));
  }
  return out;
}

struct Tables {
  // These vectors must be declared before Kinds: members are initialized in declaration order, and
  // Kinds takes spans over them. A copy of Tables would have spans that still point into the
  // vectors of the source.
  std::vector<FieldDef> NPC = build(kNPC), Item = build(kItem), Spell = build(kSpell), Quest = build(kQuest);
  std::array<EntryKind, 4> Kinds{{{"npc", "la criatura", NPC},
                                  {"item", "el objeto", Item},
                                  {"spell", "el hechizo", Spell},
                                  {"quest", "la misión", Quest}}};
};

const Tables& tables() {
  // Built on the first call and kept until the program ends, which is what keeps the spans and
  // pointers handed out valid. The language makes this initialization happen once even with
  // several threads.
  static const Tables built;
  return built;
}

// Capitals map straight to small plain letters. In UTF-8 each key takes two bytes and its
// replacement one, so folded text is never longer than its source.
constexpr auto kFolding = std::to_array<Pairs>({{"á", "a"},
                                                {"é", "e"},
                                                {"í", "i"},
                                                {"ó", "o"},
                                                {"ú", "u"},
                                                {"ü", "u"},
                                                {"ñ", "n"},
                                                {"Á", "a"},
                                                {"É", "e"},
                                                {"Í", "i"},
                                                {"Ó", "o"},
                                                {"Ú", "u"},
                                                {"Ñ", "n"}});

}  // namespace

std::span<const EntryKind> EntryKinds() { return tables().Kinds; }

// The match is exact, with no folding or case change. The pointer leads into the shared tables, so
// the caller must not free it and must handle null for an unknown key.
const EntryKind* KindOf(std::string_view key) {
  for (const EntryKind& kind : EntryKinds())
    if (kind.Key == key) return &kind;
  return nullptr;
}

std::string Fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Compares whole letters at the current byte. For "Árbol" the first two bytes match and become
    // "a", and the scan resumes at "r".
    const auto pair =
        std::ranges::find_if(kFolding, [&](const Pairs& p) { return text.substr(i).starts_with(p.first); });
    if (pair != kFolding.end()) {
      out += pair->second;
      i += pair->first.size();
    } else {
      // Other text is copied byte by byte. Characters outside the table come through intact,
      // because a UTF-8 lead byte cannot occur in the middle of another character.
      out += text[i++];
    }
  }
  return out;
}

// The server's weights are unbounded: the sums and 200 × w run in 128 bits.
int64_t BotPlan::Percent(std::string_view klass) const {
  __int128 sum = 0;
  // Negative weights are left out of the total, just as they count as 0 for the class itself
  // below, so a share stays between 0 and 100.
  for (const auto& [id, weight] : Classes)
    if (weight > 0) sum += weight;
  // With no positive weight there is nothing to share out, and the division below would be by
  // zero.
  if (sum == 0) return 0;
  const auto found = Classes.find(std::string(klass));
  const __int128 w = found == Classes.end() || found->second < 0 ? 0 : found->second;
  // Adding half the divisor before dividing rounds halves up without floating point. Weights 1 and
  // 7 give (8 + 200) / 16 = 13 and (8 + 1400) / 16 = 88, so rounded shares need not add up to 100.
  return int64_t((sum + 200 * w) / (2 * sum));
}

Result<void> Check(const BotPlan& plan, const Bots& game) {
  // Zero bots is a valid plan, but the later rules still apply to it.
  if (plan.Count < 0 || plan.Count > game.MaxCount)
    return Fail("la cantidad de bots va de 0 a {}", game.MaxCount);
  // The three tests together also keep LevelLow within MaxLevel. A default-constructed plan fails
  // here, as its levels are 0.
  if (plan.LevelLow < 1 || plan.LevelHigh < plan.LevelLow || plan.LevelHigh > game.MaxLevel)
    return Fail("los niveles van de 1 a {}, el primero no más alto que el segundo", game.MaxLevel);
  if (plan.Workers < 0 || plan.Workers > 100) return Fail("los trabajadores son de 0 a 100 %");
  // ArenaLevel must be in range even when Arena is 0, so a plan without gladiators still needs a
  // level of at least 1.
  if (plan.Arena < 0 || plan.ArenaLevel < 1 || plan.ArenaLevel > game.MaxLevel)
    return Fail("los gladiadores son 0 o más, de nivel 1 a {}", game.MaxLevel);
  if (plan.Pvp != "off" && plan.Pvp != "low" && plan.Pvp != "normal")
    return Fail("pvp {}: off, low o normal", text::Quote(plan.Pvp));
  // Classes are visited in sorted order, so the class named is always the same one.
  __int128 sum = 0;
  for (const auto& [id, weight] : plan.Classes) {
    // An unknown class is refused whatever its weight, even 0.
    if (std::ranges::find(game.Classes, id, &BotClass::ID) == game.Classes.end())
      return Fail("la clase {} no es de bots en este juego", text::Quote(id));
    if (weight < 0) return Fail("la clase {} tiene un peso negativo", text::Quote(id));
    // Summed in 128 bits, as two weights near the 64-bit limit would already overflow a 64-bit
    // total.
    sum += weight;
  }
  // A class is needed only when some bots are not workers. Ten bots with 40 % workers need one; no
  // bots, or 100 % workers, do not.
  if (sum <= 0 && plan.Count > 0 && plan.Workers < 100) return Fail("elegí al menos una clase");
  // An empty list of trades passes, and so does a trade named twice.
  for (const std::string& trade : plan.Trades)
    if (std::ranges::find(game.Trades, trade, &BotTrade::ID) == game.Trades.end())
      return Fail("el oficio {} no está en este juego", text::Quote(trade));
  return {};
}

}  // namespace tarvik::studio
