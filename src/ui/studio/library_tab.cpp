/*
 * Lets the user browse, search and paint the assets of a library, and describes what the panel
 * should show of it. Press turns the panel's action strings into calls that change the search,
 * folder, filters or open asset, and State builds the view from those fields on request. Library
 * searches and record reads are handed to Studio::Later in two halves: the first works on captured
 * copies, the second writes the result into the tab. Browse and OpenAsset number their requests
 * from one shared counter, which tells a late answer from the current one. Open has to find a
 * library before there is anything to browse.
 */
#include "ui/studio/library_tab.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "creator/graficos/catalog.h"
#include "foundation/text/numbers.h"
#include "foundation/text/words.h"
#include "model/biblioteca/folders.h"
#include "ui/studio/library_view.h"
#include "ui/studio/marking.h"
#include "ui/studio/painting.h"
#include "ui/studio/panel.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {
namespace {

// The records of up to kAssetRelated ids, skipping those that cannot be read.
std::vector<biblioteca::Ficha> records(biblioteca::Library& library, const std::vector<biblioteca::ID>& ids) {
  std::vector<biblioteca::Ficha> out;
  // The limit counts ids tried, not records read: an unreadable id uses up its place, and no later
  // id is taken instead.
  for (size_t i = 0; i < ids.size() && i < kAssetRelated; ++i)
    if (Result<biblioteca::Ficha> read = library.Asset(ids[i])) out.push_back(std::move(*read));
  return out;
}

}  // namespace

// The search box: typing stores the words and browses again; Enter and Escape close it.
class LibraryTab::Box final : public TextBox {
 public:
  explicit Box(LibraryTab& tab) : tab_(tab) {}
  std::string Text() const override { return tab_.search_; }
  void Set(Studio& studio, std::string text) override { tab_.Search(studio, std::move(text)); }
  void Enter(Studio&) override { tab_.panel_.Keyboard().Drop(); }
  void Escape(Studio&) override {}

 private:
  LibraryTab& tab_;
};

LibraryTab::LibraryTab(Panel& panel) : panel_(panel), box_(std::make_unique<Box>(*this)) {
  panel_.Keyboard().Own("library", box_.get());
}

// The focus holds a bare pointer to the box, so it is withdrawn here, before the members and the
// box with them are destroyed.
LibraryTab::~LibraryTab() { panel_.Keyboard().Own("library", nullptr); }

void LibraryTab::Open(Studio& studio) {
  if (!lib_ && studio.Session() != nullptr) lib_ = studio.Session()->Library;
  if (!lib_) return;
  mod_ = graficos::BaseID(studio.Base());
  if (!filtered_) {
    filtered_ = true;
    if (std::ranges::find(lib_->Root().Mods, mod_) != lib_->Root().Mods.end()) filter_ = mod_;
  }
  // Browse stores a key with its separators even when every field is blank, so this is true only
  // before the first browse; later openings keep the results and the scroll position.
  if (showing_.empty()) Browse(studio);
}

// Decides between asset tiles and subfolders: words in the search box give tiles in whatever
// folder, while a box holding only spaces counts as empty.
bool LibraryTab::Leaf() const { return !text::TrimSpace(search_).empty() || IsLeaf(folder_); }

void LibraryTab::Browse(Studio& studio) {
  showing_ = fmt::format("{}|{}|{}|{}", search_, folder_, filter_, layer_);
  top_ = 0;
  results_.clear();
  failed_.clear();
  loading_ = false;
  // A folder that is not a leaf needs no search, because State lists its subfolders straight from
  // the library.
  if (!lib_ || !Leaf()) return;
  loading_ = true;
  // The number travels with the request. If searches 5 and 6 are both running, the answer to 5
  // finds asked_ at 6 and is dropped, so it cannot overwrite the newer results whichever finishes
  // first.
  const int64_t asked = ++asked_;
  biblioteca::Query query{
      .Texto = search_, .Carpeta = folder_, .Mod = filter_, .Capa = layer_, .Limite = kLibraryResults};
  studio.Later(
      [this, library = lib_, query = std::move(query), asked](const tasks::StopToken&) -> Studio::Done {
        biblioteca::Found found = library->Find(query);
        return [this, found = std::move(found), asked](Studio&) mutable {
          if (asked != asked_) return;
          results_ = std::move(found.Results);
          loading_ = false;
          failed_ = found.Err ? found.Err->Text() : std::string();
        };
      });
}

