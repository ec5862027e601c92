/*
 * Keeps an integer and a float side by side with a tag that says which one counts, converting when
 * the other is asked for. An empty value reads as 0.
 */
#pragma once

namespace engine {

// A small variant: empty, integer or float; either number reads as the other.
class Value {
public:
    enum class Type { None, Integer, Float };

    Value() = default;
    Value(int v) : m_Type(Type::Integer), m_Int(v) {}
    Value(float v) : m_Type(Type::Float), m_Float(v) {}

    Type getType() const { return m_Type; }
    bool isNull() const { return m_Type == Type::None; }

    int asInt() const
    {
        switch (m_Type) {
        case Type::Integer:
            return m_Int;
        case Type::Float:
            // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The float must lie within int's
            // range.
            return static_cast<int>(m_Float);
        case Type::None:
            break;
        }
        return 0;
    }
    float asFloat() const
    {
        switch (m_Type) {
        case Type::Integer:
            return static_cast<float>(m_Int);
        case Type::Float:
            return m_Float;
        case Type::None:
            break;
        }
        return 0.0f;
    }

    bool operator==(const Value& o) const
    {
        // The kind counts as well as the number: integer 1 and float 1.0 are unequal though they
        // read alike.
        if (m_Type != o.m_Type) {
            return false;
        }
        return m_Type == Type::None || (m_Type == Type::Integer ? m_Int == o.m_Int : m_Float == o.m_Float);
    }

private:
    Type m_Type = Type::None;
    int m_Int = 0;
    float m_Float = 0.0f;
};

} // namespace engine
