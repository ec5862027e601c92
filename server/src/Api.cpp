/*
 * Serves a game's HTTP JSON API: accounts, join codes, results, leaderboards, achievements,
 * progress and events, plus an HTML report. Requests first pass the hook set in install, which
 * starts the clock and limits calls per address. The wrapper built by route then checks the token,
 * the account's limit and the body as the route asks, runs the handler and turns what it throws
 * into an error reply. Handlers take a pooled connection and run statements by the names given in
 * statements(). The leaderboard handler checks its own token and leans on short-lived caches
 * guarded by two mutexes, so many reads need no connection of their own. The log line at the end
 * reads the thread-local start time and account set on the way.
 */
#include "Api.h"

#include "Report.h"
#include "Security.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace server {

using nlohmann::json;

namespace {

// Passed to each m_Pool.acquire here, so one change alters how long all handlers are ready to
// wait. DatabaseUnavailable thrown from there is answered with 503 in route.
constexpr auto PoolWait = std::chrono::milliseconds(3000);
// Board lookups running at once. With two cores for server and database,
// one or two did best and four worse (each statement serves fewer readers);
// two, so one slow statement does not hold up every reader.
constexpr int LookupStatements = 2;
// 24 hours, 86,400,000 ms. Besides bounding a run's time it is the highest score a client may
// claim on boards other than the total stars one.
constexpr int64_t MaxTimeMs = 24LL * 3600 * 1000;
constexpr int64_t MaxScore = 1000000000;
// Bounds a result's coins and, separately, the earned and the spent coins of one progress upload.
// It fits an int, which the cast in postResult relies on.
constexpr int64_t MaxCoinsPerUpload = 10000000;

// Thrown to end a request with a chosen status; route catches it and sends the reason to the
// client, so keep internal detail out of it. It does not derive from std::exception, so code
// running outside route's wrapper must not throw it.
struct ApiError {
    int status;
    std::string reason;
};

// What the request log line names, filled in as the request goes.
thread_local std::chrono::steady_clock::time_point t_Start;
// Cleared as each request starts and set once the token is verified. Worker threads serve many
// requests, so without the clearing a request with no token would be logged under the previous
// one's account.
thread_local std::string t_Account;

// Wall clock in milliseconds since the Unix epoch, because it is compared with times that clients
// send. Ages and durations elsewhere use steady_clock, which does not jump when the system time is
// set.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Both bounds are inclusive. A number written as 5.0 is parsed as floating point and refused, not
// rounded.
int64_t integerField(const json& body, const char* key, int64_t low, int64_t high)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer()) {
        throw ApiError{400, std::string(key) + " must be an integer"};
    }
    // The library keeps non-negative integers as unsigned, and one above INT64_MAX would turn
    // negative when read as int64_t: 18446744073709551615 would come out as -1. Clamping it to
    // INT64_MAX first lets the range check below judge it as the huge number it is.
    const int64_t value =
        it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : it->get<int64_t>();
    if (value < low || value > high) {
        throw ApiError{400, std::string(key) + " is out of range"};
    }
    return value;
}

// The limit counts bytes, not characters. A missing field and a null are treated alike; with
// required false both give an empty string, so a caller can't tell them from an empty text that
// was sent.
std::string stringField(const json& body, const char* key, std::size_t maxLength, bool required = true)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        if (required) {
            throw ApiError{400, std::string(key) + " is missing"};
        }
        return {};
    }
    if (!it->is_string()) {
        throw ApiError{400, std::string(key) + " must be a string"};
    }
    const std::string& value = it->get_ref<const std::string&>();
    if (value.size() > maxLength || (required && value.empty())) {
        throw ApiError{400, std::string(key) + " has a bad length"};
    }
    return value;
}

// A flag is always required and nothing is converted: 0, 1 or "true" are refused with 400.
bool boolField(const json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_boolean()) {
        throw ApiError{400, std::string(key) + " must be true or false"};
    }
    return it->get<bool>();
}

// The codes are stored with results and compared with the speed the verifier reports, so a new
// speed needs a new number and the old ones must keep theirs.
int speedCode(const std::string& speed)
{
    if (speed == "1x") {
        return 0;
    }
    if (speed == "2x") {
        return 1;
    }
    if (speed == "slow") {
        return 2;
    }
    throw ApiError{400, "speed must be 1x, 2x or slow"};
}

// The numbers are those the achievement statements write: 0 hidden, 1 revealed, 2 unlocked.
const char* stateName(int state)
{
    return state >= 2 ? "unlocked" : state == 1 ? "revealed" : "hidden";
}

// Plain range checks keep this free of the locale, and bytes of multi-byte UTF-8 characters fail
// them. The empty key is refused too, so optional ids must be tested for emptiness before they
// come here.
bool validKey(const std::string& key, std::size_t maxLength)
{
    if (key.empty() || key.size() > maxLength) {
        return false;
    }
    for (const char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ':';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Achievements nobody sees before they unlock.
bool startsHidden(const std::string& family)
{
    return family == "villager_killer" || family == "ending_seen" || family == "all_buffs";
}

// Takes the standard alphabet with padding; line breaks and spaces are skipped, and other stray
// characters fail the call. With no end pointer given, libsodium also fails when part of the text
// is left over.
std::string decodeBase64(const std::string& text)
{
    // Four characters decode to at most three bytes, so a buffer as long as the text has room
    // enough: 8 characters give up to 6 bytes, and the resize below cuts off the rest.
    std::string raw(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), text.data(), text.size(), "\n\r ",
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        throw ApiError{400, "replay is not base64"};
    }
    raw.resize(length);
    return raw;
}

} // namespace

// State of one request, living on the stack of route's wrapper. The references belong to httplib
// and must not be kept past the handler. The account is filled in by the wrapper when the route
// needs a token, or by getLeaderboard itself; the body is parsed only for routes that ask for one.
struct Api::Call {
    const httplib::Request& request;
    httplib::Response& response;
    std::string account;
    json body;

    void reply(int status, const json& value)
    {
        response.status = status;
        response.set_content(value.dump(), "application/json");
    }
};

// A rank is 1 + the players in the score buckets above (from the counts the
// server caches for a second) + those above the score in its own bucket,
// counted here. Written into each statement, where the planner sees it whole.
namespace {
// Gives two select columns, the bucket and the count of better players within it, so callers read
// two indexes. With a bucket width of 100, a score of 1234 in bucket 12 counts the entries above
// 1234 and below (12 + 1) * 100 = 1300. Both arguments are pasted in as SQL, so pass column names
// or placeholders, not values from a request.
std::string bucketAndWithin(const std::string& score, const std::string& board)
{
    return "bucket_of(" + board + ", " + score + "), (SELECT count(*) FROM board_scores o WHERE o.board = " + board +
           " AND o.score > " + score + " AND o.score < (bucket_of(" + board + ", " + score + ") + 1) * bucket_width(" +
           board + "))";
}
} // namespace

