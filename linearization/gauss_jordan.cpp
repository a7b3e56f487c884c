#include "linearization/gauss_jordan.h"

#include <cmath>

namespace kr3::lin {

namespace {

struct PivotChoice {
    long double magnitude = 0;
    int row = -1;
    int column = -1;
};

// Rows, then columns, ascending; only a strictly greater magnitude replaces the
// candidate, so among equal magnitudes the first one met wins. A NaN never
// compares greater and so is never chosen.
PivotChoice FindPivot(const SystemMatrix& a, int n, const std::array<bool, kMaxSystemSize>& rowUsed,
                      const std::array<bool, kMaxSystemSize>& columnUsed) {
    PivotChoice best;
    for (int i = 0; i < n; ++i) {
        if (rowUsed[i]) continue;
        for (int j = 0; j < n; ++j) {
            if (columnUsed[j]) continue;
            const long double magnitude = std::fabs(a[i][j]);
            if (magnitude > best.magnitude) best = {magnitude, i, j};
        }
    }
    return best;
}

}  // namespace

bool EliminateGaussJordan(const SystemMatrix& matrix, const SystemVector& rhs, int n, SystemVector& solution,
                          PivotSteps* steps, platform::OperatorDialogs* smallPivotDialogs) {
    if (n < 1 || n > kMaxSystemSize) return false;
    SystemMatrix a = matrix;
    SystemVector b = rhs;
    std::array<bool, kMaxSystemSize> rowUsed{};
    std::array<bool, kMaxSystemSize> columnUsed{};
    std::array<int, kMaxSystemSize> pivotRowOfColumn{};

    for (int step = 0; step < n; ++step) {
        const PivotChoice pivot = FindPivot(a, n, rowUsed, columnUsed);
        // Nothing non-zero is left to divide by: the equations do not fix the unknowns.
        if (pivot.row < 0) return false;
        const int pr = pivot.row;
        const int pc = pivot.column;
        rowUsed[pr] = true;
        columnUsed[pc] = true;
        pivotRowOfColumn[pc] = pr;
        if (steps) (*steps)[step] = {pr, pc};
        if (smallPivotDialogs && pivot.magnitude <= kSmallPivotLimit) smallPivotDialogs->showMessage(kSmallPivotMessage);

        // Every other row loses its entry in the pivot column, earlier pivot rows
        // included; the pivot row itself stays as it is.
        for (int i = 0; i < n; ++i) {
            if (i == pr) continue;
            const long double f = -a[i][pc] / a[pr][pc];
            a[i][pc] = 0;
            for (int j = 0; j < n; ++j) {
                if (!columnUsed[j]) a[i][j] += f * a[pr][j];
            }
            b[i] += f * b[pr];
        }
    }

    for (int k = 0; k < n; ++k) {
        const int r = pivotRowOfColumn[k];
        solution[k] = b[r] / a[r][k];
    }
    return true;
}

bool SolveGaussJordan(const SystemMatrix& matrix, const SystemVector& rhs, int32_t N, SystemMatrix& destination) {
    if (N < 0 || N >= kMaxSystemSize) return false;
    SystemVector x{};
    if (!EliminateGaussJordan(matrix, rhs, N + 1, x)) return false;
    for (int k = 0; k <= N; ++k) destination[N][k] = x[k];
    return true;
}

bool SolveGaussJordan(const SystemMatrix& matrix, const SystemVector& rhs, int32_t fitIntervalCount,
                      SystemVector& solution, platform::OperatorDialogs& dialogs) {
    if (fitIntervalCount < 0 || fitIntervalCount >= kMaxSystemSize) return false;
    SystemVector x{};
    if (!EliminateGaussJordan(matrix, rhs, fitIntervalCount + 1, x, nullptr, &dialogs)) return false;
    for (int k = 0; k <= fitIntervalCount; ++k) solution[k] = x[k];
    return true;
}

}  // namespace kr3::lin
