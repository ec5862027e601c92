/*
 * Runs a throwaway PostgreSQL instance and real server processes for the tests, and sends them
 * HTTP requests. Postgres::shared() builds the instance on first use and hands out connection
 * strings. A ServerProcess starts the program with such a string and learns the port from its
 * first line of output, and a Caller uses that port. Stopping and starting a ServerProcess keeps
 * its database, port and log, so tests can compare state across a restart. A call that gets no
 * answer returns a default Reply and does not throw.
 */
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace servertest {

const char* const StarsBoard = "CgkIq4Ds9L8eEAIQAQ";
const char* const RecordBoard = "CgkIq4Ds9L8eEAIQAg";

namespace {

const std::string PgBin = "/usr/lib/postgresql/15/bin/";

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

// PostgreSQL refuses to run as root, so root switches to the postgres user. Redirections in the
// command are still done by the calling shell.
std::string asPostgresUser(const std::string& command)
{
    return geteuid() == 0 ? "runuser -u postgres -- " + command : command;
}

} // namespace

Postgres& Postgres::shared()
{
    static Postgres instance;
    return instance;
}

Postgres::Postgres()
{
    char pattern[] = "/tmp/kestomar-server-test.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_Folder = pattern;
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        // mkdtemp opens the folder to its creator alone, so the postgres user could not enter it
        // without this change of owner.
        if (user == nullptr || chown(m_Folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
            throw std::runtime_error("PostgreSQL runs as the postgres user, which is missing");
        }
    }
    run(asPostgresUser(PgBin + "initdb -D " + m_Folder + "/data -A trust -U kestomar >" + m_Folder +
                       "/initdb.log 2>&1"));
    // Small and quick; durability stays on, the restart tests depend on it.
    run(asPostgresUser(PgBin + "pg_ctl -D " + m_Folder + "/data -w -t 60 -l " + m_Folder + "/log -o \"-k " + m_Folder +
                       " -c listen_addresses='' -c max_connections=200 -c shared_buffers=64MB\" start" +
                       " >/dev/null"));
    createDatabase("kestomar");
}

Postgres::~Postgres()
{
    // An immediate stop skips the orderly shutdown, which is enough for data that is deleted next.
    // Errors are ignored, as a destructor should not throw.
    std::system(asPostgresUser(PgBin + "pg_ctl -D " + m_Folder + "/data -m immediate stop >/dev/null 2>&1").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

std::string Postgres::conninfo(const std::string& database) const
{
    return "host=" + m_Folder + " user=kestomar dbname=" + database;
}

std::string Postgres::createDatabase(const std::string& name)
{
    // Connects to another database, as one cannot be dropped from within. CREATE DATABASE cannot
    // run in a transaction block, hence the nontransaction.
    pqxx::connection admin(conninfo("postgres"));
    pqxx::nontransaction query(admin);
    query.exec("DROP DATABASE IF EXISTS " + query.quote_name(name));
    query.exec("CREATE DATABASE " + query.quote_name(name));
    return conninfo(name);
}

ServerProcess::ServerProcess(std::string conninfo, std::vector<std::string> extraArgs)
    : m_Conninfo(std::move(conninfo)), m_Args(std::move(extraArgs))
{
    char pattern[] = "/tmp/kestomar-server-log.XXXXXX";
    const int fd = mkstemp(pattern);
    close(fd);
    m_LogPath = pattern;
    start();
}

ServerProcess::~ServerProcess()
{
    // After stop() the pid is -1, and kill() with -1 would signal every process the user may
    // reach.
    if (m_Pid > 0) {
        stop(SIGKILL);
    }
    std::filesystem::remove(m_LogPath);
}

void ServerProcess::start()
{
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The same port again after a restart, so the tests see one address.
    const std::string listen = "127.0.0.1:" + std::to_string(m_Port);
    std::vector<std::string> args = {KESTOMAR_SERVER_PROGRAM, "--listen", listen, "--database", m_Conninfo};
    args.insert(args.end(), m_Args.begin(), m_Args.end());
    m_Pid = fork();
    if (m_Pid == 0) {
        dup2(out[1], 1);
        // Opened for appending, so the log of a restarted server follows that of the earlier run.
        const int log = open(m_LogPath.c_str(), O_WRONLY | O_APPEND);
        dup2(log, 2);
        close(out[0]);
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Leaves without running the destructors inherited from the test program, one of which
        // would stop the shared PostgreSQL.
        _exit(127);
    }
    // While the parent held this end open, the read below would not see end of file if the server
    // died before printing its line.
    close(out[1]);
    std::string line;
    char c = 0;
    // Blocks until the server reports its address, so callers can connect as soon as start()
    // returns.
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(out[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on", 0) != 0 || colon == std::string::npos) {
        throw std::runtime_error("the server did not start: " + line + "\n" + log());
    }
    m_Port = std::stoi(line.substr(colon + 1));
}

int ServerProcess::stop(int signal)
{
    kill(m_Pid, signal);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    m_Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServerProcess::log() const
{
    std::ifstream in(m_LogPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Reply Caller::call(const std::string& method, const std::string& path, const std::string& body,
                   const std::string& token, const httplib::Headers& headers) const
{
    // A new client for each call lets many threads share one Caller without sharing a connection.
    httplib::Client client("127.0.0.1", m_Port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    httplib::Headers all = headers;
    if (!token.empty()) {
        all.emplace("Authorization", "Bearer " + token);
    }
    httplib::Result answer = method == "GET"      ? client.Get(path.c_str(), all)
                             : method == "POST"   ? client.Post(path.c_str(), all, body, "application/json")
                             : method == "PUT"    ? client.Put(path.c_str(), all, body, "application/json")
                             : method == "DELETE" ? client.Delete(path.c_str(), all)
                                                  : client.Options(path.c_str(), all);
    Reply reply;
    if (!answer) {
        return reply;
    }
    reply.status = answer->status;
    reply.text = answer->body;
    reply.headers = answer->headers;
    // Parsing without exceptions: a plain body such as "ok" gives a discarded value, while the
    // text keeps it.
    reply.body = json::parse(answer->body, nullptr, false);
    return reply;
}

std::pair<std::string, std::string> Caller::signIn() const
{
    const Reply reply = call("POST", "/v1/accounts", "{}");
    if (reply.status != 201) {
        throw std::runtime_error("sign-in failed: " + std::to_string(reply.status) + " " + reply.text);
    }
    return {reply.body["accountId"], reply.body["token"]};
}

// A claim without a replay, so it counts only on a server run with --accept-unverified.
json result(int stage, const char* speed, bool won, int stars, int64_t timeMs)
{
    return {{"stage", stage}, {"speed", speed},   {"won", won},  {"stars", stars},
            {"coins", 10},    {"timeMs", timeMs}, {"score", 100}};
}

} // namespace servertest
