// The sparse factorization for the nodal systems of large circuits: symmetric matrices in
// compressed columns, factored by KLU with the analysis of a pattern kept while the
// pattern stays the same (a running circuit solves the same pattern tick after tick).
#pragma once

#include <optional>
#include <vector>

namespace korvane {

struct SparseSystem {
  int n = 0;
  std::vector<int> colStart;  // n + 1 offsets into rows and values
  std::vector<int> rows;      // ascending within a column
  std::vector<double> values;
  std::vector<double> rhs;
};

// Whether this build carries a sparse factorization at all.
bool sparseSolveAvailable();

// Systems solved by the sparse factorization so far on this thread (tests check that a
// comparison really reached it).
unsigned long long sparseSolveCount();

// The solution, or none when the factorization is missing or fails (the caller then falls
// back to its dense elimination).
std::optional<std::vector<double>> sparseSolve(const SparseSystem& system);

}  // namespace korvane
