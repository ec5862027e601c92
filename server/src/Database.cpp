/*
 * Lends out a bounded number of prepared PostgreSQL connections, and keeps the schema and its
 * short-lived rows in order. A caller acquires a lease, and destroying the lease releases the
 * connection to the idle list and wakes one waiter. One mutex guards both the idle list and the
 * count of free slots.
 */
#include "Database.h"

#include <cstdio>

namespace server {

struct Migration {
    int version;
    const char* sql;
};
// Generated from server/migrations at configure time.
extern const Migration Migrations[];
extern const int MigrationCount;

// m_Free counts leases still to give, not open connections. With size 4 the pool starts with four
// slots and one idle connection; a second lease taken at the same time finds the list empty and
// opens its own.
Pool::Pool(std::string conninfo, int size, Statements statements, Settings settings)
    : m_Conninfo(std::move(conninfo)), m_Statements(std::move(statements)), m_Settings(std::move(settings)),
      m_Free(size)
{
    // One connection up front, so a wrong address fails at start, not at the first request.
    std::lock_guard lock(m_Mutex);
    m_Idle.push_back(connect());
}

std::unique_ptr<pqxx::connection> Pool::connect()
{
    auto connection = std::make_unique<pqxx::connection>(m_Conninfo);
    // A stuck query must not hold a connection for long.
    connection->set_variable("statement_timeout", "5000");
    // These come after the timeout, so a setting of the same name replaces it.
    for (const auto& [name, value] : m_Settings) {
        connection->set_variable(name, value);
    }
    for (const auto& [name, sql] : m_Statements) {
        connection->prepare(name, sql);
    }
    return connection;
}

Pool::Lease Pool::acquire(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_Mutex);
    if (!m_Returned.wait_for(lock, wait, [this] { return m_Free > 0; })) {
        throw DatabaseUnavailable("no database connection free");
    }
    --m_Free;
    std::unique_ptr<pqxx::connection> connection;
    if (!m_Idle.empty()) {
        connection = std::move(m_Idle.back());
        m_Idle.pop_back();
    }
    // The slot is already taken, so connecting can go on without the mutex and a slow connect
    // doesn't hold up other callers.
    lock.unlock();
    if (connection == nullptr || !connection->is_open()) {
        try {
            connection = connect();
        } catch (const std::exception& error) {
            // Gives the slot back; without this each failed connect would shrink the pool by one
            // for good.
            release(nullptr);
            throw DatabaseUnavailable(error.what());
        }
    }
    return Lease(*this, std::move(connection));
}

void Pool::release(std::unique_ptr<pqxx::connection> connection)
{
    {
        std::lock_guard lock(m_Mutex);
        // A closed connection is dropped but its slot still returns, and a later acquire opens a
        // new one.
        if (connection != nullptr && connection->is_open()) {
            m_Idle.push_back(std::move(connection));
        }
        ++m_Free;
    }
    m_Returned.notify_one();
}

Pool::Lease::~Lease()
{
    if (m_Pool != nullptr && m_Connection != nullptr) {
        m_Pool->release(std::move(m_Connection));
    } else if (m_Pool != nullptr) {
        m_Pool->release(nullptr);
    }
}

void migrate(pqxx::connection& connection)
{
    {
        pqxx::work setup(connection);
        setup.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, "
                   "applied_at timestamptz NOT NULL DEFAULT now())");
        setup.commit();
    }
    for (int i = 0; i < MigrationCount; ++i) {
        pqxx::work step(connection);
        // The lock lasts until this transaction ends. A second server starting at the same time
        // waits here, then finds the version recorded and skips it.
        step.exec("SELECT pg_advisory_xact_lock(4711)");
        const pqxx::result done =
            step.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", Migrations[i].version);
        if (done.empty()) {
            step.exec(Migrations[i].sql);
            // Recorded in the same transaction as the migration, so a failure rolls back both and
            // the next start tries it again.
            step.exec_params("INSERT INTO schema_migrations (version) VALUES ($1)", Migrations[i].version);
            std::fprintf(stderr, "applied migration %03d\n", Migrations[i].version);
        }
        step.commit();
    }
}

void houseKeep(pqxx::connection& connection)
{
    // Without a surrounding transaction each delete takes effect by itself, so the first stands
    // even if the second fails.
    pqxx::nontransaction query(connection);
    query.exec("DELETE FROM applied_requests WHERE applied_at < now() - interval '30 days'");
    query.exec("DELETE FROM join_codes WHERE expires_at < now()");
}

} // namespace server
