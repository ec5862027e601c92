#pragma once

#include <pqxx/pqxx>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct DatabaseUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fixed number of connections, each with every statement prepared. A
// request borrows one; a connection found broken is dropped and made again
// by the next borrower.
class Pool {
public:
    using Statements = std::vector<std::pair<std::string, std::string>>;
    using Settings = std::vector<std::pair<std::string, std::string>>; // set on every connection

    Pool(std::string conninfo, int size, Statements statements, Settings settings = {});
    const std::string& conninfo() const { return m_Conninfo; }

    class Lease {
    public:
        Lease(Pool& pool, std::unique_ptr<pqxx::connection> connection)
            : m_Pool(&pool), m_Connection(std::move(connection))
        {
        }
        Lease(Lease&& other) noexcept : m_Pool(other.m_Pool), m_Connection(std::move(other.m_Connection))
        {
            other.m_Pool = nullptr;
        }
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease();
        pqxx::connection& operator*() { return *m_Connection; }
        pqxx::connection* operator->() { return m_Connection.get(); }

    private:
        Pool* m_Pool;
        std::unique_ptr<pqxx::connection> m_Connection;
    };

    Lease acquire(std::chrono::milliseconds wait);

private:
    std::unique_ptr<pqxx::connection> connect();
    void release(std::unique_ptr<pqxx::connection> connection);

    std::string m_Conninfo;
    Statements m_Statements;
    Settings m_Settings;
    std::mutex m_Mutex;
    std::condition_variable m_Returned;
    std::vector<std::unique_ptr<pqxx::connection>> m_Idle;
    int m_Free; // idle connections plus slots whose connection must be made again
};

// Applies the migrations not yet recorded, in order, each in its own
// transaction, under a lock so servers starting together do not race.
void migrate(pqxx::connection& connection);

// Forgets what no request can need again: request ids older than 30 days and
// expired join codes.
void houseKeep(pqxx::connection& connection);

} // namespace server
