#pragma once

#include "BoardLookups.h"
#include "Catalog.h"
#include "Database.h"
#include "RateLimiter.h"
#include "ReplayVerifier.h"
#include "RequestLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

struct Limits {
    double addressPerSecond = 50;
    double addressBurst = 200;
    double accountPerSecond = 20;
    double accountBurst = 100;
    double joinPerMinute = 10; // join attempts per address
    std::size_t maxBodyBytes = 256 * 1024;
    int maxEventsPerBatch = 500;
};

struct ApiOptions {
    std::vector<std::string> allowedOrigins; // exact origins, or "*"
    std::string reportKey;                   // when set, /report needs ?key=
    // Results without a replay, and claimed scores, count as they did before
    // the verifier (development only); a replay that proves something else never counts.
    bool acceptUnverified = false;
    Limits limits;
};

// Every route of the API on one HTTP server, over a connection pool.
class Api {
public:
    Api(Pool& pool, Catalog catalog, ApiOptions options);
    void install(httplib::Server& http);
    void setReplayVerifier(ReplayVerifier verifier) { m_Verifier = std::move(verifier); }

    // The prepared statements every pooled connection carries.
    static Pool::Statements statements();

private:
    struct Call;
    using Handler = void (Api::*)(Call&);
    void route(httplib::Server& http, const char* method, const std::string& pattern, Handler handler, bool needsToken,
               bool needsBody);

    void createAccount(Call& call);
    void getMe(Call& call);
    void putName(Call& call);
    void deleteMe(Call& call);
    void createJoinCode(Call& call);
    void join(Call& call);
    void postResult(Call& call);
    void postScore(Call& call);
    void getLeaderboard(Call& call);
    void getAchievements(Call& call);
    void changeAchievement(Call& call);
    void getProgress(Call& call);
    void putProgress(Call& call);
    void postEvents(Call& call);
    void getReport(Call& call);

    std::string authenticate(const httplib::Request& request);
    // The top as JSON text, shared by every reader for a second.
    template <class Load> std::shared_ptr<const std::string> cachedTop(int board, int top, Load load);
    // The account of a token whose stored hash was seen lately, or empty.
    std::string cachedAccount(int64_t tokenId, const std::string& hash);
    void rememberToken(int64_t tokenId, const std::string& hash, const std::string& account);
    void forgetAccount(const std::string& account);
    // The players in the score buckets above `bucket`, from counts at most a second old.
    // `query` gives the request's transaction, begun when first needed.
    template <class Query> int64_t playersAbove(Query& query, int board, int64_t bucket);

    Pool& m_Pool;
    Catalog m_Catalog;
    ApiOptions m_Options;
    ReplayVerifier m_Verifier;
    RateLimiter m_AddressLimiter;
    RateLimiter m_AccountLimiter;
    RateLimiter m_JoinLimiter;
    RateLimiter m_JoinFailures; // every address together
    RequestLog m_Log{stderr};
    BoardLookups m_Lookups;
    std::mutex m_TopMutex;
    std::map<int, std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<const std::string>>> m_TopCache;
    struct KnownToken {
        std::string hash;
        std::string account;
        std::chrono::steady_clock::time_point until;
    };
    std::mutex m_TokenMutex;
    std::unordered_map<int64_t, KnownToken> m_Tokens;        // by token id
    using Counts = std::vector<std::pair<int64_t, int64_t>>; // bucket, players in it and above, best first
    std::map<int, std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<const Counts>>> m_Counts;
};

} // namespace server
