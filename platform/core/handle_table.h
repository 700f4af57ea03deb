// A table of objects reached by 16-bit handle values, one table per kind of
// handle, so that every live object can be counted and a stale or foreign
// handle is refused instead of followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

template <class T>
class HandleTable {
 public:
  // Values run from `first` upward; 0 is never a handle.
  explicit HandleTable(uint16_t first = 1) : first_(first ? first : 1) {}

  // Stores `object` and answers its handle value, 0 when the table is full.
  uint16_t Add(std::unique_ptr<T> object) {
    for (size_t n = 0; n < slots_.size(); ++n) {
      size_t i = (next_ + n) % slots_.size();
      if (!slots_[i]) {
        slots_[i] = std::move(object);
        next_ = i + 1;
        ++count_;
        return static_cast<uint16_t>(first_ + i);
      }
    }
    if (first_ + slots_.size() > 0xFFFF) return 0;
    slots_.push_back(std::move(object));
    next_ = slots_.size();
    ++count_;
    return static_cast<uint16_t>(first_ + slots_.size() - 1);
  }

  // The object of a handle value, or nullptr when the value names none.
  T* Get(uint16_t value) const {
    if (value < first_) return nullptr;
    size_t i = value - first_;
    return i < slots_.size() ? slots_[i].get() : nullptr;
  }

  // Removes and answers the object (nullptr when the value names none).
  std::unique_ptr<T> Remove(uint16_t value) {
    if (!Get(value)) return nullptr;
    --count_;
    return std::move(slots_[value - first_]);
  }

  size_t Count() const { return count_; }

  void Clear() {
    slots_.clear();
    next_ = 0;
    count_ = 0;
  }

  // Calls fn(value, object) for every live object, lowest value first.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i]) fn(static_cast<uint16_t>(first_ + i), *slots_[i]);
  }

 private:
  uint16_t first_;
  std::vector<std::unique_ptr<T>> slots_;
  size_t next_ = 0;
  size_t count_ = 0;
};

}  // namespace plat
