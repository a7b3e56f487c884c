// The Gauss-Jordan solver: pivot order, what it leaves alone, the small-pivot
// warning of the spline instance and singular systems.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "linearization/gauss_jordan.h"
#include "platform/scripted_dialogs.h"

namespace kr3::lin {
namespace {

using platform::ScriptedDialogs;

// Checks the solver on small systems laid into the corner of full-size arrays: which pivots it
// takes, what it writes and when it refuses. One form of SolveGaussJordan() puts the solution into
// a row of a matrix, the other puts it into a vector and reports small pivots through a dialog
// object. MatrixOf() and VectorOf() fill the rest of the arrays with this sentinel, which exceeds
// the tests' entries in magnitude, so a pivot search leaving the block would pick it. Outputs
// prefilled with it show which cells were written; as an exact binary fraction it can be compared
// with ==.
constexpr long double kUntouched = -777.25L;

// The size of the system is not stored in the result: the caller passes it to the solver
// separately, and it must match the number of rows given here. Rows beyond the fixed table size
// are not checked for.
SystemMatrix MatrixOf(const std::vector<std::vector<long double>>& rows) {
    SystemMatrix m{};
    for (auto& row : m) row.fill(kUntouched);  // outside the block: must not be read
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) m[i][j] = rows[i][j];
    return m;
}

SystemVector VectorOf(const std::vector<long double>& values) {
    SystemVector v{};
    v.fill(kUntouched);
    for (size_t i = 0; i < values.size(); ++i) v[i] = values[i];
    return v;
}

struct PivotCase {
    // Becomes part of the test's name, so it must be unique and hold no blanks or punctuation.
    const char* name;
    std::vector<std::vector<long double>> matrix;
    std::vector<long double> rhs;
    std::vector<PivotStep> pivots;  // 0-based row, column per step
    std::vector<long double> solution;
};

// Each step takes the entry of greatest magnitude, scanning row by row and keeping the first one
// on a tie. In the crossed case both ones tie and (0, 1) is met before (1, 0); a scan by columns
// would start with (1, 0). In the last case -8 comes first, giving 16 / -8 = -2, and then the two
// equal entries 2 follow in row order.
const PivotCase kPivotCases[] = {
    {"OneEquation", {{4}}, {10}, {{0, 0}}, {2.5L}},
    {"CrossedFirstGreatestWins", {{0, 1}, {1, 0}}, {3, 5}, {{0, 1}, {1, 0}}, {5, 3}},
    {"EqualMagnitudesFirstMet", {{1, -1}, {-1, -1}}, {0, -2}, {{0, 0}, {1, 1}}, {1, 1}},
    {"DiagonalByDecreasingMagnitude", {{2, 0, 0}, {0, -8, 0}, {0, 0, 2}}, {4, 16, 6}, {{1, 1}, {0, 0}, {2, 2}},
     {2, -2, 3}},
};

class SolverPivots : public ::testing::TestWithParam<PivotCase> {};

TEST_P(SolverPivots, TakesPivotsInScanOrderAndSolves) {
    const PivotCase& c = GetParam();
    const int n = static_cast<int>(c.rhs.size());
    const SystemMatrix matrix = MatrixOf(c.matrix);
    const SystemVector rhs = VectorOf(c.rhs);
    const SystemMatrix matrixBefore = matrix;
    const SystemVector rhsBefore = rhs;
    SystemVector x{};
    PivotSteps steps{};
    // This call takes the number of equations n, whereas SolveGaussJordan() takes the highest
    // index, n - 1.
    ASSERT_TRUE(EliminateGaussJordan(matrix, rhs, n, x, &steps));
    for (int s = 0; s < n; ++s) {
        EXPECT_EQ(steps[s].row, c.pivots[s].row) << "step " << s;
        EXPECT_EQ(steps[s].column, c.pivots[s].column) << "step " << s;
        EXPECT_EQ(x[s], c.solution[s]) << "x" << s;
    }
    // The whole arrays are compared, so a change outside the n by n block would show as well.
    EXPECT_EQ(matrix, matrixBefore);
    EXPECT_EQ(rhs, rhsBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverPivots, ::testing::ValuesIn(kPivotCases),
                         [](const auto& info) { return std::string(info.param.name); });

// N is a degree, so the system has N + 1 unknowns and the solution goes to columns 0 to N of row
// N. With N = 0 only 2 * x = 3 is left of the system, hence 1.5; with N = 2 all three equations
// count.
TEST(SolverPolynomialInstance, WritesOnlyItsRowsLeadingColumns) {
    const SystemMatrix matrix = MatrixOf({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
    const SystemVector rhs = VectorOf({3, 5, 5});  // x = (1, 1, 1)
    for (int32_t N : {0, 2}) {
        SystemMatrix destination{};
        for (auto& row : destination) row.fill(kUntouched);
        ASSERT_TRUE(SolveGaussJordan(matrix, rhs, N, destination));
        for (int r = 0; r < kMaxSystemSize; ++r) {
            for (int k = 0; k < kMaxSystemSize; ++k) {
                if (r == N && k <= N) continue;
                ASSERT_EQ(destination[r][k], kUntouched) << "N " << N << " row " << r << " col " << k;
            }
        }
        if (N == 0) {
            EXPECT_EQ(destination[0][0], 1.5L);
        }
        if (N == 2) {
            // The tolerance is far below the spacing of doubles near 1, so each value must round
            // to exactly 1 in the cast.
            for (int k = 0; k <= 2; ++k) EXPECT_NEAR(static_cast<double>(destination[2][k]), 1.0, 1e-18);
        }
    }
}

TEST(SolverPolynomialInstance, RefusesDegreesOutsideTheTable) {
    const SystemMatrix matrix = MatrixOf({{1}});
    const SystemVector rhs = VectorOf({1});
    SystemMatrix destination{};
    for (auto& row : destination) row.fill(kUntouched);
    const SystemMatrix before = destination;
    EXPECT_FALSE(SolveGaussJordan(matrix, rhs, -1, destination));
    EXPECT_FALSE(SolveGaussJordan(matrix, rhs, 21, destination));
    EXPECT_EQ(destination, before);
}

struct SmallPivotCase {
    const char* name;
    long double diagonal[3];
    int messages;
};

// The limit of 0.1 is inclusive and applies to the pivot of each step, whatever its position. In
// the last row the pivots are 0.1, 0.05 and 0.01 in turn, so every step warns.
const SmallPivotCase kSmallPivotCases[] = {
    {"ExactlyTenthWarns", {1, 0.1L, 1}, 1},
    {"JustAboveTenthIsQuiet", {1, 0.1000001L, 1}, 0},
    {"ThreeSmallStepsThreeWarnings", {0.1L, 0.01L, 0.05L}, 3},
};

class SolverSmallPivots : public ::testing::TestWithParam<SmallPivotCase> {};

TEST_P(SolverSmallPivots, SplineInstanceWarnsOncePerSmallStepAndStillSolves) {
    const SmallPivotCase& c = GetParam();
    SystemMatrix matrix = MatrixOf({{c.diagonal[0], 0, 0}, {0, c.diagonal[1], 0}, {0, 0, c.diagonal[2]}});
    // Scaling the right side by the diagonal makes the solution 1, 2, 3 in every case, so a
    // warning can be seen not to alter the result.
    const SystemVector rhs = VectorOf({c.diagonal[0], 2 * c.diagonal[1], 3 * c.diagonal[2]});
    SystemVector x{};
    x.fill(kUntouched);
    ScriptedDialogs dialogs;
    ASSERT_TRUE(SolveGaussJordan(matrix, rhs, 2, x, dialogs));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>(c.messages, kSmallPivotMessage));
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[1], 2);
    EXPECT_EQ(x[2], 3);
    // N = 2 stands for three unknowns, so the fourth entry lies just past the solution.
    EXPECT_EQ(x[3], kUntouched);

    // The polynomial instance of the same system says nothing.
    SystemMatrix destination{};
    ASSERT_TRUE(SolveGaussJordan(matrix, rhs, 2, destination));
    EXPECT_EQ(destination[2][1], 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverSmallPivots, ::testing::ValuesIn(kSmallPivotCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SolverSingular, ReportsAndWritesNothing) {
    // The second and third systems fail only at their last step: in the second, pivot 4 turns the
    // remaining entry into 1 - 2 * 2 / 4 = 0. By then the elimination has partly run, so the
    // solver must not write any result before the last pivot is known to be nonzero.
    const std::vector<std::vector<std::vector<long double>>> singular = {
        {{0}},
        {{1, 2}, {2, 4}},
        {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}},
    };
    for (const auto& rows : singular) {
        const int n = static_cast<int>(rows.size());
        const SystemMatrix matrix = MatrixOf(rows);
        const SystemVector rhs = VectorOf(std::vector<long double>(n, 1));
        SystemVector x{};
        x.fill(kUntouched);
        ScriptedDialogs dialogs;
        EXPECT_FALSE(SolveGaussJordan(matrix, rhs, n - 1, x, dialogs)) << "n " << n;
        for (long double v : x) ASSERT_EQ(v, kUntouched);
        SystemMatrix destination{};
        for (auto& row : destination) row.fill(kUntouched);
        const SystemMatrix before = destination;
        EXPECT_FALSE(SolveGaussJordan(matrix, rhs, n - 1, destination));
        EXPECT_EQ(destination, before);
    }
}

TEST(SolverSpline, RefusesCountsOutsideTheTable) {
    const SystemMatrix matrix = MatrixOf({{1}});
    const SystemVector rhs = VectorOf({1});
    SystemVector x{};
    x.fill(kUntouched);
    ScriptedDialogs dialogs;
    EXPECT_FALSE(SolveGaussJordan(matrix, rhs, -1, x, dialogs));
    EXPECT_FALSE(SolveGaussJordan(matrix, rhs, 21, x, dialogs));
    for (long double v : x) ASSERT_EQ(v, kUntouched);
}

TEST(SolverPrecision, RandomFullSystemLeavesExtendedResidual) {
    std::mt19937_64 random(20261221);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    SystemMatrix matrix{};
    SystemVector rhs{};
    for (int i = 0; i < kMaxSystemSize; ++i) {
        for (int j = 0; j < kMaxSystemSize; ++j) matrix[i][j] = entry(random);
        matrix[i][i] += kMaxSystemSize;  // diagonally dominant: well conditioned
        rhs[i] = entry(random);
    }
    SystemVector x{};
    ScriptedDialogs dialogs;
    ASSERT_TRUE(SolveGaussJordan(matrix, rhs, kMaxSystemSize - 1, x, dialogs));
    EXPECT_TRUE(dialogs.messages().empty());
    long double worst = 0;
    for (int i = 0; i < kMaxSystemSize; ++i) {
        // Row i of matrix * x - rhs, summed in long double so that the check is as fine as the
        // solver.
        long double r = -rhs[i];
        for (int j = 0; j < kMaxSystemSize; ++j) r += matrix[i][j] * x[j];
        worst = std::max(worst, std::fabs(r));
    }
    // A few hundred units of the 64-bit mantissa; double precision would stop near 1e-15.
    EXPECT_LT(worst, 100 * std::numeric_limits<long double>::epsilon());
    // Guards the check above: where long double is no wider than double, its epsilon would grow
    // too and the bound would no longer tell the two apart.
    EXPECT_GT(std::numeric_limits<long double>::digits, 60);
}

}  // namespace
}  // namespace kr3::lin
