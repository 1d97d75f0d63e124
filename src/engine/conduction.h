// Where the switching state of every component type becomes connectivity.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/models/component.h"

namespace korvane {

// Whether the component conducts between two of its own terminals right now.
bool isConductive(const CompInstance& comp, std::string_view a, std::string_view b);

struct TermPair {
  std::string_view first;
  std::string_view second;
  friend bool operator==(const TermPair&, const TermPair&) = default;
};

// The candidate internal pairs of a component, in their fixed order. Views either a
// constant table or the ids of the component's own terminal list, so it stays valid
// while the component's terminal list lives.
class PairList {
 public:
  PairList() = default;
  explicit PairList(std::span<const TermPair> view) : view_(view) {}
  explicit PairList(std::vector<TermPair> owned) : owned_(std::move(owned)), view_(owned_) {}
  PairList(const PairList& o) : owned_(o.owned_), view_(o.owned_.empty() ? o.view_ : owned_) {}
  PairList& operator=(const PairList& o) {
    owned_ = o.owned_;
    view_ = o.owned_.empty() ? o.view_ : std::span<const TermPair>(owned_);
    return *this;
  }

  std::span<const TermPair>::iterator begin() const { return view_.begin(); }
  std::span<const TermPair>::iterator end() const { return view_.end(); }
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  const TermPair& operator[](std::size_t i) const { return view_[i]; }

 private:
  std::vector<TermPair> owned_;
  std::span<const TermPair> view_;
};

PairList getInternalPairs(const CompInstance& comp);

}  // namespace korvane
