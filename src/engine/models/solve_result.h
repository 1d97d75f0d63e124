// The output of one solve. Immutable once built; the orchestrator attaches the
// tick's faults and breaker currents by building a new result that shares the maps.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/models/ordered_map.h"

namespace korvane {

struct NodeV {
  double v = 0;
  double phase = 0;
  std::string label;
  std::optional<std::string> phaseColor;
  bool dc = false;
  bool neutral = false;
  bool mnaOnly = false;

  NodeV copy() const { return *this; }
  friend bool operator==(const NodeV&, const NodeV&) = default;
};

struct WireEnergy {
  bool live = false;
  double v = 0;
  bool neutral = false;
  bool flowing = false;
  std::optional<bool> fromIsHigh;
  friend bool operator==(const WireEnergy&, const WireEnergy&) = default;
};

struct CompPower {
  double kw = 0;
  double amps = 0;
  double volts = 0;
  std::string status = "ok";
  friend bool operator==(const CompPower&, const CompPower&) = default;
};

struct SimFault {
  std::string compId;
  std::string message;
  std::string level;  // "err" or "warn"
  friend bool operator==(const SimFault&, const SimFault&) = default;
};

// Every field of a result; any field left out stays empty.
struct SolveResultFields {
  OrderedMap<NodeV> nodeV;
  OrderedMap<CompPower> compPower;
  OrderedMap<WireEnergy> wireEnergy;
  OrderedMap<std::optional<std::string>> motorRotation;
  std::vector<SimFault> faults;
  OrderedMap<double> breakerCurrents;
};

class SolveResult {
 public:
  // The empty result of a stopped simulation.
  SolveResult();
  explicit SolveResult(SolveResultFields fields);

  const OrderedMap<NodeV>& nodeV() const { return *nodeV_; }
  const OrderedMap<CompPower>& compPower() const { return *compPower_; }
  const OrderedMap<WireEnergy>& wireEnergy() const { return *wireEnergy_; }
  const OrderedMap<std::optional<std::string>>& motorRotation() const { return *motorRotation_; }
  const std::vector<SimFault>& faults() const { return *faults_; }
  const OrderedMap<double>& breakerCurrents() const { return *breakerCurrents_; }

  // The same solve with the tick's faults and breaker currents attached.
  SolveResult withFaults(std::vector<SimFault> faults, OrderedMap<double> breakerCurrents) const;

 private:
  std::shared_ptr<const OrderedMap<NodeV>> nodeV_;
  std::shared_ptr<const OrderedMap<CompPower>> compPower_;
  std::shared_ptr<const OrderedMap<WireEnergy>> wireEnergy_;
  std::shared_ptr<const OrderedMap<std::optional<std::string>>> motorRotation_;
  std::shared_ptr<const std::vector<SimFault>> faults_;
  std::shared_ptr<const OrderedMap<double>> breakerCurrents_;
};

}  // namespace korvane
