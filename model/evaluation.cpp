#include "evaluation.h"

namespace velorin {

double affine_value(const double* c, double first, double second)
{
    return second * c[2] + (first * c[1] + c[0]);
}

double biquad_value(const double* c, double u, double v)
{
    constexpr int powers = 3;  // exponents 0, 1, 2 of each variable
    const double u_power[powers] = {1.0, u, u * u};
    const double v_power[powers] = {1.0, v, v * v};
    double value = c[0];
    for (int i = 1; i < biquad_terms; ++i) {
        int j = i % powers;
        int k = i / powers;
        value = value + (c[i] * u_power[j]) * v_power[k];
    }
    return value;
}

}  // namespace velorin
