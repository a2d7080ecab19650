// SPDX-License-Identifier: GPL-3.0-or-later
// The wasm build takes the falloff table from morph/falloff_table.h instead of the x87's cos:
// the native build must compute the very same reals, or the two builds' frames part.
#include "morph/falloff_table.h"

#include <gtest/gtest.h>

#include "morph/pixel_rules.h"

TEST(FalloffTable, TheCheckedInTableIsWhatTheNativeBuildComputes) {
  FalloffTable computed{};
  FillFalloff(computed);
  for (size_t i = 0; i < FalloffTableNative.size(); ++i)
    EXPECT_EQ(computed[i], static_cast<Real>(FalloffTableNative[i]))
        << "entry " << i << ": regenerate morph/falloff_table.h from the native table";
}
