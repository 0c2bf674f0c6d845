// Builds trees of errors from the input (kinds, codes, wrapping, two causes, a kind put in front)
// and checks that every kind and code is found through the wrapping exactly where a plain model
// of the same tree, kept beside it, says it is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error/error.h"

namespace {

using tarvik::Error;
using tarvik::ErrorKind;

// The model knows a kind by its index here, while the errors know it by address, so both sides
// must go through this table.
const ErrorKind* const kKinds[] = {&tarvik::kNotFound, &tarvik::kTimeout, &tarvik::kClosed,
                                   &tarvik::kCancelled};
constexpr int kNoKind = -1;
// Bounds the separate trees, not their depth: wrapping and typing still grow the top one when the
// stack is full.
constexpr size_t kMaxStack = 64;

// One node of an error tree as the model sees it; a tree's nodes are kept in the depth-first
// order in which Find visits them.
struct Node {
  // The default matches no index in the table, so Check passes over plain context nodes.
  int kind = kNoKind;
  std::optional<int64_t> code;
};

struct Modelled {
  Error error;
  std::vector<Node> nodes;
};

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "error chain: %s\n", what);
  __builtin_trap();
}

// The first node of a kind in visiting order settles both answers. With a timeout without a code
// above a timeout with code 5, CodeOf must give nothing, not 5.
void Check(const Modelled& item) {
  for (int k = 0; k < static_cast<int>(std::size(kKinds)); ++k) {
    const Node* first = nullptr;
    for (const Node& node : item.nodes) {
      if (node.kind == k) {
        first = &node;
        break;
      }
    }
    const ErrorKind& kind = *kKinds[k];
    if (item.error.Is(kind) != (first != nullptr)) Fault("Is disagrees with the model");
    if (item.error.CodeOf(kind) != (first ? first->code : std::nullopt))
      Fault("CodeOf disagrees with the model");
    const Error* found = item.error.Find(kind);
    if (found && found->Kind() != &kind) Fault("Find returned an error of another kind");
  }
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  // Past the end this gives 0, so an operation cut short still gets its operands.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Text() {
    const size_t length = Byte() % 8;
    std::string text;
    while (text.size() < length && !Empty()) text.push_back(static_cast<char>(Byte()));
    return text;
  }
  std::optional<int64_t> Code() {
    const uint8_t byte = Byte();
    if (byte & 1) return std::nullopt;
    // Even bytes give a code, negative for 0 alone: 0 gives -128 and 2 gives 1999878.
    return static_cast<int64_t>(byte) * 1000003 - 128;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  std::vector<Modelled> stack;
  while (!in.Empty()) {
    const uint8_t op = in.Byte();
    // Operation and kind come from the same byte: 10 gives operation 0 with kind 1, the timeout.
    const int kind = (op >> 3) % static_cast<int>(std::size(kKinds));
    switch (op % 5) {
      case 0: {
        if (stack.size() >= kMaxStack) break;
        // Read in its own statement because the order in which call arguments are evaluated is
        // unspecified, and the same input must always build the same tree.
        std::optional<int64_t> code = in.Code();
        Error error(*kKinds[kind], in.Text(), code);
        stack.push_back({std::move(error), {{kind, code}}});
        break;
      }
      case 1:
        if (stack.size() >= kMaxStack) break;
        // The inner braces make one node without kind or code, not an empty list.
        stack.push_back({Error(in.Text()), {{}}});
        break;
      case 2: {
        if (stack.empty()) break;
        Modelled& top = stack.back();
        const std::string context = in.Text();
        Error wrapped = top.error.Wrap(context);
        if (wrapped.Text() != context + ": " + top.error.Text()) Fault("Wrap lost the text");
        // The new outer error is visited before what it wraps, so its node goes in front.
        top.nodes.insert(top.nodes.begin(), Node{});
        top.error = std::move(wrapped);
        break;
      }
      case 3: {
        if (stack.empty()) break;
        Modelled& top = stack.back();
        const std::optional<int64_t> code = in.Code();
        Error typed = top.error.As(*kKinds[kind], code);
        if (typed.Text() != top.error.Text()) Fault("As changed the text");
        top.nodes.insert(top.nodes.begin(), Node{kind, code});
        top.error = std::move(typed);
        break;
      }
      case 4: {
        if (stack.size() < 2) break;
        Modelled second = std::move(stack.back());
        stack.pop_back();
        Modelled first = std::move(stack.back());
        stack.pop_back();
        // The joining error has no kind and comes first, then the whole first cause, then the
        // second. If both hold a timeout, the first cause's code is expected.
        std::vector<Node> nodes{Node{}};
        nodes.insert(nodes.end(), first.nodes.begin(), first.nodes.end());
        nodes.insert(nodes.end(), second.nodes.begin(), second.nodes.end());
        stack.push_back(
            {Error::Caused(in.Text(), {std::move(first.error), std::move(second.error)}), std::move(nodes)});
        break;
      }
    }
    // Operations change only the top, so each tree below was already checked in its present state.
    if (!stack.empty()) Check(stack.back());
  }
  return 0;
}
