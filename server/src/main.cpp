// kestomar-server: the game's online services over HTTP/JSON on PostgreSQL.
#include "Api.h"
#include "Catalog.h"
#include "Database.h"
#include "GameVerifier.h"
#include "HttpServer.h"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads the options, brings the database up to date and serves the HTTP API until a signal stops
// it. main() builds its objects in the order they depend on each other: catalogue, migrations on a
// connection of their own, pool, API, replay verifier, then the HTTP server that calls into them.
// While the main thread sits in listen_after_bind(), one thread waits for the stop signal and
// another does the hourly housekeeping; both are joined before the objects go. Bad options and a
// failed bind leave through fail() with status 2, exceptions caught in main() with status 1.
const char Usage[] = R"(Usage: kestomar-server [options]
  --listen HOST:PORT       address to serve on (default 127.0.0.1:8787; port 0 picks one)
  --database CONNINFO      PostgreSQL connection string (default $KESTOMAR_DATABASE or "dbname=kestomar")
  --pool N                 database connections for the requests (default 16); the board
                           reads' shared lookups keep 2 more of their own
  --threads N              HTTP worker threads, one per open connection (default 128)
  --allow-origin ORIGIN    a page origin allowed to call from a browser, e.g. http://127.0.0.1:8000;
                           repeatable, or a comma-separated list; "*" allows any (default: none)
  --services PATH          the game's services configuration (default: this tree's)
  --report-key-env NAME    /report needs ?key= equal to environment variable NAME (default: open)
  --address-rate N         requests per second per client address (default 50; 0: no limit)
  --account-rate N         requests per second per account (default 20; 0: no limit)
  --join-per-minute N      join attempts per minute per address (default 10; 0: no limit)
  --max-body BYTES         largest request body (default 262144)
  --res DIR                the folder that holds the game's res/ tree, for the replay verifier
                           (default: the build's, beside this program)
  --verify-queue N         replays waiting for the verifier before submits get 429 (default 16)
  --accept-unverified      development only: results without a replay, and claimed scores,
                           count on the boards (default: only results whose replay the
                           server's verifier confirms count)
  --help                   this text
On start it applies the database migrations not yet applied, then prints
"listening on http://HOST:PORT". SIGTERM or SIGINT finishes the requests in
flight and stops.
)";

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "kestomar-server: %s\n(--help lists the options)\n", message.c_str());
    std::exit(2);
}

// strtod() has to consume the whole text: "16" is taken, while "16x" (end stops at the x), an
// empty text (end never moves) and "-1" go to fail(). Fractions pass, so a caller that casts to an
// integer drops them: "2.9" threads become 2.
double number(const std::string& option, const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || value < 0) {
        fail(option + " needs a number of 0 or more");
    }
    return value;
}

// One file stands for the whole tree. The error_code form turns an unreadable path into "no"
// instead of an exception.
bool holdsAssets(const std::filesystem::path& root)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(root / "res" / "data" / "en" / "stage_list.csv", ec);
}

