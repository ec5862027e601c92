#pragma once

#include "NpcRule/Jumper.h"

// The Jumper King (kind 13): a jumper whose arrival ends the play.
class JumperBoss : public Jumper {
public:
    using Jumper::Jumper;
    const std::string& getStandFilename() const override;
    void act() override;
    void init() override;
};
