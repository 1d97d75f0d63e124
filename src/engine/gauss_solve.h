// Gaussian elimination for the nodal solver, kept apart so that it can be checked
// against the plain dense loops on its own.
#pragma once

#include <cstddef>
#include <vector>

namespace korvane {

// Solves the augmented system [A | b] (n rows of n + 1 doubles, row-major; overwritten)
// with partial pivoting: per column the largest absolute value wins, the first of equal
// rows keeps it, and a column whose largest value is below 1e-12 is left as it is. Back
// substitution gives 0 for an unknown whose pivot is below 1e-12, so a floating part of
// a network reads 0 instead of failing.
//
// Gives the same numbers as the dense loops while skipping the work that cannot change
// them: rows with an exact 0 in the pivot column and pivot-row columns that are 0.
std::vector<double> gaussSolve(std::vector<double>& augmented, std::size_t n);

}  // namespace korvane
