/*
 * Compares vectors component by component and matrices column by column, so a failure reports the
 * single number that is off.
 */
#pragma once
// Approximate comparisons shared by the math tests.
#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace mathtest {

inline void expect_vec_near(const eng::Vec3& got, const eng::Vec3& want, float eps = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

inline void expect_basis_near(const eng::Mat3& got, const eng::Mat3& want, float eps = 1e-5f) {
    for (int c = 0; c < 3; ++c) expect_vec_near(got[c], want[c], eps);
}

}  // namespace mathtest
