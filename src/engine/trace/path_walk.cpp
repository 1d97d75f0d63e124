// The walk's rules define results over all simple paths, whose number grows
// exponentially (two rails joined by k lamps already give about 4^(k/2) of them), so
// the paths are never enumerated. The rules become a graph of moves instead:
//
//   - a node per terminal key that a walk can reach from a start;
//   - a move x -> y wherever the walk may step from x to y (a wire, a conducting pair,
//     a load pair that needs the walk to have entered x by a wire);
//   - return terminals have no moves (a walk ends there), windings only wire moves.
//
// Two facts make most answers exact in linear time:
//
//   1. A load pair's "entered by a wire" condition never matters on a simple path when
//      each terminal of the load has at most one pair partner: x entered by a pair came
//      from its only partner, which the path has already used. Only loads with a
//      terminal of several partners (the tower lights) keep the condition; their pair
//      moves are "hard".
//   2. When every move used is also allowed backwards, the moves form an undirected
//      graph H. A key lies on a simple path from a start to a return terminal exactly
//      when, in H plus a source S joined to the starts, all return terminals merged
//      into one sink T, and an edge S-T, it lies in the biconnected block that holds
//      the edge S-T (a cycle through S-T and the key, minus S-T, is such a path).
//
// So: H- (moves allowed both ways, with the hard moves of one pair index at a time)
// gives loads that surely lie on a complete path, H+ (every move as an undirected edge,
// a terminal of several partners split into one copy per partner) the loads that
// possibly do. Windings are reachability: a directed walk from a start to a winding
// shortens to a simple path that obeys the rules when it uses no hard move (fact 1),
// and any valid path is a walk that takes load pairs only after wires, so two
// breadth-first searches bound the exact answer. Where the bounds agree (every circuit
// without one-way junction moves and tower lights on the paths that matter) the answer
// is final. The rest is settled by an exact search over simple paths, pruned wherever
// relaxed reachability shows that nothing undecided can still be won, within a budget
// of work: past it, what is still undecided counts as not on a complete path.
#include "engine/trace/path_walk.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "engine/trace/trace_types.h"
#include "engine/winding_terminal.h"

namespace korvane::trace {
namespace {

enum class MoveKind : std::uint8_t { kWire, kPair, kLoadPair };

struct Move {
  int to = 0;
  MoveKind kind = MoveKind::kWire;
  bool hard = false;
  int pair = -1;  // index of the pair in the component's pair list, for pair moves
};

// The moves a round of the sure bound may use: those that are safe together with the
// hard moves of one pair index.
bool usable(const Move& m, int round) { return !m.hard || m.pair == round; }

// Per key number; `load` indexes the load ids, -1 for a key whose component is no load.
struct Node {
  bool seen = false;  // reached from a start; only such nodes have moves
  bool isReturn = false;
  bool isWinding = false;
  int load = -1;
  int movesBegin = 0;  // the node's moves in the shared move list
  int movesEnd = 0;
};

// What the walk asks of a component, once per component.
struct CompFacts {
  bool ready = false;
  unsigned flags = 0;
  int load = -1;
  std::span<const CondPair> pairs;
};

// A graph in compressed rows: the neighbours of v are adj[offset[v]] .. adj[offset[v+1]].
struct Csr {
  std::vector<int> offset;
  std::vector<int> adj;
};

// Each row lists its neighbours in the order of `edges` (repeats allowed: the block
// search ignores every edge back to a vertex's parent, so parallel edges change nothing).
Csr undirected(int n, const std::vector<std::pair<int, int>>& edges) {
  Csr g;
  g.offset.assign(n + 1, 0);
  for (const auto& [a, b] : edges) {
    ++g.offset[a + 1];
    ++g.offset[b + 1];
  }
  for (int v = 0; v < n; ++v) g.offset[v + 1] += g.offset[v];
  g.adj.resize(g.offset[n]);
  std::vector<int> fill(g.offset.begin(), g.offset.end() - 1);
  for (const auto& [a, b] : edges) {
    g.adj[fill[a]++] = b;
    g.adj[fill[b]++] = a;
  }
  return g;
}

// Marks the vertices of the biconnected block that holds the edge (s, t); t must come
// first among the neighbours of s, so that (s, t) is the first tree edge.
std::vector<char> blockOfEdge(const Csr& g, int s, int t) {
  const int n = static_cast<int>(g.offset.size()) - 1;
  std::vector<int> disc(n, -1);
  std::vector<int> low(n, 0);
  std::vector<char> inBlock(n, 0);
  struct Frame {
    int v;
    int parent;
    int next;
  };
  std::vector<Frame> stack{{s, -1, g.offset[s]}};
  std::vector<std::pair<int, int>> edges;
  int timer = 0;
  disc[s] = low[s] = timer++;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < g.offset[f.v + 1]) {
      const int w = g.adj[f.next++];
      if (w == f.parent) continue;
      if (disc[w] < 0) {
        edges.emplace_back(f.v, w);
        disc[w] = low[w] = timer++;
        stack.push_back({w, f.v, g.offset[w]});
      } else if (disc[w] < disc[f.v]) {
        edges.emplace_back(f.v, w);
        low[f.v] = std::min(low[f.v], disc[w]);
      }
      continue;
    }
    const int v = f.v;
    const int p = f.parent;
    stack.pop_back();
    if (p < 0) break;
    low[p] = std::min(low[p], low[v]);
    if (low[v] < disc[p]) continue;
    // (p, v) closes a block: its edges are on top of the edge stack.
    const bool wanted = p == s && v == t;
    while (!edges.empty()) {
      const auto e = edges.back();
      edges.pop_back();
      if (wanted) inBlock[e.first] = inBlock[e.second] = 1;
      if (e.first == p && e.second == v) break;
    }
    if (wanted) break;
  }
  return inBlock;
}

