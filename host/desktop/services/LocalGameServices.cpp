#include "LocalGameServices.h"

#include "DesktopServices.h"
#include "ListNotice.h"
#include "Platform/MainThread.h"
#include "Platform/Native.h"
#include "Worker.h"
#include "engine/base/Log.h"
#include "engine/io/StoreFiles.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

namespace host {

namespace {

using Kit = GameServicesKit;

// The endless stage's record is milliseconds, shown as the game shows it.
std::string formatMillis(int64_t ms)
{
    // 83045 ms becomes "01:23.045". Minutes are not wrapped into hours, so a full hour reads
    // "60:00.000".
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

// What lives on the services' thread: the database and the worker. Shared
// with the main thread's screens, which hold it weakly; always destroyed on
// the main thread, the worker joined first.
class Core {
public:
    // Opening the database is the first task posted, ahead of the silent sign-in that
    // createGameServices() adds. The tasks after it count on finding the database open, so nothing
    // may be posted before it.
    Core(std::shared_ptr<DesktopState> state, const std::string& path, std::chrono::milliseconds signInDelay,
         Kit::AuthStartedCallback started, Kit::AuthFinishedCallback finished)
        : m_State(std::move(state)), m_SignInDelay(signInDelay), m_Started(std::move(started)),
          m_Finished(std::move(finished)), m_Worker(std::make_unique<Worker>("game services"))
    {
        m_Worker->post([this, path] { openDatabase(path); });
    }

    ~Core()
    {
        // Joined before the database it uses goes; tasks still finishing may post (and are ignored).
        m_Worker->stop();
        if (m_Db != nullptr) {
            sqlite3_close(m_Db);
        }
    }

    // Written on the worker, read on both threads. It starts false even if the database remembers
    // a sign-in; only a sign-in that ends valid sets it.
    std::atomic<bool> authorized{false};
    std::unique_ptr<ListNotice> screen; // main thread only

    Worker& worker() { return *m_Worker; }

    // --- On the worker ---
    void signIn(bool silent)
    {
        // Announced at once, while the outcome follows after the delay, so the game can show that
        // a sign-in is in progress.
        m_Started(Kit::AuthOperationSignIn);
        int32_t status = m_State->signInStatus.load();
        if (!m_State->networkUp.load()) {
            // A missing network outranks the configured result and the remembered sign-in.
            status = Kit::StatusErrorTimeout;
        } else if (silent && !rememberedSignIn()) {
            // A silent attempt succeeds only if the player signed in before and has not signed out
            // since. With an in-memory database nothing is remembered between runs, so the silent
            // attempt at start-up ends here.
            status = Kit::StatusErrorNotAuthorized;
        }
        // Posted with a delay instead of sleeping, which leaves the worker free for other tasks
        // meanwhile. The status was settled above and is not looked up again when the delay ends.
        m_Worker->post(
            [this, status] {
                if (status == Kit::StatusValid) {
                    // Set before m_Finished runs, so a callback that asks isAuthorized() already
                    // gets true.
                    authorized.store(true);
                    execute("INSERT INTO player(key, value) VALUES('signed_in', 1) "
                            "ON CONFLICT(key) DO UPDATE SET value = 1");
                }
                m_Finished(Kit::AuthOperationSignIn, status);
            },
            m_SignInDelay);
    }

    void signOut()
    {
        m_Started(Kit::AuthOperationSignOut);
        authorized.store(false);
        // Stored as 0 so that the next start's silent sign-in is refused and the player stays
        // signed out.
        execute("INSERT INTO player(key, value) VALUES('signed_in', 0) ON CONFLICT(key) DO UPDATE SET value = 0");
        m_Finished(Kit::AuthOperationSignOut, Kit::StatusValid);
    }

    void submitScore(const std::string& leaderboardId, uint64_t score)
    {
        // A score sent while signed out is dropped, not kept for a later sign-in.
        if (!authorized.load()) {
            return;
        }
        // Both leaderboards rank higher scores first.
        sqlite3_stmt* statement =
            prepare("INSERT INTO leaderboards(id, best, submissions, updated) VALUES(?1, ?2, 1, datetime('now')) "
                    "ON CONFLICT(id) DO UPDATE SET best = max(best, ?2), submissions = submissions + 1, "
                    "updated = datetime('now')");
        bindAndStep(statement, leaderboardId, static_cast<sqlite3_int64>(score));
    }

    // state: the lowest state the achievement ends in; steps added on top.
    void setAchievement(const std::string& achievementId, int32_t state, uint32_t steps)
    {
        if (!authorized.load()) {
            return;
        }
        // max() means a later reveal or increment cannot take back an unlock, which relies on the
        // unlocked constant being greater than the revealed one. Steps add up: 5 and then 3 give
        // 8.
        sqlite3_stmt* statement =
            prepare("INSERT INTO achievements(id, state, steps, updated) VALUES(?1, ?2, ?3, datetime('now')) "
                    "ON CONFLICT(id) DO UPDATE SET state = max(state, ?2), steps = steps + ?3, "
                    "updated = datetime('now')");
        if (statement != nullptr) {
            // Bound before bindAndStep(), which fills just the first two parameters and then runs
            // and finalizes the statement.
            sqlite3_bind_int(statement, 3, static_cast<int>(steps));
        }
        bindAndStep(statement, achievementId, state);
    }

    // Checks the network before the sign-in, in the same order as screenStatus(); either failure
    // comes with the hidden state.
    Kit::FetchAnswer fetch(const std::string& achievementId)
    {
        if (!m_State->networkUp.load()) {
            return {Kit::StatusErrorTimeout, Kit::AchievementStateHidden};
        }
        if (!authorized.load()) {
            return {Kit::StatusErrorNotAuthorized, Kit::AchievementStateHidden};
        }
        const std::map<std::string, int64_t> states = readTable("SELECT id, state FROM achievements");
        const auto found = states.find(achievementId);
        // An achievement without a row has not been touched yet and counts as revealed, not as an
        // error.
        return {Kit::StatusValid,
                found == states.end() ? Kit::AchievementStateRevealed : static_cast<int32_t>(found->second)};
    }

    // Statuses that keep the screen from opening, or valid.
    int32_t screenStatus() const
    {
        if (!m_State->networkUp.load()) {
            return Kit::StatusErrorTimeout;
        }
        return authorized.load() ? Kit::StatusValid : Kit::StatusErrorNotAuthorized;
    }

    // The query must yield a text key and an integer, in that order. A statement that cannot be
    // prepared gives an empty map, so to the callers a failing database looks like one without
    // entries.
    std::map<std::string, int64_t> readTable(const char* sql)
    {
        std::map<std::string, int64_t> rows;
        sqlite3_stmt* statement = prepare(sql);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // SQLite returns a null pointer for a NULL text, which a std::string cannot be built
            // from.
            rows[id != nullptr ? id : ""] = sqlite3_column_int64(statement, 1);
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    void openDatabase(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &m_Db) != SQLITE_OK) {
            engine::logAt(engine::LogLevel::Error, "local game services: cannot open [%s]: %s", path.c_str(),
                          sqlite3_errmsg(m_Db));
            sqlite3_close(m_Db);
            m_Db = nullptr;
            sqlite3_open(":memory:", &m_Db);
        }
        int code = SQLITE_OK;
        const std::string problem = createTables(&code);
        if (problem.empty() || path == ":memory:") {
            return;
        }
        if (engine::StoreFiles::kindOf(code) == engine::StoreFiles::Verdict::Kind::Unavailable) {
            keepForLater(path, problem);
        } else {
            startAfresh(path, problem);
        }
    }

    // A full disk or another program's lock says nothing about the file:
    // it stays as it is for the next start.
    void keepForLater(const std::string& path, const std::string& problem)
    {
        sqlite3_close(m_Db);
        m_Db = nullptr;
        sqlite3_open(":memory:", &m_Db);
        createTables();
        const std::string message = "The local game services' database " + path + " cannot be opened now (" + problem +
                                    "). It was left where it is; leaderboards and achievements are kept for this "
                                    "session only.";
        engine::logAt(engine::LogLevel::Error, "local game services: %s", message.c_str());
        MainThread::post([message] { showDesktopMessage("Game services", message); });
    }

    // Empty when the tables are there (or now made) and readable; code gets
    // SQLite's code of a failure.
    std::string createTables(int* code = nullptr)
    {
        static const char* const Statements[] = {
            "PRAGMA integrity_check",
            "CREATE TABLE IF NOT EXISTS player(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
            "CREATE TABLE IF NOT EXISTS leaderboards(id TEXT PRIMARY KEY, best INTEGER NOT NULL, "
            "submissions INTEGER NOT NULL, updated TEXT)",
            "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, state INTEGER NOT NULL, "
            "steps INTEGER NOT NULL, updated TEXT)",
            "SELECT key, value FROM player LIMIT 0",
            "SELECT id, best, submissions, updated FROM leaderboards LIMIT 0",
            "SELECT id, state, steps, updated FROM achievements LIMIT 0",
        };
        for (const char* sql : Statements) {
            sqlite3_stmt* statement = nullptr;
            int rc = sqlite3_prepare_v2(m_Db, sql, -1, &statement, nullptr);
            std::string verdict = "ok";
            if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                verdict = text != nullptr ? text : "";
            }
            sqlite3_finalize(statement);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                if (code != nullptr) {
                    *code = sqlite3_extended_errcode(m_Db);
                }
                return sqlite3_errmsg(m_Db);
            }
            if (verdict != "ok") {
                return verdict;
            }
        }
        return {};
    }

