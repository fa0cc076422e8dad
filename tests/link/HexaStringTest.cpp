#include "HexaString.h"

#include <gtest/gtest.h>

TEST(HexaString, Placeholder) { EXPECT_EQ(HexaCount("55 15 0A"), 3); }
