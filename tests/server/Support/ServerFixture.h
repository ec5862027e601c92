#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include <sys/types.h>
#include <concepts>
#include <string>
#include <vector>

namespace servertest {

using nlohmann::json;

// A PostgreSQL of the test program's own, in a temporary folder with its
// socket there; as root it runs as the `postgres` user, which owns the folder.
class Postgres {
public:
    static Postgres& shared();
    ~Postgres();
    // A new empty database on it, for tests that need a board to themselves.
    std::string createDatabase(const std::string& name);
    std::string conninfo(const std::string& database) const;

private:
    Postgres();
    std::string m_Folder;
};

// One kestomar-server process on 127.0.0.1 and a port of its own choosing.
class ServerProcess {
public:
    explicit ServerProcess(std::string conninfo, std::vector<std::string> extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void start();
    // Sends `signal` and waits; returns the exit status (or 128 + signal).
    int stop(int signal);
    int port() const { return m_Port; }
    std::string log() const;

private:
    std::string m_Conninfo;
    std::vector<std::string> m_Args;
    std::string m_LogPath;
    pid_t m_Pid = -1;
    int m_Port = 0;
};

struct Reply {
    int status = 0; // 0: no answer
    json body;
    std::string text;
    httplib::Headers headers;
};

// Calls the API over HTTP, one connection per call.
class Caller {
public:
    explicit Caller(int port) : m_Port(port) {}
    Reply call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& token = "", const httplib::Headers& headers = {}) const;
    template <class Json>
    requires std::same_as<Json, json> Reply call(const std::string& method, const std::string& path, const Json& body,
                                                 const std::string& token)
    const { return call(method, path, body.dump(), token); }
    // A new account: {accountId, token}.
    std::pair<std::string, std::string> signIn() const;

private:
    int m_Port;
};

json result(int stage, const char* speed, bool won, int stars, int64_t timeMs = 60000);

extern const char* const StarsBoard;
extern const char* const RecordBoard;

} // namespace servertest
