// The create form's pack picker: choosing packs and what they pull in, the ground and size of
// the first map, and the strictest licence of the chosen graphics.
#include <algorithm>
#include <array>
#include <cstddef>

#include "creator/localgame/firstmap.h"
#include "model/biblioteca/licences.h"
#include "platform/image/codec.h"
#include "ui/home/create_form.h"

namespace tarvik::home {
namespace {

struct OriginRow {
  std::string_view Base, Label;
};
constexpr std::array<OriginRow, 5> kOrigins{{{"ferrow", "Ferrow"},
                                             {"hollin-legacy", "Hollin"},
                                             {"mirrak", "Mirrak"},
                                             {"doltane", "Doltane"},
                                             {"quessel-public", "Quessel"}}};

constexpr std::string_view kNonCommercial = "CC BY-NC-ND: no comercial";

const std::string& idOf(const localgame::PackCard& card) { return card.Info.Manifest.ID; }

}  // namespace

std::string_view OriginLabel(std::string_view baseId) {
  for (const OriginRow& row : kOrigins) {
    if (row.Base == baseId) return row.Label;
  }
  return {};
}

PackPicker::PackPicker(tasks::Crew& crew, std::function<std::vector<localgame::PackCard>()> packs) {
  cards_ = tasks::Job<std::vector<localgame::PackCard>>::Start(
      crew, [packs = std::move(packs)](const tasks::StopToken&) -> Result<std::vector<localgame::PackCard>> {
        return packs();
      });
}

void PackPicker::Poll() {
  if (auto arrived = cards_.Poll()) {
    if (*arrived) list = std::move(**arrived);
    listed = true;
  }
}

void PackPicker::Start() {
  if (!chosen.empty()) return;
  if (std::ranges::any_of(list, [](const auto& c) { return idOf(c) == kDefaultPack; }))
    Toggle(std::string(kDefaultPack));
}

void PackPicker::Toggle(const std::string& id) {
  if (chosen.erase(id) == 0) {
    chosen.insert(id);
    const auto card = std::ranges::find_if(list, [&](const auto& c) { return idOf(c) == id; });
    if (card != list.end()) {
      for (const std::string& uses : card->Info.Manifest.Usa) {
        if (auto ref = packs::ParseRef(uses)) chosen.insert(ref->ID);
      }
    }
  }
  fixGround();
}

std::vector<const localgame::PackCard*> PackPicker::Themed() const {
  std::vector<const localgame::PackCard*> out;
  for (const auto& c : list) {
    if (!c.Info.Manifest.Completo) out.push_back(&c);
  }
  return out;
}

std::vector<const localgame::PackCard*> PackPicker::Whole() const {
  std::vector<const localgame::PackCard*> out;
  for (const auto& c : list) {
    if (c.Info.Manifest.Completo) out.push_back(&c);
  }
  return out;
}

std::vector<const localgame::PackCard*> PackPicker::chosenCards() const {
  std::vector<const localgame::PackCard*> out;
  for (const auto& c : list) {
    if (Chosen(idOf(c))) out.push_back(&c);
  }
  return out;
}

std::vector<packs::Suelo> PackPicker::Grounds() const {
  std::vector<packs::Info> infos;
  for (const localgame::PackCard* c : chosenCards()) infos.push_back(c->Info);
  return localgame::Grounds(infos);
}

void PackPicker::fixGround() {
  const std::vector<packs::Suelo> offered = Grounds();
  if (std::ranges::any_of(offered, [&](const packs::Suelo& s) { return s.Categoria == ground; })) return;
  ground = offered.empty() ? std::string() : offered.front().Categoria;
}

std::vector<std::string> PackPicker::Refs() const {
  std::vector<std::string> out;
  for (const localgame::PackCard* c : chosenCards()) out.push_back(c->Ref());
  return out;
}

PackPicker::Licensing PackPicker::Licence() const {
  std::vector<std::string> names;
  for (const localgame::PackCard* c : chosenCards()) names.push_back(c->Info.Manifest.Licencia);
  const std::string strictest = biblioteca::Strictest(names);
  const biblioteca::Licence* row = biblioteca::FindLicence(strictest);
  if (!row) row = biblioteca::FindLicence(biblioteca::kStrictestLicence);
  return {strictest == biblioteca::kStrictestLicence ? std::string(kNonCommercial) : strictest,
          row && row->Commercial};
}

std::vector<PackPicker::WholeChip> PackPicker::WholeChips(const MeasureFn& measure) const {
  std::vector<WholeChip> out;
  const auto width = [&](std::string_view text, double size, float weight) {
    return measure ? measure(text, size, weight) : 0.0;
  };
  int x = 510 + int(width("Todo un mod", 13, 600));
  for (const localgame::PackCard* c : Whole()) {
    const packs::Manifest& m = c->Info.Manifest;
    std::string label;
    if (m.Origen.size() == 1 && !OriginLabel(m.Origen.front()).empty()) {
      label = std::string(OriginLabel(m.Origen.front()));
    } else {
      label = m.Nombre;
      if (label.ends_with(" completo")) label.resize(label.size() - std::string_view(" completo").size());
    }
    const int w = int(width(label, 12, 500)) + 24;
    if (x + w > 994) break;
    out.push_back({c, std::move(label), {x, 376, x + w, 404}});
    x += w + 6;
  }
  return out;
}

gfx::Rect PackPicker::CardRect(int i) {
  const int y = 150 + 74 * (i / 2);
  return i % 2 == 0 ? gfx::Rect{496, y, 740, y + 66} : gfx::Rect{750, y, 994, y + 66};
}

std::vector<gfx::Rect> PackPicker::SizeChips(const MeasureFn& measure) const {
  std::vector<std::string_view> labels;
  for (const MapSize& s : kMapSizes) labels.push_back(s.Label);
  return Choices({496, 436, 994, 466}, labels, measure);
}

std::vector<gfx::Rect> PackPicker::GroundChips(const MeasureFn& measure) const {
  const std::vector<packs::Suelo> offered = Grounds();
  std::vector<std::string_view> labels;
  for (const packs::Suelo& s : offered) labels.push_back(s.Nombre);
  return Choices({496, 472, 994, 502}, labels, measure);
}

void PackPicker::Update(const widgets::Pointer& pointer, const MeasureFn& measure) {
  const std::vector<const localgame::PackCard*> themed = Themed();
  for (size_t i = 0; i < std::min<size_t>(themed.size(), 6); ++i) {
    if (widgets::Clicked(pointer, CardRect(int(i)))) return Toggle(idOf(*themed[i]));
  }
  for (const WholeChip& chip : WholeChips(measure)) {
    if (widgets::Clicked(pointer, chip.Rect)) return Toggle(idOf(*chip.Card));
  }
  const std::vector<gfx::Rect> sizes = SizeChips(measure);
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (widgets::Clicked(pointer, sizes[i])) size = int(i);
  }
  const std::vector<packs::Suelo> offered = Grounds();
  const std::vector<gfx::Rect> grounds = GroundChips(measure);
  for (size_t i = 0; i < grounds.size(); ++i) {
    if (widgets::Clicked(pointer, grounds[i])) ground = offered[i].Categoria;
  }
}

const gfx::Image* PackPicker::Thumb(const localgame::PackCard& card) const {
  auto [at, fresh] = thumbs_.try_emplace(idOf(card));
  if (fresh && !card.Thumb.empty()) {
    const auto bytes = std::as_bytes(std::span(card.Thumb.data(), card.Thumb.size()));
    if (auto picture = image::Decode(bytes)) at->second = gfx::Image::FromPicture(*picture);
  }
  return at->second ? &*at->second : nullptr;
}

}  // namespace tarvik::home
