// A list whose items scenes share one by one: a scene built from the live circuit after a tick
// takes over every item of the last scene that the tick left as it was, so a tick copies, frees
// and compares again only what it changed. Reads as a vector of the items; writing to an item
// (tests build scenes so) first gives it a copy of its own when another list shares it.
#pragma once

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace korvane {

template <class T>
class SharedParts {
  using Slot = std::shared_ptr<T>;
  using Slots = std::vector<Slot>;

  // Random access over the slots; `Mutable` unshares an item before handing it out.
  template <bool Mutable>
  class Iter {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Mutable, T&, const T&>;
    using pointer = std::conditional_t<Mutable, T*, const T*>;
    using Base = std::conditional_t<Mutable, Slot*, const Slot*>;

    Iter() = default;
    explicit Iter(Base at) : at_(at) {}
    // A mutable iterator reads as a const one.
    operator Iter<false>() const requires Mutable { return Iter<false>(at_); }

    reference operator*() const {
      if constexpr (Mutable) unshare(*at_);
      return **at_;
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    Iter& operator++() { return ++at_, *this; }
    Iter operator++(int) { return Iter(at_++); }
    Iter& operator--() { return --at_, *this; }
    Iter operator--(int) { return Iter(at_--); }
    Iter& operator+=(difference_type n) { return at_ += n, *this; }
    Iter& operator-=(difference_type n) { return at_ -= n, *this; }
    friend Iter operator+(Iter i, difference_type n) { return i += n; }
    friend Iter operator+(difference_type n, Iter i) { return i += n; }
    friend Iter operator-(Iter i, difference_type n) { return i -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) { return a.at_ - b.at_; }
    friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.at_ <=> b.at_; }

   private:
    Base at_ = nullptr;
  };

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = Iter<true>;
  using const_iterator = Iter<false>;

  SharedParts() = default;
  SharedParts(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
  // NOLINTNEXTLINE(google-explicit-constructor): a scene is built from the circuit's lists
  SharedParts(const std::vector<T>& items) { assign(items.begin(), items.end()); }

  // The items of `live`, each the very item of `last` at its place where same(that, live item).
  template <class Same>
  static SharedParts sharedWith(const std::vector<T>& live, const SharedParts& last, Same same) {
    SharedParts out;
    out.slots_.reserve(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
      if (i < last.slots_.size() && same(*last.slots_[i], live[i])) {
        out.slots_.push_back(last.slots_[i]);
      } else {
        out.slots_.push_back(std::make_shared<T>(live[i]));
      }
    }
    return out;
  }

  // Whether the item at `i` is the very one `other` holds there (so the two are equal).
  bool sharesItem(std::size_t i, const SharedParts& other) const {
    return i < slots_.size() && i < other.slots_.size() && slots_[i] == other.slots_[i];
  }

  size_type size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  void reserve(size_type n) { slots_.reserve(n); }
  void clear() { slots_.clear(); }

  const_iterator begin() const { return const_iterator(slots_.data()); }
  const_iterator end() const { return const_iterator(slots_.data() + slots_.size()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  iterator begin() { return iterator(slots_.data()); }
  iterator end() { return iterator(slots_.data() + slots_.size()); }

  const T& operator[](size_type i) const { return *slots_[i]; }
  T& operator[](size_type i) { return *unshare(slots_[i]); }
  const T& front() const { return *slots_.front(); }
  const T& back() const { return *slots_.back(); }
  T& front() { return *unshare(slots_.front()); }
  T& back() { return *unshare(slots_.back()); }

  void push_back(T item) { slots_.push_back(std::make_shared<T>(std::move(item))); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return *slots_.emplace_back(std::make_shared<T>(std::forward<Args>(args)...));
  }

  // The items as a vector of their own.
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

 private:
  template <class It>
  void assign(It first, It last) {
    slots_.reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) slots_.push_back(std::make_shared<T>(*first));
  }

  static const Slot& unshare(Slot& slot) {
    if (slot.use_count() > 1) slot = std::make_shared<T>(*slot);
    return slot;
  }

  Slots slots_;
};

}  // namespace korvane
