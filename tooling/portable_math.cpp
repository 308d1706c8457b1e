#include "portable_math.h"

namespace velorin::tooling {

namespace {

// A double-double: the value hi + lo with |lo| at most half an ulp of hi.
struct double_double {
    double hi, lo;
};

// a + b = s + e exactly (Knuth's two-sum).
double_double two_sum(double a, double b)
{
    double s = a + b;
    double v = s - a;
    double e = (a - (s - v)) + (b - v);
    return {s, e};
}

// a * b = p + e exactly (Dekker's product with Veltkamp's split), for
// products that neither overflow nor fall into the subnormals.
double_double two_product(double a, double b)
{
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    double p = a * b;
    double ta = splitter * a, tb = splitter * b;
    double a_hi = ta - (ta - a), a_lo = a - a_hi;
    double b_hi = tb - (tb - b), b_lo = b - b_hi;
    double e = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
    return {p, e};
}

double_double add(double_double a, double_double b)
{
    double_double s = two_sum(a.hi, b.hi);
    double_double t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return two_sum(s.hi, s.lo);
}

double_double multiply(double_double a, double_double b)
{
    double_double p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return two_sum(p.hi, p.lo);
}

// a / d for a whole number d (exact as a double), to about 2^-104.
double_double divide(double_double a, double d)
{
    double q1 = a.hi / d;
    double_double r = add(a, {-two_product(q1, d).hi, -two_product(q1, d).lo});
    double q2 = r.hi / d;
    r = add(r, {-two_product(q2, d).hi, -two_product(q2, d).lo});
    double q3 = r.hi / d;
    return add(two_sum(q1, q2), {q3, 0.0});
}

// Terms of the series kept: x^(2n+1) / (2n+1)! for n < series_terms; the
// first left out is below 2^-110 of the sum for |x| <= pi/2.
constexpr int series_terms = 16;

}  // namespace

double sine(double x)
{
    if (x == 0.0 || x != x)
        return x;  // keeps the sign of a zero; NaN stays NaN
    if (x - x != 0.0)
        return (x - x);  // infinite: NaN
    // sin x = x (1 - x^2/3! + x^4/5! - ...), summed by Horner's rule from
    // the smallest term: c_n = (-1)^n / (2n+1)!.
    double_double coefficients[series_terms];
    coefficients[0] = {1.0, 0.0};
    for (int n = 1; n < series_terms; ++n) {
        double_double c = divide(coefficients[n - 1], 2.0 * n * (2.0 * n + 1.0));
        coefficients[n] = {-c.hi, -c.lo};
    }
    double_double square = two_product(x, x);
    double_double sum = coefficients[series_terms - 1];
    for (int n = series_terms - 2; n >= 0; --n)
        sum = add(multiply(sum, square), coefficients[n]);
    double_double result = multiply(sum, {x, 0.0});
    return result.hi + result.lo;
}

}  // namespace velorin::tooling
