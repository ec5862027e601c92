#pragma once

#include <array>

// Counts taps on the pictures of a tip page and, when the page is left,
// toggles a developer switch if the counts match one of four patterns.
// Created on first use; lives for the process.
class SecretManager {
public:
    static constexpr int TipCount = 5;
    using Pattern = std::array<int, TipCount>;

    static SecretManager* getInstance();
    static void destroyInstance();

    void start();
    // A tap on the picture of the tip at that index; other indices spoil the visit.
    void click(int index);
    // Applies the first pattern that matches exactly, then starts again.
    void decode();

    const Pattern& getCounts() const { return m_Counts; }

    // Frame statistics, IsDebug (and a reload of the stages), IsInvincible, IsAdDebug.
    static const std::array<Pattern, 4>& getPatterns();

private:
    SecretManager() = default;

    static SecretManager* m_Instance;
    Pattern m_Counts{};
};
