// The least-squares fit of one polynomial of the coefficient block.
//
// Each of the block's four vectors is a polynomial in two variables u and v
// (which ones depends on the vector and the model, see calibration_fit.h):
//   affine model:        value = c[0] + c[1] u + c[2] v
//   biquadratic model:   value = sum of c[3k + j] u^j v^k, j, k = 0..2
// evaluated exactly as the display evaluates it (affine_value with u the
// first and v the second variable, biquad_value).
#pragma once

#include <vector>

#include "calibration.h"

namespace velorin {

enum class model_kind { affine, biquad };

// "affine", "biquadratic".
const char* model_name(model_kind model);

// The nested sets of terms a polynomial may use. The affine model has only
// the first; the biquadratic model all three.
enum class term_set {
    affine,        // 1, u, v
    second_order,  // 1, u, v, u^2, u v, v^2
    full,          // all nine: u^j v^k, j, k = 0..2
};

// Number of terms of a set: 3, 6 or 9.
int term_count(term_set terms);

// "affine", "second order", "full".
const char* term_set_name(term_set terms);

// The condition number (of the centred, scaled and column-equilibrated
// design matrix) above which a set of terms counts as not determined by
// the points: the coefficients would follow the reading noise, not the map.
constexpr double condition_limit = 1e6;

// Leverage above 1 - this counts as 1: the point alone fixes a term, and
// the fit without it is undetermined.
constexpr double leverage_margin = 1e-9;

// The samples of one polynomial: its two variables and the value it should
// take, one entry per point used.
struct polynomial_samples {
    std::vector<double> u, v, value;
};

// One fitted polynomial.
struct polynomial_fit {
    model_kind model = model_kind::affine;
    term_set terms = term_set::affine;
    // Full column rank and condition <= condition_limit; the other fields
    // below are set only then.
    bool determined = false;
    double condition = 0;
    // The coefficients in the block's index order, each rounded to the 11
    // significant digits the block prints; terms outside the set are 0.
    double coefficients[max_terms] = {};
    // Per point: fitted value - sample value, from the fit before rounding.
    std::vector<double> residual;
    // Per point: (value at the point of the fit without it) - sample value,
    //   residual / (1 - leverage); NaN when the leverage is 1.
    std::vector<double> loo_residual;
    std::vector<double> leverage;
    // Root mean square of loo_residual; infinite when a point cannot be
    // left out (as many points as terms, or a point that alone fixes a term).
    double loo_rms = 0;
    // Largest difference over the points between the polynomial with the
    // printed coefficients and the fit before rounding, in the unit of the
    // values.
    double print_shift = 0;
};

// Fits the terms of a set to the samples by least squares:
//   1. centre and scale both variables into -1..1 over the points,
//        u' = (u - (u_min + u_max) / 2) / ((u_max - u_min) / 2);
//   2. solve for the coefficients of u'^j v'^k with Householder QR
//      (least_squares.h), which also gives the leverages;
//   3. expand (u - cu)^j / su^j binomially into the coefficients of u^j v^k
//      in the block's index order;
//   4. set to 0 a coefficient whose term stays below 1e-11 of the largest
//      sample value at every point (rounding noise of an exactly
//      representable fit, which would otherwise print as 1.2E-13);
//   5. round each coefficient to the block's 11 significant digits.
// Needs at least as many samples as terms; fewer, or samples that do not
// determine the terms, give determined false.
//   samples (u, v, value) = (0, 0, 1), (1, 0, 3), (0, 1, 4), (1, 1, 6),
//   affine model: c = (1, 2, 3), residuals 0, leverages 0.75 each.
polynomial_fit fit_polynomial(const polynomial_samples& samples, model_kind model,
                              term_set terms);

// The polynomial's value as the display computes it: affine_value(c, u, v)
// or biquad_value(c, u, v).
double polynomial_value(const double* c, model_kind model, double u, double v);

// A value as the block prints it ("%17.10E") and reads back: 11
// significant digits. 1234.567890123 -> 1234.5678901.
double as_printed(double value);

}  // namespace velorin
