// The amount prompt: how much of something to take, typed into a field of at most 9 characters,
// accepted up to a limit. Plain, or in the layout's own amount window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/json/writer.h"
#include "model/uilayout/windows.h"
#include "platform/gfx/input.h"

namespace tarvik::windows {

class AmountPrompt {
 public:
  using Accept = std::function<void(int64_t)>;

  // A plain prompt whose amount text is the limit.
  AmountPrompt(std::string title, int64_t limit, Accept accept);
  // Binds the prompt to the layout's amount window and the thing's name, with the amount "1";
  // without a window it stays plain. The prompt keeps its own copy: a new layout may come while
  // it is open.
  AmountPrompt& InForm(const std::optional<uilayout::AmountWindow>& form, std::string item);

  // A press after "prompt:"; true when the prompt is done.
  bool Press(std::string_view rest);
  // One frame of the keyboard; true when the prompt is done.
  bool Keys(const gfx::Input& input, bool escape, bool enter);
  void Write(json::Writer& w) const;
  bool InForm() const { return form_.has_value(); }
  const std::string& Amount() const { return amount_; }

 private:
  std::string title_;
  std::string amount_;
  int64_t limit_;
  Accept accept_;
  std::optional<uilayout::AmountWindow> form_;
  std::string item_;
};

}  // namespace tarvik::windows
