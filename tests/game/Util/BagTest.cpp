/*
 * Checks Bag, a store of values under string keys, shared through a singleton. The check calls
 * read an entry and leave it, the unpack calls take it out, and both answer a default when the key
 * is missing or holds another kind. Those cases can look like a genuine false, 0 or empty text, so
 * the tests also count the exact log lines that tell them apart.
 */
#include "Util/Bag.h"

#include "Support/GameTest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The board never looks inside a Buff, so any address stands for one.
Buff* fakeBuff()
{
    // Static, so the address stays valid for the whole run; the pointer is only stored and
    // compared, never dereferenced.
    static int storage = 0;
    return reinterpret_cast<Buff*>(&storage);
}

class BagTest : public GameTest {
protected:
    Bag* bag() { return Bag::getInstance(); }
    // Whole lines, so "empty stuff: b" does not count "empty stuff: buff".
    size_t logged(const std::string& line)
    {
        const std::vector<std::string> lines = driver().logLines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(BagTest, EveryKindRoundTripsThroughPeekAndTake)
{
    Buff* buff = fakeBuff();
    // Needs more than 32 bits, so a value cut short on the way would show. Likewise 4000000000
    // below exceeds the largest 32-bit signed int, 2147483647.
    const unsigned long long big = 0x1234567890ABCDEFull;
    bag()->pack("b", true);
    bag()->pack("i", -42);
    bag()->pack("s", std::string("text"));
    bag()->packUInt("u", 4000000000u);
    bag()->packULLong("ull", big);
    bag()->pack("buff", buff);

    // Repeated peeks must give the same answers, which shows that check removes nothing.
    for (int peek = 0; peek < 3; ++peek) {
        EXPECT_TRUE(bag()->checkBool("b"));
        EXPECT_EQ(bag()->checkInt("i"), -42);
        EXPECT_EQ(bag()->checkStr("s"), "text");
        EXPECT_EQ(bag()->checkUInt("u"), 4000000000u);
        EXPECT_EQ(bag()->checkULLong("ull"), big);
        EXPECT_EQ(bag()->checkBuff("buff"), buff);
    }

    EXPECT_TRUE(bag()->unpackBool("b"));
    EXPECT_EQ(bag()->unpackInt("i"), -42);
    EXPECT_EQ(bag()->unpackStr("s"), "text");
    EXPECT_EQ(bag()->unpackUInt("u"), 4000000000u);
    EXPECT_EQ(bag()->unpackULLong("ull"), big);
    EXPECT_EQ(bag()->unpackBuff("buff"), buff);
    // Has to stand before the second takes below, which log this very text.
    EXPECT_FALSE(driver().logged("empty stuff"));

    // Taken once: the second take finds nothing and says so.
    EXPECT_FALSE(bag()->unpackBool("b"));
    EXPECT_EQ(bag()->unpackInt("i"), 0);
    EXPECT_EQ(bag()->unpackStr("s"), "");
    EXPECT_EQ(bag()->unpackUInt("u"), 0u);
    EXPECT_EQ(bag()->unpackULLong("ull"), 0ull);
    EXPECT_EQ(bag()->unpackBuff("buff"), nullptr);
    for (const char* key : {"b", "i", "s", "u", "ull", "buff"}) {
        // Exactly one line per key: the peeks and the first takes logged nothing, and the second
        // take logged one miss.
        EXPECT_EQ(logged(std::string("empty stuff: ") + key), 1u) << key;
    }
    EXPECT_FALSE(bag()->checkBool("b"));
    // A check on a missing key complains too, which makes the second line for "b" after the one
    // from unpackBool.
    EXPECT_EQ(logged("empty stuff: b"), 2u);
}

TEST_F(BagTest, KindMismatchAnswersTheDefaultAndKeepsTheEntry)
{
    bag()->pack("key", std::string("kept"));

    EXPECT_FALSE(bag()->unpackBool("key"));
    EXPECT_EQ(bag()->unpackInt("key"), 0);
    EXPECT_EQ(bag()->unpackUInt("key"), 0u);
    EXPECT_EQ(bag()->checkULLong("key"), 0ull);
    EXPECT_EQ(bag()->unpackBuff("key"), nullptr);
    // The number is the kind that is stored, here 2 for text, not the kind asked for. Four unpack
    // calls and one check make five lines.
    EXPECT_EQ(logged("error type: 2, stuff: key"), 5u);

    // The four unpack calls of the wrong kind did not take the entry out.
    EXPECT_EQ(bag()->unpackStr("key"), "kept");

    struct Case {
        const char* what;
        void (*pack)(Bag*);
        int kind;
    };
    // Kind 2 is left out because it is text, the very kind checkStr asks for.
    const Case cases[] = {
        {"bool", [](Bag* b) { b->pack("k", false); }, 0},
        {"int", [](Bag* b) { b->pack("k", 7); }, 1},
        {"uint", [](Bag* b) { b->packUInt("k", 7u); }, 3},
        {"ullong", [](Bag* b) { b->packULLong("k", 7ull); }, 4},
        {"buff", [](Bag* b) { b->pack("k", static_cast<Buff*>(nullptr)); }, 5},
    };
    for (const Case& c : cases) {
        // All cases share the key "k", so the bag is emptied first to keep them apart.
        bag()->clear();
        c.pack(bag());
        EXPECT_EQ(bag()->checkStr("k"), "") << c.what;
        // The log is not cleared between cases; the count is still 1 because each case has its own
        // kind number.
        EXPECT_EQ(logged("error type: " + std::to_string(c.kind) + ", stuff: k"), 1u) << c.what;
    }
}

TEST_F(BagTest, PackingAgainOverwritesAndSaysSo)
{
    bag()->pack("show", std::string("first"));
    EXPECT_FALSE(driver().logged("overwrite bag"));
    // Overwriting may change the kind as well: the text is replaced by a bool, which the unpack
    // below then finds.
    bag()->pack("show", true);
    EXPECT_EQ(logged("overwrite bag: show"), 1u);
    EXPECT_TRUE(bag()->unpackBool("show"));

    bag()->pack("n", 1);
    bag()->pack("n", 2);
    EXPECT_EQ(bag()->unpackInt("n"), 2);
}

TEST_F(BagTest, TextIsCopiedInAndOut)
{
    std::string text = "leaderboard";
    bag()->pack("id", text);
    text[0] = 'X';
    std::string peeked = bag()->checkStr("id");
    peeked[0] = 'Y';
    EXPECT_EQ(bag()->unpackStr("id"), "leaderboard");

    // In C++ a literal converts to bool in preference to std::string, so without an overload for
    // character pointers this call would pack true.
    bag()->pack("literal", "plain");
    EXPECT_EQ(bag()->unpackStr("literal"), "plain") << "a literal must not become a bool";
}

TEST_F(BagTest, ClearRemovesEntriesButNeverTheBuff)
{
    Buff* buff = fakeBuff();
    bag()->pack("a", std::string("x"));
    bag()->pack("b", buff);
    bag()->clear("a");
    EXPECT_EQ(bag()->checkStr("a"), "");
    EXPECT_EQ(logged("empty stuff: a"), 1u);

    bag()->clear("a");
    // Clearing a missing key has its own message, and comparing whole lines keeps it apart from
    // "empty stuff: a", logged above by the check.
    EXPECT_EQ(logged("clear empty stuff: a"), 1u);

    bag()->pack("c", std::string("y"));
    bag()->clear();
    EXPECT_EQ(bag()->checkBuff("b"), nullptr);
    EXPECT_EQ(bag()->checkStr("c"), "");
    // The buff lives on: the board only referred to it (ASan would catch a free).
    bag()->pack("b", buff);
    // The bag is destroyed while it still refers to the buff; the next getInstance() gives a
    // fresh, empty bag.
    Bag::destroyInstance();
    EXPECT_EQ(Bag::getInstance()->checkBuff("b"), nullptr);
}

} // namespace
