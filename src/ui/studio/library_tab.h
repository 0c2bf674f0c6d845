// The Library tab ("biblioteca"): the asset library searched by words, kept to a mod and a layer,
// walked by folders, its graphics shown as a grid of pictures, one opened to see what the
// library knows of it and to paint with it. Searches and asset reads run on background steps;
// each answer carries the number of its question and is dropped when a newer one was asked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/biblioteca/library.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

class Panel;

inline constexpr int64_t kLibraryResults = 120;
inline constexpr int64_t kLibraryTiles = 40;
inline constexpr int64_t kLibraryRow = 5;
inline constexpr int64_t kAssetScrollMax = 40;
inline constexpr size_t kAssetRelated = 12;

inline constexpr std::string_view kNoLibraryWhere =
    "Armala con «make biblioteca» en el repositorio del motor (queda en build/biblioteca), o poné su "
    "carpeta en VEXAL_BIBLIOTECA. Pronto la van a traer los packs de gráficos.";

class LibraryTab final : public Tab {
 public:
  explicit LibraryTab(Panel& panel);
  ~LibraryTab() override;
  LibraryTab(const LibraryTab&) = delete;
  LibraryTab& operator=(const LibraryTab&) = delete;

  std::string_view Key() const override { return "biblioteca"; }
  void Open(Studio& studio) override;
  bool Press(Studio& studio, std::string_view action) override;
  void Fill(const Studio& studio, exchange::StudioState& state) const override;
  std::string Looking() const override;

  exchange::StudioLibrary State(const Studio& studio) const;

  // The tab's moves.
  void Browse(Studio& studio);
  void Folder(Studio& studio, std::string_view folder);
  void OpenAsset(Studio& studio, std::string id, bool remember);
  void Back(Studio& studio);
  // The typed search: stored, and browsed again when it changed.
  void Search(Studio& studio, std::string text);
  void Paint(Studio& studio);

  // What the tab holds, for tests.
  bool Leaf() const;
  const std::string& Filter() const { return filter_; }
  int64_t Top() const { return top_; }
  int64_t Asked() const { return asked_; }
  const std::optional<biblioteca::Ficha>& Asset() const { return asset_; }
  const std::vector<biblioteca::SearchResult>& Results() const { return results_; }

 private:
  class Box;
  void scroll(int64_t by);

  Panel& panel_;
  std::unique_ptr<Box> box_;
  std::shared_ptr<biblioteca::Library> lib_;
  std::string mod_, filter_;
  bool filtered_ = false;
  int64_t layer_ = 0;
  std::string search_, folder_;
  std::vector<biblioteca::SearchResult> results_;
  bool loading_ = false;
  std::string failed_;
  int64_t top_ = 0, asked_ = 0;
  std::string showing_;
  std::optional<biblioteca::Ficha> asset_;
  std::vector<std::string> back_;
  std::vector<biblioteca::Ficha> members_, alike_;
  int64_t scroll_ = 0;
};

}  // namespace tarvik::studiomode
