// Linear least squares by Householder QR, for the small dense systems of
// lsqcal: one row per point, one column per polynomial term (at most nine).
#pragma once

#include <vector>

namespace velorin {

// A column-major matrix of rows x cols doubles: element (r, c) is
// values[c * rows + r].
struct column_matrix {
    int rows = 0;
    int cols = 0;
    std::vector<double> values;

    column_matrix(int r, int c) : rows(r), cols(c), values(static_cast<std::size_t>(r) * c, 0.0) {}
    double& at(int r, int c) { return values[static_cast<std::size_t>(c) * rows + r]; }
    double at(int r, int c) const { return values[static_cast<std::size_t>(c) * rows + r]; }
};

// What solve_least_squares finds.
struct least_squares_result {
    // The c minimising |A c - b| (2-norm), one value per column of A.
    std::vector<double> solution;
    // Diagonal of the hat matrix A (A^T A)^-1 A^T, one value per row, 0..1:
    // how strongly a row's own value pulls the fit through it. A row whose
    // leverage is 1 fixes the fit alone and cannot be left out.
    std::vector<double> leverage;
    // Condition number of A after each column is scaled to unit length,
    // estimated as |R|_1 * |R^-1|_1 from the triangular factor; infinite for
    // a matrix without full column rank.
    double condition = 0;
    // Whether A has full column rank in working precision (condition below
    // 1 / DBL_EPSILON); solution and leverage are set only then.
    bool full_rank = false;
};

// Least squares solution of A c = b by Householder QR (not the normal
// equations), rows >= cols >= 1:
//   1. scale each column of A to unit 2-norm (the condition is then that of
//      the shape of the point set, not of the units);
//   2. reduce A to R with cols Householder reflections, applying each to b;
//   3. solve R c' = (Q^T b)[0..cols-1] by back substitution, c = c' / norm;
//   4. leverage h_i = |R^-T a_i|^2 with a_i the scaled row i.
// A zero column or a zero pivot gives full_rank false and an infinite
// condition.
//   A = (1 0; 1 1; 1 2), b = (1, 2, 4): c = (0.8333.., 1.5), residuals
//   (0.1667, -0.3333, 0.1667), leverages (0.8333, 0.3333, 0.8333).
least_squares_result solve_least_squares(const column_matrix& a, const std::vector<double>& b);

}  // namespace velorin
