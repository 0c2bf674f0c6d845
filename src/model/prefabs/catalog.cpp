/*
 * Turns a tree of prefab JSON files into a sorted, searchable catalogue of shared, read-only
 * objects. Load passes the embedded tree from Shipped to Read once; Read walks it, parses each
 * candidate, checks its place and id, then sorts. The list and the id map point at the same Prefab
 * objects. Search works on that finished list and folds query and prefab text the same way, so
 * neither case nor the accents in the table matter.
 */
#include "model/prefabs/catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "foundation/files/embedded.h"
#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"

TARVIK_EMBEDDED(Prefabs)

namespace tarvik::prefabs {
namespace {

// The catalogue's own folding: a smaller table than the library's.
std::string fold(std::string_view text) {
  // Lower case comes first, so the table needs only small letters: "LÁGO" becomes "lágo", then
  // "lago".
  const std::string lower = text::ToLower(text);
  std::string out;
  for (size_t at = 0; at < lower.size();) {
    const auto d = text::DecodeAt(lower, at);
    char plain = 0;
    switch (d.CodePoint) {
      case U'á':
        plain = 'a';
        break;
      case U'é':
        plain = 'e';
        break;
      case U'í':
        plain = 'i';
        break;
      case U'ó':
        plain = 'o';
        break;
      case U'ú':
      case U'ü':
        plain = 'u';
        break;
      case U'ñ':
        plain = 'n';
        break;
      default:
        break;
    }
    if (plain != 0) {
      out += plain;
    } else {
      out.append(lower, at, d.Size);
    }
    at += d.Size;
  }
  return out;
}

std::string_view lastElement(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

Result<Catalog> Read(const files::Tree& tree, std::string_view root) {
  Catalog catalog;
  TRY_VOID(files::WalkTree(tree, root, [&](const files::TreeWalkEntry& entry) -> Result<files::WalkStep> {
    const std::string_view leaf = lastElement(entry.Name);
    // A root that is itself named mods is still walked; only such folders below it are skipped.
    if (entry.Type == files::NodeType::kFolder)
      return leaf == "mods" && entry.Name != root ? files::WalkStep::kSkipFolder : files::WalkStep::kContinue;
    const size_t dot = leaf.rfind('.');
    if (dot == std::string_view::npos || leaf.substr(dot + 1) != "json") return files::WalkStep::kContinue;
    TRY(const std::string bytes, tree.ReadFile(entry.Name));
    auto prefab = Parse(bytes);
    if (!prefab) return Fail(prefab.error().Wrap(fmt::format("prefabs: {}", entry.Name)));
    std::string_view under = entry.Name;
    // The slash test keeps a root of "data" from being cut out of a name like "database/x.json";
    // "data/agua/lago.json" becomes "agua/lago.json".
    if (!root.empty() && root != "." && under.starts_with(root) && under.size() > root.size() &&
        under[root.size()] == '/')
      under.remove_prefix(root.size() + 1);
    const std::string want = prefab->Carpeta + "/" + prefab->Id + ".json";
    if (under != want) return Fail("prefabs: {} debería estar en {}", under, want);
    // The path check above ties the id to the file name, so a repeat can come only from two
    // different folders.
    if (catalog.ByID.contains(prefab->Id)) return Fail("prefabs: el id {} está dos veces", prefab->Id);
    auto shared = std::make_shared<const Prefab>(std::move(*prefab));
    // The map takes its entry before the pointer is moved into the list, since shared is null
    // after that move.
    catalog.ByID.emplace(shared->Id, shared);
    catalog.All.push_back(std::move(shared));
    return files::WalkStep::kContinue;
  }));
  std::stable_sort(catalog.All.begin(), catalog.All.end(), [](const auto& a, const auto& b) {
    return std::tie(a->Carpeta, a->Id) < std::tie(b->Carpeta, b->Id);
  });
  return catalog;
}

const files::Tree& Shipped() {
  static const files::EmbeddedTree tree = embedded::Prefabs();
  return tree;
}

const Result<Catalog>& Load() {
  static const Result<Catalog> catalog = Read(Shipped(), "data");
  return catalog;
}

std::vector<std::shared_ptr<const Prefab>> Catalog::Search(std::string_view words, std::string_view kind,
                                                           std::string_view base) const {
  const std::string folded = fold(words);
  const auto query = text::SplitWords(folded);
  base = text::TrimSpace(base);
  base = base.substr(0, base.find('@'));
  struct Hit {
    std::shared_ptr<const Prefab> prefab;
    int points;
  };
  std::vector<Hit> hits;
  for (const auto& p : All) {
    if (!kind.empty() && kind != p->Tipo) continue;
    // An empty mods list fits every base.
    if (!base.empty() && !p->Mods.empty() && std::find(p->Mods.begin(), p->Mods.end(), base) == p->Mods.end())
      continue;
    const std::string name = fold(p->Nombre + " " + p->Id);
    std::string full = p->Nombre + " " + p->Id + " " + p->Descripcion + " " + p->Carpeta + " " + p->Tipo;
    for (const auto& word : p->Palabras) full += " " + word;
    full = fold(full);
    int points = 0;
    bool matched = true;
    for (std::string_view w : query) {
      // Dropping one final s lets a plural find its singular: "casas" looks for "casa". The lone
      // word "s" becomes empty, which is found in every name and gives 2 points.
      if (w.ends_with('s')) w.remove_suffix(1);
      if (name.find(w) != std::string::npos) {
        points += 2;
      } else if (full.find(w) != std::string::npos) {
        points += 1;
      } else {
        matched = false;
        break;
      }
    }
    // With no words the loop above never runs, so each prefab that passes kind and base is a hit
    // with 0 points.
    if (matched) hits.push_back({p, points});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.points > b.points; });
  std::vector<std::shared_ptr<const Prefab>> out;
  for (auto& hit : hits) out.push_back(std::move(hit.prefab));
  return out;
}

}  // namespace tarvik::prefabs
