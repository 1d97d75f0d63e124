/*
 * Refers the load to the battery side of the inverter and derives two runtimes from the usable
 * charge.
 */
#include "calculators/calculations/battery_backup.h"

#include "calculators/calc_format.h"

namespace korvane {

BackupResult backup(double loadW, double capacityAh, double dcV, double strings, double dodPct,
                    double effPct, double k, double ratedH) {
  BackupResult r;
  r.usableAh = capacityAh * strings * (dodPct / 100);
  const double eta = effPct / 100;
  r.dcAmps = loadW / (dcV * eta);
  r.idealH = dcV * r.usableAh / (loadW / eta);
  // With k = 1 this equals idealH; a larger k shortens it once dcAmps exceeds usableAh / ratedH.
  r.peukertH = ratedH * powd(r.usableAh / (r.dcAmps * ratedH), k);
  r.usableWh = dcV * r.usableAh * eta;
  return r;
}

}  // namespace korvane
