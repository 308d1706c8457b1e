/*
 * Finds the coefficients minimising |A c - b| together with a condition estimate and each row's
 * leverage. Each column of A is first scaled to unit length, and Householder reflections reduce
 * the copy to R while turning b into Q^T b. R^-1 is then formed for both the condition estimate
 * and the leverages, and back substitution gives the solution, which is unscaled at the end. Every
 * early return leaves full_rank false, the condition infinite and solution and leverage empty.
 */
#include "least_squares.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace velorin {

namespace {

// The condition reported by every early return.
constexpr double infinite = std::numeric_limits<double>::infinity();

// |M|_1 of an upper triangular cols x cols matrix held row-major.
double one_norm(const std::vector<double>& m, int n)
{
    // The 1-norm is the largest column sum of absolute values, reading only entries on or above
    // the diagonal: for R = (2 1; 0 3) the sums are 2 and 4, giving 4.
    double largest = 0;
    for (int c = 0; c < n; ++c) {
        double sum = 0;
        for (int r = 0; r <= c; ++r)
            sum += std::fabs(m[static_cast<std::size_t>(r) * n + c]);
        if (sum > largest)
            largest = sum;
    }
    return largest;
}

}  // namespace

least_squares_result solve_least_squares(const column_matrix& a, const std::vector<double>& b)
{
    least_squares_result result;
    // Preset so that each early return already reports no full rank; full_rank becomes true only
    // at the very end.
    result.condition = infinite;
    const int rows = a.rows, cols = a.cols;
    // An empty matrix, fewer rows than columns, or a b of the wrong length has no least squares
    // solution here.
    if (cols < 1 || rows < cols || static_cast<int>(b.size()) != rows)
        return result;

    // 1. Unit columns. The callers' columns are products of variables
    // scaled into -1..1, so the sums of squares neither overflow nor
    // underflow.
    column_matrix w = a;
    std::vector<double> norm(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        double squares = 0;
        for (int r = 0; r < rows; ++r)
            squares += w.at(r, c) * w.at(r, c);
        double scale = std::sqrt(squares);
        // The negated test also catches a NaN sum; a zero column cannot be scaled and means the
        // rank is not full.
        if (!(scale > 0) || !std::isfinite(scale))
            return result;
        norm[static_cast<std::size_t>(c)] = scale;
        for (int r = 0; r < rows; ++r)
            w.at(r, c) /= scale;
    }
    // The unit-column matrix is kept for the leverages, because w is overwritten by the reduction
    // below.
    const column_matrix scaled = w;

    // 2. Householder reduction: column k below the diagonal becomes zero;
    // the reflection H = I - beta v v^T with v = x - alpha e1.
    std::vector<double> qtb = b;
    std::vector<double> r_factor(static_cast<std::size_t>(cols) * cols, 0.0);  // row-major
    std::vector<double> v(static_cast<std::size_t>(rows));
    for (int k = 0; k < cols; ++k) {
        double squares = 0;
        for (int r = k; r < rows; ++r)
            squares += w.at(r, k) * w.at(r, k);
        double length = std::sqrt(squares);
        // A zero remaining length means column k lies in the span of the earlier columns, so the
        // rank is not full.
        if (!(length > 0))
            return result;
        // Alpha takes the sign opposite to w(k,k), so v_k = w(k,k) - alpha adds magnitudes without
        // cancellation. That keeps vv at least length^2 > 0 and beta finite.
        double alpha = w.at(k, k) > 0 ? -length : length;
        for (int r = k; r < rows; ++r)
            v[static_cast<std::size_t>(r)] = w.at(r, k);
        v[static_cast<std::size_t>(k)] -= alpha;
        double vv = 0;
        for (int r = k; r < rows; ++r)
            vv += v[static_cast<std::size_t>(r)] * v[static_cast<std::size_t>(r)];
        double beta = 2.0 / vv;
        // The reflected column k is exactly alpha e1, so it is written directly instead of
        // computed.
        w.at(k, k) = alpha;
        for (int r = k + 1; r < rows; ++r)
            w.at(r, k) = 0;
        // H is applied to each later column as w_c -= beta (v . w_c) v. Only rows k and below are
        // read, because v holds stale values above row k from earlier steps.
        for (int c = k + 1; c < cols; ++c) {
            double dot = 0;
            for (int r = k; r < rows; ++r)
                dot += v[static_cast<std::size_t>(r)] * w.at(r, c);
            double f = beta * dot;
            for (int r = k; r < rows; ++r)
                w.at(r, c) -= f * v[static_cast<std::size_t>(r)];
        }
        // The same reflection is applied to b, so after the loop qtb holds Q^T b; its entries past
        // cols are the residual's components.
        double dot = 0;
        for (int r = k; r < rows; ++r)
            dot += v[static_cast<std::size_t>(r)] * qtb[static_cast<std::size_t>(r)];
        double f = beta * dot;
        for (int r = k; r < rows; ++r)
            qtb[static_cast<std::size_t>(r)] -= f * v[static_cast<std::size_t>(r)];
    }
    // The upper triangle of the reduced w is R.
    for (int r = 0; r < cols; ++r)
        for (int c = r; c < cols; ++c)
            r_factor[static_cast<std::size_t>(r) * cols + c] = w.at(r, c);

    // R^-1, upper triangular, column by column: R x = e_c.
    std::vector<double> r_inverse(static_cast<std::size_t>(cols) * cols, 0.0);
    for (int c = 0; c < cols; ++c) {
        // Solves R x = e_c from the bottom up; entries below row c are zero, so m stops at c. For
        // R = (2 1; 0 4) and c = 1: row 1 gives 1/4 = 0.25, then row 0 gives (0 - 1 * 0.25) / 2 =
        // -0.125.
        for (int r = c; r >= 0; --r) {
            double sum = r == c ? 1.0 : 0.0;
            for (int m = r + 1; m <= c; ++m)
                sum -= r_factor[static_cast<std::size_t>(r) * cols + m] *
                       r_inverse[static_cast<std::size_t>(m) * cols + c];
            r_inverse[static_cast<std::size_t>(r) * cols + c] =
                sum / r_factor[static_cast<std::size_t>(r) * cols + r];
        }
    }
    // Since Q is orthogonal, this is the 1-norm condition of R and so of the scaled A.
    result.condition = one_norm(r_factor, cols) * one_norm(r_inverse, cols);
    // An overflowed estimate, or one at or above 1 / DBL_EPSILON, is treated as rank deficient.
    if (!std::isfinite(result.condition) || result.condition * DBL_EPSILON >= 1.0) {
        result.condition = infinite;
        return result;
    }

    // 3. Back substitution.
    result.solution.assign(static_cast<std::size_t>(cols), 0.0);
    // Only the first cols entries of Q^T b enter the solution.
    for (int r = cols - 1; r >= 0; --r) {
        double sum = qtb[static_cast<std::size_t>(r)];
        for (int c = r + 1; c < cols; ++c)
            sum -= r_factor[static_cast<std::size_t>(r) * cols + c] *
                   result.solution[static_cast<std::size_t>(c)];
        result.solution[static_cast<std::size_t>(r)] =
            sum / r_factor[static_cast<std::size_t>(r) * cols + r];
    }
    // The scaled matrix is A D^-1 with D the column norms, so c = D^-1 c'.
    for (int c = 0; c < cols; ++c)
        result.solution[static_cast<std::size_t>(c)] /= norm[static_cast<std::size_t>(c)];

    // 4. Leverages: with Z = A R^-1 (A scaled), h_i = sum over k of Z_ik^2;
    // Z is formed one column at a time, running down the columns of A.
    result.leverage.assign(static_cast<std::size_t>(rows), 0.0);
    std::vector<double> z(static_cast<std::size_t>(rows));
    // Column k of Z = A R^-1 is the sum over m <= k of scaled column m times R^-1(m, k). Scaled
    // columns are contiguous in values, which is column-major.
    for (int k = 0; k < cols; ++k) {
        std::fill(z.begin(), z.end(), 0.0);
        for (int m = 0; m <= k; ++m) {
            const double f = r_inverse[static_cast<std::size_t>(m) * cols + k];
            const double* column = &scaled.values[static_cast<std::size_t>(m) * rows];
            for (int i = 0; i < rows; ++i)
                z[static_cast<std::size_t>(i)] += column[i] * f;
        }
        // Z has orthonormal columns, so each row's sum of squares over all k is that row's
        // hat-matrix diagonal, and the leverages add up to cols.
        for (int i = 0; i < rows; ++i)
            result.leverage[static_cast<std::size_t>(i)] += z[static_cast<std::size_t>(i)] * z[static_cast<std::size_t>(i)];
    }
    result.full_rank = true;
    return result;
}

}  // namespace velorin