class PathWalker {
 public:
  PathWalker(TraceState& s, long budget, bool searchOnly)
      : s_(s), budget_(budget), searchOnly_(searchOnly), slotFacts_(s.snapshot.comps.size()) {}

  PathWalkResult run() {
    nodes_.reserve(s_.keyCount());
    moves_.reserve(2 * s_.keyCount());
    // A walk stops on a return terminal before it looks at windings, so a return is
    // never a reached winding. Its own load (a load whose id repeats that of a supply,
    // transformer or chopper) lies on every path that ends there.
    for (const std::string& key : s_.returnTerminals) {
      Node& n = node(s_.internKey(key));
      n.isReturn = true;
      n.isWinding = false;
      returnHasLoad_ = returnHasLoad_ || n.load >= 0;
    }
    std::vector<int> queue;
    std::vector<int> loadsOfReturnStarts;
    for (const std::string& start : s_.pathStarts) {
      const int id = s_.internKey(start);
      if (node(id).isReturn) {
        if (nodes_[id].load >= 0) loadsOfReturnStarts.push_back(nodes_[id].load);
        continue;
      }
      starts_.push_back(id);
      if (!node(id).seen) {
        node(id).seen = true;
        queue.push_back(id);
      }
    }
    // The moves of every node a walk can reach; moves add nodes, so index by number.
    for (std::size_t i = 0; i < queue.size(); ++i) {
      computeMoves(queue[i]);
      for (const Move& m : movesOf(queue[i])) {
        if (!nodes_[m.to].seen) {
          nodes_[m.to].seen = true;
          queue.push_back(m.to);
        }
      }
    }
    reachable_ = std::move(queue);
    markHardLoadPairs();

    // One pair of every hard load at a time leaves each of its terminals one partner, so
    // every round is a sure bound and so is their union.
    std::vector<char> surely(loadIds_.size(), 0);
    std::vector<char> reachedSurely(nodes_.size(), 0);
    for (int round = 0; round < (searchOnly_ ? 0 : std::max(rounds_, 1)); ++round) {
      orInto(surely, loadsSurely(round));
      orInto(reachedSurely, windingsSurely(round));
    }
    for (int load : loadsOfReturnStarts) surely[load] = 1;
    std::vector<char> possibly = surely;
    std::vector<char> reachedPossibly = reachedSurely;
    if (searchOnly_) {
      possibly.assign(loadIds_.size(), 1);
      for (int x : reachable_) reachedPossibly[x] = nodes_[x].isWinding;
    } else if (rounds_ > 0 || hasOneWayMoves()) {
      int next = static_cast<int>(nodes_.size()) + 2;
      for (const auto& [x, partners] : split_) {
        splitBase_[x] = next;
        next += static_cast<int>(partners.size());
      }
      splitCopies_ = next - static_cast<int>(nodes_.size()) - 2;
      possibly = loadsPossibly();
      reachedPossibly = windingsPossibly();
    }

    energized_ = surely;
    reached_ = reachedSurely;
    openLoad_.assign(loadIds_.size(), 0);
    openWinding_.assign(nodes_.size(), 0);
    for (std::size_t i = 0; i < loadIds_.size(); ++i) {
      if (possibly[i] && !surely[i]) {
        openLoad_[i] = 1;
        ++openCount_;
      }
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      if (reachedPossibly[i] && !reachedSurely[i]) {
        openWinding_[i] = 1;
        ++openCount_;
      }
    }
    if (openCount_ > 0) searchOpenTargets();
    return result();
  }

