#include "engine/sparse_solve.h"

#ifdef KORVANE_HAVE_KLU
#include <klu.h>

#include <array>
#include <cstddef>
#endif

namespace korvane {

namespace {
thread_local unsigned long long solvedSparse = 0;
}  // namespace

unsigned long long sparseSolveCount() { return solvedSparse; }

#ifdef KORVANE_HAVE_KLU

namespace {

// The analyses and factors of the last few patterns, for one thread: a tick solves each
// source group of the circuit once or twice, and their patterns repeat from tick to tick.
class AnalysisCache {
 public:
  AnalysisCache() { klu_defaults(&common_); }
  ~AnalysisCache() {
    for (Entry& e : entries_) release(e);
  }
  AnalysisCache(const AnalysisCache&) = delete;
  AnalysisCache& operator=(const AnalysisCache&) = delete;

  klu_common& common() { return common_; }

  // The kept factorization of the system's pattern, analysed now if none matches.
  struct Factors {
    klu_symbolic* symbolic = nullptr;
    klu_numeric** numeric = nullptr;  // the last factors of this pattern, or null
    bool* diagonalPivots = nullptr;   // whether those factors pivoted on the diagonal only
  };
  Factors factorsFor(const SparseSystem& s) {
    ++clock_;
    for (Entry& e : entries_) {
      if (e.symbolic && e.n == s.n && e.colStart == s.colStart && e.rows == s.rows) {
        e.used = clock_;
        return {e.symbolic, &e.numeric, &e.diagonalPivots};
      }
    }
    Entry* oldest = &entries_[0];
    for (Entry& e : entries_) {
      if (e.used < oldest->used) oldest = &e;
    }
    release(*oldest);
    // KLU takes non-const pointers but only reads the pattern.
    oldest->symbolic = klu_analyze(s.n, const_cast<int*>(s.colStart.data()),
                                   const_cast<int*>(s.rows.data()), &common_);
    if (!oldest->symbolic) return {};
    oldest->n = s.n;
    oldest->colStart = s.colStart;
    oldest->rows = s.rows;
    oldest->used = clock_;
    return {oldest->symbolic, &oldest->numeric, &oldest->diagonalPivots};
  }

  void dropNumeric(klu_numeric** numeric) {
    if (*numeric) klu_free_numeric(numeric, &common_);
    *numeric = nullptr;
  }

 private:
  struct Entry {
    int n = 0;
    std::vector<int> colStart;
    std::vector<int> rows;
    klu_symbolic* symbolic = nullptr;
    klu_numeric* numeric = nullptr;
    bool diagonalPivots = false;
    unsigned long long used = 0;
  };
  void release(Entry& e) {
    dropNumeric(&e.numeric);
    if (e.symbolic) klu_free_symbolic(&e.symbolic, &common_);
    e.symbolic = nullptr;
  }

  klu_common common_;
  std::array<Entry, 4> entries_;
  unsigned long long clock_ = 0;
};

}  // namespace

bool sparseSolveAvailable() { return true; }

std::optional<std::vector<double>> sparseSolve(const SparseSystem& s) {
  thread_local AnalysisCache cache;
  const AnalysisCache::Factors factors = cache.factorsFor(s);
  if (!factors.symbolic) return std::nullopt;
  klu_common& common = cache.common();
  int* colStart = const_cast<int*>(s.colStart.data());
  int* rows = const_cast<int*>(s.rows.data());
  double* values = const_cast<double*>(s.values.data());
  klu_numeric*& numeric = *factors.numeric;
  // The last factors' pivot order serves again when every pivot was on the diagonal: the
  // order is then a symmetric permutation, which a positive definite matrix needs no
  // pivoting for. Otherwise the factorization pivots afresh.
  const bool refactored =
      numeric && *factors.diagonalPivots &&
      klu_refactor(colStart, rows, values, factors.symbolic, numeric, &common) == 1 &&
      common.status == KLU_OK;
  if (!refactored) {
    cache.dropNumeric(&numeric);
    numeric = klu_factor(colStart, rows, values, factors.symbolic, &common);
    if (!numeric || common.status != KLU_OK) {
      cache.dropNumeric(&numeric);
      return std::nullopt;
    }
    *factors.diagonalPivots = common.noffdiag == 0;
  }
  std::vector<double> x = s.rhs;
  if (klu_solve(factors.symbolic, numeric, s.n, 1, x.data(), &common) != 1 ||
      common.status != KLU_OK) {
    cache.dropNumeric(&numeric);
    return std::nullopt;
  }
  ++solvedSparse;
  return x;
}

#else

bool sparseSolveAvailable() { return false; }
std::optional<std::vector<double>> sparseSolve(const SparseSystem&) { return std::nullopt; }

#endif

}  // namespace korvane
