// Insertion-ordered map keyed by text: the engine's per-terminal and per-component
// results are iterated in the order their entries were first made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvane {

// The hash of OrderedMap's index: terminal keys and ids are a few bytes long, so eight-byte
// words are mixed with multiplications, which is several times quicker than std::hash on
// such texts. Its low bits pick the slot, so the last step spreads every bit down.
inline std::size_t hashText(std::string_view s) noexcept {
  const char* p = s.data();
  std::size_t n = s.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(n) * 0xFF51AFD7ED558CCDull);
  std::uint64_t w = 0;
  for (; n >= 8; n -= 8, p += 8) {
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  if (n > 0) {
    // The last one to seven bytes in two overlapping reads rather than a loop of bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    if (n >= 4) {
      std::uint32_t lo = 0, hi = 0;
      std::memcpy(&lo, b, 4);
      std::memcpy(&hi, b + n - 4, 4);
      w = (static_cast<std::uint64_t>(hi) << 32) | lo;
    } else {
      w = (static_cast<std::uint64_t>(b[0]) << 16) | (static_cast<std::uint64_t>(b[n / 2]) << 8) |
          b[n - 1];
    }
    h = (h ^ w) * 0x94D049BB133111EBull;
    h ^= h >> 29;
  }
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}

// The engine's text-keyed hash containers hash with hashText too.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return hashText(s); }
};

template <class V>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;
  using iterator = typename std::vector<value_type>::iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> init) {
    for (const auto& [k, v] : init) set(k, v);
  }

  static std::size_t hashOf(std::string_view key) { return hashText(key); }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  bool contains(std::string_view key) const { return slotOf(key, hashOf(key)).entry != kEmpty; }

  const V* find(std::string_view key) const {
    const std::uint32_t e = slotOf(key, hashOf(key)).entry;
    return e == kEmpty ? nullptr : &items_[e].second;
  }
  V* find(std::string_view key) {
    const std::uint32_t e = slotOf(key, hashOf(key)).entry;
    return e == kEmpty ? nullptr : &items_[e].second;
  }
  const V& at(std::string_view key) const {
    const V* v = find(key);
    if (!v) throw std::out_of_range("OrderedMap: no entry " + std::string(key));
    return *v;
  }

  // Replacing a value keeps the entry's place; a new key goes to the end.
  V& set(std::string_view key, V value) {
    auto [v, added] = tryAdd(key);
    *v = std::move(value);
    return *v;
  }

  V& operator[](std::string_view key) { return *tryAdd(key).first; }

  // The entry of `key`, added at the end with a default value when missing; the flag says
  // whether it was added. One hash and one probe, where find then set take two.
  std::pair<V*, bool> tryAdd(std::string_view key) { return tryAdd(key, hashOf(key)); }
  // The same with the key's hash made beforehand by hashOf, for keys looked up often.
  std::pair<V*, bool> tryAdd(std::string_view key, std::size_t h) {
    if (slots_.size() < 2 * (items_.size() + 1)) grow();
    Slot& slot = const_cast<Slot&>(slotOf(key, h));
    if (slot.entry != kEmpty) return {&items_[slot.entry].second, false};
    slot = {h, static_cast<std::uint32_t>(items_.size())};
    items_.emplace_back(std::string(key), V{});
    return {&items_.back().second, true};
  }

  bool erase(std::string_view key) {
    const std::uint32_t e = slotOf(key, hashOf(key)).entry;
    if (e == kEmpty) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(e));
    rebuild(slots_.size());
    return true;
  }

  void clear() {
    items_.clear();
    slots_.clear();
  }
  void reserve(std::size_t n) {
    items_.reserve(n);
    if (slots_.size() < 2 * n) {
      if (items_.empty()) {
        slots_.assign(tableSizeFor(n), Slot{});
      } else {
        rebuild(tableSizeFor(n));
      }
    }
  }

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }

  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const auto& item : items_) out.push_back(item.first);
    return out;
  }

 private:
  // An open-addressing index over the entries: each slot holds a key's hash and its
  // entry's place, so a lookup hashes once, allocates nothing and compares texts only
  // where the hashes agree. At most half the slots are taken.
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    std::size_t hash = 0;
    std::uint32_t entry = kEmpty;
  };

  static std::size_t tableSizeFor(std::size_t n) {
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    return size;
  }

  // The key's slot, or the empty slot where it would go.
  const Slot& slotOf(std::string_view key, std::size_t h) const {
    static const Slot kNone;
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.entry == kEmpty) return s;
      if (s.hash == h && items_[s.entry].first == key) return s;
    }
  }

  // A larger table from the slots' kept hashes: no key is hashed again.
  void grow() {
    std::vector<Slot> old(tableSizeFor(items_.size() + 1));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.entry == kEmpty) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].entry != kEmpty) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  void rebuild(std::size_t size) {
    slots_.assign(size, Slot{});
    const std::size_t mask = size - 1;
    for (std::size_t e = 0; e < items_.size(); ++e) {
      const std::size_t h = hashOf(items_[e].first);
      std::size_t i = h & mask;
      while (slots_[i].entry != kEmpty) i = (i + 1) & mask;
      slots_[i] = {h, static_cast<std::uint32_t>(e)};
    }
  }

  std::vector<value_type> items_;
  std::vector<Slot> slots_;
};

}  // namespace korvane
