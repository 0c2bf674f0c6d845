// Library search: one pass over the search list, scoring each group's keywords and name
// against the query words, then fetching the lead asset of each result returned.
#include <algorithm>

#include "foundation/text/quote.h"
#include "model/biblioteca/folders.h"
#include "model/biblioteca/library.h"
#include "model/biblioteca/words.h"

namespace tarvik::biblioteca {
namespace {

// Stands in whenever a query's Limite is zero or negative, so no query is unlimited.
constexpr int64_t kDefaultLimit = 20;

// Borrows the entry from the loaded search list instead of copying it; Find drops these before it
// returns.
struct Scored {
  const Hit* hit;
  int64_t score;
};

// The entry's score for the query words, or nothing when one word finds no keyword, prefix or
// name hit.
std::optional<int64_t> match(const Hit& hit, const std::vector<std::string>& words) {
  // Without words each entry matches at 0, so a query of filters alone ranks by U.
  if (words.empty()) return 0;
  const std::string name = Fold(hit.N);
  int64_t score = 0;
  for (const auto& w : words) {
    const std::string_view s = Singular(w);
    int64_t a = 0;
    for (const auto& k : hit.P) {
      // Equal words or equal singulars give 3, the top mark, so the loop can stop; a prefix gives
      // 2 and the search goes on for a better keyword.
      if (k == w || Singular(k) == s) {
        a = 3;
        break;
      }
      if (k.starts_with(w) || k.starts_with(s)) a = std::max<int64_t>(a, 2);
    }
    const bool nameHasWord = name.find(w) != std::string::npos;
    // The name rescues a word without a keyword only if it holds the word as typed; the singular
    // alone does not. A name-only hit totals 2: 1 here and 1 below.
    if (a == 0 && nameHasWord) a = 1;
    if (a == 0) return std::nullopt;
    score += a;
    if (nameHasWord || name.find(s) != std::string::npos) score += 1;
  }
  return score;
}

}  // namespace

// Holds mu_ throughout, which the Locked helpers rely on. Err can come with results: those fetched
// before a lead failed are kept.
Found Library::Find(const Query& query) {
  std::lock_guard lock(mu_);
  Found found;
  if (!query.Carpeta.empty() && !IsFolder(TrimSlashes(query.Carpeta))) {
    found.Err = Errorf("no hay una carpeta {}", text::Q(query.Carpeta));
    return found;
  }
  // Has to succeed before hits_ is dereferenced below.
  if (auto loaded = loadHitsLocked(); !loaded) {
    found.Err = std::move(loaded).error();
    return found;
  }
  const std::vector<std::string> words = Words({query.Texto});
  std::vector<Scored> kept;
  for (const auto& hit : *hits_) {
    if (!InFolder(hit.C, query.Carpeta)) continue;
    if (query.Capa > 0 && hit.L != query.Capa) continue;
    if (!query.Mod.empty() && std::find(hit.M.begin(), hit.M.end(), query.Mod) == hit.M.end()) continue;
    if (const auto score = match(hit, words)) kept.push_back({&hit, *score});
  }
  // Higher score, then higher U, then lower G, so equal queries come back in the same order.
  std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.hit->U != b.hit->U) return a.hit->U > b.hit->U;
    return a.hit->G < b.hit->G;
  });
  // Applied after ranking, so leads are fetched only for the best entries.
  const int64_t limit = query.Limite > 0 ? query.Limite : kDefaultLimit;
  for (const auto& entry : kept) {
    if (int64_t(found.Results.size()) >= limit) break;
    auto lead = leadLocked(*entry.hit, query.Mod);
    if (!lead) {
      found.Err = std::move(lead).error();
      break;
    }
    found.Results.push_back({std::move(*lead), entry.hit->V, entry.score});
  }
  return found;
}

std::pair<std::vector<Ficha>, std::optional<Error>> Library::Search(std::string_view text,
                                                                    std::string_view folder,
                                                                    std::string_view mod, int64_t layer,
                                                                    int64_t limit) {
  Found found = Find({std::string(text), std::string(folder), std::string(mod), layer, limit});
  std::vector<Ficha> records;
  records.reserve(found.Results.size());
  for (auto& result : found.Results) records.push_back(std::move(result.Ficha));
  return {std::move(records), std::move(found.Err)};
}

// Returns the asset hit.F unless a mod is asked for that it lacks; then the group's first member
// having that mod, or hit.F again when none has it.
Result<Ficha> Library::leadLocked(const Hit& hit, std::string_view mod) {
  TRY(Ficha first, assetLocked(hit.F));
  if (mod.empty() || first.Mods.contains(std::string(mod))) return first;
  TRY(const LoadedFolder* folder, folderLocked(hit.C));
  for (const auto& group : folder->index->Grupos) {
    if (group.Id != hit.G) continue;
    for (const auto& member : group.Miembros) {
      const auto it = folder->positions.find(member);
      // Members without a position in the folder index are passed over.
      if (it == folder->positions.end()) continue;
      const Ficha& record = folder->index->Fichas[it->second];
      if (record.Mods.contains(std::string(mod))) return record;
    }
    break;
  }
  return first;
}

}  // namespace tarvik::biblioteca
