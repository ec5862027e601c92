#pragma once

#include "engine/base/Types.h"

#include <string>

class Adornment;

// Shapes one adornment: the settings its constructor gives it (timing and
// scales), its picture, the picture's anchor and the ends of its path.
//
// Owned by its adornment, which it refers to without owning; a fresh rule
// replaces the old one on every Adornment::setData.
class AdornmentRule {
public:
    explicit AdornmentRule(Adornment* adornment);
    virtual ~AdornmentRule();
    AdornmentRule(const AdornmentRule&) = delete;
    AdornmentRule& operator=(const AdornmentRule&) = delete;

    // Writes the sprite frame name into `name`, a buffer the adornment keeps,
    // so naming a picture allocates nothing.
    virtual void getRandomImageName(std::string& name) const = 0;
    virtual engine::Vec2 getImageAnchorPoint() const;
    // Stores the path ends on the adornment and places it at the begin point.
    virtual void updateBeginEnd(const engine::Vec2& begin, const engine::Vec2& end);

protected:
    // Fills `name` from a format with the playing area's number and a random
    // picture of the `count` it has.
    static void formatImageName(std::string& name, const char* format, int count);

    Adornment* m_Adornment = nullptr;
};

// A rule's broken precondition: the assertion line names the rule's own source file.
#define ADORNMENT_RULE_ASSERT(cond, file)                                                                              \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            ::engine::logAssertion(file, __func__, __LINE__);                                                          \
        }                                                                                                              \
    } while (false)