// The limiters read m_Options, not the parameter, which has been moved from by then; m_Options
// must therefore stay declared before them. A join limit of 6 per minute becomes 0.1 a second with
// a burst of 6. In the lookup, the ordinal place ties each row to the pair that asked for it,
// since a join promises no order. The left join keeps a player without a score, with a null score,
// while a deleted account yields no row at all.
Api::Api(Pool& pool, Catalog catalog, ApiOptions options)
    : m_Pool(pool), m_Catalog(std::move(catalog)), m_Options(std::move(options)),
      m_AddressLimiter(m_Options.limits.addressPerSecond, m_Options.limits.addressBurst),
      m_AccountLimiter(m_Options.limits.accountPerSecond, m_Options.limits.accountBurst),
      m_JoinLimiter(m_Options.limits.joinPerMinute / 60.0, m_Options.limits.joinPerMinute),
      m_JoinFailures(m_Options.limits.joinPerMinute > 0 ? 20.0 : 0.0, 200),
      // Entries of tokens known from lately verified calls: the account's
      // row must still be there, so a deleted account is refused at once on
      // every server.
      m_Lookups(pool.conninfo(),
                "SELECT m.place, b.score, " + bucketAndWithin("b.score", "m.board") +
                    ", a.name FROM unnest($1::uuid[], $2::smallint[]) WITH ORDINALITY AS m(id, board, place) "
                    "JOIN accounts a ON a.id = m.id LEFT JOIN board_scores b ON b.board = m.board AND "
                    "b.account_id = a.id",
                LookupStatements)
{
}

// Handlers pass parameters by position and read columns by index, so a change to either must be
// made on both sides. Writes that belong together share one statement through WITH, which makes
// them all or nothing even in a nontransaction: create_account can't leave an account without its
// token. The join statement deletes the code as it reads it, so a code serves once, and one found
// expired is used up without giving a token.
Pool::Statements Api::statements()
{
    // achievement_increment adds steps only when the request id is new, else it returns what is
    // stored: 8 steps plus 5 with a total of 10 gives LEAST(13, 10) = 10 and state 2.
    // progress_lock writes the version back unchanged just to lock the row and return it, creating
    // it if needed. claim_score returns no row when the stored entry is computed, and postScore
    // relies on that. device_coins adds to the device's totals, and a null $5 leaves its settings
    // alone.
    return {
        {"auth", "SELECT account_id::text, hash FROM tokens WHERE id = $1"},
        {"create_account", "WITH a AS (INSERT INTO accounts (name) VALUES ($1) RETURNING id) "
                           "INSERT INTO tokens (account_id, hash) SELECT id, $2 FROM a RETURNING id, account_id::text"},
        {"me", "SELECT name FROM accounts WHERE id = $1"},
        {"set_name", "UPDATE accounts SET name = $2 WHERE id = $1"},
        {"delete_account", "DELETE FROM accounts WHERE id = $1"},
        {"create_join_code",
         "WITH old AS (DELETE FROM join_codes WHERE account_id = $2 OR expires_at < now()) "
         "INSERT INTO join_codes (hash, account_id, expires_at) VALUES ($1, $2, now() + interval '10 minutes') "
         "RETURNING (extract(epoch FROM expires_at) * 1000)::bigint"},
        {"join", "WITH c AS (DELETE FROM join_codes WHERE hash = $1 RETURNING account_id, expires_at) "
                 "INSERT INTO tokens (account_id, hash) SELECT account_id, $2 FROM c WHERE expires_at > now() "
                 "RETURNING id, account_id::text"},
        {"submit_result", "SELECT submit_result($1, $2, $3, $4, $5, $6, $7, $8)"},
        {"claim_score",
         "WITH c AS (INSERT INTO claimed_scores AS c (account_id, board, score) VALUES ($1, $2, $3) "
         "ON CONFLICT (account_id, board) DO UPDATE SET score = GREATEST(c.score, excluded.score)) "
         "INSERT INTO board_scores AS s (board, account_id, score, computed) VALUES ($2, $1, $3, false) "
         "ON CONFLICT (board, account_id) DO UPDATE SET score = GREATEST(s.score, excluded.score), updated_at = now() "
         "WHERE NOT s.computed RETURNING 1"},
        {"claim_only", "INSERT INTO claimed_scores AS c (account_id, board, score) VALUES ($1, $2, $3) "
                       "ON CONFLICT (account_id, board) DO UPDATE SET score = GREATEST(c.score, excluded.score)"},
        {"store_unverified",
         "INSERT INTO unverified_results AS u (account_id, stage, speed, won, stars, time_ms, score, reason) "
         "SELECT id, $2, $3, $4, $5, $6, $7, $8 FROM accounts WHERE id = $1 "
         "ON CONFLICT (account_id, stage, speed) DO UPDATE SET won = excluded.won, stars = excluded.stars, "
         "time_ms = excluded.time_ms, score = excluded.score, reason = excluded.reason, "
         "attempts = u.attempts + 1, updated_at = now() RETURNING true"},
        {"board_has_computed", "SELECT computed FROM board_scores WHERE board = $1 AND account_id = $2"},
        // Ranks are competition ranks (ties share one); the top's come from
        // rank() over the prefix, which holds every higher score.
        {"board_top", "SELECT rank() OVER (ORDER BY b.score DESC), b.account_id::text, b.score, a.name "
                      "FROM (SELECT account_id, score FROM board_scores WHERE board = $1 "
                      "ORDER BY score DESC, account_id DESC LIMIT $2) b JOIN accounts a ON a.id = b.account_id "
                      "ORDER BY b.score DESC, b.account_id DESC"},
        // The token's row and the player's own entry in one round trip; the
        // entry is used only once the token is verified.
        {"board_auth_me",
         "SELECT t.account_id::text, t.hash, b.score, " + bucketAndWithin("b.score", "$2") +
             ", a.name "
             "FROM tokens t JOIN accounts a ON a.id = t.account_id "
             "LEFT JOIN board_scores b ON b.board = $2 AND b.account_id = t.account_id WHERE t.id = $1"},
        {"board_around",
         "SELECT " + bucketAndWithin("n.score", "$1") +
             ", n.account_id::text, n.score, a.name FROM ("
             "(SELECT account_id, score FROM board_scores WHERE board = $1 AND (score, account_id) > ($3, $2::uuid) "
             "ORDER BY score, account_id LIMIT $4) UNION ALL "
             "(SELECT account_id, score FROM board_scores WHERE board = $1 AND (score, account_id) < ($3, $2::uuid) "
             "ORDER BY score DESC, account_id DESC LIMIT $4)) n JOIN accounts a ON a.id = n.account_id "
             "ORDER BY n.score DESC, n.account_id DESC"},
        {"board_counts", "SELECT bucket, sum(n)::bigint FROM board_counts WHERE board = $1 "
                         "GROUP BY bucket HAVING sum(n) > 0 ORDER BY bucket DESC"},
        {"achievements", "SELECT achievement, state, steps FROM achievements WHERE account_id = $1"},
        {"achievement_unlock",
         "INSERT INTO achievements AS a (account_id, achievement, state, steps) VALUES ($1, $2, 2, $3) "
         "ON CONFLICT (account_id, achievement) DO UPDATE SET state = 2, steps = $3 RETURNING state, steps"},
        {"achievement_reveal",
         "INSERT INTO achievements AS a (account_id, achievement, state, steps) VALUES ($1, $2, 1, 0) "
         "ON CONFLICT (account_id, achievement) DO UPDATE SET state = GREATEST(a.state, 1) RETURNING state, steps"},
        {"achievement_increment",
         "WITH fresh AS (INSERT INTO applied_requests (account_id, request_id) VALUES ($1, $2) "
         "ON CONFLICT DO NOTHING RETURNING 1), "
         "up AS (INSERT INTO achievements AS a (account_id, achievement, state, steps) "
         "SELECT $1, $3, CASE WHEN $4::int >= $5::int THEN 2 ELSE 1 END, LEAST($4::int, $5::int) FROM fresh "
         "ON CONFLICT (account_id, achievement) DO UPDATE SET steps = LEAST(a.steps + excluded.steps, $5::int), "
         "state = CASE WHEN a.state = 2 OR a.steps + excluded.steps >= $5::int THEN 2 ELSE GREATEST(a.state, 1) END "
         "RETURNING state, steps) "
         "SELECT state, steps FROM up UNION ALL SELECT state, steps FROM achievements "
         "WHERE account_id = $1 AND achievement = $3 AND NOT EXISTS (SELECT 1 FROM up)"},
        {"progress_get", "SELECT \"values\"::text, version FROM progress WHERE account_id = $1"},
        {"coins", "SELECT GREATEST(0, coalesce(sum(earned) - sum(spent), 0)) FROM device_coins WHERE account_id = $1"},
        {"settings_get", "SELECT settings::text FROM device_coins WHERE account_id = $1 AND device_id = $2"},
        {"request_fresh", "INSERT INTO applied_requests (account_id, request_id) VALUES ($1, $2) "
                          "ON CONFLICT DO NOTHING RETURNING 1"},
        {"progress_lock",
         "INSERT INTO progress AS p (account_id, \"values\", version) VALUES ($1, '{}', 0) "
         "ON CONFLICT (account_id) DO UPDATE SET version = p.version RETURNING \"values\"::text, version"},
        {"progress_put", "UPDATE progress SET \"values\" = $2::jsonb, version = version + 1 WHERE account_id = $1 "
                         "RETURNING version"},
        {"device_coins",
         "INSERT INTO device_coins AS d (account_id, device_id, earned, spent, settings) "
         "VALUES ($1, $2, $3, $4, coalesce($5::jsonb, '{}')) ON CONFLICT (account_id, device_id) DO UPDATE SET "
         "earned = d.earned + excluded.earned, spent = d.spent + excluded.spent, "
         "settings = coalesce($5::jsonb, d.settings)"},
        {"events",
         "WITH ev AS (SELECT * FROM jsonb_to_recordset($2::jsonb) AS e(name text, params jsonb, t bigint, v float8)), "
         "ins AS (INSERT INTO events (account_id, name, params, event_time) "
         "SELECT $1, name, params, to_timestamp(t / 1000.0) FROM ev), "
         "roll AS (INSERT INTO event_daily AS d (day, name, n, total) "
         "SELECT (to_timestamp(t / 1000.0) AT TIME ZONE 'UTC')::date, name, count(*), sum(v) FROM ev GROUP BY 1, 2 "
         "ON CONFLICT (day, name) DO UPDATE SET n = d.n + excluded.n, total = d.total + excluded.total), "
         "seen AS (INSERT INTO daily_players (day, account_id) VALUES ((now() AT TIME ZONE 'UTC')::date, $1) "
         "ON CONFLICT DO NOTHING) SELECT count(*) FROM ev"},
    };
}

