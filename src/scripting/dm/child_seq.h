// The ordered children of an instance. They are kept contiguous behind a gap at the front, so
// removing the first or the last child costs one step and removing any other costs its distance
// to the nearer end: destroying or re-parenting a wide list child by child, from either end,
// stays linear in its width. An empty list holds no memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "scripting/dm/value.h"

namespace tarvik::dm {

class Instance;

class ChildSeq {
 public:
  using value_type = InstanceRef;
  using iterator = std::vector<InstanceRef>::iterator;
  using const_iterator = std::vector<InstanceRef>::const_iterator;
  using const_reverse_iterator = std::vector<InstanceRef>::const_reverse_iterator;

  iterator begin() { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  const_iterator end() const { return items_.end(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  size_t size() const { return items_.size() - head_; }
  bool empty() const { return head_ == items_.size(); }
  const InstanceRef& operator[](size_t at) const { return items_[head_ + at]; }

  // A copy that holds every child, safe to walk while the list changes.
  std::vector<InstanceRef> Copy() const { return {begin(), end()}; }

  void push_back(InstanceRef child) { items_.push_back(std::move(child)); }
  void clear() {
    items_.clear();
    head_ = 0;
  }

  // Removes the child, looking from both ends at once; returns the places looked at (0 when
  // it is not in the list).
  size_t Remove(const Instance* child) {
    const size_t count = size();
    for (size_t k = 0; k < count - k; ++k) {
      if ((*this)[k].get() == child) {
        eraseAt(k);
        return k + 1;
      }
      if ((*this)[count - 1 - k].get() == child) {
        eraseAt(count - 1 - k);
        return k + 1;
      }
    }
    return 0;
  }

 private:
  // Moves whichever side is shorter; the gap is given back once it is half the storage.
  void eraseAt(size_t at) {
    const auto first = begin();
    if (at < size() / 2) {
      std::move_backward(first, first + static_cast<std::ptrdiff_t>(at),
                         first + static_cast<std::ptrdiff_t>(at) + 1);
      items_[head_].reset();
      ++head_;
    } else {
      items_.erase(first + static_cast<std::ptrdiff_t>(at));
    }
    if (empty()) {
      clear();
    } else if (head_ >= kMinGap && head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }

  static constexpr size_t kMinGap = 16;
  std::vector<InstanceRef> items_;
  size_t head_ = 0;  // places at the front that hold no child
};

}  // namespace tarvik::dm