 private:
  // The node of a key number, its facts filled in on first use.
  Node& node(int id) {
    while (static_cast<int>(nodes_.size()) <= id) {
      const int next = static_cast<int>(nodes_.size());
      Node fresh;
      if (s_.compOf(next)) {
        const CompFacts& facts = factsOf(next);
        fresh.load = facts.load;
        fresh.isWinding = (facts.flags & kThreePhaseMotorFlag) && isWindingTerminal(s_.tidOf(next));
      }
      nodes_.push_back(fresh);
    }
    return nodes_[id];
  }

  // The facts of a key's component, cached by its place in the component list.
  const CompFacts& factsOf(int id) {
    const CompInstance& comp = *s_.compOf(id);
    const CompInstance* first = s_.snapshot.comps.data();
    const bool listed = &comp >= first && &comp < first + s_.snapshot.comps.size();
    CompFacts& facts = listed ? slotFacts_[&comp - first] : looseFacts_;
    if (!facts.ready || !listed) {
      facts.ready = true;
      facts.flags = s_.flagsOf(comp);
      facts.load = (facts.flags & kLoadFlag) ? loadIndex(s_.compIdOf(id)) : -1;
      facts.pairs = s_.pairsOf(comp);
    }
    return facts;
  }

  int loadIndex(std::string_view compId) {
    if (auto it = loadIndex_.find(compId); it != loadIndex_.end()) return it->second;
    const int idx = static_cast<int>(loadIds_.size());
    loadIds_.emplace_back(compId);
    loadIndex_.emplace(std::string(compId), idx);
    return idx;
  }

  std::span<const Move> movesOf(int id) const {
    const Node& n = nodes_[id];
    return {moves_.data() + n.movesBegin, static_cast<std::size_t>(n.movesEnd - n.movesBegin)};
  }

  // A junction that feeds two other live loads: the walk does not leave a load's
  // non-"L" terminal towards it.
  bool feedsOtherLiveLoads(int junction, int from) {
    if (junction >= static_cast<int>(liveLoadEntries_.size())) {
      liveLoadEntries_.resize(s_.keyCount(), -1);
    }
    int& count = liveLoadEntries_[junction];
    if (count < 0) {
      count = 0;
      for (const KeyAdj& e : s_.adj(junction)) count += isLiveLoadTerminal(e.other);
    }
    int fromEntries = 0;
    if (isLiveLoadTerminal(from)) {
      for (const KeyAdj& e : s_.adj(junction)) fromEntries += e.other == from;
    }
    return count - fromEntries >= 2;
  }

  bool isLiveLoadTerminal(int id) { return node(id).load >= 0 && s_.volt(id) > 0; }

  void addMove(int from, int to, MoveKind kind, int pair = -1) {
    node(to);
    if (to != from) moves_.push_back({to, kind, false, pair});
  }

