// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/app_state.h"

// Checks the values a default-constructed AppState starts with; the blends can be compared exactly
// because 0.25 and 0.75 have exact binary forms.
TEST(AppState, FreshProgramHasItsInitialValues) {
  AppState s;
  EXPECT_EQ(s.pointCount, 0);
  EXPECT_TRUE(s.images[1].fileName.empty());
  EXPECT_TRUE(s.images[2].fileName.empty());
  EXPECT_FALSE(s.framesComputed);
  EXPECT_FALSE(s.projectModified);
  EXPECT_EQ(s.frameCount, 8);
  EXPECT_EQ(s.displayScale, 1);
  EXPECT_EQ(s.startBlend, 0.25L);
  EXPECT_EQ(s.endBlend, 0.75L);
  EXPECT_EQ(s.buttonX[15], 610);
}