    // The damaged file is kept under a dated name for whoever wants to look at it.
    void startAfresh(const std::string& path, const std::string& problem)
    {
        sqlite3_close(m_Db);
        m_Db = nullptr;
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::string folder = std::filesystem::path(path).parent_path().string();
        const std::string base = folder + "/GameServices.damaged-" + stamp;
        std::string aside = base + ".sqlite";
        std::error_code ec;
        // Two damaged files in one second keep a name each.
        for (int n = 2; std::filesystem::exists(aside, ec) || std::filesystem::exists(aside + "-wal", ec); ++n) {
            aside = base + "-" + std::to_string(n) + ".sqlite";
        }
        std::filesystem::rename(path, aside, ec);
        for (const char* suffix : {"-journal", "-wal"}) {
            std::error_code ignored;
            std::filesystem::rename(path + suffix, aside + suffix, ignored);
        }
        std::string message;
        if (ec) {
            message = "The local game services' database " + path + " is damaged (" + problem +
                      ") and cannot be moved aside (" + ec.message() +
                      "): leaderboards and achievements are kept for this session only.";
            sqlite3_open(":memory:", &m_Db);
        } else {
            message = "The local game services' database was damaged (" + problem + "). It was moved to " + aside +
                      "; leaderboards and achievements start afresh.";
            sqlite3_open(path.c_str(), &m_Db);
        }
        createTables();
        engine::logAt(engine::LogLevel::Error, "local game services: %s", message.c_str());
        MainThread::post([message] { showDesktopMessage("Game services", message); });
    }