  // Appends the node's moves to the shared list, in the order the rules try them.
  void computeMoves(int id) {
    nodes_[id].movesBegin = static_cast<int>(moves_.size());
    addMovesOf(id);
    nodes_[id].movesEnd = static_cast<int>(moves_.size());
  }

  void addMovesOf(int id) {
    if (node(id).isReturn) return;
    if (nodes_[id].isWinding) {
      for (const KeyAdj& e : s_.adj(id)) addMove(id, e.other, MoveKind::kWire);
      return;
    }
    const bool isLoad = nodes_[id].load >= 0;
    if (const CompInstance* comp = s_.compOf(id)) {
      const MoveKind kind = isLoad ? MoveKind::kLoadPair : MoveKind::kPair;
      // Conduction is symmetric, so one answer per pair serves both directions.
      const std::span<const CondPair> pairs = factsOf(id).pairs;
      for (int i = 0; i < static_cast<int>(pairs.size()); ++i) {
        const CondPair& p = pairs[i];
        if (!isLoad && !p.conducts) continue;
        if (s_.isPairEnd(id, p, false)) addMove(id, s_.pairKey(*comp, p, true), kind, i);
        if (s_.isPairEnd(id, p, true)) addMove(id, s_.pairKey(*comp, p, false), kind, i);
      }
    }
    for (const KeyAdj& e : s_.adj(id)) {
      if (isLoad && s_.tidOf(id) != "L" && !node(e.other).isReturn &&
          feedsOtherLiveLoads(e.other, id)) {
        continue;
      }
      addMove(id, e.other, MoveKind::kWire);
    }
  }

  // Whether some move has no move back (a junction the walk may not leave a load for,
  // a pair into a winding): then the undirected bound is only an upper one.
  bool hasOneWayMoves() const {
    for (int x : reachable_) {
      for (const Move& m : movesOf(x)) {
        if (!nodes_[m.to].isReturn && !hasMoveBack(m.to, x)) return true;
      }
    }
    return false;
  }

  // Fact 1 of the file comment: a load with a terminal of two or more pair partners.
  void markHardLoadPairs() {
    std::vector<std::pair<int, int>> partners;  // (terminal, partner), both ways
    for (int x : reachable_) {
      // A load of a single pair gives each of its two terminals one partner.
      if (nodes_[x].load < 0 || factsOf(x).pairs.size() < 2) continue;
      for (const Move& m : movesOf(x)) {
        if (m.kind != MoveKind::kLoadPair) continue;
        partners.emplace_back(x, m.to);
        partners.emplace_back(m.to, x);
      }
    }
    if (partners.empty()) return;
    std::sort(partners.begin(), partners.end());
    partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    std::vector<char> hardLoad(loadIds_.size(), 0);
    for (std::size_t i = 1; i < partners.size(); ++i) {
      const int x = partners[i].first;
      if (x != partners[i - 1].first || nodes_[x].load < 0) continue;
      hardLoad[nodes_[x].load] = 1;
      std::vector<int>& list = split_[x];
      if (list.empty()) list.push_back(partners[i - 1].second);
      list.push_back(partners[i].second);
    }
    for (int x : reachable_) {
      const Node& n = nodes_[x];
      for (int i = n.movesBegin; i < n.movesEnd; ++i) {
        Move& m = moves_[i];
        m.hard = m.kind == MoveKind::kLoadPair && hardLoad[n.load];
        if (m.hard) rounds_ = std::max(rounds_, m.pair + 1);
      }
    }
  }

  static void orInto(std::vector<char>& into, const std::vector<char>& from) {
    for (std::size_t i = 0; i < into.size(); ++i) into[i] = into[i] || from[i];
  }

  bool hasMoveBack(int from, int to) const {
    const std::span<const Move> moves = movesOf(from);
    return std::any_of(moves.begin(), moves.end(), [&](const Move& m) { return m.to == to; });
  }

  bool hasUsableMove(int from, int to, int round) const {
    for (const Move& m : movesOf(from)) {
      if (m.to == to && usable(m, round)) return true;
    }
    return false;
  }

