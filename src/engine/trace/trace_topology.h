// The numbering of a circuit's terminal keys and its numbered wire graph: what every solve
// of a circuit shares while its components and wires stay the same. Built from a snapshot,
// then only read, so the tick's solves (and the next ticks') can reuse one.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/circuit_shape.h"
#include "engine/models/component.h"
#include "engine/models/ordered_map.h"
#include "engine/models/snapshot.h"
#include "engine/models/solve_result.h"

namespace korvane::trace {

template <class V>
using KeyMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// The number of a terminal key within one circuit.
using KeyId = int;
inline constexpr KeyId kNoKey = -1;

// One wire seen from one of its ends: the far end and the wire's index in the snapshot.
struct KeyAdj {
  KeyId other;
  int wire;
};

struct TraceTopology {
  // Keys are the terminals of the components in list order, then wire ends that name no
  // such terminal. A repeated component id shares the keys of the component that the
  // index holds (the later one).
  void build(const Snapshot& s);
  // Whether `s` holds the same component and wire lists (the same places in memory) with
  // the same ids, types, terminal lists and wire ends as the snapshot this was built from.
  // Compared exactly, so a reused numbering is the numbering a fresh build would make.
  bool matches(const Snapshot& s) const;

  std::size_t keyCount() const { return keyText.size(); }
  // The number of a key text, or kNoKey.
  KeyId key(std::string_view text) const;
  // The key of a component's terminal among the component's own keys, or kNoKey.
  KeyId ownTermKey(std::size_t compIdx, const CompInstance& comp, std::string_view tid) const;
  std::span<const KeyId> termKeys(std::size_t compIdx) const;
  // The place of a component in the list built from, or the list's size when it is none.
  std::size_t indexOf(const CompInstance& comp) const;
  std::span<const KeyAdj> adj(KeyId k) const;

  KeyMap<CompInstance*> compIndex;   // a later component with a repeated id wins
  std::deque<std::string> keyText;   // a deque: views of a text survive new keys
  std::vector<std::size_t> keyHash;  // OrderedMap::hashOf of each text, for the records by key
  KeyMap<KeyId> keyIds;              // keys that are no terminal of their component
  std::vector<CompInstance*> keyComp;
  std::vector<std::uint32_t> keyColon;  // position of the first ':' (the size when none)
  // Whether the key is the only key of its text and holds a ':': then it is a pair end of
  // its component exactly when it is the number the pair holds for that end (a type that
  // lists a terminal id twice gives the later copy a key of the same text).
  std::vector<char> keyByNumber;
  std::vector<std::uint32_t> adjStart;  // by key, one more than keys: into adjList
  std::vector<KeyAdj> adjList;
  std::vector<std::uint32_t> compKeyStart;  // by component list index: into compKeys
  std::vector<KeyId> compKeys;
  std::vector<unsigned> compFlags;  // typeFlags by component list index
  std::vector<KeyId> wireFrom;      // by wire index: the keys of the wire's ends
  std::vector<KeyId> wireTo;
  // One empty record per wire id in wire order, and each wire's entry in it (a repeated id
  // shares one record): each solve starts its wire records from a copy.
  OrderedMap<WireEnergy> wireRecords;
  std::vector<std::uint32_t> wireEntry;

 private:
  KeyId addKey(std::string text, CompInstance* comp, std::size_t colon);
  KeyId internKey(std::string_view text);
  KeyId endKey(const WireEnd& end);
  void buildAdjacency();

  CircuitShape shape_;
  const CompInstance* compsData_ = nullptr;
  std::size_t compsCount_ = 0;
};

}  // namespace korvane::trace
