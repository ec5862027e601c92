#include "engine/base/Value.h"

#include <gtest/gtest.h>

// Buff values come as either kind and are read as the other: a float reads
// as an integer toward zero, and a value of one kind never equals the other.
TEST(Value, ReadsEitherNumberKindAndComparesByKind)
{
    const struct {
        const char* name;
        engine::Value value;
        int asInt;
        float asFloat;
    } cases[] = {
        {"integer", engine::Value(3), 3, 3.0f},
        {"float", engine::Value(2.75f), 2, 2.75f},
        {"negative float", engine::Value(-2.75f), -2, -2.75f},
        {"empty", engine::Value(), 0, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.asInt) << c.name;
        EXPECT_EQ(c.value.asFloat(), c.asFloat) << c.name;
    }
    EXPECT_TRUE(engine::Value().isNull());
    EXPECT_FALSE(engine::Value(0).isNull());
    EXPECT_EQ(engine::Value(1), engine::Value(1));
    EXPECT_FALSE(engine::Value(1) == engine::Value(1.0f));
    EXPECT_EQ(engine::Value(), engine::Value());
}
