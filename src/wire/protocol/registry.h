// The registry from opcode to message kind: one row per kind, with the walk that writes and
// reads its record. It is built once, on first use, from the groups of kinds that the message
// modules list, and only read afterwards, so any number of threads may encode and decode.
#pragma once

#include <array>
#include <span>

#include "wire/protocol/codec.h"

namespace tarvik::protocol {

class Writer;
class Reader;

struct Kind {
  const detail::Meta* meta;
  void (*write)(const void* record, Writer& out);
  // A new record filled from the input, or null after a fault (nothing is leaked).
  void* (*read)(Reader& in);

  Op Opcode() const { return meta->op; }
  std::string_view Name() const { return meta->name; }
};

class Registry {
 public:
  // Adds the kinds; fails with "opcode %d registered twice" and adds none when one is taken.
  Result<> Add(std::span<const Kind> kinds);
  const Kind* Find(Op op) const { return kinds_[op]; }
  // Every registered kind, in opcode order.
  std::vector<const Kind*> All() const;

 private:
  std::array<const Kind*, 256> kinds_{};
};

// The table of every message kind. A duplicate opcode stops the program the first time it is
// built, which is at start-up.
const Registry& Kinds();

// The groups that make up the table, each listed by the module that declares its records. The
// map's tile changes and the studio pair are groups of their own.
std::span<const Kind> SessionKinds();
std::span<const Kind> WorldKinds();
std::span<const Kind> MapTilesKinds();
std::span<const Kind> ResourceKinds();
std::span<const Kind> StudioKinds();
std::span<const Kind> ActionKinds();

}  // namespace tarvik::protocol