void LibraryTab::Search(Studio& studio, std::string text) {
  if (text == search_) return;
  search_ = std::move(text);
  Browse(studio);
}

// The words are cleared along with the move, since Leaf would otherwise go on showing search
// results instead of the folder. The open asset and its trail go too, as State shows an open asset
// before any list.
void LibraryTab::Folder(Studio& studio, std::string_view folder) {
  folder_ = std::string(biblioteca::TrimSlashes(folder));
  search_.clear();
  asset_.reset();
  back_.clear();
  Browse(studio);
}

void LibraryTab::OpenAsset(Studio& studio, std::string id, bool remember) {
  if (!lib_) return;
  // From A, opening B leaves A on the trail. Back passes remember as false; otherwise returning to
  // A would push B and the two would alternate forever.
  if (remember && asset_) back_.push_back(asset_->Id);
  const int64_t asked = ++asked_;
  studio.Later([this, library = lib_, id = std::move(id), asked](const tasks::StopToken&) -> Studio::Done {
    Result<biblioteca::Ficha> asset = library->Asset(id);
    std::vector<biblioteca::Ficha> members, alike;
    // A group that cannot be read leaves members empty and the asset still opens; only a failure
    // of its own record stops the opening.
    if (asset) {
      if (Result<biblioteca::Grupo> group = library->Group(asset->Variantes))
        members = records(*library, group->Miembros);
      alike = records(*library, asset->Parecidos);
    }
    return [this, asset = std::move(asset), members = std::move(members), alike = std::move(alike),
            asked](Studio&) mutable {
      if (asked != asked_) return;
      // On failure just the message changes, so an asset already open stays on screen with its
      // related records.
      if (!asset) {
        failed_ = asset.error().Text();
        return;
      }
      asset_ = std::move(*asset);
      members_ = std::move(members);
      alike_ = std::move(alike);
      scroll_ = 0;
      failed_.clear();
    };
  });
}

void LibraryTab::Back(Studio& studio) {
  if (!back_.empty()) {
    std::string id = std::move(back_.back());
    back_.pop_back();
    OpenAsset(studio, std::move(id), false);
    return;
  }
  // With the trail used up, closing the asset brings back the list, whose results and position
  // were left alone meanwhile.
  asset_.reset();
  back_.clear();
}

void LibraryTab::scroll(int64_t by) {
  if (asset_) {
    scroll_ = std::clamp(text::SatAdd(scroll_, by), int64_t{0}, kAssetScrollMax);
    return;
  }
  // The position stays within the results, or at 0 without any, and is then rounded down to the
  // start of a row so the tiles keep their columns: if a row held 4, position 10 would become 8.
  // Saturating addition keeps a huge step from overflowing before the clamp.
  const int64_t last = std::max<int64_t>(int64_t(results_.size()) - 1, 0);
  top_ = std::clamp(text::SatAdd(top_, by), int64_t{0}, last);
  top_ -= top_ % kLibraryRow;
}

bool LibraryTab::Press(Studio& studio, std::string_view action) {
  if (!action.starts_with("lib:")) return false;
  action.remove_prefix(4);
  // Only the first colon separates, so an argument keeps its own: "lib:open:a:b" opens "a:b". An
  // unknown verb still returns true, because the prefix alone makes the action this tab's.
  const size_t colon = action.find(':');
  const std::string_view verb = action.substr(0, colon);
  const std::string_view arg =
      colon == std::string_view::npos ? std::string_view() : action.substr(colon + 1);
  if (verb == "ask") {
    panel_.Keyboard().Give("");
  } else if (verb == "mod") {
    filter_ = arg == "todos" ? std::string() : std::string(arg);
    Browse(studio);
  } else if (verb == "back") {
    Back(studio);
  } else if (verb == "open") {
    OpenAsset(studio, std::string(arg), true);
  } else if (verb == "layer") {
    if (const Result<int64_t> n = text::ParseInt(arg)) {
      layer_ = *n;
      Browse(studio);
    }
  } else if (verb == "paint") {
    Paint(studio);
  } else if (verb == "folder") {
    Folder(studio, arg);
  } else if (verb == "scroll") {
    if (const Result<int64_t> n = text::ParseInt(arg)) scroll(*n);
  } else if (verb == "search") {
    panel_.Keyboard().Give("library");
  }
  return true;
}

