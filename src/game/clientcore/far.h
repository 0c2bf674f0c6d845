// Far actors: characters the server reports beyond the view (for the minimap and the scripts),
// each by its last record, in the order they first appeared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "wire/protocol/world.h"

namespace tarvik::clientcore {

// The most far actors kept: a server naming ever more ids gets no further ones until some go.
inline constexpr size_t kMaxFarActors = 8192;

class FarActors {
 public:
  void Apply(const protocol::FarActors& m);
  void Apply(const protocol::FarMoves& m);
  void Apply(const protocol::FarGone& m);
  void Clear();

  const protocol::FarActor* Find(uint32_t id) const;
  const std::map<uint32_t, protocol::FarActor>& All() const { return byID_; }
  const std::vector<uint32_t>& Order() const { return order_; }

 private:
  std::map<uint32_t, protocol::FarActor> byID_;
  std::vector<uint32_t> order_;
};

}  // namespace tarvik::clientcore
