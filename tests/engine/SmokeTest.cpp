/*
 * Checks that a Value converts between number kinds, cutting 2.75 to 2.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

TEST(Value, ReadsEitherNumberKind)
{
    EXPECT_EQ(engine::Value(3).asFloat(), 3.0f);
    EXPECT_EQ(engine::Value(2.75f).asInt(), 2);
    EXPECT_TRUE(engine::Value().isNull());
    EXPECT_EQ(engine::Value().asInt(), 0);
}