namespace {

// The hash is that of the secret sent with this request, still unproven until verifyToken or
// cachedAccount has compared it.
struct TokenParts {
    int64_t id = 0;
    std::string hash;
};

// A token is "<token id>.<secret>": the id finds the row, the secret's hash
// is compared in constant time.
TokenParts parseToken(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // A missing or shorter header compares unequal here rather than throwing, so it gets the same
    // 401. The prefix is matched with its case and its one space.
    if (header.compare(0, prefix.size(), prefix) != 0) {
        throw ApiError{401, "missing token"};
    }
    const std::string token = header.substr(prefix.size());
    const auto dot = token.find('.');
    // At most 18 digits may stand before the dot, so the largest id, 999999999999999999, stays
    // below the int64_t limit and the loop below can't overflow. The dot and the secret together
    // may take 100 characters, which bounds the text to be hashed.
    if (dot == std::string::npos || dot == 0 || dot > 18 || token.size() - dot > 100) {
        throw ApiError{401, "bad token"};
    }
    TokenParts parts;
    for (std::size_t i = 0; i < dot; ++i) {
        if (token[i] < '0' || token[i] > '9') {
            throw ApiError{401, "bad token"};
        }
        parts.id = parts.id * 10 + (token[i] - '0');
    }
    // The first dot splits the token, so any later dot belongs to the secret.
    parts.hash = sha256Hex(token.substr(dot + 1));
    return parts;
}

// Column 0 the account id, column 1 the stored hash, of a row found by token id.
std::string verifyToken(const TokenParts& parts, const pqxx::result& row)
{
    // The same work whether or not the id exists.
    const std::string stored = row.empty() ? std::string(parts.hash.size(), '0') : row[0][1].as<std::string>();
    // The comparison stands first because || would otherwise skip it for an unknown id. Both cases
    // give the same answer, so a caller can't learn which ids exist.
    if (!constantTimeEqual(stored, parts.hash) || row.empty()) {
        throw ApiError{401, "bad token"};
    }
    return row[0][0].as<std::string>();
}

} // namespace

// The header is parsed before a connection is taken, so a malformed token costs the database
// nothing. The lease ends with this function, before the handler acquires its own, so a request
// does not hold two connections at once.
std::string Api::authenticate(const httplib::Request& request)
{
    const TokenParts parts = parseToken(request);
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    return verifyToken(parts, query.exec_prepared("auth", parts.id));
}

// Wraps the handler so that token, account limit, body and handler come in that order, each able
// to end the request by throwing. The lambda keeps this, so the Api must outlive the server. A
// method other than GET, POST or PUT is registered as DELETE.
void Api::route(httplib::Server& http, const char* method, const std::string& pattern, Handler handler, bool needsToken,
                bool needsBody)
{
    auto run = [this, handler, needsToken, needsBody](const httplib::Request& request, httplib::Response& response) {
        Call call{request, response, {}, {}};
        try {
            if (needsToken) {
                call.account = authenticate(request);
                t_Account = call.account;
                // Limited after authentication, as the account is not known before; the address
                // limit in the pre-routing hook covers the calls that fail it.
                if (!m_AccountLimiter.allow(call.account)) {
                    throw ApiError{429, "too many requests"};
                }
            }
            if (needsBody) {
                // The false argument makes the parser return a discarded value instead of
                // throwing, which gives a 400 rather than a 500. An empty body counts as an empty
                // object, so calls without fields, such as revealing an achievement, need not send
                // one.
                call.body = request.body.empty() ? json::object() : json::parse(request.body, nullptr, false);
                if (call.body.is_discarded() || !call.body.is_object()) {
                    throw ApiError{400, "body must be a JSON object"};
                }
            }
            (this->*handler)(call);
        } catch (const ApiError& error) {
            call.reply(error.status, {{"error", error.reason}});
        } catch (const DatabaseUnavailable& error) {
            std::fprintf(stderr, "database unavailable: %s\n", error.what());
            call.reply(503, {{"error", "database unavailable"}});
        } catch (const pqxx::broken_connection& error) {
            // The detail goes to stderr and the client gets a fixed text. This clause must stay
            // before the one for std::exception, from which pqxx's error derives, or a lost
            // connection would be answered with 500 in place of 503.
            std::fprintf(stderr, "database connection lost: %s\n", error.what());
            call.reply(503, {{"error", "database unavailable"}});
        } catch (const std::exception& error) {
            std::fprintf(stderr, "internal error: %s\n", error.what());
            call.reply(500, {{"error", "internal error"}});
        }
    };
    const std::string m = method;
    if (m == "GET") {
        http.Get(pattern, run);
    } else if (m == "POST") {
        http.Post(pattern, run);
    } else if (m == "PUT") {
        http.Put(pattern, run);
    } else {
        http.Delete(pattern, run);
    }
}

