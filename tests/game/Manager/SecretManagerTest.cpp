/*
 * Plays visits to the tip pages and checks which hidden switch each pattern of taps flips. A visit
 * is start, then click for each tap, then decode, which compares the counts with the known
 * patterns and clears them. The switches are global state, so a pattern is entered twice to put
 * its switch back. The last test follows the debug switch into StageManager, whose stages are
 * loaded again.
 */
#include "Manager/SecretManager.h"

#include "Manager/StageManager.h"
#include "Support/GameTest.h"
#include "Util/ConstValue.h"
#include "engine/director/Director.h"

#include <set>

namespace {

class SecretManagerTest : public GameTest {
protected:
    SecretManager* secret() { return SecretManager::getInstance(); }
    void tap(const SecretManager::Pattern& pattern)
    {
        // Each number in the pattern is how often the tip at that position is clicked; a zero
        // leaves the tip alone.
        for (int tip = 0; tip < SecretManager::TipCount; ++tip) {
            for (int i = 0; i < pattern[static_cast<size_t>(tip)]; ++i) {
                secret()->click(tip);
            }
        }
    }
    // One visit of a tip page: opened, tapped, left.
    void visit(const SecretManager::Pattern& pattern)
    {
        secret()->start();
        tap(pattern);
        secret()->decode();
    }
};

TEST_F(SecretManagerTest, PatternsAreDistinctAndWithinRange)
{
    const auto& patterns = SecretManager::getPatterns();
    // A set drops repeats, so equal sizes mean that no two patterns would flip switches together.
    EXPECT_EQ(std::set<SecretManager::Pattern>(patterns.begin(), patterns.end()).size(), patterns.size());
    for (const auto& pattern : patterns) {
        for (int count : pattern) {
            EXPECT_GE(count, 0);
            EXPECT_LE(count, 8);
        }
    }
}

TEST_F(SecretManagerTest, EachPatternTogglesItsSwitchOnAndOff)
{
    const auto& patterns = SecretManager::getPatterns();
    struct Case {
        const char* name;
        bool (*read)();
    };
    // Read by the same index as the patterns, so the order here must follow getPatterns, with one
    // entry for each pattern.
    const Case cases[] = {
        {"frame statistics", [] { return engine::Director::getInstance()->isDisplayStats(); }},
        {"debug", [] { return ConstValue::IsDebug; }},
        {"invincible", [] { return ConstValue::IsInvincible; }},
        {"advertisement debug", [] { return ConstValue::IsAdDebug; }},
    };
    for (size_t i = 0; i < patterns.size(); ++i) {
        const bool before = cases[i].read();
        visit(patterns[i]);
        EXPECT_NE(cases[i].read(), before) << cases[i].name;
        EXPECT_EQ(secret()->getCounts(), SecretManager::Pattern{}) << "decode starts again";
        visit(patterns[i]);
        EXPECT_EQ(cases[i].read(), before) << cases[i].name;
    }
}

TEST_F(SecretManagerTest, NearMissesMatchNothing)
{
    const SecretManager::Pattern debug = SecretManager::getPatterns()[1];
    // The extra tap is tried on every tip in turn, so a comparison that skipped one position would
    // be noticed.
    for (int tip = 0; tip < SecretManager::TipCount; ++tip) {
        secret()->start();
        tap(debug);
        secret()->click(tip); // one tap too many
        secret()->decode();
        EXPECT_FALSE(ConstValue::IsDebug) << tip;
    }

    // A tip beyond the fifth spoils the visit, whatever follows.
    secret()->start();
    // Tips count from 0, so 5 is the first number past the end. The full debug pattern that
    // follows must not make up for it.
    secret()->click(5);
    tap(debug);
    secret()->decode();
    EXPECT_FALSE(ConstValue::IsDebug);

    secret()->start();
    tap(debug);
    secret()->click(-1);
    // An index out of range puts 100 into the first count. No pattern goes above 8, so this visit
    // can no longer match.
    EXPECT_EQ(secret()->getCounts()[0], 100);
    secret()->decode();
    EXPECT_FALSE(ConstValue::IsDebug);
}

TEST_F(SecretManagerTest, DebugSwitchReloadsTheStages)
{
    writeSmallCatalogue();
    EXPECT_FALSE(StageManager::getInstance()->getStages()[1]->isUnlock);

    visit(SecretManager::getPatterns()[1]);
    // The manager and its stages are fetched again after each visit, since the switch reloads
    // them.
    for (const Stage* s : StageManager::getInstance()->getStages()) {
        EXPECT_TRUE(s->isUnlock) << s->sn;
    }
    visit(SecretManager::getPatterns()[1]);
    EXPECT_FALSE(StageManager::getInstance()->getStages()[1]->isUnlock) << "the stored locks are back";
}

} // namespace
