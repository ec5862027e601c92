#pragma once

#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class EventListenerCustom;
}

// A fresh world for each test: a headless director, an in-memory store, the
// log captured, English as the device language, every game singleton and
// developer flag reset, and an empty asset folder of its own.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the test's asset folder ("res/data/en/x.csv").
    void writeAsset(const std::string& path, const std::string& content) const;
    // A small English catalogue, rows deliberately out of order: area 1
    // holds stages 1 to 5, area 2 stages 6 and 25 (the final stage), the
    // special area 6 stages 26 and 27.
    void writeSmallCatalogue() const;
    // Points the asset root at the authored data of the source tree.
    void useRealData() const;
    static void resetSingletons();
    // The road's scenery pools.
    static void destroySceneryManagers();
    // What a play layer borrows and hands back: the opponents, the buffs and the scenery.
    static void destroyPlayManagers();
    // A plain white frame of that size in the frame cache; wants a current GL context.
    static void addBlankFrame(const std::string& name, float width, float height);

    // Records the custom events of these names, in the order they come.
    void recordEvents(const std::vector<std::string>& names);
    const std::vector<std::string>& events() const { return m_Events; }
    void clearEvents() { m_Events.clear(); }
    size_t countEvents(const std::string& name) const;

    engine::HeadlessDriver& driver() { return *m_Driver; }

    std::filesystem::path m_Root;

private:
    std::unique_ptr<engine::HeadlessDriver> m_Driver;
    std::vector<engine::EventListenerCustom*> m_Listeners;
    std::vector<std::string> m_Events;
};
