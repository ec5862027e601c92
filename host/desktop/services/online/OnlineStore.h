#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <string>

namespace host::online {

// One call waiting for the server. The token is added when it is sent, so
// the queue file holds none.
// NOLINTNEXTLINE(bugprone-exception-escape): only copies throw (out of memory), as for any string
struct QueuedRequest {
    uint64_t id = 0;
    std::string method;
    std::string path;
    nlohmann::json body;
    // "progress" answers are merged into the store; the rest are only delivered.
    std::string kind;
    // Sent at least once: its body is final (the server knows its id).
    bool tried = false;
    // progress: the coin balance the upload's coins were counted up to.
    int64_t coinBalance = 0;
};

// What the online kit keeps in the save folder, on the kit's thread only:
// the device account ("online-account.json", readable by the user alone:
// it holds the token; replaced whole through a temporary file) and the
// requests not yet delivered ("online-queue.jsonl": one change a line,
// appended and synced, so that a change costs the same however long the
// queue; rewritten whole once mostly spent; a torn last line is skipped).
// Without a folder nothing is kept.
//
// Coins travel as what this device earned and spent since its last upload:
// the baseline is the balance the last queued upload counted up to.
class OnlineStore {
public:
    static constexpr size_t MaxQueued = 2000;

    explicit OnlineStore(std::string saveDir);

    // Reads both files; a damaged one is logged and started afresh.
    void load();

    const std::string& accountId() const { return m_AccountId; }
    const std::string& token() const { return m_Token; }
    const std::string& deviceId() const { return m_DeviceId; }
    bool hasAccount() const { return !m_Token.empty(); }
    // A new account (or the one a join code gave): kept at once.
    void setAccount(const std::string& accountId, const std::string& token);
    void forgetAccount();

    // Appends a request and keeps the queue. Past MaxQueued the oldest
    // analytics batch goes first, then the oldest request of any kind.
    void push(QueuedRequest request);
    bool empty() const { return m_Queue.empty(); }
    size_t size() const { return m_Queue.size(); }
    QueuedRequest& front() { return m_Queue.front(); }
    const std::deque<QueuedRequest>& queue() const { return m_Queue; }
    void markFrontTried();
    void popFront();

    // Queues an upload of the store's values with the coins since the last
    // one, or folds them into an upload not yet sent. False when nothing
    // changed since the last upload and `force` is off.
    bool queueProgress(const nlohmann::json& values, int64_t coinBalance, bool force);
    int64_t coinBaseline() const { return m_CoinBaseline; }
    // The balance moved by `delta` outside this device's play (a merge).
    void shiftCoinBaseline(int64_t delta);
    // A join: the device brings its whole balance to the account it joins.
    void resetCoinBaseline()
    {
        m_CoinBaseline = 0;
        saveAccount();
    }
    // The values the server last answered with: an upload of the same is skipped.
    void setServerValues(const nlohmann::json& values);

    static std::string newId();

private:
    void saveAccount() const;
    // One change to the queue file; the whole file when it is mostly spent.
    void journal(const nlohmann::json& change);
    void rewriteQueue();
    void replay(const nlohmann::json& change);

    std::string m_Dir;
    std::string m_AccountId;
    std::string m_Token;
    std::string m_DeviceId;
    int64_t m_CoinBaseline = 0;
    uint64_t m_NextId = 1;
    std::deque<QueuedRequest> m_Queue;
    nlohmann::json m_ServerValues;
    size_t m_JournalLines = 0;
};

} // namespace host::online
