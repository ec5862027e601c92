// The store's check of a database: what it finds must tell damage and a
// foreign shape (sent aside) from a moment's failure (left alone).
#include "engine/io/StoreFiles.h"

#include "IoTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

using engine::StoreFiles;

struct Interrupt {
    int after = 0;
    int steps = 0;
    bool fired = false;
};

int interruptAfter(void* data)
{
    auto* interrupt = static_cast<Interrupt*>(data);
    if (++interrupt->steps == interrupt->after) {
        interrupt->fired = true;
        return 1;
    }
    return 0;
}

// A statement that fails half-way through the check (here interrupted after
// n virtual machine steps, for every n) must never read as a fresh, empty
// store, nor as damage.
TEST(StoreFiles, CheckInterruptedAnywhereIsNeitherFreshNorDamaged)
{
    IoTest::TempFolder folder;
    const std::string file = (folder.path() / "UserDefault.sqlite").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                           "INSERT INTO kv VALUES('coin', 1, 5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(StoreFiles::check(db).usable());
    int interrupted = 0;
    for (int after = 1; after < 100000; ++after) {
        Interrupt interrupt{.after = after};
        sqlite3_progress_handler(db, 1, interruptAfter, &interrupt);
        const StoreFiles::Verdict verdict = StoreFiles::check(db);
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        if (!interrupt.fired) {
            EXPECT_TRUE(verdict.usable()) << verdict.reason;
            break;
        }
        ++interrupted;
        EXPECT_TRUE(verdict.unavailable()) << "interrupted after " << after << " steps: \"" << verdict.reason << "\"";
        if (testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_GT(interrupted, 10);
    sqlite3_close(db);
}

TEST(StoreFiles, SqliteCodesAreDamageOrAPassingFailure)
{
    using Kind = StoreFiles::Verdict::Kind;
    const struct {
        int code;
        Kind kind;
    } cases[] = {
        {SQLITE_CORRUPT, Kind::Unusable},
        {SQLITE_NOTADB, Kind::Unusable},
        {SQLITE_ERROR, Kind::Unusable},
        {SQLITE_BUSY, Kind::Unavailable},
        {SQLITE_LOCKED, Kind::Unavailable},
        {SQLITE_FULL, Kind::Unavailable},
        {SQLITE_IOERR_SHMSIZE, Kind::Unavailable},
        {SQLITE_IOERR_WRITE, Kind::Unavailable},
        {SQLITE_CANTOPEN, Kind::Unavailable},
        {SQLITE_NOMEM, Kind::Unavailable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoreFiles::kindOf(c.code), c.kind) << sqlite3_errstr(c.code);
    }
}

} // namespace