    bool rememberedSignIn()
    {
        // A missing row makes operator[] insert a 0, so a player who never signed in reads as not
        // remembered.
        return readTable("SELECT key, value FROM player WHERE key = 'signed_in'")["signed_in"] == 1;
    }

    void execute(const char* sql)
    {
        char* error = nullptr;
        if (m_Db != nullptr && sqlite3_exec(m_Db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            engine::log("local game services: %s", error != nullptr ? error : "error");
        }
        // SQLite allocates the error text and leaves it to the caller; freeing a null pointer does
        // nothing.
        sqlite3_free(error);
    }

    // The caller owns the returned statement and must finalize it, directly or through
    // bindAndStep(). Null means the reason has already been logged.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (m_Db == nullptr || sqlite3_prepare_v2(m_Db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            engine::log("local game services: %s", m_Db != nullptr ? sqlite3_errmsg(m_Db) : "no database");
            return nullptr;
        }
        return statement;
    }

    // Takes over the statement and finalizes it whether or not the step succeeds. Parameter 1 is
    // the id and 2 the value, so the SQL passed to prepare() must number them that way.
    void bindAndStep(sqlite3_stmt* statement, const std::string& id, sqlite3_int64 value)
    {
        if (statement == nullptr) {
            return;
        }
        // SQLITE_TRANSIENT has SQLite make its own copy of the text.
        sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 2, value);
        if (sqlite3_step(statement) != SQLITE_DONE) {
            engine::log("local game services: %s", sqlite3_errmsg(m_Db));
        }
        sqlite3_finalize(statement);
    }

    std::shared_ptr<DesktopState> m_State;
    std::chrono::milliseconds m_SignInDelay;
    Kit::AuthStartedCallback m_Started;
    Kit::AuthFinishedCallback m_Finished;
    // Used by tasks on the worker; the destructor touches it only after that worker has stopped.
    sqlite3* m_Db = nullptr;
    std::unique_ptr<Worker> m_Worker;
};