// Sets the body limit, the hooks and the routes. For each request httplib runs the pre-routing
// hook, then the matching route, then the error handler for statuses from 400 up, and the logger
// last.
void Api::install(httplib::Server& http)
{
    http.set_payload_max_length(m_Options.limits.maxBodyBytes);
    http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        // httplib handles a request on one worker thread from this hook to the logger, which is
        // what lets thread-local values carry the start time and the account.
        t_Start = std::chrono::steady_clock::now();
        t_Account.clear();
        const std::string origin = request.get_header_value("Origin");
        if (!origin.empty()) {
            bool allowed = false;
            for (const auto& entry : m_Options.allowedOrigins) {
                allowed = allowed || entry == "*" || entry == origin;
            }
            if (allowed) {
                // The caller's origin is echoed even when the list holds "*", so the reply depends
                // on the request; Vary tells caches to keep replies for different origins apart.
                response.set_header("Access-Control-Allow-Origin", origin);
                response.set_header("Vary", "Origin");
                response.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
                response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
                response.set_header("Access-Control-Max-Age", "600");
            }
            // Browsers send this preflight on their own, without the token, so it is answered here
            // and not routed. Standing before the limiter, it takes nothing from the address's
            // allowance. Other requests from an origin not on the list go on without the headers,
            // and the browser then keeps the reply from the page.
            if (request.method == "OPTIONS") {
                response.status = allowed ? 204 : 403;
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // Comes before routing, so a refused call costs no token check or database work. Returning
        // Handled skips the routes, and the health check is limited here as well.
        if (!m_AddressLimiter.allow(request.remote_addr)) {
            response.status = 429;
            response.set_content(R"({"error":"too many requests"})", "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Handlers that failed have already written their JSON error, which must not be replaced.
        // An empty body means httplib itself refused the request, for example because no route
        // matched.
        if (response.body.empty()) {
            const char* reason = response.status == 404   ? "unknown"
                                 : response.status == 413 ? "body too large"
                                 : response.status == 405 ? "method not allowed"
                                                          : "bad request";
            response.set_content(json{{"error", reason}}.dump(), "application/json");
        }
    });
    // One line per request: never the body, the query or a header, where secrets travel.
    http.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t_Start).count();
        // The text of the time is rebuilt once a second for each thread and reused in between. The
        // start value of -1 makes a thread's first line fill it.
        thread_local std::time_t stamped = -1;
        thread_local char stamp[32];
        if (const std::time_t now = std::time(nullptr); now != stamped) {
            std::tm utc{};
            gmtime_r(&now, &utc);
            std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
            stamped = now;
        }
        // Put together by hand: the formatting functions cost as much as the rest of the line.
        thread_local std::string line;
        // Clearing keeps the memory of earlier lines, so a busy thread seldom has to allocate.
        line.clear();
        const auto number = [](std::string& out, long long value) {
            // The longest 64-bit value takes 19 digits and a sign, so 24 characters suffice and
            // the error code of to_chars need not be looked at.
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            out.append(digits, end);
        };
        line.append(stamp).append(" ").append(request.remote_addr).append(" ");
        // The client chooses both texts, so they are cut to 16 and 200 bytes to keep a line short.
        line.append(request.method, 0, 16).append(" ").append(request.path, 0, 200).append(" ");
        number(line, response.status);
        line += ' ';
        number(line, static_cast<long long>(micros));
        line.append("us ").append(t_Account.empty() ? std::string_view("-") : std::string_view(t_Account));
        line += '\n';
        // The finished line, newline included, is handed over in a single call instead of piece by
        // piece.
        m_Log.write(line.data(), line.size());
    });

    // Routes are tried in order: the most frequent call first.
    route(http, "GET", R"(/v1/leaderboards/([A-Za-z0-9_\-]{1,64}))", &Api::getLeaderboard, false, false);
    // Registered without route, so it answers with no token and no database connection: it shows
    // that the server responds, not that the database does.
    http.Get("/healthz",
             [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    // The two flags are needsToken and needsBody. Creating an account and joining go without a
    // token because the caller has none yet; the leaderboard and the report do their own checks.
    route(http, "POST", "/v1/accounts", &Api::createAccount, false, false);
    route(http, "GET", "/v1/me", &Api::getMe, true, false);
    route(http, "PUT", "/v1/me/name", &Api::putName, true, true);
    route(http, "DELETE", "/v1/me", &Api::deleteMe, true, false);
    route(http, "POST", "/v1/join-codes", &Api::createJoinCode, true, false);
    route(http, "POST", "/v1/join", &Api::join, false, true);
    route(http, "POST", "/v1/results", &Api::postResult, true, true);
    route(http, "POST", "/v1/scores", &Api::postScore, true, true);
    route(http, "GET", "/v1/achievements", &Api::getAchievements, true, false);
    // The pattern admits these three actions and no others, which is why changeAchievement can
    // treat whatever is not unlock or reveal as increment.
    route(http, "POST", R"(/v1/achievements/([A-Za-z0-9_\-]{1,64})/(unlock|reveal|increment))", &Api::changeAchievement,
          true, true);
    route(http, "GET", "/v1/progress", &Api::getProgress, true, false);
    route(http, "PUT", "/v1/progress", &Api::putProgress, true, true);
    route(http, "POST", "/v1/events", &Api::postEvents, true, true);
    route(http, "GET", "/report", &Api::getReport, false, false);
}

// The secret leaves the server in this reply alone. The database gets its hash, so a lost token
// can't be read back; another device gets one of its own through a join code.
void Api::createAccount(Call& call)
{
    const std::string secret = randomSecret(32);
    const std::string name = "Player " + randomJoinCode().substr(0, 4);
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    const pqxx::result row = query.exec_prepared("create_account", name, sha256Hex(secret));
    // Column 0 is the token's id and column 1 the account's. An id of 42 gives "42." followed by
    // the secret, the form parseToken takes apart.
    call.reply(201,
               {{"accountId", row[0][1].as<std::string>()}, {"token", row[0][0].as<std::string>() + "." + secret}});
}

void Api::getMe(Call& call)
{
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    const pqxx::result row = query.exec_prepared("me", call.account);
    // The token was checked in an earlier statement, so the account may have been deleted since.
    // The answer is then the same as for a token that no longer exists.
    if (row.empty()) {
        throw ApiError{401, "bad token"};
    }
    call.reply(200, {{"accountId", call.account}, {"name", row[0][0].as<std::string>()}});
}

void Api::putName(Call& call)
{
    // 200 bytes is a coarse first limit; checkDisplayName decides the rest, and any text it
    // returns is sent to the client as the reason.
    const std::string name = stringField(call.body, "name", 200);
    const std::string problem = checkDisplayName(name);
    if (!problem.empty()) {
        throw ApiError{400, problem};
    }
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    query.exec_prepared("set_name", call.account, name);
    call.reply(200, {{"name", name}});
}

// The row goes first and the cached tokens after it, so a reader in between can't verify the token
// against the database once the cache is cleared. A token still remembered by another server is
// refused by the account check in the batched lookup.
void Api::deleteMe(Call& call)
{
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    query.exec_prepared("delete_account", call.account);
    forgetAccount(call.account);
    call.response.status = 204;
}

// Stores just the hash of the code, so the plain code exists only in this reply. The same
// statement drops the account's earlier codes, so a new code replaces the old one, and it clears
// expired codes of other accounts too. The expiry is sent in milliseconds since the epoch.
void Api::createJoinCode(Call& call)
{
    const std::string code = randomJoinCode();
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    const pqxx::result row = query.exec_prepared("create_join_code", sha256Hex(code), call.account);
    call.reply(201, {{"code", code}, {"expiresAt", row[0][0].as<int64_t>()}});
}

void Api::join(Call& call)
{
    // Two limits apply: one for the caller's address and one budget of failures under the key "*",
    // shared by all callers. The cost of 0.0 looks at that budget without drawing on it; the
    // failing paths below do the drawing, so successful joins leave it untouched while guesses
    // spread over many addresses still add up.
    if (!m_JoinLimiter.allow(call.request.remote_addr) || !m_JoinFailures.allow("*", 0.0)) {
        throw ApiError{429, "too many attempts"};
    }
    const std::string code = normaliseJoinCode(stringField(call.body, "code", 32));
    if (code.empty()) {
        m_JoinFailures.allow("*");
        throw ApiError{404, "unknown or expired code"};
    }
    // Made before the code is known to be good, because the statement that uses up the code also
    // stores this secret's hash.
    const std::string secret = randomSecret(32);
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    const pqxx::result row = query.exec_prepared("join", sha256Hex(code), sha256Hex(secret));
    // An unknown code and an expired one look the same here and get the same answer as a malformed
    // one.
    if (row.empty()) {
        m_JoinFailures.allow("*");
        throw ApiError{404, "unknown or expired code"};
    }
    call.reply(200,
               {{"accountId", row[0][1].as<std::string>()}, {"token", row[0][0].as<std::string>() + "." + secret}});
}

// Checks the fields, then lets the verifier replay the run if it can, and finally stores the
// result either as counted or as unverified with a reason. The coins are used for comparing with
// the replay and are not stored here.
void Api::postResult(Call& call)
{
    const auto& body = call.body;
    const int stage = static_cast<int>(integerField(body, "stage", FirstStage, LastStage));
    const int speed = speedCode(stringField(body, "speed", 8));
    const bool won = boolField(body, "won");
    const int stars = static_cast<int>(integerField(body, "stars", 0, MaxStars));
    const int coins = static_cast<int>(integerField(body, "coins", 0, MaxCoinsPerUpload));
    const int64_t timeMs = integerField(body, "timeMs", 0, MaxTimeMs);
    const int64_t score = integerField(body, "score", 0, MaxScore);
    const std::string replay = stringField(body, "replay", m_Options.limits.maxBodyBytes, false);
    // A claim such as 2 stars with won false contradicts itself and is refused before any replay
    // is decoded.
    if (stars > 0 && !won) {
        throw ApiError{400, "stars need a win"};
    }

    bool verified = false;
    // Moves along with the checks, so it names the step at which proof failed: no replay sent, no
    // verifier set, a bad replay, or one that shows something else. It is stored when the result
    // does not count.
    const char* reason = "no replay";
    if (!replay.empty()) {
        reason = "no verifier";
        if (m_Verifier) {
            const std::string bytes = decodeBase64(replay);
            std::optional<VerifiedRun> run;
            try {
                // The span only views bytes, which stays alive until the verifier has returned.
                run =
                    m_Verifier(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            } catch (const VerifierBusy&) {
                // Nothing has been stored yet, so the client can send the same result again later.
                throw ApiError{429, "the replay verifier is busy, try again later"};
            }
            // All seven values must agree. A replay that shows a score of 500 does not verify a
            // claim of 900, nor one of 400. An empty run gives false without being read.
            verified = run && run->stage == stage && run->speed == speed && run->won == won && run->stars == stars &&
                       run->coins == coins && run->timeMs == timeMs && run->score == score;
            reason = !run ? "bad replay" : verified ? "" : "replay proves another result";
        }
    }
    // A replay that proves something else is a false claim, even where unverified results are accepted.
    const bool counted = verified || (m_Options.acceptUnverified && (replay.empty() || !m_Verifier));
    // Taken only now, so a long verification does not keep a database connection from other
    // requests.
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    const pqxx::result stored =
        counted ? query.exec_prepared("submit_result", call.account, stage, speed, won, stars, timeMs, score, verified)
                : query.exec_prepared("store_unverified", call.account, stage, speed, won, stars, timeMs, score,
                                      std::string(reason));
    // store_unverified selects from accounts, so a deleted account gives no row; submit_result
    // reports the same case by returning false.
    if (stored.empty() || (counted && !stored[0][0].as<bool>())) {
        throw ApiError{401, "the account is gone"};
    }
    call.reply(200, {{"verified", verified}, {"counted", counted}});
}

void Api::postScore(Call& call)
{
    const std::string id = stringField(call.body, "leaderboardId", 64);
    const auto board = m_Catalog.boardIndex(id);
    if (!board) {
        throw ApiError{404, "unknown leaderboard"};
    }
    // The star total is bounded by the product: with a FinalStoryStage of 10 and MaxStars of 3 it
    // would be 10 * 3 * 3 = 90. The remaining boards share the limit of one day in milliseconds.
    const int64_t high = *board == BoardTotalStars ? int64_t{FinalStoryStage} * 3 * MaxStars : MaxTimeMs;
    const int64_t score = integerField(call.body, "score", 0, high);
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    if (!m_Options.acceptUnverified) {
        // Nothing proves a claimed score: kept, never ranked.
        query.exec_prepared("claim_only", call.account, *board, score);
        call.reply(200, {{"counted", false}});
        return;
    }
    // The statement keeps the greater of the stored and the claimed score, so a lower claim
    // changes no score but still returns a row and is reported as counted.
    const pqxx::result changed = query.exec_prepared("claim_score", call.account, *board, score);
    bool counted = !changed.empty();
    if (!counted) {
        // No row came back, so the entry was not open to claims. This second look reads its
        // computed flag, and a computed entry, which a claim may not overwrite, is reported as not
        // counted.
        const pqxx::result row = query.exec_prepared("board_has_computed", *board, call.account);
        counted = !row.empty() && !row[0][0].as<bool>();
    }
    call.reply(200, {{"counted", counted}});
}

// Registered without needsToken so that the token check and the player's own entry can share one
// round trip. A token verified lately goes through the batched lookup, others through
// board_auth_me; after that come the account limit, the shared top, the player's rank and the
// neighbours. The reply is assembled as text at the end.
void Api::getLeaderboard(Call& call)
{
    const TokenParts token = parseToken(call.request);
    const std::string id = call.request.matches[1];
    const auto board = m_Catalog.boardIndex(id);
    if (!board) {
        throw ApiError{404, "unknown leaderboard"};
    }
    // An absent parameter gives the fallback. At most four digits are let through, so stoi can't
    // overflow, and a value over the limit is lowered rather than refused: top=500 is read as 100.
    // Zero is allowed, and around=0 leaves the neighbours out.
    auto number = [&](const char* key, int fallback, int high) {
        if (!call.request.has_param(key)) {
            return fallback;
        }
        const std::string text = call.request.get_param_value(key);
        if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) {
            throw ApiError{400, std::string(key) + " must be a small number"};
        }
        return std::min(std::stoi(text), high);
    };
    const int top = number("top", 10, 100);
    const int around = number("around", 2, 25);

    // A connection only for what the batched lookup does not answer.
    std::optional<Pool::Lease> connection;
    // Declared after the lease so that it is destroyed first: the transaction must end before its
    // connection goes back to the pool.
    std::optional<pqxx::nontransaction> transaction;
    // Acquires on first use, and later calls share the same transaction. With a remembered token,
    // fresh caches and around=0 it is not called at all.
    const auto query = [&]() -> pqxx::nontransaction& {
        if (!transaction) {
            connection.emplace(m_Pool.acquire(PoolWait));
            transaction.emplace(**connection);
        }
        return *transaction;
    };
    BoardEntry me;
    // An empty string means the token is not remembered, not that it is wrong, so the database is
    // asked next.
    call.account = cachedAccount(token.id, token.hash);
    if (!call.account.empty()) {
        std::optional<BoardEntry> found = m_Lookups.find(call.account, *board);
        // The lookup joins the accounts table, so no entry means the account is gone. Forgetting
        // it drops its remaining tokens from the cache as well.
        if (!found) {
            forgetAccount(call.account);
            throw ApiError{401, "bad token"};
        }
        me = std::move(*found);
    } else {
        // Columns: account, token hash, score, bucket, better players inside the bucket, name.
        const pqxx::result row = query().exec_prepared("board_auth_me", token.id, *board);
        // Verification must come before anything else from the row is used, and before the token
        // is remembered, because the query finds the row by id alone.
        call.account = verifyToken(token, row);
        rememberToken(token.id, token.hash, call.account);
        // The left join gives null for a player with no score on this board. The score then stays
        // unset, and the reply has a null "me" and an empty "around".
        if (!row[0][2].is_null()) {
            me.score = row[0][2].as<int64_t>();
            me.bucket = row[0][3].as<int64_t>();
            me.betterInBucket = row[0][4].as<int64_t>();
        }
        me.name = row[0][5].as<std::string>();
    }
    // The wrapper does this for routes with needsToken; here it has to be done by hand, or the log
    // would show no account and the account limit would not hold.
    t_Account = call.account;
    if (!m_AccountLimiter.allow(call.account)) {
        throw ApiError{429, "too many requests"};
    }
    // The lambda runs only when the cached text is missing or a second old, so most readers skip
    // this query.
    const auto topText = cachedTop(*board, top, [&] {
        json list = json::array();
        for (const auto& row : query().exec_prepared("board_top", *board, top)) {
            list.push_back({{"rank", row[0].as<int64_t>()},
                            {"accountId", row[1].as<std::string>()},
                            {"score", row[2].as<int64_t>()},
                            {"name", row[3].as<std::string>()}});
        }
        return list;
    });
    // Reads the two columns of bucketAndWithin. With 40 players in the buckets above and 2 better
    // ones within the bucket the rank is 1 + 40 + 2 = 43. Equal scores get equal counts and so
    // share a rank.
    const auto rankOf = [&](const pqxx::row& row) {
        return 1 + playersAbove(query, *board, row[0].as<int64_t>()) + row[1].as<int64_t>();
    };
    json mine = nullptr;
    json ordered = json::array();
    if (me.score) {
        const int64_t score = *me.score;
        // The part from the buckets above may be up to about a second old, while the part within
        // the bucket was counted by the statement that read the score.
        const int64_t rank = 1 + playersAbove(query, *board, me.bucket) + me.betterInBucket;
        mine = {{"rank", rank}, {"score", score}};
        if (around > 0) {
            json list = json::array();
            // Gives up to that many entries on each side, best first. Its comparisons are strict,
            // so the player's own row is not among them and is put in below.
            for (const auto& row : query().exec_prepared("board_around", *board, call.account, score, around)) {
                list.push_back(json{{"rank", rankOf(row)},
                                    {"accountId", row[2].as<std::string>()},
                                    {"score", row[3].as<int64_t>()},
                                    {"name", row[4].as<std::string>()}});
            }
            // The player's own entry sits in the middle of its neighbours.
            bool placed = false;
            const json self{{"rank", rank}, {"accountId", call.account}, {"score", score}, {"name", me.name}};
            // Follows the statement's order, score and then account id, both descending. Among 70,
            // 50 with a greater id, and 30, an own score of 50 lands just before the 30. Ids are
            // compared as text, which for lower-case UUIDs of fixed form matches the database's
            // order.
            for (const auto& entry : list) {
                if (!placed && entry["score"].get<int64_t>() < score) {
                    ordered.push_back(self);
                    placed = true;
                }
                if (!placed && entry["score"].get<int64_t>() == score && entry["accountId"] < call.account) {
                    ordered.push_back(self);
                    placed = true;
                }
                ordered.push_back(entry);
            }
            // Reached when all neighbours rank ahead, or when there are none.
            if (!placed) {
                ordered.push_back(self);
            }
        }
    }
    // The shared top goes in as text, not copied as a tree for every reader;
    // the id is one of the catalogue's, which need no escaping.
    std::string text;
    text.reserve(topText->size() + 256);
    text += R"({"around":)";
    text += ordered.empty() ? std::string("[]") : ordered.dump();
    text += R"(,"leaderboardId":")";
    text += id;
    text += R"(","me":)";
    if (mine.is_null()) {
        text += "null";
    } else {
        // Two integers need no escaping, so they are written straight into the text.
        text += R"({"rank":)" + std::to_string(mine["rank"].get<int64_t>()) + R"(,"score":)" +
                std::to_string(mine["score"].get<int64_t>()) + '}';
    }
    text += R"(,"top":)";
    text += *topText;
    text += '}';
    call.response.status = 200;
    call.response.set_content(std::move(text), "application/json");
}

