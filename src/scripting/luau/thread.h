// Coroutines driven from host code: the scheduler runs every script body and every task as one.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/error/error.h"
#include "scripting/luau/state.h"
#include "scripting/luau/value.h"

namespace tarvik::luau {

enum class ResumeStatus : int {
  Finished = 0,   // its function returned
  Suspended = 1,  // yielded, or made and not yet started
  Failed = 2,
  Active = 3,  // running, or it resumed another that runs: it cannot be resumed now
};

struct ResumeResult {
  ResumeStatus Status = ResumeStatus::Finished;
  std::vector<Value> Values;     // what the function returned or yielded, bottom first
  std::optional<Error> Failure;  // with Failed: the error text (empty for a value that is not text)
};

// A coroutine. It lives while this handle (or a script's reference) keeps it; several handles
// on one coroutine compare with Same.
class Thread : public State {
 public:
  // Resumes a new or yielded coroutine with the values. Any other is left alone and gives
  // Failed with the engine's text ("cannot resume non-suspended coroutine", "cannot resume
  // dead coroutine").
  ResumeResult Resume(std::span<const Value> values = {});
  ResumeStatus Status() const;
  Value GetValue() const { return Value(object_); }
  bool Same(const Thread& other) const { return L_ == other.L_; }

 private:
  friend struct detail::Access;
  Thread(detail::Core* core, void* L, Object object) : State(core, L), object_(std::move(object)) {}
  Object object_;
};

}  // namespace tarvik::luau
