// What players carry and trade: the ground, the inventory and what is worn, the merchant's
// shop and the bank. Every change is answered with the slots it touched.
#include <algorithm>

#include "sample/standin/world.h"

namespace tarvik::standin {

using namespace protocol;

namespace {

ItemSlot slotOf(uint8_t slot, const ItemKind& kind, uint16_t amount) {
  return ItemSlot{
      .Slot = slot, .Item = kind.Number, .Amount = amount, .Graphic = kind.Graphic, .Name = kind.Name};
}

// The list lives until the end of the calling statement, so the span over it is good for the
// length of this call.
void deliver(World::Peer& peer, std::initializer_list<MessageRef> messages) {
  peer.Deliver(std::span(messages.begin(), messages.size()));
}

// A sale gives back a third of the price.
constexpr int32_t kSellDivisor = 3;

}  // namespace

// Puts the whole amount into one slot and returns that slot's number, or nothing when there is no
// room, in which case the slots are unchanged. Callers test for the empty result before they take
// the items or the gold from the other side.
std::vector<uint8_t> World::add(std::vector<ItemSlot>& slots, const ItemKind& kind, uint16_t amount) {
  auto same =
      std::ranges::find_if(slots, [&](const ItemSlot& s) { return s.Item == kind.Number && !s.Equipped; });
  // Wearable things don't stack, as each slot is worn or not as a whole. The sum is an int, so it
  // can't wrap before the test: 65000 and 1000 make 66000, over 65535, and the new items go to an
  // empty slot instead.
  if (same != slots.end() && kind.Slot == Wear::kNone && same->Amount + amount <= UINT16_MAX) {
    same->Amount = uint16_t(same->Amount + amount);
    return {same->Slot};
  }
  auto empty = std::ranges::find(slots, uint16_t(0), &ItemSlot::Item);
  if (empty == slots.end()) return {};
  *empty = slotOf(empty->Slot, kind, amount);
  return {empty->Slot};
}

// Slot numbers serve as indexes here, so a slot's Slot must equal its place in the inventory.
// Numbers that add returns for the bank don't belong here.
void World::sendSlots(Player& player, const std::vector<uint8_t>& changed) {
  Inventory out;
  for (const uint8_t slot : changed) out.Slots.push_back(player.Inventory[slot]);
  if (!out.Slots.empty()) deliver(*player.Sink, {out});
}

// Like the other requests, this takes the lock and then calls helpers such as add, sendSlots and
// sendShop, which take none and count on the caller holding it.
void World::PickUp(uint32_t id, const protocol::PickUp&) {
  std::lock_guard lock(mutex_);
  Player* player = this->player(id);
  if (player == nullptr) return;
  std::map<Tile, PlacedItem>& ground = land(*player).Ground;
  const auto lying = ground.find({player->X, player->Y});
  if (lying == ground.end()) return notify(*player, Said::kNothingHere);
  const ItemKind& kind = *scenery_.Item(lying->second.Item);
  // Copied out because the erase below ends the life of the placed item.
  const uint16_t amount = lying->second.Amount;
  const std::vector<uint8_t> changed = add(player->Inventory, kind, amount);
  if (changed.empty()) return;  // no room: it stays where it is
  ground.erase(lying);
  // Graphic 0 clears the tile for the players on the map; Drop sends the same message with the
  // item's graphic.
  toMap(player->Map, Ground{.Items = {{.X = player->X, .Y = player->Y, .Graphic = 0}}});
  sendSlots(*player, changed);
  notify(*player, Said::kPickedUp, kind.Name, amount);
}

// The look follows what is worn: each worn slot shows its item, an empty one the bare look.
void World::wear(uint32_t id, Player& player) {
  // Starting again from the bare look makes an item that was taken off vanish without being
  // tracked. The flags aren't part of what is worn, so they carry over.
  protocol::Look look = scenery_.Player;
  look.Flags = player.Look.Flags;
  for (const ItemSlot& slot : player.Inventory) {
    const ItemKind* kind = slot.Equipped ? scenery_.Item(slot.Item) : nullptr;
    if (kind == nullptr) continue;
    // Indexed by the number of the Wear value, so the order here must follow that enum; the first
    // entry is for things that can't be worn.
    uint16_t* shown[] = {nullptr, &look.Weapon, &look.Shield, &look.Helmet, &look.Body};
    if (uint16_t* part = shown[size_t(kind->Slot)]) *part = kind->Anim;
  }
  player.Look = look;
  toMap(player.Map, CharacterLook{.ID = id, .Heading = player.Heading, .Look = look});
}

// Works as a switch: asking for a worn slot takes it off. With a weapon worn in slot 2, a request
// for a weapon in slot 5 changes both, and slots 5 and 2 are sent.
void World::Equip(uint32_t id, const protocol::Equip& ask) {
  std::lock_guard lock(mutex_);
  Player* player = this->player(id);
  const uint8_t slot = ask.Slot;
  if (player == nullptr || slot >= player->Inventory.size()) return;
  ItemSlot& chosen = player->Inventory[slot];
  const ItemKind* kind = scenery_.Item(chosen.Item);
  if (kind == nullptr || kind->Slot == Wear::kNone) return;
  std::vector<uint8_t> changed = {slot};
  // Putting one on takes off whatever else was worn in its place.
  if (!chosen.Equipped) {
    for (ItemSlot& other : player->Inventory) {
      const ItemKind* worn = other.Equipped ? scenery_.Item(other.Item) : nullptr;
      if (worn == nullptr || worn->Slot != kind->Slot) continue;
      other.Equipped = false;
      changed.push_back(other.Slot);
    }
  }
  // Flipped after the loop, which would otherwise find the chosen item itself as worn in that
  // place and take it off again.
  chosen.Equipped = !chosen.Equipped;
  sendSlots(*player, changed);
  wear(id, *player);
}

void World::Use(uint32_t id, const Action& ask) {
  std::lock_guard lock(mutex_);
  Player* player = this->player(id);
  if (player == nullptr) return;
  // Signs come first: a creature on a sign's tile is not reached.
  for (const SignPost& sign : scenery_.Signs)
    if (sign.X == ask.X && sign.Y == ask.Y)
      return deliver(*player->Sink, {Sign{.Text = sign.Text, .Graphic = sign.Graphic}});
  Land& here = land(*player);
  const auto found = here.Creatures.find(creatureAt(here, ask.X, ask.Y));
  if (found == here.Creatures.end() || found->second.Kind->Trade == Trade::kNone) return;
  // Remembered for the requests that follow: trading reads the kind of trader, and Train needs the
  // position to place a creature beside it.
  player->Trader = found->second.Kind;
  player->TraderX = found->second.X;
  player->TraderY = found->second.Y;
  if (player->Trader->Trade == Trade::kTrainer) {
    protocol::Creatures offered;
    for (const Pupil& pupil : player->Trader->Trains) offered.Names.push_back(pupil.Name);
    return deliver(*player->Sink, {offered});
  }
  sendShop(*player);
}

// The merchant's goods, each at its price, or the player's bank; sent again after each change.
void World::sendShop(Player& player) {
  // Trader must be set; both callers reach this through a check of it or right after setting it.
  Shop shop;
  if (player.Trader->Trade == Trade::kBanker) {
    shop.Kind = kBankShop;
    for (const ItemSlot& kept : player.Bank) {
      // Empty slots are left out but the others keep their own numbers, which Withdraw uses as
      // indexes.
      if (kept.Item == 0) continue;
      shop.Slots.push_back({.Slot = kept.Slot,
                            .Item = kept.Item,
                            .Amount = kept.Amount,
                            .Graphic = kept.Graphic,
                            .Name = kept.Name});
    }
  } else {
    shop.Kind = kMerchantShop;
    const std::vector<uint16_t>& goods = player.Trader->Goods;
    for (size_t i = 0; i < goods.size() && i < kMaxList; ++i) {
      const ItemKind* kind = scenery_.Item(goods[i]);
      if (kind == nullptr) continue;
      // Slot is the index in Goods, even when an unknown item was skipped, since Buy looks the
      // goods up by it. With goods 4, 99 and 7, and 99 unknown, the list holds slots 0 and 2.
      shop.Slots.push_back({.Slot = uint8_t(i),
                            .Item = kind->Number,
                            .Amount = 1000,
                            .Price = kind->Price,
                            .Graphic = kind->Graphic,
                            .Name = kind->Name});
    }
  }
  deliver(*player.Sink, {shop});
}

// The player if their current trader is of the given kind, otherwise null, so a request that
// doesn't fit the open shop is dropped without an answer. The caller holds the lock.
World::Player* World::trading(uint32_t id, Trade with) {
  Player* player = this->player(id);
  return player != nullptr && player->Trader != nullptr && player->Trader->Trade == with ? player : nullptr;
}

void World::Buy(uint32_t id, const protocol::Buy& ask) {
  std::lock_guard lock(mutex_);
  Player* player = trading(id, Trade::kMerchant);
  if (player == nullptr || ask.Slot >= player->Trader->Goods.size() || ask.Amount == 0) return;
  const ItemKind* kind = scenery_.Item(player->Trader->Goods[ask.Slot]);
  // The cap equals the amount shown in the shop list and keeps the value within 16 bits.
  const uint16_t amount = uint16_t(std::min<uint32_t>(ask.Amount, 1000));
  if (kind == nullptr) return;
  // Multiplied in 64 bits so that a high price times 1000 can't wrap before the comparison. Past
  // this line the cost is at most the player's gold.
  if (int64_t(kind->Price) * amount > player->Gold) return notify(*player, Said::kNoGold);
  const std::vector<uint8_t> changed = add(player->Inventory, *kind, amount);
  // With a full inventory the purchase ends here, before gold is taken.
  if (changed.empty()) return;
  player->Gold -= kind->Price * amount;
  sendSlots(*player, changed);
  deliver(*player->Sink, {statsOf(*player)});
  notify(*player, Said::kBought, kind->Name, amount);
}

namespace {

// What a slot can give of an amount asked for: none of an item worn or of nothing.
uint16_t givable(const ItemSlot& slot, uint32_t asked) {
  // Asking for 50 of a stack of 12 gives 12. A result of 0 makes the callers stop.
  return slot.Item == 0 || slot.Equipped ? 0 : uint16_t(std::min<uint32_t>(asked, slot.Amount));
}

// The amount must not exceed what the slot holds, which givable sees to. An emptied slot keeps its
// number, because add and sendSlots rely on it.
void take(ItemSlot& slot, uint16_t amount) {
  slot.Amount = uint16_t(slot.Amount - amount);
  if (slot.Amount == 0) slot = ItemSlot{.Slot = slot.Slot};
}

}  // namespace

void World::Sell(uint32_t id, const protocol::Sell& ask) {
  std::lock_guard lock(mutex_);
  Player* player = trading(id, Trade::kMerchant);
  if (player == nullptr || ask.Slot >= player->Inventory.size()) return;
  ItemSlot& sold = player->Inventory[ask.Slot];
  const ItemKind* kind = scenery_.Item(sold.Item);
  const uint16_t amount = givable(sold, ask.Amount);
  if (kind == nullptr || amount == 0) return;
  // The division comes first, so each piece is rounded down: five at a price of 10 bring 15, not
  // 16, and a price below 3 brings nothing.
  player->Gold += kind->Price / kSellDivisor * amount;
  take(sold, amount);
  sendSlots(*player, {ask.Slot});
  deliver(*player->Sink, {statsOf(*player)});
  notify(*player, Said::kSold, kind->Name, amount);
}

// The bank keeps items in slots of its own; its shop is sent again after each change.
void World::Deposit(uint32_t id, const protocol::Deposit& ask) {
  std::lock_guard lock(mutex_);
  Player* player = trading(id, Trade::kBanker);
  if (player == nullptr || ask.Slot >= player->Inventory.size()) return;
  ItemSlot& given = player->Inventory[ask.Slot];
  const ItemKind* kind = scenery_.Item(given.Item);
  const uint16_t amount = givable(given, ask.Amount);
  // The call to add stands last because it changes the bank: it runs once the other tests have
  // passed, and a full bank leaves the inventory as it was.
  if (kind == nullptr || amount == 0 || add(player->Bank, *kind, amount).empty()) return;
  take(given, amount);
  sendSlots(*player, {ask.Slot});
  sendShop(*player);
  notify(*player, Said::kDeposited, kind->Name, amount);
}

void World::Withdraw(uint32_t id, const protocol::Withdraw& ask) {
  std::lock_guard lock(mutex_);
  Player* player = trading(id, Trade::kBanker);
  if (player == nullptr || ask.Slot >= player->Bank.size()) return;
  ItemSlot& kept = player->Bank[ask.Slot];
  const ItemKind* kind = scenery_.Item(kept.Item);
  const uint16_t amount = givable(kept, ask.Amount);
  if (kind == nullptr || amount == 0) return;
  // References into the bank stay good here, since add writes into existing slots and doesn't
  // resize the list. The changed numbers are inventory slots; the bank's side is shown by
  // sendShop.
  const std::vector<uint8_t> changed = add(player->Inventory, *kind, amount);
  if (changed.empty()) return;
  take(kept, amount);
  sendSlots(*player, changed);
  sendShop(*player);
  notify(*player, Said::kWithdrawn, kind->Name, amount);
}

void World::Drop(uint32_t id, const protocol::Drop& ask) {
  std::lock_guard lock(mutex_);
  Player* player = this->player(id);
  if (player == nullptr || ask.Amount == 0) return;
  Land& here = land(*player);
  const Tile tile{player->X, player->Y};
  if (here.Ground.contains(tile)) return;  // one thing to a tile
  // Gold (kGoldSlot) is not laid down here: only what a slot holds.
  if (ask.Slot >= player->Inventory.size()) return;
  ItemSlot& dropped = player->Inventory[ask.Slot];
  const ItemKind* kind = scenery_.Item(dropped.Item);
  const uint16_t amount = givable(dropped, ask.Amount);
  if (kind == nullptr || amount == 0) return;
  // Laid down before take, which may wipe the slot. The player's tile was found empty above, so
  // nothing is overwritten.
  here.Ground[tile] = PlacedItem{.Item = kind->Number, .Amount = amount, .X = tile.first, .Y = tile.second};
  take(dropped, amount);
  sendSlots(*player, {ask.Slot});
  toMap(player->Map, Ground{.Items = {{.X = tile.first, .Y = tile.second, .Graphic = kind->Graphic}}});
}

void World::CloseShop(uint32_t id, const protocol::CloseShop&) {
  std::lock_guard lock(mutex_);
  Player* player = this->player(id);
  if (player == nullptr || player->Trader == nullptr) return;
  // Without a trader, trading refuses further requests until the player uses one again.
  player->Trader = nullptr;
  deliver(*player->Sink, {Shop{.Kind = 0}});
}

}  // namespace tarvik::standin