void LibraryTab::Paint(Studio& studio) {
  if (!asset_) return;
  // An empty reason means the asset can be painted with this base; otherwise the reason is told
  // and no tool is touched.
  if (const std::string reason = CannotPaint(*asset_, mod_); !reason.empty()) return studio.Say(reason, true);
  const std::string what = asset_->Terreno.De.empty()
                               ? "«" + asset_->Nombre + "»"
                               : asset_->Terreno.De + " con sus bordes, como en los mapas de esta base";
  // One tool over the world at a time: a placing or another question ends here.
  if (panel_.Pointer) std::exchange(panel_.Pointer, nullptr)->End(studio);
  panel_.Keyboard().Drop();
  // The request carries its own copies of the asset and the mod, so the mark paints what the
  // prompt named even if the tab shows another asset by then.
  panel_.Pointer = std::make_unique<Picker>(
      Picker::Request{.Title = std::string(kPaintTitle),
                      .Prompt = "Pinto " + what + ". Click en un tile o arrastrá un área.",
                      .Area = true,
                      .Done = [asset = *asset_, mod = mod_](Studio& s, const Selection& mark) {
                        if (mark.Cancelled) return s.Say("No pinté nada.", false);
                        PaintAt(s, mark.Map, {mark.X1, mark.Y1, mark.X2, mark.Y2}, asset, mod);
                      }});
}

exchange::StudioLibrary LibraryTab::State(const Studio& studio) const {
  exchange::StudioLibrary out;
  if (!lib_) {
    out.Missing = true;
    out.Where = std::string(kNoLibraryWhere);
    return out;
  }
  const biblioteca::Root& root = lib_->Root();
  const Focus& focus = panel_.Keyboard();
  out.Error = failed_;
  out.Loading = loading_;
  out.Search = {.Text = search_,
                .Focus = focus.Has() && focus.Box() == "library",
                .Hint = "Buscar: «orilla», «árbol grande», «farol»…"};
  out.Mods = ModChips(root, filter_);
  out.Layers = LayerChips(layer_);
  const std::string_view trimmed = text::TrimSpace(search_);
  out.Crumbs = Crumbs(folder_, trimmed);
  // Count adds up variants, not tiles: two results with 3 and 5 variants give 8, while Total below
  // is 2.
  if (!trimmed.empty()) {
    for (const biblioteca::SearchResult& r : results_) out.Count = text::SatAdd(out.Count, r.Variantes);
  } else {
    out.Count = FolderCount(root, folder_);
  }
  if (asset_) {
    out.Asset = AssetState(*asset_, root, mod_, members_, alike_, CannotPaint(*asset_, mod_), scroll_);
  } else if (Leaf()) {
    out.Total = int64_t(results_.size());
    // The lower bound of 0 holds for an empty list too, where Total - 1 would be negative. The
    // loop then sends one window of at most kLibraryTiles: with 50 results and Top at 48, tiles 48
    // and 49.
    out.Top = std::clamp<int64_t>(top_, 0, std::max<int64_t>(out.Total - 1, 0));
    for (int64_t i = out.Top; i < out.Total && i < out.Top + kLibraryTiles; ++i)
      out.Items.push_back(Thumb(results_[size_t(i)].Ficha, mod_));
  } else {
    out.Folders = Folders(*lib_, folder_);
  }
  (void)studio;
  return out;
}

void LibraryTab::Fill(const Studio& studio, exchange::StudioState& state) const {
  state.Library = State(studio);
}

std::string LibraryTab::Looking() const { return asset_ ? LookingAt(*asset_, mod_) : std::string(); }

}  // namespace tarvik::studiomode
