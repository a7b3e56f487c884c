#include "linearization/spline_tables.h"

#include <algorithm>

namespace kr3::lin {

int FindSplineInterval(const SplineKnotTable& knots, int n, long double x) {
    n = std::clamp(n, 1, kSplineIntervals);
    int i = 0;
    while (i < n && !(x < knots[i])) ++i;
    return i == 0 ? 0 : i - 1;
}

long double EvaluateSplineOn(const SplineKnotTable& knots, const SplineTables& tables, int n, long double x) {
    const int k = FindSplineInterval(knots, n, x);
    const long double dx = x - knots[k];
    const long double dx2 = dx * dx;
    // Summed in this order everywhere a spline is evaluated, so that the fit's
    // quality walk and a later evaluation round alike.
    return (tables.SplineC[k] * dx2 + (tables.SplineB[k] * dx + tables.SplineA[k])) + tables.SplineD[k] * dx2 * dx;
}

}  // namespace kr3::lin