  // Per load index: some key of the load lies on a simple start-to-return path of H-
  // restricted to the moves of one round.
  std::vector<char> loadsSurely(int round) const {
    std::vector<std::pair<int, int>> edges = sourceEdges();
    for (int x : reachable_) {
      for (const Move& m : movesOf(x)) {
        if (!usable(m, round)) continue;
        if (nodes_[m.to].isReturn) {
          edges.emplace_back(kSink, x + 2);
        } else if (x < m.to && hasUsableMove(m.to, x, round)) {
          // H- keeps an edge only when both directions are usable; each shows up twice.
          edges.emplace_back(x + 2, m.to + 2);
        }
      }
    }
    const std::vector<char> inBlock = blockOfEdge(undirected(vertexCount(), edges), kSource, kSink);
    std::vector<char> loads = loadsIn(inBlock);
    addReturnLoads(loads, inBlock, round);
    return loads;
  }

  // Per load index: some key of the load lies on a simple start-to-return path of H+.
  // A terminal with several pair partners becomes one copy per partner, each with all
  // of the terminal's wires: a valid path uses it from one partner or none, so it maps
  // onto one copy, while the forbidden pair-in, pair-out crossing has no edge.
  std::vector<char> loadsPossibly() const {
    std::vector<std::pair<int, int>> edges = sourceEdges();
    for (int x : reachable_) {
      for (const Move& m : movesOf(x)) {
        if (nodes_[m.to].isReturn) {
          for (int v : copiesOf(x)) edges.emplace_back(kSink, v);
        } else if (m.kind == MoveKind::kLoadPair) {
          edges.emplace_back(copyFor(x, m.to), copyFor(m.to, x));
        } else {
          for (int a : copiesOf(x)) {
            for (int b : copiesOf(m.to)) edges.emplace_back(a, b);
          }
        }
      }
    }
    const std::vector<char> inBlock = blockOfEdge(undirected(vertexCount(), edges), kSource, kSink);
    std::vector<char> loads = loadsIn(inBlock);
    addReturnLoads(loads, inBlock, kEveryMove);
    return loads;
  }

  // The loads of return terminals that a move from the block reaches. A key x of the
  // block with an edge to the merged returns has that edge in the block too, so a cycle
  // holds both it and (S, T): a simple path from a start that ends with x's move.
  static constexpr int kEveryMove = -1;
  void addReturnLoads(std::vector<char>& loads, const std::vector<char>& inBlock, int round) const {
    if (!returnHasLoad_) return;
    for (int x : reachable_) {
      for (const Move& m : movesOf(x)) {
        const Node& r = nodes_[m.to];
        if (!r.isReturn || r.load < 0 || (round != kEveryMove && !usable(m, round))) continue;
        for (int v : copiesOf(x)) loads[r.load] = loads[r.load] || inBlock[v];
      }
    }
  }

  // Vertices of the block graphs: 0 the merged return terminals, 1 the source joined to
  // every start, key number x is x + 2, then the copies of the split terminals.
  static constexpr int kSink = 0;
  static constexpr int kSource = 1;

  int vertexCount() const { return static_cast<int>(nodes_.size()) + 2 + splitCopies_; }

  std::vector<std::pair<int, int>> sourceEdges() const {
    std::vector<std::pair<int, int>> edges{{kSink, kSource}};  // first: (S, T) heads the rows
    for (int start : starts_) edges.emplace_back(kSource, start + 2);
    return edges;
  }

  struct VertexRange {
    int first;
    int last;
    struct It {
      int v;
      int operator*() const { return v; }
      It& operator++() {
        ++v;
        return *this;
      }
      bool operator!=(const It& o) const { return v != o.v; }
    };
    It begin() const { return {first}; }
    It end() const { return {last}; }
  };

  VertexRange copiesOf(int x) const {
    auto it = splitBase_.find(x);
    if (it == splitBase_.end()) return {x + 2, x + 3};
    return {it->second, it->second + static_cast<int>(split_.at(x).size())};
  }

