// The steps of composing that number a game's graphics and character parts and build its
// animation record from the pack table and the packs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "foundation/error/error.h"
#include "model/content/anim.h"
#include "model/packs/pack.h"
#include "model/packs/table.h"

namespace tarvik::packs {

// The base whose characters a game takes over: its animation record and its graphic numbers
// as library ids.
struct KitParts {
  std::string Base;
  content::Anim Anim;
  packs::Numbers Numbers;
};

inline constexpr std::string_view kBody = "cuerpo";
inline constexpr std::string_view kHead = "cabeza";
inline constexpr std::string_view kHelmet = "casco";
inline constexpr std::string_view kWeapon = "arma";
inline constexpr std::string_view kShield = "escudo";
inline constexpr std::string_view kEffect = "efecto";

// Gives the kit's parts that the packs carry the kit's own numbers.
void kitParts(Table& table, const KitParts& kit, std::span<const Pack> packs);
// Numbers every new graphic above the largest number, and every new part above its kind's
// largest; fails rather than give a part a number the table cannot hold.
Result<void> number(Table& table, std::span<const Pack> packs);
// Rebuilds the pack list: packs whose contents are unchanged keep their sheets, new ones go
// above every kept range.
void placeSheets(Table& table, std::span<const Pack> packs);

// The graphic a pack provides for a library id, the first pack that has it winning.
std::optional<content::Graphic> graphicOf(const Table& table, std::span<const Pack> packs,
                                          std::string_view id);
struct AnimRecord {
  content::Anim Anim;
  int64_t Missing = 0;  // numbered graphics that no pack provides
};
AnimRecord animOf(const Table& table, std::span<const Pack> packs);

}  // namespace tarvik::packs
