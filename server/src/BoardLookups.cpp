#include "BoardLookups.h"

#include <string_view>

namespace server {

namespace {

constexpr int Waiting = 0;
constexpr int Done = 1;
constexpr int Lead = 2;
constexpr std::size_t MaxBatch = 64;
constexpr auto PoolWait = std::chrono::milliseconds(3000);

// Account ids come from the database as uuid text; anything else has no place in an array literal.
bool isUuidText(std::string_view text)
{
    if (text.empty() || text.size() > 36) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-')) {
            return false;
        }
    }
    return true;
}

} // namespace

void BoardLookups::tell(Reader& reader, int state)
{
    {
        std::lock_guard lock(reader.mutex);
        reader.state = state;
    }
    reader.changed.notify_one();
}

// The statement's array of accounts has no size a generic plan knows, so
// the database would plan it afresh at every call (a tenth of a
// millisecond): its connections hold that one statement and keep one plan.
BoardLookups::BoardLookups(const std::string& conninfo, std::string sql, int statements)
    : m_MaxRunning(std::max(1, statements)),
      m_Pool(conninfo, m_MaxRunning, {{"board_lookups", std::move(sql)}}, {{"plan_cache_mode", "force_generic_plan"}})
{
}

std::optional<BoardEntry> BoardLookups::find(const std::string& account, int board)
{
    auto self = std::make_shared<Reader>();
    self->account = account;
    self->board = board;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Running < m_MaxRunning) {
            ++m_Running;
            self->state = Lead;
        } else {
            m_Queue.push_back(self);
        }
    }
    int state = Lead;
    {
        std::unique_lock lock(self->mutex);
        self->changed.wait(lock, [&self] { return self->state != Waiting; });
        state = self->state;
    }
    if (state == Lead) {
        std::vector<std::shared_ptr<Reader>> batch{self};
        {
            std::lock_guard lock(m_Mutex);
            while (!m_Queue.empty() && batch.size() < MaxBatch) {
                batch.push_back(std::move(m_Queue.front()));
                m_Queue.pop_front();
            }
        }
        lookUp(batch);
        // The readers that queued meanwhile get a statement of their own at once.
        std::shared_ptr<Reader> next;
        {
            std::lock_guard lock(m_Mutex);
            if (m_Queue.empty()) {
                --m_Running;
            } else {
                next = std::move(m_Queue.front());
                m_Queue.pop_front();
            }
        }
        if (next != nullptr) {
            tell(*next, Lead);
        }
        for (std::size_t i = 1; i < batch.size(); ++i) {
            tell(*batch[i], Done);
        }
    }
    if (self->error != nullptr) {
        std::rethrow_exception(self->error);
    }
    return std::move(self->entry);
}

void BoardLookups::lookUp(const std::vector<std::shared_ptr<Reader>>& batch)
{
    // Whatever fails here fails each reader's request, never the readers queued behind.
    try {
        std::string accounts = "{";
        std::string boards = "{";
        std::vector<Reader*> places; // the readers in the arrays' order
        places.reserve(batch.size());
        for (const auto& reader : batch) {
            if (!isUuidText(reader->account)) {
                continue; // found nowhere
            }
            if (!places.empty()) {
                accounts += ',';
                boards += ',';
            }
            accounts += reader->account;
            boards += std::to_string(reader->board);
            places.push_back(reader.get());
        }
        accounts += '}';
        boards += '}';
        if (places.empty()) {
            return;
        }
        auto connection = m_Pool.acquire(PoolWait);
        pqxx::nontransaction query(*connection);
        for (const auto& row : query.exec_prepared("board_lookups", accounts, boards)) {
            const auto place = row[0].as<std::size_t>();
            if (place < 1 || place > places.size()) {
                continue;
            }
            BoardEntry entry;
            if (!row[1].is_null()) {
                entry.score = row[1].as<int64_t>();
                entry.bucket = row[2].as<int64_t>();
                entry.betterInBucket = row[3].as<int64_t>();
            }
            entry.name = row[4].as<std::string>();
            places[place - 1]->entry = std::move(entry);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        for (const auto& reader : batch) {
            reader->error = error;
        }
    }
}

} // namespace server