  int copyFor(int x, int partner) const {
    auto it = splitBase_.find(x);
    if (it == splitBase_.end()) return x + 2;
    const std::vector<int>& partners = split_.at(x);
    return it->second + static_cast<int>(std::find(partners.begin(), partners.end(), partner) -
                                         partners.begin());
  }

  std::vector<char> loadsIn(const std::vector<char>& inBlock) const {
    std::vector<char> loads(loadIds_.size(), 0);
    for (int x : reachable_) {
      if (nodes_[x].load < 0) continue;
      for (int v : copiesOf(x)) {
        if (inBlock[v]) loads[nodes_[x].load] = 1;
      }
    }
    return loads;
  }

  // Per node: a winding that a walk reaches over the moves of one round.
  std::vector<char> windingsSurely(int round) const {
    std::vector<char> seen(nodes_.size(), 0);
    std::vector<int> queue;
    for (int start : starts_) {
      if (!seen[start]) {
        seen[start] = 1;
        queue.push_back(start);
      }
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
      for (const Move& m : movesOf(queue[i])) {
        if (!usable(m, round) || seen[m.to]) continue;
        seen[m.to] = 1;
        queue.push_back(m.to);
      }
    }
    std::vector<char> reached(nodes_.size(), 0);
    for (int x : queue) reached[x] = nodes_[x].isWinding;
    return reached;
  }

  // Per node: a winding that some walk reaches, paths allowed to repeat terminals but
  // load pairs taken only after a wire (states: key number x 2 + entered by a wire).
  std::vector<char> windingsPossibly() const {
    std::vector<char> seen(2 * nodes_.size(), 0);
    std::vector<int> queue;
    for (int start : starts_) {
      if (!seen[2 * start + 1]) {
        seen[2 * start + 1] = 1;
        queue.push_back(2 * start + 1);
      }
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
      const int x = queue[i] / 2;
      const bool byWire = queue[i] % 2;
      for (const Move& m : movesOf(x)) {
        if (m.kind == MoveKind::kLoadPair && !byWire) continue;
        const int state = 2 * m.to + (m.kind == MoveKind::kWire);
        if (seen[state]) continue;
        seen[state] = 1;
        queue.push_back(state);
      }
    }
    std::vector<char> reached(nodes_.size(), 0);
    for (int state : queue) reached[state / 2] = nodes_[state / 2].isWinding;
    return reached;
  }

  bool spend(long units) {
    used_ += units;
    if (used_ > budget_) exhausted_ = true;
    return !exhausted_;
  }

  bool isOpenLoadNode(int v) const { return nodes_[v].load >= 0 && openLoad_[nodes_[v].load]; }

  // Relaxed test (modes and simplicity ignored, the path so far avoided) of whether
  // the walk at v can still settle an open load or winding.
  bool canSettleSomething(int v) {
    bool needReturn = false;
    for (int load : pathLoads_) needReturn = needReturn || openLoad_[load];
    bool reachReturn = false;
    bool reachOpenLoad = false;
    ++stamp_;
    bfs_.clear();
    bfs_.push_back(v);
    mark_[v] = stamp_;
    for (std::size_t i = 0; i < bfs_.size(); ++i) {
      if (!spend(1)) return false;
      for (const Move& m : movesOf(bfs_[i])) {
        const int w = m.to;
        if (visited_[w] || mark_[w] == stamp_) continue;
        mark_[w] = stamp_;
        if (nodes_[w].isReturn) {
          reachReturn = true;
          if (isOpenLoadNode(w)) return true;
        } else {
          if (openWinding_[w]) return true;
          reachOpenLoad = reachOpenLoad || isOpenLoadNode(w);
          bfs_.push_back(w);
        }
        if (reachReturn && (needReturn || reachOpenLoad)) return true;
      }
    }
    return false;
  }

  void settleLoad(int load) {
    if (!energized_[load]) energized_[load] = 1;
    if (openLoad_[load]) {
      openLoad_[load] = 0;
      --openCount_;
    }
  }

  struct Frame {
    int node;
    bool cameByWire;
    bool pushedLoad;
    std::size_t next;
  };

