#include <gtest/gtest.h>

#include "platform/number_text.h"

using namespace kr3::platform;

TEST(NumberText, Smoke) { EXPECT_EQ(FloatToStrGeneral(0.1234567L, 10, '.'), "0.1234567"); }
