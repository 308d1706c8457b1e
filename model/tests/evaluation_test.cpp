// The two polynomial forms: which index multiplies what, and the order of
// the operations, each case one that another order would get wrong.
#include <gtest/gtest.h>
#include <limits>

#include "evaluation.h"

namespace velorin {

namespace {

TEST(AffineValue, IndexOneProductAndConstantFirstThenIndexTwo)
{
    const double c[affine_terms] = {100, 200, 7};
    EXPECT_EQ(100.0, affine_value(c, 0, 0));
    EXPECT_EQ(350.0, affine_value(c, 1.25, 0));  // 100 + 200 * 1.25
    EXPECT_EQ(114.0, affine_value(c, 0, 2));     // 100 + 7 * 2
    // 1 + 1e16 rounds to 1e16 (a tie, to even), then -1e16 gives 0; adding
    // the index-2 product to the constant first would give 1.
    const double order[affine_terms] = {1e16, 1, -1e16};
    EXPECT_EQ(0.0, affine_value(order, 1, 1));
}

// Coefficient 3k + j multiplies u^j * v^k; with u = 2 and v = 3 every term
// has a value of its own.
TEST(BiquadValue, TermOrder)
{
    const double u2_v3[biquad_terms] = {1, 2, 4, 3, 6, 12, 9, 18, 36};
    for (int i = 0; i < biquad_terms; ++i) {
        SCOPED_TRACE(i);
        double c[biquad_terms] = {};
        c[i] = 1.0;
        EXPECT_EQ(u2_v3[i], biquad_value(c, 2, 3));
    }
    const double d[biquad_terms] = {1, 2, 0, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(321.0, biquad_value(d, 10, 100));
}

TEST(BiquadValue, OrderOfOperations)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Terms added in index order: 1e16 + 1 rounds back to 1e16, then
    // - 1e16 gives 0; adding term 3 before term 1 would give 1.
    const double sum[biquad_terms] = {1e16, 1, 0, -1e16, 0, 0, 0, 0, 0};
    EXPECT_EQ(0.0, biquad_value(sum, 1, 1));
    // (1e300 * 1e10) * 1e-10 overflows; 1e300 * (1e10 * 1e-10) would not.
    const double product[biquad_terms] = {0, 0, 0, 0, 1e300, 0, 0, 0, 0};
    EXPECT_EQ(inf, biquad_value(product, 1e10, 1e-10));
    // u * u = 1e-400 underflows to 0 before the coefficient scales it;
    // (1e300 * 1e-200) * 1e-200 would give 1e-100.
    const double square[biquad_terms] = {0, 0, 1e300, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0.0, biquad_value(square, 1e-200, 1));
}

}  // namespace

}  // namespace velorin