class LocalGameServices : public Kit::Services {
public:
    explicit LocalGameServices(std::shared_ptr<Core> core) : m_Core(std::move(core)) {}

    ~LocalGameServices() override
    {
        // Closes the list directly and not through ListNotice::finish(), so its callback gets no
        // status.
        if (m_Core->screen) {
            m_Core->screen->close();
        }
    }

    // Stays false after startAuthorizationUI() until the sign-in delay has passed and the result
    // is valid.
    bool isAuthorized() override { return m_Core->authorized.load(); }

    void startAuthorizationUI() override
    {
        // Not silent, so no remembered sign-in is required.
        m_Core->worker().post([core = m_Core.get()] { core->signIn(false); });
    }

    void signOut() override
    {
        m_Core->worker().post([core = m_Core.get()] { core->signOut(); });
    }

    void submitScore(const std::string& leaderboardId, uint64_t score) override
    {
        m_Core->worker().post([core = m_Core.get(), leaderboardId, score] { core->submitScore(leaderboardId, score); });
    }

    void unlockAchievement(const std::string& achievementId) override
    {
        post([achievementId](Core& core) { core.setAchievement(achievementId, Kit::AchievementStateUnlocked, 0); });
    }

    void incrementAchievement(const std::string& achievementId, uint32_t steps) override
    {
        post([achievementId, steps](Core& core) {
            // Revealed is the floor here: adding steps makes an untouched achievement visible and
            // leaves an unlocked one unlocked.
            core.setAchievement(achievementId, Kit::AchievementStateRevealed, steps);
        });
    }

    void revealAchievement(const std::string& achievementId) override
    {
        post([achievementId](Core& core) { core.setAchievement(achievementId, Kit::AchievementStateRevealed, 0); });
    }

    void fetchAchievement(const std::string& achievementId, Kit::FetchCallback answer) override
    {
        // The answer runs on the worker, so a callback that touches main-thread state has to hand
        // over itself.
        post([achievementId, answer](Core& core) { answer(core.fetch(achievementId)); });
    }

    void showLeaderboardUI(const std::string& leaderboardId, Kit::ScreenClosedCallback closed) override
    {
        showLeaderboards({leaderboardId}, std::move(closed));
    }

    void showAllLeaderboardsUI(Kit::ScreenClosedCallback closed) override
    {
        showLeaderboards(allLeaderboardIds(), std::move(closed));
    }

    void showAchievementsUI(Kit::ScreenClosedCallback closed) override
    {
        // Copied on the main thread because the rows are built later on the worker. The list
        // follows the configuration's order, and an achievement without a database row still
        // appears, unticked.
        std::vector<std::pair<std::string, std::string>> entries; // id, title
        for (const ServicesConfig::Achievement& a : Native::getServicesConfig().getAchievements()) {
            entries.emplace_back(a.id, a.title);
        }
        openScreen(
            "ACHIEVEMENTS", "SELECT id, state FROM achievements",
            [entries](const std::map<std::string, int64_t>& states) {
                std::vector<std::string> rows;
                for (const auto& [id, title] : entries) {
                    const auto found = states.find(id);
                    const bool unlocked = found != states.end() && found->second == Kit::AchievementStateUnlocked;
                    rows.push_back(std::string(unlocked ? "[x] " : "[ ] ") + title);
                }
                return rows;
            },
            std::move(closed));
    }

private:
    void post(std::function<void(Core&)> work)
    {
        m_Core->worker().post([core = m_Core.get(), work = std::move(work)] { work(*core); });
    }

