/*
 * Lists the message types of player actions and character state, and holds the text helpers for
 * notices and shops. A notice travels as a key with values; its text is looked up by key, and
 * FillNotice then puts the values in. The built-in texts are constants, so the views handed out
 * stay valid.
 */
#include "wire/protocol/actions.h"

#include <fmt/format.h>

#include "wire/protocol/plain_text.h"
#include "wire/protocol/walk.h"

namespace tarvik::protocol {

// Written out by hand in ascending order of kOp; a message type left out here is missing from the
// span.
std::span<const Kind> ActionKinds() {
  return walk::kKinds<Say, PickUp, Drop, Equip, Use, Click, Action, Command, Attack, Shoot, AssignSkills,
                      Train, Cast, SpellInfo, MoveSpell, TargetSkill, Buy, Sell, Deposit, Withdraw, CloseShop,
                      WindowAction, CombatMode, Chat, Notice, Stats, Inventory, Aim, Skills, Creatures,
                      Spells, SpellDetails, Shop, Window>;
}

namespace {

struct NoticeText {
  std::string_view key;
  std::string_view text;
};

// All about the command that frees a stuck character.
constexpr NoticeText kBuiltinNotices[] = {
    {"unstuck_off", "Este servidor no permite destrabarse con /destrabar."},
    {"unstuck_dead", "Estás muerto: buscá un sacerdote antes de destrabarte."},
    {"unstuck_jail", "Desde la cárcel no podés destrabarte."},
    {"unstuck_place", "Desde este lugar no podés destrabarte."},
    {"unstuck_fight", "Estás en pelea: esperá {a} segundos sin pelear para destrabarte."},
    {"unstuck_wait", "Ya te destrabaste hace poco: podés volver a hacerlo en {a} minutos."},
    {"unstuck_city", "No hay una ciudad con ese nombre. Podés elegir: {n}."},
    {"unstuck_free",
     "No estás trabado: hay un camino hasta una salida del mapa. Si alguien te tapa el paso, seguí "
     "intentando "
     "avanzar: después de {a} minutos sin poder moverte vas a poder destrabarte."},
    {"unstuck_done", "Te destrabaste y llegaste a {n}. Podés volver a hacerlo en {a} minutos."},
};

// The order is the numbering used by Notice::B: 1 is the head and 6 the torso.
constexpr std::string_view kBodyParts[] = {"head", "left_leg", "right_leg", "right_arm", "left_arm", "torso"};

}  // namespace

std::string_view BodyPart(int32_t b) {
  // 0 and 7 lie just outside the range and give an empty view.
  if (b < 1 || b > int32_t(std::size(kBodyParts))) return {};
  return kBodyParts[b - 1];
}

std::optional<std::string_view> BuiltinNoticeText(std::string_view key) {
  for (const NoticeText& notice : kBuiltinNotices) {
    if (notice.key == key) return notice.text;
  }
  return std::nullopt;
}

std::string FillNotice(std::string_view text, const Notice& notice) {
  std::string out;
  out.reserve(text.size() + notice.Name.size());
  while (!text.empty()) {
    // The length test comes first because text[2] is read; a cut-off "{n" at the end is copied as
    // it stands.
    if (text.size() >= 3 && text[0] == '{' && text[2] == '}') {
      const char which = text[1];
      if (which == 'n' || which == 'a' || which == 'b') {
        // Values go straight to the output and are not scanned again, so a Name of "{a}" appears
        // literally.
        if (which == 'n') out += notice.Name;
        if (which == 'a') out += fmt::to_string(notice.A);
        if (which == 'b') out += fmt::to_string(notice.B);
        text.remove_prefix(3);
        continue;
      }
    }
    // Anything else is copied byte by byte, unknown marks such as "{x}" included, which leaves
    // multi-byte characters whole.
    out += text[0];
    text.remove_prefix(1);
  }
  return out;
}

std::string Format(const Shop& shop) {
  std::string out = "{";
  plain::Append(out, shop.Kind);
  out += ' ';
  plain::Append(out, shop.Slots);
  // The space is written together with the currency, so leaving it out leaves no stray blank
  // before the brace.
  if (!shop.Currency.empty()) {
    out += ' ';
    plain::Append(out, shop.Currency);
  }
  out += '}';
  return out;
}

}  // namespace tarvik::protocol
