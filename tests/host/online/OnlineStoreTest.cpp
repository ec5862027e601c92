/*
 * Exercises the store that keeps the account and the waiting requests as two files in one folder.
 * Requests enter at the back with push; the front one is marked as tried and popped once it is
 * delivered. queueProgress turns a coin balance into amounts earned and spent since a baseline.
 * Most checks open a second store on the same folder, so what counts is what reached the disk.
 */
#include "OnlineStore.h"
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

using host::online::OnlineStore;
using host::online::QueuedRequest;
using nlohmann::json;

class OnlineStoreTest : public ::testing::Test {
protected:
    void SetUp() override { m_Dir = testsupport::freshTestFolder("kestomar-online"); }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    // Tests call this while their own store is still open, so a change has to be on disk when the
    // changing call returns, not only when the store is destroyed.
    OnlineStore reopened() const
    {
        OnlineStore store(m_Dir.string());
        store.load();
        return store;
    }

    // The path is repeated in the body, so a body read back can be matched to its request.
    static QueuedRequest request(const std::string& path, const std::string& kind)
    {
        QueuedRequest r;
        r.method = "POST";
        r.path = path;
        r.kind = kind;
        r.body = {{"path", path}};
        return r;
    }

    std::filesystem::path m_Dir;
};

TEST_F(OnlineStoreTest, TheAccountAndTheQueueSurviveARestartInOrder)
{
    std::string deviceId;
    {
        OnlineStore store(m_Dir.string());
        store.load();
        // Read before any account is set: a device has its id without one, and setting the account
        // must not replace it.
        deviceId = store.deviceId();
        store.setAccount("account-1", "secret-token");
        store.push(request("/v1/scores", "scores"));
        store.push(request("/v1/achievements/a/unlock", "achievement"));
        store.push(request("/v1/results", "results"));
        store.markFrontTried();
        store.popFront(); // delivered
    }
    // Three were pushed and one popped, so two must come back; the removal has to survive the
    // restart as well as the additions.
    OnlineStore store = reopened();
    EXPECT_EQ(store.accountId(), "account-1");
    EXPECT_EQ(store.token(), "secret-token");
    EXPECT_EQ(store.deviceId(), deviceId) << "the device keeps its id";
    ASSERT_EQ(store.size(), 2U);
    EXPECT_EQ(store.queue()[0].path, "/v1/achievements/a/unlock");
    EXPECT_EQ(store.queue()[1].path, "/v1/results");
    EXPECT_EQ(store.queue()[1].body, json({{"path", "/v1/results"}}));

    // The token is for this user alone.
    struct stat info {};
    ASSERT_EQ(::stat((m_Dir / "online-account.json").c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
}

TEST_F(OnlineStoreTest, DamagedFilesLoseOnlyWhatIsDamaged)
{
    {
        OnlineStore store(m_Dir.string());
        store.push(request("/v1/scores", "scores"));
        store.push(request("/v1/results", "results"));
    }
    // A crash in the middle of a line, and an account file cut short.
    std::ofstream(m_Dir / "online-queue.jsonl", std::ios::app) << "{\"add\": {\"id\": 3, \"meth";
    // Opened without append, so this replaces the whole account file, while the queue above only
    // gains a torn last line.
    std::ofstream(m_Dir / "online-account.json") << "{\"token\": ";
    OnlineStore store = reopened();
    EXPECT_FALSE(store.hasAccount());
    // Losing the account must not leave the device without an id.
    EXPECT_FALSE(store.deviceId().empty());
    ASSERT_EQ(store.size(), 2U);
    EXPECT_EQ(store.queue()[1].path, "/v1/results");
    // The torn line has no line feed, so a record simply appended would run into it and be
    // unreadable too. Two intact requests and this one make three.
    store.push(request("/v1/events", "events"));
    EXPECT_EQ(reopened().size(), 3U) << "the torn line no longer hides what follows";
}

TEST_F(OnlineStoreTest, ALongQueueIsKeptCompact)
{
    OnlineStore store(m_Dir.string());
    // The bound below leaves less than 80 bytes for each of these 500 rounds, so delivered
    // requests have to leave the file as well as the queue.
    for (int i = 0; i < 500; ++i) {
        store.push(request("/v1/scores", "scores"));
        store.markFrontTried();
        store.popFront();
    }
    store.push(request("/v1/results", "results"));
    EXPECT_LT(std::filesystem::file_size(m_Dir / "online-queue.jsonl"), 40000U);
    ASSERT_EQ(reopened().size(), 1U);
    EXPECT_EQ(reopened().front().path, "/v1/results");
}

TEST_F(OnlineStoreTest, CoinsTravelAsEarnedAndSpentSinceTheLastUpload)
{
    OnlineStore store(m_Dir.string());
    store.load();
    const json values = {{"stage_1_1x_star_count", 3}};
    // First upload: the whole balance was earned here.
    ASSERT_TRUE(store.queueProgress(values, 120, false));
    store.markFrontTried(); // on its way: never changed again
    // Then 50 spent and 20 earned before the next flush: folded into one upload.
    ASSERT_TRUE(store.queueProgress(values, 70, false));
    // Gains and losses are summed apart, not netted: 120 to 70 is 50 spent and 70 to 90 is 20
    // earned, so the upload says 50 and 20 rather than 30 spent.
    ASSERT_TRUE(store.queueProgress(values, 90, false));
    // Two and not three: the first upload was already tried and is closed, so the second call
    // opened a new one and the third joined it.
    ASSERT_EQ(store.size(), 2U);
    EXPECT_EQ(store.queue()[0].body["coinsEarned"], 120);
    EXPECT_EQ(store.queue()[0].body["coinsSpent"], 0);
    EXPECT_EQ(store.queue()[1].body["coinsEarned"], 20);
    EXPECT_EQ(store.queue()[1].body["coinsSpent"], 50);
    EXPECT_EQ(store.queue()[1].coinBalance, 90);
    EXPECT_NE(store.queue()[0].body["uploadId"], store.queue()[1].body["uploadId"]);

    // Nothing new: nothing sent, unless asked (a sign-in).
    store.setServerValues(values);
    // Both have to match for silence: the values equal what the server has, and the balance of 90
    // equals the last one queued.
    EXPECT_FALSE(store.queueProgress(values, 90, false));
    EXPECT_TRUE(store.queueProgress(values, 90, true));

    // Another device's coins arrived with a merge: the balance and the
    // baseline move together, so they are not counted again.
    store.shiftCoinBaseline(300);
    // 90 from the last upload plus the 300 that arrived.
    EXPECT_EQ(store.coinBaseline(), 390);
    EXPECT_EQ(reopened().coinBaseline(), 390) << "kept with the account";
    EXPECT_FALSE(store.queueProgress(values, 390, false));
}

TEST_F(OnlineStoreTest, AFullQueueDropsAnalyticsBeforeGameData)
{
    OnlineStore store(m_Dir.string());
    store.load();
    store.push(request("/v1/events", "events"));
    store.push(request("/v1/results", "results"));
    // Starts at 2 for the two requests already in, so the loop ends exactly at the limit and the
    // next push is one too many.
    for (size_t i = 2; i < OnlineStore::MaxQueued; ++i) {
        store.push(request("/v1/scores", "scores"));
    }
    store.push(request("/v1/achievements/a/unlock", "achievement"));
    EXPECT_EQ(store.size(), OnlineStore::MaxQueued);
    EXPECT_EQ(store.front().path, "/v1/results") << "the analytics batch went first";
    EXPECT_EQ(store.queue().back().path, "/v1/achievements/a/unlock");
}

} // namespace