// Counts the players in better buckets from a list cached for a second per board. The query
// argument is the caller's function, not a transaction, so a cache hit takes no connection.
template <class Query> int64_t Api::playersAbove(Query& query, int board, int64_t bucket)
{
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<const Counts> counts;
    {
        std::lock_guard lock(m_TopMutex);
        auto& cached = m_Counts[board];
        if (cached.second != nullptr && now - cached.first < std::chrono::seconds(1)) {
            // Copying the pointer under the lock keeps this list alive even if another thread puts
            // a newer one in its place while it is being searched.
            counts = cached.second;
        }
    }
    if (counts == nullptr) {
        // Loaded without holding the mutex, so a slow query does not block readers of other
        // boards. Several threads may load at the same time; the last to finish is kept.
        auto fresh = std::make_shared<Counts>();
        int64_t sum = 0;
        const pqxx::result rows = query().exec_prepared("board_counts", board);
        for (const auto& row : rows) {
            // Rows come best bucket first, so the sum runs downwards: buckets 9, 8 and 6 with 3, 5
            // and 2 players are stored as 3, 8 and 10.
            sum += row[1].as<int64_t>();
            fresh->emplace_back(row[0].as<int64_t>(), sum);
        }
        counts = fresh;
        std::lock_guard lock(m_TopMutex);
        m_Counts[board] = {now, counts};
    }
    // Buckets best first, each with the players in it and every better one.
    const auto above = std::partition_point(counts->begin(), counts->end(),
                                            [bucket](const auto& entry) { return entry.first > bucket; });
    // The entry before the found place holds the total of all better buckets. In the example
    // above, bucket 8 gives 3, the missing bucket 7 gives 8 and bucket 9 gives 0.
    return above == counts->begin() ? 0 : std::prev(above)->second;
}

