#pragma once

#include "Database.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

// A player's own entry on a board, as a read needs it.
struct BoardEntry {
    std::optional<int64_t> score; // none before the player's first counted result
    int64_t bucket = 0;
    int64_t betterInBucket = 0;
    std::string name;
};

// The entries of players whose tokens the server verified lately, looked up
// for every reader waiting at the same moment in one statement: a round trip
// to the database serves several readers, and the database runs one
// statement where it ran many. A reader either waits for a lookup running
// for it, or runs one for itself and every reader queued behind it; at most
// `statements` run at once, so the queue grows, and a statement takes more,
// as the database gets busy. Each lookup starts after its reader arrived, so
// a reader sees its own latest result and a deleted account is never found.
class BoardLookups {
public:
    // `sql` takes the accounts and the boards as arrays and returns each
    // entry found with its place in them (from 1), as (place, score, bucket,
    // better players in the bucket, name). It runs on `statements`
    // connections of its own to the database at `conninfo`.
    BoardLookups(const std::string& conninfo, std::string sql, int statements);

    // The entry, or none when the account is gone. Throws what the
    // database's statement threw.
    std::optional<BoardEntry> find(const std::string& account, int board);

private:
    struct Reader {
        std::string account;
        int board;
        std::optional<BoardEntry> entry;
        std::exception_ptr error;
        std::mutex mutex;
        std::condition_variable changed;
        int state = 0; // Waiting, Done or Lead
    };
    // The reader's owner keeps it alive while it is told.
    static void tell(Reader& reader, int state);
    void lookUp(const std::vector<std::shared_ptr<Reader>>& batch);

    int m_MaxRunning;
    Pool m_Pool;
    std::mutex m_Mutex;
    std::deque<std::shared_ptr<Reader>> m_Queue;
    int m_Running = 0;
};

} // namespace server
