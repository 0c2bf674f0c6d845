// The studio panel's Prefabs tab: the prefab catalogue by kind, searched by words, each row with
// its picture, size, mod and licence and a "Poner" that starts placing it in the world. The
// catalogue is read once per studio session, in the background, on the first opening of the
// tab (again after a failed read). The tab's state belongs to the frame loop; the entries by id go
// to the studio's prefab index, which the tasks that draw the rows' pictures read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/studio/prefab_list.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

class Panel;
class Placer;

inline constexpr int64_t kPrefabRows = 40;

class PrefabsTab final : public Tab, private TextBox {
 public:
  explicit PrefabsTab(Panel& panel);
  ~PrefabsTab() override;

  std::string_view Key() const override { return "prefabs"; }
  void Open(Studio& studio) override;
  bool Press(Studio& studio, std::string_view action) override;
  void Fill(const Studio& studio, exchange::StudioState& state) const override;

  exchange::StudioPrefabs State(const Studio& studio) const;
  // Starts placing a catalogue entry, in place of any tool over the world.
  void Place(Studio& studio, const StudioPrefab& prefab);
  // The placing under way, if any.
  const Placer* Placing() const;

  // An entry by id, from the studio's prefab index.
  static std::optional<StudioPrefab> Prefab(const Studio& studio, std::string_view id);

  const std::optional<std::vector<StudioPrefab>>& List() const { return list_; }
  bool Reading() const { return reading_; }

 private:
  PrefabGame game(const Studio& studio) const;
  std::vector<const StudioPrefab*> shown(const Studio& studio) const;
  void publish(Studio& studio, std::vector<StudioPrefab> list);

  std::string Text() const override { return search_; }
  void Set(Studio& studio, std::string text) override;
  void Enter(Studio& studio) override;
  void Escape(Studio&) override {}

  Panel& panel_;
  std::optional<std::vector<StudioPrefab>> list_;
  bool reading_ = false;
  std::string failed_;
  std::string kind_ = "estampa";
  std::string search_;
  int64_t top_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace tarvik::studiomode