// The build's res/ tree: beside the program's folder, or the build it came from.
std::string defaultResRoot(const char* argv0)
{
    std::error_code ec;
    // The kernel's link to the running binary makes the search independent of the working
    // directory and of how the program was called.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::filesystem::path> candidates;
    if (!ec) {
        // For a program at /b/bin/kestomar-server these are /b/bin and then /b, so a tree in the
        // program's own folder wins over the one a level up.
        candidates = {self.parent_path(), self.parent_path().parent_path()};
    } else {
        candidates = {std::filesystem::path(argv0).parent_path().parent_path()};
    }
    // The folder fixed at build time comes last, so a tree that moved along with the program is
    // preferred.
    candidates.emplace_back(KESTOMAR_BUILD_ROOT);
    for (const auto& candidate : candidates) {
        if (holdsAssets(candidate)) {
            return std::filesystem::weakly_canonical(candidate).string();
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    std::string listen = "127.0.0.1:8787";
    const char* databaseEnv = std::getenv("KESTOMAR_DATABASE");
    std::string database = databaseEnv != nullptr ? databaseEnv : "dbname=kestomar";
    int poolSize = 16;
    int threads = 128;
    std::string services = KESTOMAR_SERVICES_CSV;
    server::ApiOptions options;
    std::string resRoot;
    std::size_t verifyQueue = 16;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        // Options without a value are handled before the value is fetched; a new one placed in the
        // chain below would swallow the argument after it.
        if (arg == "--accept-unverified") {
            options.acceptUnverified = true;
            continue;
        }
        if (arg == "--require-verified") { // the default; kept for older scripts
            options.acceptUnverified = false;
            continue;
        }
        // An unknown option in last place ends up here too, hence the double message. Anywhere
        // else it takes the next argument as its value and reaches the final else.
        if (i + 1 >= argc) {
            fail("unknown option or missing value: " + arg);
        }
        const char* value = argv[++i];
        if (arg == "--listen") {
            listen = value;
        } else if (arg == "--database") {
            database = value;
        } else if (arg == "--pool") {
            poolSize = static_cast<int>(number(arg, value));
        } else if (arg == "--threads") {
            threads = static_cast<int>(number(arg, value));
        } else if (arg == "--allow-origin") {
            std::string list = value;
            // For "a,b" the pieces end at 1 and, with npos cut down to the size, at 3; start then
            // becomes 4, past the size, and the loop ends. Empty pieces, as in "a,,b", are
            // skipped.
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                if (comma > start) {
                    options.allowedOrigins.push_back(list.substr(start, comma - start));
                }
                start = comma + 1;
            }
        } else if (arg == "--res") {
            resRoot = value;
        } else if (arg == "--verify-queue") {
            verifyQueue = static_cast<std::size_t>(number(arg, value));
        } else if (arg == "--services") {
            services = value;
        } else if (arg == "--report-key-env") {
            // The option carries the variable's name, so the key itself stays off the command
            // line. An empty variable is refused like an unset one.
            const char* key = std::getenv(value);
            if (key == nullptr || *key == '\0') {
                fail(std::string("the environment variable ") + value + " is not set");
            }
            options.reportKey = key;
        } else if (arg == "--address-rate") {
            options.limits.addressPerSecond = number(arg, value);
            // The burst follows the rate but never drops below 20: a rate of 50 gives 200, a rate
            // of 2 gives 20.
            options.limits.addressBurst = std::max(20.0, options.limits.addressPerSecond * 4);
        } else if (arg == "--account-rate") {
            options.limits.accountPerSecond = number(arg, value);
            options.limits.accountBurst = std::max(10.0, options.limits.accountPerSecond * 5);
        } else if (arg == "--join-per-minute") {
            options.limits.joinPerMinute = number(arg, value);
        } else if (arg == "--max-body") {
            options.limits.maxBodyBytes = static_cast<std::size_t>(number(arg, value));
        } else {
            fail("unknown option: " + arg);
        }
    }
    // Checked after the casts, so "0.5", which became 0, is refused as well.
    if (poolSize < 1 || threads < 1) {
        fail("--pool and --threads need at least 1");
    }
    // The search runs only without --res; a folder given by hand is used or refused, never
    // replaced by a default.
    if (resRoot.empty()) {
        resRoot = defaultResRoot(argv[0]);
        if (resRoot.empty()) {
            fail("no res/ tree found beside the program for the replay verifier; build the `res` target or "
                 "pass --res DIR");
        }
    } else if (!holdsAssets(resRoot)) {
        fail("--res " + resRoot + " holds no res/ tree of the game");
    }
    if (verifyQueue < 1) {
        fail("--verify-queue needs at least 1");
    }
    // The last colon splits, so a host with colons of its own keeps them: "::1:8080" gives "::1"
    // and 8080.
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos) {
        fail("--listen needs HOST:PORT");
    }
    const std::string host = listen.substr(0, colon);
    const int port = static_cast<int>(number("--listen", listen.substr(colon + 1).c_str()));

    // Signals go to one waiting thread only, never into a worker mid-request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // This has to precede the first thread, since threads inherit the mask of their creator, and a
    // thread with these signals unblocked could take one and end the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed now returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        const server::Catalog catalog = server::Catalog::load(services);
        {
            // Migrations finish, and this connection closes, before the pool opens its connections
            // on the current schema.
            pqxx::connection setup(database);
            server::migrate(setup);
        }
        server::Pool pool(database, poolSize, server::Api::statements());
        server::Api api(pool, catalog, options);
        server::GameVerifier verifier(resRoot, verifyQueue);
        // The verifier is captured by reference and must live as long as requests run;
        // listen_after_bind() returns before this scope ends.
        api.setReplayVerifier([&verifier](std::span<const uint8_t> replay) { return verifier.verify(replay); });

        server::HttpServer http;
        http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
        // A stalled client occupies a worker thread, so the waits are kept short.
        http.set_read_timeout(5, 0);
        http.set_write_timeout(5, 0);
        http.set_keep_alive_timeout(2);
        http.set_keep_alive_max_count(10000);
        api.install(http);
        // The library listens with a backlog of 5, which refuses a burst of
        // new players; the socket is kept to listen again with a real one.
        // Accepted sockets inherit TCP_NODELAY: without it a response's head
        // and body meet Nagle's algorithm and the client's delayed ACK (40 ms).
        int listener = -1;
        http.set_socket_options([&listener](int sock) {
            // Setting a callback replaces the library's own, so its defaults are applied by hand
            // first.
            httplib::default_socket_options(sock);
            const int on = 1;
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            listener = sock;
        });

        // bind_to_any_port() returns the chosen port or a negative value, bind_to_port() only a
        // bool; both are brought to the first form.
        const int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
        if (bound < 0) {
            fail("cannot listen on " + listen);
        }
        if (listener >= 0) {
            ::listen(listener, SOMAXCONN);
        }
        std::thread waiter([&http, stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            std::fprintf(stderr, "stopping: finishing the requests in flight\n");
            http.stop();
        });
        // Housekeeping at start and every hour, on a connection of its own.
        std::mutex keeperMutex;
        std::condition_variable keeperWake;
        bool stopping = false;
        std::thread keeper([&] {
            // The lock is held during the work and released only while wait_for() sleeps, so a
            // stop waits for a running pass to finish.
            std::unique_lock lock(keeperMutex);
            do {
                try {
                    pqxx::connection connection(database);
                    server::houseKeep(connection);
                } catch (const std::exception& error) {
                    // An exception leaving the thread would end the whole process; caught here, it
                    // costs one pass, and the next opens a new connection.
                    std::fprintf(stderr, "housekeeping failed: %s\n", error.what());
                }
            } while (!keeperWake.wait_for(lock, std::chrono::hours(1), [&] { return stopping; }));
        });
        std::printf("listening on http://%s:%d\n", host.c_str(), bound);
        // Into a pipe stdout is fully buffered, and with port 0 this line is where a caller learns
        // the real port.
        std::fflush(stdout);
        // This returns once the workers have finished their requests.
        http.listen_after_bind();
        {
            // Setting the flag under the mutex keeps the keeper from testing it, missing the
            // notification and sleeping on for an hour.
            std::lock_guard lock(keeperMutex);
            stopping = true;
        }
        keeperWake.notify_one();
        keeper.join();
        // Serving can also end without a signal, with the waiter still in sigwait(), where join()
        // would block for good; the signal sent here wakes it.
        if (waiter.joinable()) {
            pthread_kill(waiter.native_handle(), SIGTERM);
            waiter.join();
        }
        std::fprintf(stderr, "stopped\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestomar-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