  // Enters v on the current path; returns whether the walk goes on from it.
  bool enter(int v, bool cameByWire) {
    if (!spend(1)) return false;
    const Node& node = nodes_[v];
    if (node.isReturn) {
      for (int load : pathLoads_) settleLoad(load);
      if (node.load >= 0) settleLoad(node.load);
      return false;
    }
    if (node.isWinding && !reached_[v]) {
      reached_[v] = 1;
      if (openWinding_[v]) {
        openWinding_[v] = 0;
        --openCount_;
      }
    }
    visited_[v] = 1;
    if (node.load >= 0) pathLoads_.push_back(node.load);
    if (openCount_ == 0 || !canSettleSomething(v)) {
      leave(v, node.load >= 0);
      return false;
    }
    frames_.push_back({v, cameByWire, node.load >= 0, 0});
    return true;
  }

  void leave(int v, bool pushedLoad) {
    visited_[v] = 0;
    if (pushedLoad) pathLoads_.pop_back();
  }

  // Exact depth-first walk over simple paths, as the rules read, for the open targets.
  void searchOpenTargets() {
    visited_.assign(nodes_.size(), 0);
    mark_.assign(nodes_.size(), 0);
    for (int start : starts_) {
      if (openCount_ == 0 || exhausted_) break;
      enter(start, true);
      while (!frames_.empty() && openCount_ > 0 && !exhausted_) {
        Frame& f = frames_.back();
        const std::span<const Move> moves = movesOf(f.node);
        if (f.next == moves.size()) {
          leave(f.node, f.pushedLoad);
          frames_.pop_back();
          continue;
        }
        const Move m = moves[f.next++];
        if (m.kind == MoveKind::kLoadPair && !f.cameByWire) continue;
        if (visited_[m.to]) continue;
        enter(m.to, m.kind == MoveKind::kWire);
      }
      while (!frames_.empty()) {
        leave(frames_.back().node, frames_.back().pushedLoad);
        frames_.pop_back();
      }
    }
  }

  PathWalkResult result() const {
    PathWalkResult out;
    out.budgetExhausted = exhausted_;
    out.searchSteps = used_;
    for (std::size_t i = 0; i < loadIds_.size(); ++i) {
      if (energized_[i]) out.energizedLoads.insert(loadIds_[i]);
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      if (!reached_[i]) continue;
      const int k = static_cast<int>(i);
      out.motorTerminalsReached[std::string(s_.compIdOf(k))].insert(std::string(s_.tidOf(k)));
    }
    return out;
  }

  TraceState& s_;
  const long budget_;
  const bool searchOnly_;
  std::vector<Node> nodes_;  // by key number
  std::vector<Move> moves_;
  std::vector<CompFacts> slotFacts_;  // by component slot
  std::vector<int> liveLoadEntries_;  // per junction: wire entries to live load terminals
  CompFacts looseFacts_;              // a component outside the component list
  std::vector<int> starts_;
  std::vector<int> reachable_;  // the nodes a walk can reach, in the order first met
  int rounds_ = 0;              // pairs in the longest pair list of a hard load
  bool returnHasLoad_ = false;  // some return terminal's component is a load
  // Terminals of hard loads with several pair partners: their partners, and the first
  // of their copies in the block graph of the possible bound.
  std::unordered_map<int, std::vector<int>> split_;
  std::unordered_map<int, int> splitBase_;
  int splitCopies_ = 0;
  std::vector<std::string> loadIds_;
  KeyMap<int> loadIndex_;

  std::vector<char> energized_;  // per load
  std::vector<char> reached_;    // per node
  std::vector<char> openLoad_;
  std::vector<char> openWinding_;
  long openCount_ = 0;

  std::vector<char> visited_;
  std::vector<int> pathLoads_;
  std::vector<Frame> frames_;
  std::vector<int> mark_;
  std::vector<int> bfs_;
  int stamp_ = 0;
  long used_ = 0;
  bool exhausted_ = false;
};

}  // namespace

PathWalkResult walkCompletePaths(TraceState& s, long budget, bool searchOnly) {
  return PathWalker(s, budget, searchOnly).run();
}

}  // namespace korvane::trace
