#include "polynomial_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "block_format.h"
#include "evaluation.h"
#include "least_squares.h"

namespace velorin {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();
// A coefficient whose term stays below this share of the largest sample
// value is rounding noise (step 4 of fit_polynomial).
constexpr double negligible_share = 1e-11;

// The exponents (j of u, k of v) of the terms, in the order the sets nest.
struct exponents {
    int j, k;
};
constexpr exponents term_exponents[biquad_terms] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1},
                                                    {0, 2}, {2, 1}, {1, 2}, {2, 2}};

// Index in the block's vector of the term u^j v^k.
int block_index(model_kind model, int j, int k)
{
    if (model == model_kind::affine)
        return j == 1 ? 1 : k == 1 ? 2 : 0;
    return 3 * k + j;
}

double power(double base, int exponent)
{
    double result = 1.0;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

double binomial(int n, int k)
{
    return k == 0 || k == n ? 1.0 : static_cast<double>(n);  // n <= 2
}

// Midpoint and half-range of a variable over the points; a half-range of 0
// is taken as 1 (the column of the variable is then zero and the set is
// found undetermined).
void centre_and_scale(const std::vector<double>& values, double& centre, double& scale)
{
    auto [low, high] = std::minmax_element(values.begin(), values.end());
    centre = (*low + *high) / 2.0;
    scale = (*high - *low) / 2.0;
    if (!(scale > 0))
        scale = 1.0;
}

}  // namespace

int term_count(term_set terms)
{
    switch (terms) {
    case term_set::affine:
        return 3;
    case term_set::second_order:
        return 6;
    case term_set::full:
        return 9;
    }
    return 0;
}

const char* term_set_name(term_set terms)
{
    switch (terms) {
    case term_set::affine:
        return "affine";
    case term_set::second_order:
        return "second order";
    case term_set::full:
        return "full";
    }
    return "";
}

const char* model_name(model_kind model)
{
    return model == model_kind::affine ? "affine" : "biquadratic";
}

double polynomial_value(const double* c, model_kind model, double u, double v)
{
    return model == model_kind::affine ? affine_value(c, u, v) : biquad_value(c, u, v);
}

double as_printed(double value)
{
    char text[64];
    write_block_value(text, sizeof text, value);
    return std::strtod(text, nullptr);
}

polynomial_fit fit_polynomial(const polynomial_samples& samples, model_kind model, term_set terms)
{
    polynomial_fit fit;
    fit.model = model;
    fit.terms = model == model_kind::affine ? term_set::affine : terms;
    fit.condition = infinite;
    const int p = term_count(fit.terms);
    const int n = static_cast<int>(samples.value.size());
    if (n < p)
        return fit;

    // 1. Centred and scaled variables.
    double cu, su, cv, sv;
    centre_and_scale(samples.u, cu, su);
    centre_and_scale(samples.v, cv, sv);
    column_matrix a(n, p);
    for (int i = 0; i < n; ++i) {
        double u = (samples.u[static_cast<std::size_t>(i)] - cu) / su;
        double v = (samples.v[static_cast<std::size_t>(i)] - cv) / sv;
        for (int t = 0; t < p; ++t)
            a.at(i, t) = power(u, term_exponents[t].j) * power(v, term_exponents[t].k);
    }

    // 2. Least squares.
    least_squares_result solved = solve_least_squares(a, samples.value);
    fit.condition = solved.condition;
    if (!solved.full_rank || solved.condition > condition_limit)
        return fit;
    fit.determined = true;

    fit.residual.resize(static_cast<std::size_t>(n));
    fit.loo_residual.resize(static_cast<std::size_t>(n));
    fit.leverage = solved.leverage;
    double loo_squares = 0;
    bool loo_defined = true;
    double largest_value = 0;
    for (int i = 0; i < n; ++i) {
        double fitted = 0;
        for (int t = 0; t < p; ++t)
            fitted += solved.solution[static_cast<std::size_t>(t)] * a.at(i, t);
        double value = samples.value[static_cast<std::size_t>(i)];
        double r = fitted - value;
        fit.residual[static_cast<std::size_t>(i)] = r;
        double h = solved.leverage[static_cast<std::size_t>(i)];
        if (h < 1.0 - leverage_margin) {
            double loo = r / (1.0 - h);
            fit.loo_residual[static_cast<std::size_t>(i)] = loo;
            loo_squares += loo * loo;
        } else {
            fit.loo_residual[static_cast<std::size_t>(i)] = not_a_number;
            loo_defined = false;
        }
        largest_value = std::max(largest_value, std::fabs(value));
    }
    fit.loo_rms = loo_defined ? std::sqrt(loo_squares / n) : infinite;

    // 3. Raw coefficients: b u'^j v'^k with u' = (u - cu) / su expands into
    //    sum over a <= j, b <= k of
    //    b * C(j, a) (-cu)^(j-a) / su^j * C(k, b) (-cv)^(k-b) / sv^k * u^a v^b.
    double raw[max_terms] = {};
    for (int t = 0; t < p; ++t) {
        const int j = term_exponents[t].j, k = term_exponents[t].k;
        const double b = solved.solution[static_cast<std::size_t>(t)];
        for (int ja = 0; ja <= j; ++ja)
            for (int kb = 0; kb <= k; ++kb) {
                double factor = binomial(j, ja) * power(-cu, j - ja) / power(su, j) *
                                binomial(k, kb) * power(-cv, k - kb) / power(sv, k);
                raw[block_index(model, ja, kb)] += b * factor;
            }
    }

    // 4. Rounding noise to 0.
    double largest_u = 0, largest_v = 0;
    for (int i = 0; i < n; ++i) {
        largest_u = std::max(largest_u, std::fabs(samples.u[static_cast<std::size_t>(i)]));
        largest_v = std::max(largest_v, std::fabs(samples.v[static_cast<std::size_t>(i)]));
    }
    for (int t = 0; t < p; ++t) {
        const int j = term_exponents[t].j, k = term_exponents[t].k;
        double& c = raw[block_index(model, j, k)];
        if (std::fabs(c) * power(largest_u, j) * power(largest_v, k) <
            negligible_share * largest_value)
            c = 0.0;
    }

    // 5. As printed, and how far that moves the polynomial at the points.
    for (int i = 0; i < max_terms; ++i)
        fit.coefficients[i] = as_printed(raw[i]) + 0.0;
    double shift = 0;
    for (int i = 0; i < n; ++i) {
        double printed = polynomial_value(fit.coefficients, model, samples.u[static_cast<std::size_t>(i)],
                                          samples.v[static_cast<std::size_t>(i)]);
        double fitted = samples.value[static_cast<std::size_t>(i)] + fit.residual[static_cast<std::size_t>(i)];
        shift = std::max(shift, std::fabs(printed - fitted));
    }
    fit.print_shift = shift;
    return fit;
}

}  // namespace velorin
