#include "engine/gauss_solve.h"

#include <cmath>
#include <utility>

namespace korvane {

namespace {
constexpr double kPivotFloor = 1e-12;
}  // namespace

std::vector<double> gaussSolve(std::vector<double>& augmented, std::size_t n) {
  const std::size_t width = n + 1;
  // Row swaps exchange pointers, not contents.
  std::vector<double*> row(n);
  for (std::size_t i = 0; i < n; ++i) row[i] = augmented.data() + i * width;

  std::vector<std::size_t> rowsToClear;
  std::vector<std::size_t> pivotCols;
  rowsToClear.reserve(n);
  pivotCols.reserve(width);

  for (std::size_t k = 0; k < n; ++k) {
    // The pivot: the largest absolute value from row k down, the first among equals.
    // Rows whose entry is 0 can never win, and need no elimination.
    std::size_t p = k;
    double best = std::abs(row[k][k]);
    rowsToClear.clear();
    for (std::size_t i = k + 1; i < n; ++i) {
      const double v = row[i][k];
      if (v == 0) continue;  // NaN is kept: it is not 0
      rowsToClear.push_back(i);
      if (std::abs(v) > best) {
        best = std::abs(v);
        p = i;
      }
    }
    if (best < kPivotFloor) continue;

    if (p != k) {
      // Row k moves down to p; it needs clearing there unless its entry is 0.
      const bool movedRowCounts = row[k][k] != 0;
      std::swap(row[k], row[p]);
      std::erase(rowsToClear, p);
      if (movedRowCounts) rowsToClear.push_back(p);
    }

    const double* pivotRow = row[k];
    const double pivot = pivotRow[k];
    pivotCols.clear();
    bool pivotRowFinite = true;
    for (std::size_t m = k; m < width; ++m) {
      if (pivotRow[m] == 0) continue;
      pivotCols.push_back(m);
      if (!std::isfinite(pivotRow[m])) pivotRowFinite = false;
    }

    // With a finite pivot row, a row whose entry is 0 gets f = 0 and f × (finite) = 0,
    // and a finite f times a 0 column is 0: both change nothing. Otherwise (inf or NaN
    // about) every product counts, as in the dense loops.
    const auto clearRow = [&](std::size_t l) {
      double* r = row[l];
      const double f = r[k] / pivot;
      if (pivotRowFinite && std::isfinite(f)) {
        for (const std::size_t m : pivotCols) r[m] -= f * pivotRow[m];
      } else {
        for (std::size_t m = k; m < width; ++m) r[m] -= f * pivotRow[m];
      }
    };
    if (pivotRowFinite) {
      for (const std::size_t l : rowsToClear) clearRow(l);
    } else {
      for (std::size_t l = k + 1; l < n; ++l) clearRow(l);
    }
  }

  std::vector<double> x(n, 0.0);
  for (std::size_t k = n; k-- > 0;) {
    const double* r = row[k];
    if (std::abs(r[k]) < kPivotFloor) continue;
    double sum = 0;
    for (std::size_t l = k + 1; l < n; ++l) {
      // 0 × (finite) adds nothing; an inf or NaN unknown still spreads as it would.
      if (r[l] != 0 || !std::isfinite(x[l])) sum += r[l] * x[l];
    }
    x[k] = (r[n] - sum) / r[k];
  }
  return x;
}

}  // namespace korvane
