// Keys of a text and a few numbers for caches looked up every frame: the lookup passes the text
// as a view, so that finding what is already kept makes no string. Only keeping a new entry
// copies the text into its key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace tarvik::text {

template <class... Numbers>
struct TextKeyView {
  std::string_view Text;
  std::tuple<Numbers...> Values;
};

template <class... Numbers>
struct TextKey {
  std::string Text;
  std::tuple<Numbers...> Values;

  TextKey() = default;
  explicit TextKey(const TextKeyView<Numbers...>& view) : Text(view.Text), Values(view.Values) {}
  TextKeyView<Numbers...> View() const { return {Text, Values}; }
};

struct TextKeyHash {
  using is_transparent = void;
  template <class... Numbers>
  size_t operator()(const TextKeyView<Numbers...>& k) const {
    uint64_t h = std::hash<std::string_view>{}(k.Text);
    std::apply([&](const auto&... n) { ((h = (h ^ std::hash<Numbers>{}(n)) * 0x100000001b3ULL), ...); },
               k.Values);
    return static_cast<size_t>(h ^ (h >> 29));
  }
  template <class... Numbers>
  size_t operator()(const TextKey<Numbers...>& k) const {
    return (*this)(k.View());
  }
};

struct TextKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    const auto x = view(a), y = view(b);
    return x.Values == y.Values && x.Text == y.Text;
  }

 private:
  template <class... Numbers>
  static TextKeyView<Numbers...> view(const TextKey<Numbers...>& k) {
    return k.View();
  }
  template <class... Numbers>
  static TextKeyView<Numbers...> view(const TextKeyView<Numbers...>& k) {
    return k;
  }
};

// A map from a text and numbers, found by a TextKeyView of the same numbers.
template <class Value, class... Numbers>
using TextKeyMap = std::unordered_map<TextKey<Numbers...>, Value, TextKeyHash, TextKeyEqual>;

}  // namespace tarvik::text
