/*
 * Checks how the language code is chosen from the locale variables of the environment and from an
 * override set by the program. A fixture saves the variables before each test and restores them
 * afterwards, because they belong to the whole process. A table then sets all three for each case
 * and compares the resulting code.
 */
#include "engine/io/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Listed from the strongest to the weakest, the order in which the language lookup consults them.
constexpr const char* LocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

// Puts the locale variables back as they were, so other tests see the real environment.
class DeviceLanguageTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(LocaleVariables[i]);
            // Copied into a string because a later setenv may invalidate the pointer from getenv.
            // An empty optional records that the variable was unset, which differs from being set
            // to no text.
            m_Saved[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            setVariable(LocaleVariables[i], m_Saved[i] ? m_Saved[i]->c_str() : nullptr);
        }
        engine::setLanguageOverride("");
    }
    static void setVariable(const char* name, const char* value)
    {
        if (value != nullptr) {
            // The last argument makes setenv replace an existing value; with 0 it would leave the
            // old one in place.
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    std::optional<std::string> m_Saved[3];
};

// A null field means that the variable is unset for the case.
struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

TEST_F(DeviceLanguageTest, ReadsTheFirstNonEmptyLocaleVariable)
{
    const LocaleCase cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "zh"},
        {nullptr, nullptr, "ja_JP.eucJP", "ja"},
        {nullptr, nullptr, "en_US", "en"},
        {nullptr, nullptr, "de", "de"},
        {nullptr, nullptr, "fr_FR@euro", "fr"},
        {nullptr, nullptr, "pt-BR", "pt"},
        {nullptr, nullptr, "ZH_tw", "zh"},
        {nullptr, nullptr, "fil_PH.UTF-8", "fil"},
        {nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, "", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "x", "en"},
        {nullptr, nullptr, "/usr/share/locale", "en"},
        {"ja_JP.UTF-8", "zh_CN.UTF-8", "de_DE.UTF-8", "ja"},
        {"", "zh_CN.UTF-8", "de_DE.UTF-8", "zh"},
        {nullptr, "", "de_DE.UTF-8", "de"},
        {"C", "zh_CN.UTF-8", "de_DE.UTF-8", "en"},
    };
    // The code is the part before the first separator, in lower case: "ZH_tw" gives "zh" and
    // "fil_PH.UTF-8" gives "fil". Values that yield no language code, such as "C", "x" or a path,
    // give "en". In the last row LC_ALL is "C", which settles the answer as "en" although
    // LC_MESSAGES names Chinese.
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
                                        << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
                                        << " LANG=" << (c.lang ? c.lang : "(unset)"));
        setVariable("LC_ALL", c.lcAll);
        setVariable("LC_MESSAGES", c.lcMessages);
        setVariable("LANG", c.lang);
        EXPECT_EQ(engine::getCurrentLanguageCode(), c.expected);
    }
}

TEST_F(DeviceLanguageTest, OverrideWinsUntilCleared)
{
    setVariable("LC_ALL", nullptr);
    setVariable("LC_MESSAGES", nullptr);
    setVariable("LANG", "de_DE.UTF-8");

    engine::setLanguageOverride("ja");
    EXPECT_EQ(engine::getCurrentLanguageCode(), "ja");
    engine::setLanguageOverride("zh_CN");
    // The override is cut down in the same way as a locale variable, so a full locale name can be
    // passed.
    EXPECT_EQ(engine::getCurrentLanguageCode(), "zh");
    engine::setLanguageOverride("");
    // With the override gone the environment set at the top counts again.
    EXPECT_EQ(engine::getCurrentLanguageCode(), "de");
}

} // namespace
