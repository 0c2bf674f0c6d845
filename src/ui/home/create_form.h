// The create form of the own-games tab: the new game's name, its starting point (a base of this
// machine, an empty game over a base's maps, or content packs), the creation options, and the
// request it hands to the start job. Its pack picker offers the packs of this machine as cards
// and chips, pulls in the packs a chosen pack uses, the grounds they bring and the first map's
// size. Both read only: the bases, the pack cards, and the chosen base's level and welcome.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "creator/localgame/options.h"
#include "foundation/tasks/crew.h"
#include "foundation/tasks/job.h"
#include "platform/gfx/image.h"
#include "platform/gfx/input.h"
#include "ui/home/services.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pointer.h"

namespace tarvik::home {

// A text's width in the text face at a size and weight.
using MeasureFn = std::function<double(std::string_view, double size, float weight)>;

inline constexpr gfx::Rect kCreateOk{794, 546, 994, 590};
inline constexpr gfx::Rect kCreateCancel{694, 558, 778, 580};
inline constexpr std::string_view kDefaultPack = "tarvik/terreno-clasico";
inline constexpr double kRateSteps[] = {1, 2, 3, 5, 10, 25};

struct Choice {
  std::string_view Label;
  int64_t Value;
};
inline constexpr Choice kBotsChoices[] = {{"No", 0}, {"Pocos", 10}, {"Muchos", 30}};
inline constexpr Choice kPvPChoices[] = {{"Sí", 1}, {"No", 0}};

struct MapSize {
  int64_t W, H;
  std::string_view Label;
};
inline constexpr MapSize kMapSizes[] = {{50, 50, "50×50"}, {100, 100, "100×100"}, {200, 200, "200×200"}};

// The next rate step up or down from a rate.
double RateStep(bool up, double rate);
// "×" and the rate's shortest decimal.
std::string RateText(double rate);
// The maximum level one step of five down or up, held to 5..top.
int64_t LevelStep(bool up, int64_t level, int64_t top);
// One chip per label, right-aligned at the area's right edge, 6 apart, 28 tall.
std::vector<gfx::Rect> Choices(const gfx::Rect& area, const std::vector<std::string_view>& labels,
                               const MeasureFn& measure);
// The minus and plus buttons of a control area.
std::pair<gfx::Rect, gfx::Rect> Stepper(const gfx::Rect& area);
// The short name of a pack origin; empty for an origin without one.
std::string_view OriginLabel(std::string_view baseId);

class PackPicker {
 public:
  PackPicker(tasks::Crew& crew, std::function<std::vector<localgame::PackCard>()> packs);

  void Poll();
  // Picks the default pack when nothing is chosen.
  void Start();
  void Toggle(const std::string& id);
  void Update(const widgets::Pointer& pointer, const MeasureFn& measure);

  std::vector<const localgame::PackCard*> Themed() const;
  std::vector<const localgame::PackCard*> Whole() const;
  std::vector<packs::Suelo> Grounds() const;
  std::vector<std::string> Refs() const;
  struct Licensing {
    std::string Label;
    bool Commercial = false;
  };
  Licensing Licence() const;
  struct WholeChip {
    const localgame::PackCard* Card;
    std::string Label;
    gfx::Rect Rect;
  };
  std::vector<WholeChip> WholeChips(const MeasureFn& measure) const;
  // The themed card i's place, for the first six.
  static gfx::Rect CardRect(int i);
  std::vector<gfx::Rect> SizeChips(const MeasureFn& measure) const;
  std::vector<gfx::Rect> GroundChips(const MeasureFn& measure) const;
  bool Chosen(std::string_view id) const { return chosen.contains(std::string(id)); }
  // The decoded thumbnail of a card, decoded once; none for a card without a readable one.
  const gfx::Image* Thumb(const localgame::PackCard& card) const;

  std::vector<localgame::PackCard> list;
  bool listed = false;
  std::set<std::string> chosen;
  int size = 1;
  std::string ground;

 private:
  void fixGround();
  std::vector<const localgame::PackCard*> chosenCards() const;

  tasks::Job<std::vector<localgame::PackCard>> cards_;
  mutable std::map<std::string, std::optional<gfx::Image>> thumbs_;  // decoded on the frame loop
};

class CreateForm {
 public:
  CreateForm(tasks::Crew& crew, const OwnGames& games);

  struct Row {
    localgame::About About;
    gfx::Rect Rect;
  };

  void Poll();
  void Choose(const std::string& from);
  // Whether a starting point can be chosen, and the reason when not.
  std::pair<bool, std::string> Usable(const std::string& point) const;
  // The request, or the first problem's text.
  Result<localgame::Spec> Spec() const;
  std::vector<Row> Rows() const;
  // The starting points in order: "vacio", "packs" with a picker, the bases' ids.
  std::vector<std::string> Points() const;
  static gfx::Rect PointRect(int i) { return {124, 224 + 44 * i, 464, 264 + 44 * i}; }
  struct WorldChip {
    std::string Id;
    std::string Label;
    gfx::Rect Rect;
  };
  std::vector<WorldChip> WorldChips(const MeasureFn& measure) const;
  const localgame::Source* SourceOf(std::string_view id) const;
  // The form's input for one frame; whether CREAR was asked for.
  enum class Step { Stay, Close, Create };
  Step Update(const gfx::Input& input, const widgets::Pointer& pointer, const MeasureFn& measure);

  std::vector<localgame::Source> list;
  bool listed = false;
  widgets::Field name{.Rect = {124, 150, 464, 190}, .Max = 40};
  widgets::Field welcome{.Max = 300};
  int focus = 0;
  std::string from;
  std::string world;
  localgame::Options opts;
  int64_t top = 0;
  std::string motd;
  std::optional<PackPicker> packs;

 private:
  void updateOption(const Row& row, const widgets::Pointer& pointer, const MeasureFn& measure);

  tasks::Job<std::vector<localgame::Source>> sources_;
};

}  // namespace tarvik::home