    void showLeaderboards(const std::vector<std::string>& ids, Kit::ScreenClosedCallback closed)
    {
        struct Entry {
            std::string id;
            std::string title;
            bool isTime;
        };
        std::vector<Entry> entries;
        entries.reserve(ids.size());
        // Looked up once here to mark which entry holds a time; its value is formatted as minutes
        // and seconds, the others as plain numbers.
        const std::string record = Native::getLeaderboardIdByType(GoogleLeaderBoardTypeUnlimitRecord);
        for (const std::string& id : ids) {
            entries.push_back({id, Native::getServicesConfig().getTitle(id), id == record});
        }
        openScreen(
            "LEADERBOARDS", "SELECT id, best FROM leaderboards",
            [entries](const std::map<std::string, int64_t>& best) {
                std::vector<std::string> rows;
                for (const Entry& entry : entries) {
                    const auto found = best.find(entry.id);
                    if (found == best.end()) {
                        // No row means no score was ever stored, which is shown differently from a
                        // best of 0.
                        rows.push_back(entry.title + ": -");
                    } else {
                        rows.push_back(entry.title + ": " +
                                       (entry.isTime ? formatMillis(found->second) : std::to_string(found->second)));
                    }
                }
                return rows;
            },
            std::move(closed));
    }

    // Reads on the worker, draws on the main thread, answers on the worker.
    // The titles were taken here, on the main thread, as the configuration lives there.
    void openScreen(std::string title, const char* sql,
                    std::function<std::vector<std::string>(const std::map<std::string, int64_t>&)> rowsOf,
                    Kit::ScreenClosedCallback closed)
    {
        // Weak, because a task waiting for the main thread may outlive the services, and a strong
        // reference would keep the database open until it ran.
        std::weak_ptr<Core> weak = m_Core;
        // `sql` is captured as a bare pointer and read later, so it has to be a string literal or
        // live as long.
        post([weak, title = std::move(title), sql, rowsOf = std::move(rowsOf), closed = std::move(closed)](Core& core) {
            if (const int32_t status = core.screenStatus(); status != Kit::StatusValid) {
                // Already on the worker, so the refusal is answered directly.
                closed(status);
                return;
            }
            std::vector<std::string> rows = rowsOf(core.readTable(sql));
            MainThread::post([weak, title, rows, closed] {
                // Holds Core for the rest of this task. If the services are gone, the request ends
                // without an answer.
                std::shared_ptr<Core> alive = weak.lock();
                if (!alive) {
                    return;
                }
                // One list at a time: a second request is answered as canceled and the open list
                // stays.
                if (alive->screen && alive->screen->isOpen()) {
                    alive->worker().post([closed] { closed(Kit::StatusErrorCanceled); });
                    return;
                }
                // Replaces the previous, already closed list. Core owns the notice, so its
                // callback holds Core weakly; a strong reference would form a cycle and neither
                // would be freed.
                alive->screen = std::make_unique<ListNotice>(title, rows, [weak, closed](int32_t status) {
                    if (std::shared_ptr<Core> still = weak.lock()) {
                        still->worker().post([closed, status] { closed(status); });
                    }
                });
                alive->screen->open();
            });
        });
    }

    std::shared_ptr<Core> m_Core;
};

} // namespace

// An empty save folder selects SQLite's in-memory database, which vanishes when it is closed.
LocalGameServicesKit::LocalGameServicesKit(std::shared_ptr<DesktopState> state, const std::string& saveDir,
                                           std::chrono::milliseconds signInDelay)
    : m_State(std::move(state)), m_DatabasePath(saveDir.empty() ? ":memory:" : saveDir + "/GameServices.sqlite"),
      m_SignInDelay(signInDelay)
{
}

std::unique_ptr<GameServicesKit::Services>
LocalGameServicesKit::createGameServices(void* activity, AuthStartedCallback started, AuthFinishedCallback finished)
{
    auto core = std::make_shared<Core>(m_State, m_DatabasePath, m_SignInDelay, std::move(started), std::move(finished));
    // Queued before the object is returned, so the game gets its first sign-in callbacks without
    // asking. Both callbacks run on the worker.
    core->worker().post([raw = core.get()] { raw->signIn(true); });
    return std::make_unique<LocalGameServices>(std::move(core));
}

} // namespace host