template <class Load> std::shared_ptr<const std::string> Api::cachedTop(int board, int top, Load load)
{
    // Every player asks for the same top: one query a second serves them all.
    const auto now = std::chrono::steady_clock::now();
    // A top is at most 100, so multiplying by 1000 keeps boards apart: board 2 with a top of 10
    // has the key 2010. Raising that limit to 1000 would let keys collide.
    const int key = board * 1000 + top;
    {
        std::lock_guard lock(m_TopMutex);
        const auto it = m_TopCache.find(key);
        if (it != m_TopCache.end() && now - it->second.first < std::chrono::seconds(1)) {
            return it->second.second;
        }
    }
    // The load runs outside the mutex, and nothing is cached if it throws. Storing the dumped text
    // saves later readers from building the JSON again; it is const because requests share it.
    auto fresh = std::make_shared<const std::string>(load().dump());
    std::lock_guard lock(m_TopMutex);
    m_TopCache[key] = {now, fresh};
    return fresh;
}

// A token's id and hash never change, and tokens go only with their account,
// so a token verified lately needs no second look while its account exists;
// the reads that use this check that in the same statement.
std::string Api::cachedAccount(int64_t tokenId, const std::string& hash)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_TokenMutex);
    const auto it = m_Tokens.find(tokenId);
    // The secret's hash is compared here just as it is for a database row, so knowing a token's id
    // is not enough to get its account.
    if (it == m_Tokens.end() || it->second.until < now || !constantTimeEqual(it->second.hash, hash)) {
        return {};
    }
    return it->second.account;
}

