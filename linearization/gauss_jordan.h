#pragma once
// Gauss-Jordan elimination with complete pivoting for the fits' dense systems
// of at most 21 equations, in extended precision. Rows and columns are never
// exchanged in memory: each column remembers the row its pivot came from and
// the solution is read out through that record. The caller's matrix and
// right-hand side are never changed, so one normal matrix can be solved for
// several leading blocks in a row. Nothing is allocated on the heap.

#include <array>
#include <cstdint>

#include "platform/operator_dialogs.h"

namespace kr3::lin {

inline constexpr int kMaxSystemSize = 21;
using SystemMatrix = std::array<std::array<long double, kMaxSystemSize>, kMaxSystemSize>;
using SystemVector = std::array<long double, kMaxSystemSize>;

inline constexpr const char* kSmallPivotMessage = "Pozor mala cisla ve zbyvajici casti matice";
// A pivot whose magnitude is at or below this is worth a warning in the spline fit.
inline constexpr long double kSmallPivotLimit = 0.1L;

// Where each elimination step took its pivot (0-based row and column).
struct PivotStep {
    int row = -1;
    int column = -1;
};
using PivotSteps = std::array<PivotStep, kMaxSystemSize>;

// The shared elimination on the leading n x n block (1 <= n <= 21). Writes x_0..x_{n-1}
// to `solution` and, when `steps` is given, the pivot of each step. When `smallPivotDialogs`
// is given, a step whose pivot magnitude is <= 0.1 shows kSmallPivotMessage once.
// Returns false, writing nothing to `solution`, when n is out of range or some step finds
// no non-zero entry left (a singular system).
bool EliminateGaussJordan(const SystemMatrix& matrix, const SystemVector& rhs, int n, SystemVector& solution,
                          PivotSteps* steps = nullptr, platform::OperatorDialogs* smallPivotDialogs = nullptr);

// Polynomial instance: solves the leading (N+1)x(N+1) block; writes x_k to destination[N][k-1].
// Returns false (writing nothing) when N is outside 0..20 or the system is singular.
bool SolveGaussJordan(const SystemMatrix& matrix, const SystemVector& rhs, int32_t N, SystemMatrix& destination);

// Spline instance: solves m+1 equations, m = fitIntervalCount; writes x_k to solution[k], k = 0..m; shows
// "Pozor mala cisla ve zbyvajici casti matice" through `dialogs` once per step whose pivot magnitude is <= 0.1.
// Returns false (writing nothing) when the system is singular or m is outside 0..20.
bool SolveGaussJordan(const SystemMatrix& matrix, const SystemVector& rhs, int32_t fitIntervalCount,
                      SystemVector& solution, platform::OperatorDialogs& dialogs);

}  // namespace kr3::lin