// An entry lasts 60 seconds from the database check and is not extended by use, so a token in
// steady use is checked in full again each minute.
void Api::rememberToken(int64_t tokenId, const std::string& hash, const std::string& account)
{
    constexpr std::size_t MaxTokens = 200000;
    constexpr auto Keep = std::chrono::seconds(60);
    std::lock_guard lock(m_TokenMutex);
    // A full cache is emptied at once rather than sorted by age. That bounds the memory, and the
    // price is one fuller query per token afterwards.
    if (m_Tokens.size() >= MaxTokens) {
        m_Tokens.clear();
    }
    m_Tokens[tokenId] = {hash, account, std::chrono::steady_clock::now() + Keep};
}

void Api::forgetAccount(const std::string& account)
{
    std::lock_guard lock(m_TokenMutex);
    // The map is keyed by token and an account may have one per device, so the whole map is
    // searched.
    std::erase_if(m_Tokens, [&account](const auto& entry) { return entry.second.account == account; });
}

void Api::getAchievements(Call& call)
{
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    const pqxx::result rows = query.exec_prepared("achievements", call.account);
    // The number stored in the database is a position in the catalogue's list, so entries must
    // keep their places there. A state of -1 marks an achievement with no row, which differs from
    // a stored 0.
    std::vector<std::pair<int, int>> stored(m_Catalog.achievements.size(), {-1, 0});
    for (const auto& row : rows) {
        const int index = row[0].as<int>();
        // Rows that point outside the catalogue are passed over instead of failing the whole list.
        if (index >= 0 && index < static_cast<int>(stored.size())) {
            stored[static_cast<std::size_t>(index)] = {row[1].as<int>(), row[2].as<int>()};
        }
    }
    json list = json::array();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto& achievement = m_Catalog.achievements[i];
        // Without a row, three families start as hidden and the others as revealed; a stored state
        // wins over both.
        const int state = stored[i].first >= 0 ? stored[i].first : (startsHidden(achievement.family) ? 0 : 1);
        list.push_back({{"id", achievement.id},
                        {"state", stateName(state)},
                        {"steps", stored[i].second},
                        {"totalSteps", achievement.totalSteps}});
    }
    call.reply(200, {{"achievements", list}});
}

void Api::changeAchievement(Call& call)
{
    const std::string id = call.request.matches[1];
    const std::string action = call.request.matches[2];
    const auto index = m_Catalog.achievementIndex(id);
    if (!index) {
        throw ApiError{404, "unknown achievement"};
    }
    const int total = m_Catalog.achievements[static_cast<std::size_t>(*index)].totalSteps;
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    pqxx::result row;
    if (action == "unlock") {
        // Unlocking passes the total as the step count, so an unlocked achievement shows full
        // progress.
        row = query.exec_prepared("achievement_unlock", call.account, *index, total);
    } else if (action == "reveal") {
        // The statement takes the greater state, so revealing does not set an unlocked achievement
        // back.
        row = query.exec_prepared("achievement_reveal", call.account, *index);
    } else {
        const int steps = static_cast<int>(integerField(call.body, "steps", 1, 1000000));
        std::string requestId = stringField(call.body, "requestId", 64, false);
        if (!requestId.empty() && !validKey(requestId, 64)) {
            throw ApiError{400, "requestId has bad characters"};
        }
        // A repeated client id is applied once, so a retry does not add its steps twice. Without
        // an id a random one makes the call count each time. The prefixes keep these ids apart
        // from each other and from the "up:" and "ev:" ids in the same table.
        requestId = requestId.empty() ? "once:" + randomSecret(16) : "inc:" + requestId;
        row = query.exec_prepared("achievement_increment", call.account, requestId, *index, steps, total);
    }
    // No row comes back when the request id was used before and this achievement has nothing
    // stored, for instance if an id was reused for another one. The reply then says revealed with
    // 0 steps.
    const int state = row.empty() ? 1 : row[0][0].as<int>();
    const int steps = row.empty() ? 0 : row[0][1].as<int>();
    call.reply(200, {{"id", id}, {"state", stateName(state)}, {"steps", steps}, {"totalSteps", total}});
}

// A player who has not uploaded gets an empty object and version 0. The coins statement is an
// aggregate and gives one row even with no devices, so its result is read without a check. An
// unknown device gets empty settings.
void Api::getProgress(Call& call)
{
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::nontransaction query(*connection);
    const pqxx::result row = query.exec_prepared("progress_get", call.account);
    json result{{"values", row.empty() ? json::object() : json::parse(row[0][0].as<std::string>())},
                {"version", row.empty() ? 0 : row[0][1].as<int64_t>()},
                {"coins", query.exec_prepared("coins", call.account)[0][0].as<int64_t>()}};
    if (call.request.has_param("deviceId")) {
        const pqxx::result settings =
            query.exec_prepared("settings_get", call.account, call.request.get_param_value("deviceId"));
        result["settings"] = settings.empty() ? json::object() : json::parse(settings[0][0].as<std::string>());
    }
    call.reply(200, result);
}

// Merges one device's values into the account's and adds its coins. Coins are sent as amounts
// since the last upload, not as totals, so applying an upload twice would count them twice;
// uploadId prevents that.
void Api::putProgress(Call& call)
{
    const auto& body = call.body;
    const std::string deviceId = stringField(body, "deviceId", 64);
    const std::string uploadId = stringField(body, "uploadId", 64);
    if (!validKey(deviceId, 64) || !validKey(uploadId, 64)) {
        throw ApiError{400, "deviceId and uploadId hold letters, digits and -_.: only"};
    }
    const int64_t earned = integerField(body, "coinsEarned", 0, MaxCoinsPerUpload);
    const int64_t spent = integerField(body, "coinsSpent", 0, MaxCoinsPerUpload);
    const auto values = body.find("values");
    if (values == body.end() || !values->is_object() || values->size() > 2000) {
        throw ApiError{400, "values must be an object of at most 2000 keys"};
    }
    // Nested values and nulls are refused here, so the merge below has just flags, numbers and
    // texts to deal with.
    for (const auto& [key, value] : values->items()) {
        if (key.empty() || key.size() > 128 || !(value.is_number() || value.is_boolean() || value.is_string()) ||
            (value.is_string() && value.get_ref<const std::string&>().size() > 1024)) {
            throw ApiError{400, "values hold numbers, flags and short texts under keys of 1-128 bytes"};
        }
    }
    std::string settings;
    // An absent or null settings field leaves this string empty, which later keeps the stored
    // settings. An empty object becomes "{}", which is not an empty string and does replace them.
    if (const auto it = body.find("settings"); it != body.end() && !it->is_null()) {
        if (!it->is_object() || it->dump().size() > 16384) {
            throw ApiError{400, "settings must be a small object"};
        }
        settings = it->dump();
    }

    auto connection = m_Pool.acquire(PoolWait);
    // A real transaction, unlike most handlers: the upload id must be recorded together with the
    // changes. If it were committed alone and a later step failed, the client's retry would be
    // skipped and the upload lost.
    pqxx::work transaction(*connection);
    // A repeated upload gets no row here, skips the merge and is answered with the current state,
    // as the first one would have been.
    if (!transaction.exec_prepared("request_fresh", call.account, "up:" + uploadId).empty()) {
        // Locks the progress row until the commit, so two devices uploading at once merge one
        // after the other and neither overwrites what the other added.
        const pqxx::result current = transaction.exec_prepared("progress_lock", call.account);
        json merged = json::parse(current[0][0].as<std::string>());
        for (const auto& [key, value] : values->items()) {
            auto it = merged.find(key);
            // The library has separate types for signed, unsigned and floating numbers, so 7 and
            // 7.5 differ in type and still have to be compared as numbers. A new key, or a real
            // change such as text to number, takes the uploaded value.
            if (it == merged.end() || it->type() != value.type()) {
                if (it == merged.end() || !(it->is_number() && value.is_number())) {
                    merged[key] = value;
                    continue;
                }
            }
            // A flag once true stays true, whichever device uploads last.
            if (value.is_boolean()) {
                *it = it->get<bool>() || value.get<bool>();
            } else if (value.is_number()) {
                // The greater number wins: a stored 7 survives an upload of 5 and gives way to
                // 7.5.
                if (value.get<double>() > it->get<double>()) {
                    *it = value;
                }
            } else {
                *it = value; // texts: the newest upload's
            }
        }
        transaction.exec_prepared("progress_put", call.account, merged.dump());
        if (settings.empty()) {
            // The null reaches the statement's coalesce, which keeps the device's present
            // settings.
            transaction.exec_prepared("device_coins", call.account, deviceId, earned, spent, nullptr);
        } else {
            transaction.exec_prepared("device_coins", call.account, deviceId, earned, spent, settings);
        }
    }
    // Read inside the transaction, so the reply shows this upload's own changes along with what
    // other devices sent before.
    const pqxx::result row = transaction.exec_prepared("progress_get", call.account);
    const int64_t coins = transaction.exec_prepared("coins", call.account)[0][0].as<int64_t>();
    // Comes before the reply, so a failed commit becomes an error and the client knows to send the
    // upload again.
    transaction.commit();
    call.reply(200, {{"values", row.empty() ? json::object() : json::parse(row[0][0].as<std::string>())},
                     {"coins", coins},
                     {"version", row.empty() ? 0 : row[0][1].as<int64_t>()}});
}

// Checks the whole batch before touching the database, so one bad event refuses all of them. The
// accepted events then go to the database as one JSON array in a single statement, which also
// updates the daily totals and the day's players.
void Api::postEvents(Call& call)
{
    const auto events = call.body.find("events");
    if (events == call.body.end() || !events->is_array() || events->empty() ||
        events->size() > static_cast<std::size_t>(m_Options.limits.maxEventsPerBatch)) {
        throw ApiError{400, "events must be a list of 1-" + std::to_string(m_Options.limits.maxEventsPerBatch)};
    }
    // Optional: without it a batch that is sent twice is also stored twice.
    const std::string batchId = stringField(call.body, "batchId", 64, false);
    if (!batchId.empty() && !validKey(batchId, 64)) {
        throw ApiError{400, "batchId has bad characters"};
    }
    const int64_t now = nowMs();
    json rows = json::array();
    for (const auto& event : *events) {
        if (!event.is_object()) {
            throw ApiError{400, "each event must be an object"};
        }
        const std::string name = stringField(event, "name", 64);
        if (!validKey(name, 64)) {
            throw ApiError{400, "event names hold letters, digits and _ only"};
        }
        const auto params = event.find("params");
        json kept = json::object();
        double value = 0;
        if (params != event.end() && !params->is_null()) {
            if (!params->is_object() || params->size() > 16) {
                throw ApiError{400, "params must be an object of at most 16 entries"};
            }
            for (const auto& [key, param] : params->items()) {
                if (!validKey(key, 64) ||
                    !(param.is_number() || (param.is_string() && param.get_ref<const std::string&>().size() <= 128))) {
                    throw ApiError{400, "params hold numbers and short texts"};
                }
                // A numeric "value" is copied out because the daily total sums it; events without
                // one add 0. The parameter itself stays among the stored params.
                if (key == "value" && param.is_number()) {
                    value = param.get<double>();
                }
            }
            kept = *params;
        }
        // Device clocks drift: times far from the server's become its own.
        int64_t time = now;
        if (const auto t = event.find("time"); t != event.end() && t->is_number_integer()) {
            const int64_t claimed = t->get<int64_t>();
            // Accepts times from 30 days back to one day ahead, both in milliseconds. An event 31
            // days old, or one with no integer time, is dated now.
            if (claimed > now - 30LL * 86400 * 1000 && claimed < now + 86400LL * 1000) {
                time = claimed;
            }
        }
        rows.push_back({{"name", name}, {"params", kept}, {"t", time}, {"v", value}});
    }
    auto connection = m_Pool.acquire(PoolWait);
    pqxx::work transaction(*connection);
    // A batch already applied is not inserted again, but its sender gets the same count as the
    // first time and can drop it.
    int64_t accepted = static_cast<int64_t>(rows.size());
    // The batch id and the events commit together, so a failure leaves the id unused and the batch
    // can be sent again.
    if (batchId.empty() || !transaction.exec_prepared("request_fresh", call.account, "ev:" + batchId).empty()) {
        accepted = transaction.exec_prepared("events", call.account, rows.dump())[0][0].as<int64_t>();
    }
    transaction.commit();
    call.reply(202, {{"accepted", accepted}});
}

void Api::getReport(Call& call)
{
    // Hashing both sides gives texts of equal length, so the comparison does not depend on how
    // long the key is. The refusal is thrown before a connection is taken.
    if (!m_Options.reportKey.empty() &&
        !constantTimeEqual(sha256Hex(call.request.get_param_value("key")), sha256Hex(m_Options.reportKey))) {
        throw ApiError{403, "the report needs its key"};
    }
    auto connection = m_Pool.acquire(PoolWait);
    // The page is HTML, so it bypasses Call::reply; errors on this route still come back as JSON
    // from the wrapper.
    call.response.set_content(renderReport(*connection), "text/html; charset=utf-8");
}

} // namespace server
