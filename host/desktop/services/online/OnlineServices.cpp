/*
 * Backs the game services, analytics and device linking with a server spoken to in HTTP/JSON. The
 * game's calls become tasks for Core, whose one thread (in a page, browser timers) signs in, puts
 * requests into a stored queue and sends them in order, backing off while the server is away.
 * Flushes of the game's store turn into progress requests, and the merged answer goes to the main
 * thread, which raises stored values and shifts the coins. RunFromEvents rebuilds finished stages
 * from analytics events until the game reports its runs itself. OnlineKits owns the parts, and
 * stops Core after unhooking what feeds it.
 */
#include "OnlineServices.h"

#include "DesktopServices.h"
#include "HttpClient.h"
#include "ListNotice.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "OnlineStore.h"
#include "Platform/MainThread.h"
#include "Platform/Native.h"
#include "Platform/OnlineLink.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#endif

#ifdef __EMSCRIPTEN__
// The browser's fetch: the answer comes back through kestomar_online_answer,
// then its text through pageTakeAnswer. Ten seconds without one count as no answer.
EM_JS(void, pageFetch, (int id, const char* method, const char* url, const char* token, const char* body), {
    const verb = UTF8ToString(method);
    const headers = {"Content-Type" : "application/json"};
    const bearer = UTF8ToString(token);
    if (bearer)
        headers["Authorization"] = "Bearer " + bearer;
    const init = {method : verb, headers : headers, cache : "no-store"};
    if (verb != "GET" && verb != "DELETE")
        init.body = UTF8ToString(body);
    const abort = new AbortController();
    init.signal = abort.signal;
    const timer = setTimeout(
        function() { abort.abort(); }, 10000);
    const answers = Module.kestomarOnlineAnswers || (Module.kestomarOnlineAnswers = {});
    fetch(UTF8ToString(url), init)
        .then(function(response) {
            // Reading the text is a second promise, so the status is carried along with it. A
            // failed or aborted fetch lands in the catch below as status 0, which HttpResult
            // counts as not reached.
            return response.text().then(function(text) { return {status : response.status, text : text}; });
        })
        .catch(function() { return {status : 0, text : ""}; })
        .then(function(answer) {
            clearTimeout(timer);
            // The text is parked before the call into C++, which is told only its length in bytes
            // and fetches it with pageTakeAnswer while that call runs.
            answers[id] = answer.text;
            _kestomar_online_answer(id, answer.status, lengthBytesUTF8(answer.text));
        });
});
// `size` includes the closing zero that stringToUTF8 writes, so the caller's buffer must be one
// byte longer than the text. Deleting the entry keeps answers from piling up in the page.
EM_JS(void, pageTakeAnswer, (int id, char* buffer, int size), {
    const answers = Module.kestomarOnlineAnswers;
    stringToUTF8(answers[id] || "", buffer, size);
    delete answers[id];
});
#endif

namespace host::online {

using nlohmann::json;
using Kit = GameServicesKit;

namespace {

using Clock = std::chrono::steady_clock;

// Store keys that stay on each device: sound, music, the chosen speed and
// whether the player turned game services off. The coins travel as deltas.
bool isDeviceKey(const std::string& key)
{
    // Used in both directions: readStore() leaves these keys out of what goes up, and
    // applyMerged() skips them in what comes back.
    static const std::set<std::string> Keys = {"music", "sound", "speed_mode", "gpgs_off", "coin"};
    return Keys.count(key) != 0;
}

std::string formatMillis(int64_t ms)
{
    // 83456 ms gives 1 minute, 83 % 60 = 23 seconds and 456 ms: "01:23.456". Minutes do not roll
    // over into hours, so 3600000 gives "60:00.000".
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

// Names come from other players: only printable characters reach the screen.
std::string printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Bytes from 0x80 up pass, which keeps UTF-8 names whole. Without the cast they would be
        // negative where char is signed, and would be dropped.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            out += c;
        }
    }
    return out;
}

int64_t nowMs()
{
    // Wall-clock time, which means something to the server; the steady Clock above is for the task
    // timers alone.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The kit's thread and everything on it. Shared with the main thread's
// screens and posted work, which hold it weakly.
class Core : public std::enable_shared_from_this<Core> {
public:
    Core(const OnlineOptions& options, std::shared_ptr<DesktopState> state)
        : m_State(std::move(state)), m_JoinCode(options.joinCode), m_Store(options.saveDir),
#ifdef __EMSCRIPTEN__
          m_BaseUrl(HttpClient::normalizeUrl(options.serverUrl))
#else
          m_Http(HttpClient::normalizeUrl(options.serverUrl), m_Stopping)
#endif
    {
        // Taken once, on the constructing thread: readStore() later opens the file by this path
        // from the kit's thread without going through UserDefault.
        m_StorePath = engine::UserDefault::getInstance().getFilePath();
        m_Persisted = options.persisted;
#ifdef __EMSCRIPTEN__
        // Done directly, since post() would not work here: it relies on weak_from_this(), which is
        // still empty inside a constructor, so the task would find no Core and be skipped.
        m_Store.load();
        updateQueued();
        engine::log("online: server %s, %zu requests waiting", m_BaseUrl.c_str(), m_Store.size());
#else
        // The thread starts in the constructor's body, once the members it uses exist. Loading is
        // its first task, so whatever is posted after construction finds the queue loaded.
        m_Thread = std::thread([this] { run(); });
        post([this] {
            m_Store.load();
            updateQueued();
            engine::log("online: server %s, %zu requests waiting", m_Http.baseUrl().c_str(), m_Store.size());
        });
#endif
    }

    ~Core()
    {
        // Does nothing when OnlineKits has already stopped the kit: the thread is then no longer
        // joinable and stop() returns at once.
        stop();
    }

    // What is queued gets a short while to go out, then a call still in
    // flight is cut short (it stays queued for the next start).
    void stop()
    {
#ifdef __EMSCRIPTEN__
        // A page has no exit to wait at: the queue is already in the save folder.
        if (!m_Closing) {
            // Events still held in memory move into the store; nothing is sent from here.
            // m_Closing then makes post() and timers that end later do nothing.
            queueEvents();
            m_Closing = true;
            m_Stopping = true;
        }
#else
        {
            std::unique_lock lock(m_Mutex);
            if (!m_Thread.joinable()) {
                return;
            }
            if (!m_Closing) {
                m_Closing = true;
                // The earliest possible time puts this task ahead of the waiting ones. Tasks
                // already due still run after it, and run() drops the rest. Since m_Closing is set
                // under the same lock, post() adds nothing more.
                m_Tasks.emplace(Clock::time_point::min(), m_NextOrder++, [this] {
                    m_PumpScheduled = false; // one last try, whatever the back-off said
                    queueEvents();
                    pump();
                });
            }
            m_Wake.notify_all();
            // run() sets m_Ended when it leaves its loop. If that takes more than two seconds,
            // m_Stopping makes the HTTP progress callback abort the call in flight and ends the
            // loop in pump(); the unanswered request stays at the front of the queue.
            if (!m_Done.wait_for(lock, std::chrono::milliseconds(2000), [this] { return m_Ended; })) {
                m_Stopping = true;
            }
        }
        m_Wake.notify_all();
        // Joined after the lock is released, because run() needs m_Mutex to finish.
        m_Thread.join();
#endif
    }

    // Any thread. Ignored once stopping.
    void post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
#ifdef __EMSCRIPTEN__
        // A page has one thread: the work runs between frames, or when its timer ends.
        if (m_Closing) {
            return;
        }
        // A browser timer takes a plain function and one pointer, so the task lives on the heap
        // until the unique_ptr in the callback frees it. The weak pointer lets a timer that
        // outlives Core end without touching it.
        auto* work = new std::function<void()>([weak = weak_from_this(), task = std::move(task)] {
            if (std::shared_ptr<Core> alive = weak.lock(); alive && !alive->m_Closing) {
                task();
            }
        });
        emscripten_set_timeout(
            [](void* data) {
                std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
                (*run)();
            },
            static_cast<double>(delay.count()), work);
#else
        {
            std::lock_guard lock(m_Mutex);
            if (m_Closing) {
                return;
            }
            // The running number keeps tasks with the same due time in the order they were posted.
            m_Tasks.emplace(Clock::now() + delay, m_NextOrder++, std::move(task));
        }
        m_Wake.notify_all();
#endif
    }

    // Changed on the kit's thread while isAuthorized() reads it on the caller's.
    std::atomic<bool> authorized{false};
    // A copy of the queue's length for OnlineKits::queued(), so that other threads need not touch
    // m_Store, which belongs to the kit's thread.
    std::atomic<size_t> queuedCount{0};
    std::unique_ptr<ListNotice> screen; // main thread only

    // --- On the kit's thread ---
    void setAuthCallbacks(Kit::AuthStartedCallback started, Kit::AuthFinishedCallback finished)
    {
        // Either may be empty: the services object clears both when it is destroyed, so they are
        // tested before each call.
        m_Started = std::move(started);
        m_Finished = std::move(finished);
    }

    void signIn()
    {
        if (m_Started) {
            m_Started(Kit::AuthOperationSignIn);
        }
        ensureAccount([this](bool ready) {
            if (!ready) {
                engine::log("online: sign-in waits for the server");
                if (m_Finished) {
                    m_Finished(Kit::AuthOperationSignIn, Kit::StatusErrorTimeout);
                }
                // The later pump() goes through sendNext(), which makes the missing account and
                // calls signedIn(). The player is thus signed in once the server answers, without
                // asking again.
                schedulePump();
                return;
            }
            signedIn();
        });
    }

    void signedIn()
    {
        // Set before the callback, so that a game asking isAuthorized() from there gets true. Both
        // signIn() and the queue, after making an account, end up here.
        authorized.store(true);
        engine::log("online: signed in as account %s", m_Store.accountId().c_str());
        if (m_Finished) {
            m_Finished(Kit::AuthOperationSignIn, Kit::StatusValid);
        }
        // What this device has joins the account, and what the account has comes back.
        queueProgress(true);
    }

    void signOut()
    {
        if (m_Started) {
            m_Started(Kit::AuthOperationSignOut);
        }
        // Signing out is local: the account and the queue stay, and queued requests still go out.
        // What ends is the progress sent on each flush, since the flush observer's task checks
        // this flag.
        authorized.store(false);
        if (m_Finished) {
            m_Finished(Kit::AuthOperationSignOut, Kit::StatusValid);
        }
    }

    void enqueue(const std::string& method, const std::string& path, json body, const std::string& kind)
    {
        QueuedRequest request;
        request.method = method;
        request.path = path;
        request.body = std::move(body);
        request.kind = kind;
        // Stored before an attempt to send, so a request made while the server is away waits
        // behind the older ones.
        m_Store.push(std::move(request));
        updateQueued();
        pump();
    }

    void addEvent(json event)
    {
        m_Events.push_back(std::move(event));
        // A batch leaves at 50 events, or five seconds after the timer was started, whichever
        // comes first. If 50 arrive within two seconds they go at once; the timer keeps running
        // and picks up what has come since.
        if (m_Events.size() >= 50) {
            queueEvents();
            pump();
        } else if (!m_EventsTimer) {
            m_EventsTimer = true;
            post(
                [this] {
                    m_EventsTimer = false;
                    queueEvents();
                    pump();
                },
                std::chrono::milliseconds(5000));
        }
    }

    void queueEvents()
    {
        if (m_Events.empty()) {
            return;
        }
        QueuedRequest request;
        request.method = "POST";
        request.path = "/v1/events";
        request.kind = "events";
        // The batch id is made once, when the batch is queued, so a retry repeats the same id with
        // the same events.
        request.body = {{"events", m_Events}, {"batchId", OnlineStore::newId()}};
        m_Events = json::array();
        m_Store.push(std::move(request));
        updateQueued();
    }

    // After a flush of the store, with the coin balance it wrote.
    void queueProgress(bool force, std::optional<int64_t> balance = std::nullopt)
    {
        json values = json::object();
        int64_t coins = 0;
        readStore(values, coins);
        // The balance noted at the flush wins over the one in the file, which a later flush may
        // have overwritten before this task runs. signedIn() passes none and uses the file's.
        if (m_Store.queueProgress(values, balance.value_or(coins), force)) {
            updateQueued();
            pump();
        }
    }

    void shiftCoinBaseline(int64_t delta)
    {
        m_Store.shiftCoinBaseline(delta);
    }

    void deliverQueued()
    {
        pump();
    }

    using Answer = std::function<void(const HttpResult&)>;

    // A call the player waits for (a screen, a fetch): sent now, not queued.
    void ask(const std::string& method, const std::string& path, const Answer& answer)
    {
        if (!m_State->networkUp.load() || !m_Store.hasAccount()) {
            // An empty result has status 0, so callers treat being offline or having no account
            // like a server that cannot be reached.
            answer({});
            return;
        }
        // The "{}" matters for POST alone; the transport sends no body with GET.
        send(method, path, true, "{}", answer);
    }

    int32_t screenStatus() const
    {
        // The network is tested first: a player who is both offline and signed out is told of the
        // time-out.
        if (!m_State->networkUp.load()) {
            return Kit::StatusErrorTimeout;
        }
        return authorized.load() ? Kit::StatusValid : Kit::StatusErrorNotAuthorized;
    }

    void requestJoinCode(const std::function<void(const std::string& code, const std::string& error)>& answer)
    {
        ask("POST", "/v1/join-codes", [answer](const HttpResult& result) {
            // With exceptions off, text that is not JSON gives a discarded value for which
            // is_object() is false. That is why the answers handled here pass that test before
            // their fields are read.
            const json body = json::parse(result.body, nullptr, false);
            if (result.ok() && body.is_object() && body.contains("code")) {
                answer(body.value("code", ""), "");
            } else if (result.reached()) {
                answer("", body.is_object() ? body.value("error", "refused") : "refused");
            } else {
                answer("", "the server cannot be reached");
            }
        });
    }

private:
#ifndef __EMSCRIPTEN__
    void run()
    {
        // The lock is held throughout except while a task runs or the thread waits, so the choice
        // of the next task and the closing flag are seen together.
        std::unique_lock lock(m_Mutex);
        for (;;) {
            if (m_Tasks.empty()) {
                if (m_Closing) {
                    break;
                }
                m_Wake.wait(lock);
                continue;
            }
            const auto first = m_Tasks.begin();
            const Clock::time_point due = std::get<0>(*first);
            if (due > Clock::now()) {
                if (m_Closing) {
                    break; // what is not due yet is dropped
                }
                // A post() wakes this early, and the loop looks at the front again: a task due
                // sooner than the one waited for is then taken first.
                m_Wake.wait_until(lock, due);
                continue;
            }
            // Elements of a set are const. Moving the function out does not disturb the order,
            // which depends on time and number alone, and the element is erased straight after.
            std::function<void()> task = std::move(const_cast<std::function<void()>&>(std::get<2>(*first)));
            m_Tasks.erase(first);
            // Tasks call post() themselves, which takes m_Mutex; running them under the lock would
            // deadlock.
            lock.unlock();
            task();
            lock.lock();
        }
        m_Ended = true;
        m_Done.notify_all();
    }
#endif

    void updateQueued()
    {
        // Events not yet batched will leave as one request, so they count as one: 3 stored
        // requests and 12 loose events give 4.
        queuedCount.store(m_Store.size() + (m_Events.empty() ? 0 : 1));
        if (m_Persisted) {
            m_Persisted();
        }
    }

public:
#ifdef __EMSCRIPTEN__
    // The browser's answer to call `id`.
    void answer(int id, long status, std::string body)
    {
        const auto found = m_Calls.find(id);
        if (found == m_Calls.end()) {
            return;
        }
        // Taken out of the map before it runs, since the callback may send the next request and so
        // change m_Calls. An id that is not in the map has been answered already and is ignored.
        const Answer call = std::move(found->second);
        m_Calls.erase(found);
        HttpResult result;
        result.status = status;
        result.body = std::move(body);
        if (status == 0) {
            result.error = "no answer";
        }
        call(result);
    }
#endif

private:
    // Makes the device account, or takes the one a join code names; `done`
    // learns whether there is one (not while the server cannot be reached).
    void ensureAccount(const std::function<void(bool)>& done)
    {
        // Offline, an account made earlier is enough to be signed in; what the player does
        // meanwhile waits in the queue.
        if (!m_State->networkUp.load()) {
            done(m_Store.hasAccount());
            return;
        }
        // Holds `done` by value, because in a page the answers arrive after this function has
        // returned.
        auto create = [this, done] {
            if (m_Store.hasAccount()) {
                done(true);
                return;
            }
            send("POST", "/v1/accounts", false, "{}", [this, done](const HttpResult& result) {
                const json body = json::parse(result.body, nullptr, false);
                // An account counts only with a non-empty token. On any other answer `done`
                // reports what the store holds, which is false if there was no account before.
                if (result.ok() && body.is_object() && body.value("token", "") != "") {
                    m_Store.setAccount(body.value("accountId", ""), body.value("token", ""));
                    engine::log("online: new device account %s", m_Store.accountId().c_str());
                } else if (result.reached()) {
                    engine::logAt(engine::LogLevel::Error, "online: the server refused a new account (%ld)",
                                  result.status);
                }
                done(m_Store.hasAccount());
            });
        };
        if (m_JoinCode.empty()) {
            create();
            return;
        }
        send("POST", "/v1/join", false, json{{"code", m_JoinCode}}.dump(), [this, create](const HttpResult& result) {
            const json body = json::parse(result.body, nullptr, false);
            if (result.ok() && body.is_object() && body.value("token", "") != "") {
                m_Store.setAccount(body.value("accountId", ""), body.value("token", ""));
                // The old baseline described the former account; starting over lets this device's
                // coins count towards the one it joined.
                m_Store.resetCoinBaseline();
                engine::log("online: this device joined account %s", m_Store.accountId().c_str());
                m_JoinCode.clear();
            } else if (result.reached()) {
                const std::string reason = body.is_object() ? body.value("error", "refused") : "refused";
                engine::logAt(engine::LogLevel::Error, "online: the join code was refused (%s)", reason.c_str());
                // An accepted or refused code is spent. When the server was not reached the code
                // is kept, so that a later call can try it again.
                m_JoinCode.clear();
                // The kit's thread must not draw, so the notice is opened by the main thread, with
                // its own copy of the reason.
                MainThread::post([reason] {
                    showDesktopMessage("Join another device", "The code was not accepted: " + reason + ".");
                });
            }
            // Runs whatever became of the code: after a successful join it finds the account and
            // reports it, otherwise it makes an account for the device if it has none.
            create();
        });
    }

    // One call. On the desktop it blocks the kit's thread and answers at
    // once; in a page the browser answers later, on the main thread.
    void send(const std::string& method, const std::string& path, bool withToken, const std::string& body,
              const Answer& answer)
    {
        // An empty token makes the transport leave out the Authorization header, as the calls that
        // create or join an account need.
        const std::string token = withToken ? m_Store.token() : std::string();
#ifdef __EMSCRIPTEN__
        const int id = ++m_NextCall;
        // Filed under its id before the fetch starts; kestomar_online_answer() finds it again by
        // that id.
        m_Calls[id] = answer;
        pageFetch(id, method.c_str(), (m_BaseUrl + path).c_str(), token.c_str(), body.c_str());
#else
        answer(m_Http.send(method, path, token, body));
#endif
    }

    void schedulePump()
    {
        // One retry at a time: several failures in a row must not start several timers or lengthen
        // the delay more than once.
        if (m_PumpScheduled) {
            return;
        }
        m_PumpScheduled = true;
        post(
            [this] {
                m_PumpScheduled = false;
                pump();
            },
            m_Backoff);
        // The delay grows after it has been used: 1, 2, 4, 8 and 16 seconds, then 30, as 32 is
        // over the limit. sendNext() puts it back to one second when the queue is empty.
        m_Backoff = std::min(m_Backoff * 2, std::chrono::milliseconds(30000));
    }

    // Sends the queue in order until it is empty or the server is away.
    void pump()
    {
        if (m_Pumping) {
            return; // the answer in hand goes on with the queue
        }
        // On the desktop the answer arrives inside sendNext(), and its callback calls pump()
        // again. The flag turns that call into nothing and leaves the next request to the loop, so
        // the stack does not grow with the queue. In a page m_Sending ends the loop, and the later
        // answer starts it again.
        m_Pumping = true;
        // A retry that is due later holds the queue until then.
        while (!m_Sending && !m_PumpScheduled && !m_Stopping.load() && sendNext()) {
        }
        m_Pumping = false;
    }

    // Starts the next call; false when there is nothing to send now.
    bool sendNext()
    {
        if (!m_State->networkUp.load()) {
            schedulePump();
            return false;
        }
        if (!m_Store.hasAccount()) {
            // Marks the account calls as a request under way, so the queue stays put until there
            // is a token. Returning true is right even on failure: the scheduled retry then ends
            // the loop in pump().
            m_Sending = true;
            ensureAccount([this](bool ready) {
                m_Sending = false;
                if (!ready) {
                    schedulePump();
                    return;
                }
                signedIn();
                pump();
            });
            return true;
        }
        if (m_Store.empty()) {
            // The queue got through, so the next failure starts again with the shortest delay.
            m_Backoff = std::chrono::milliseconds(1000);
            return false;
        }
        QueuedRequest& request = m_Store.front();
        m_Store.markFrontTried();
        m_Sending = true;
        // The answer carries the id, not the reference: in a page other requests can be queued,
        // and this one dropped, before it arrives.
        const uint64_t id = request.id;
        send(request.method, request.path, true, request.body.dump(), [this, id](const HttpResult& result) {
            m_Sending = false;
            if (answered(id, result)) {
                pump();
            }
        });
        return true;
    }

    // True when the queue may go on.
    bool answered(uint64_t id, const HttpResult& result)
    {
        if (m_Store.empty() || m_Store.front().id != id) {
            return true; // dropped from a full queue meanwhile
        }
        const QueuedRequest& request = m_Store.front();
        // These failures may pass, so the request stays at the front and is tried again: a 503 or
        // a lost connection waits. Other refusals, such as a 404, are final; the request is logged
        // and removed below, so that it cannot hold up those behind it.
        if (!result.reached() || result.status >= 500 || result.status == 429) {
            engine::log("online: %s %s waits (%s)", request.method.c_str(), request.path.c_str(),
                        result.reached() ? std::to_string(result.status).c_str() : result.error.c_str());
            schedulePump();
            return false;
        }
        if (result.status == 401) {
            // The account is gone (deleted, or the token refused): a new one takes the queue.
            engine::logAt(engine::LogLevel::Error, "online: the server no longer knows this device's account");
            // The refused request stays queued. After the delay sendNext() finds no account, makes
            // one, and sends the same request with the new token.
            m_Store.forgetAccount();
            m_Store.resetCoinBaseline(); // the device's coins go with it to its new account
            authorized.store(false);
            schedulePump();
            return false;
        }
        if (result.ok()) {
            delivered(request, result);
        } else {
            engine::logAt(engine::LogLevel::Error, "online: the server refused %s %s (%ld): %s", request.method.c_str(),
                          request.path.c_str(), result.status, result.body.c_str());
        }
        // Removed last, because `request` refers to the front of the queue and is used up to here.
        m_Store.popFront();
        updateQueued();
        return true;
    }

    void delivered(const QueuedRequest& request, const HttpResult& result)
    {
        if (request.kind != "progress") {
            return;
        }
        const json body = json::parse(result.body, nullptr, false);
        if (!body.is_object() || !body.contains("values") || !body["values"].is_object()) {
            return;
        }
        const json& values = body["values"];
        // What the account has beyond the balance that was sent: 100 sent and 130 answered gives
        // +30. An answer without "coins" gives 0.
        const int64_t shift = body.value("coins", request.coinBalance) - request.coinBalance;
        m_Store.setServerValues(values);
        engine::log("online: progress merged (version %lld, coins %+lld)",
                    static_cast<long long>(body.value("version", 0)), static_cast<long long>(shift));
        std::weak_ptr<Core> weak = weak_from_this();
        // The values are copied into the task, since the queue entry and this answer are gone by
        // the time the main thread runs it.
        MainThread::post([weak, values, shift] { applyMerged(weak, values, shift); });
    }

    // Main thread: the account's progress into the store and the game.
    static void applyMerged(const std::weak_ptr<Core>& weak, const json& values, int64_t shift)
    {
        std::shared_ptr<Core> core = weak.lock();
        if (!core) {
            return;
        }
        StatusManager* status = StatusManager::getInstance();
        // If the baseline stayed behind, coins that came from the account would be reported back
        // to it as earned on this device.
        if (shift != 0) {
            // The baseline moves with the balance before the save below reports the balance.
            core->post([raw = core.get(), shift] { raw->shiftCoinBaseline(shift); });
            // The shift goes onto the balance of this moment, not the one that was sent, so coins
            // earned meanwhile are kept: 100 sent, 110 now and +30 give 140. The clamp limits what
            // is added: a balance of 20 with a shift of -50 ends at 0, so addCoin gets -20.
            const int64_t target = std::clamp<int64_t>(status->getCoin() + shift, 0, StatusManager::MaxCoin);
            status->addCoin(static_cast<int>(target - status->getCoin()));
        }
        // Comes before the comparisons below and before status->load(), so that what the game
        // holds now is in the store when both happen.
        status->save();
        engine::UserDefault& store = engine::UserDefault::getInstance();
        bool changed = false;
        for (const auto& [key, value] : values.items()) {
            if (isDeviceKey(key)) {
                continue;
            }
            if (value.is_boolean()) {
                // Flags move from false to true alone. A false from the account never takes back
                // what this device has reached.
                if (value.get<bool>() && !store.getBoolForKey(key, false)) {
                    store.setBoolForKey(key, true);
                    changed = true;
                }
            } else if (value.is_number_integer()) {
                // The account holds 64-bit numbers and the store takes an int; clamping keeps the
                // conversion below from changing the value.
                const int64_t wanted = std::clamp<int64_t>(value.get<int64_t>(), INT32_MIN, INT32_MAX);
                // The larger number wins: 3 here and 5 in the account become 5, while 2 in the
                // account leaves the 3.
                if (wanted > store.getIntegerForKey(key, 0)) {
                    store.setIntegerForKey(key, static_cast<int>(wanted));
                    changed = true;
                }
            }
        }
        if (changed) {
            // This flush calls the observer set by OnlineKits, which posts another, unforced
            // queueProgress(). setServerValues() ran before this task was posted, so the store can
            // compare with what the server holds.
            store.flush();
            status->load();
            // The stage list keeps its unlocks from the start.
            for (Stage* stage : StageManager::getInstance()->getStages()) {
                if (!stage->isUnlock &&
                    store.getBoolForKey("stage_" + std::to_string(stage->sn) + "_lock_state", false)) {
                    stage->isUnlock = true;
                }
            }
        }
    }

    // The store's values as its file holds them after the flush.
    void readStore(json& values, int64_t& coins)
    {
        // A second connection to ":memory:" would open a new, empty database. The values then stay
        // empty, and the coins come from the caller's balance, if there is one.
        if (m_StorePath.empty() || m_StorePath == ":memory:") {
            return;
        }
        sqlite3* db = nullptr;
        // A connection of the kit's own, read-only, so the game's connection is not shared between
        // threads. SQLite usually hands out a handle even when opening fails, hence the close on
        // that path.
        if (sqlite3_open_v2(m_StorePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        // If the game is writing at this moment, SQLite retries for up to a second before the read
        // fails.
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                // SQLite's pointer is good only until the next step, so the key is copied. A NULL
                // key becomes empty and is skipped below.
                const std::string key = text != nullptr ? text : "";
                const int kind = sqlite3_column_int(statement, 1);
                // Read before the filter, because isDeviceKey() counts "coin" among the keys to
                // skip: the balance travels apart from the values.
                if (key == "coin") {
                    coins = sqlite3_column_int64(statement, 2);
                }
                if (key.empty() || key.size() > 128 || isDeviceKey(key)) {
                    continue;
                }
                // kinds: 0 flag, 1 integer, 2 float (only settings are floats).
                if (kind == 0) {
                    // The JSON type is kept on purpose: applyMerged() merges booleans as flags and
                    // integers as numbers.
                    values[key] = sqlite3_column_int(statement, 2) != 0;
                } else if (kind == 1) {
                    values[key] = sqlite3_column_int64(statement, 2);
                }
            }
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    std::shared_ptr<DesktopState> m_State;
    std::string m_JoinCode;
    std::string m_StorePath;
    OnlineStore m_Store;
    // Must stay above m_Http, whose constructor receives a reference to it.
    std::atomic<bool> m_Stopping{false};
#ifdef __EMSCRIPTEN__
    std::string m_BaseUrl;
    int m_NextCall = 0;
    std::map<int, Answer> m_Calls;
#else
    HttpClient m_Http;
#endif
    std::function<void()> m_Persisted;
    Kit::AuthStartedCallback m_Started;
    Kit::AuthFinishedCallback m_Finished;
    json m_Events = json::array();
    bool m_EventsTimer = false;
    // True while a retry timer runs; pump() sends nothing until it ends.
    bool m_PumpScheduled = false;
    bool m_Pumping = false;
    // True from the start of a call until its answer. In a page that can last many frames, and it
    // keeps a second request from overtaking the first.
    bool m_Sending = false;
    std::chrono::milliseconds m_Backoff{1000};

    // Guards the tasks, their numbering, m_Closing and m_Ended on the desktop. The queue and the
    // sending flags need no lock, as the kit's thread alone uses them once it has started.
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    bool m_Closing = false;
    bool m_Ended = false;
    // The comparison leaves the function out, since std::function has no order. The number in each
    // tuple is unique, so the set never takes two tasks for the same one.
    std::set<std::tuple<Clock::time_point, uint64_t, std::function<void()>>,
             bool (*)(const std::tuple<Clock::time_point, uint64_t, std::function<void()>>&,
                      const std::tuple<Clock::time_point, uint64_t, std::function<void()>>&)>
        m_Tasks{[](const auto& a, const auto& b) {
            return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
        }};
    uint64_t m_NextOrder = 0;
    std::thread m_Thread; // last: starts once everything above exists
};

namespace {

int32_t stateOf(const std::string& name)
{
    // A name the server may send that is neither of these, or an empty one, counts as hidden.
    return name == "unlocked"   ? Kit::AchievementStateUnlocked
           : name == "revealed" ? Kit::AchievementStateRevealed
                                : Kit::AchievementStateHidden;
}

// Path segments come from the game's configuration; anything else is refused.
bool safeId(const std::string& id)
{
    // Keeps '/', '?', '%' and blanks out of request paths: "first_win-2" passes, "a/b" does not.
    // Callers drop a request with a refused id without a message.
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
    });
}

// The object the game holds while it uses the services. Its methods copy their arguments into a
// task for Core and return without waiting for the server; results come back later through the
// callbacks.
class OnlineGameServices : public Kit::Services {
public:
    explicit OnlineGameServices(std::shared_ptr<Core> core) : m_Core(std::move(core)) {}

    ~OnlineGameServices() override
    {
        if (m_Core->screen) {
            m_Core->screen->close();
        }
        // Cleared by a task, because the callbacks belong to the kit's thread. A sign-in already
        // posted may still call them before this task has its turn.
        m_Core->post([raw = m_Core.get()] { raw->setAuthCallbacks(nullptr, nullptr); });
    }

    bool isAuthorized() override { return m_Core->authorized.load(); }
    void startAuthorizationUI() override
    {
        core([](Core& c) { c.signIn(); });
    }
    void signOut() override
    {
        core([](Core& c) { c.signOut(); });
    }

    void submitScore(const std::string& leaderboardId, uint64_t score) override
    {
        if (!safeId(leaderboardId)) {
            return;
        }
        json body = {{"leaderboardId", leaderboardId}, {"score", score}};
        core([body](Core& c) { c.enqueue("POST", "/v1/scores", body, "scores"); });
    }

    void unlockAchievement(const std::string& id) override { change(id, "unlock", json::object()); }
    void revealAchievement(const std::string& id) override { change(id, "reveal", json::object()); }
    void incrementAchievement(const std::string& id, uint32_t steps) override
    {
        // The request id makes a retried increment count once.
        change(id, "increment", {{"steps", steps}, {"requestId", OnlineStore::newId()}});
    }

    void fetchAchievement(const std::string& id, Kit::FetchCallback answer) override
    {
        core([id, answer](Core& c) {
            // What is queued goes first, so that the answer knows of an unlock just made.
            c.deliverQueued();
            c.ask("GET", "/v1/achievements",
                  [id, answer](const HttpResult& result) { answerFetch(id, answer, result); });
        });
    }

    static void answerFetch(const std::string& id, const Kit::FetchCallback& answer, const HttpResult& result)
    {
        {
            // Status 0 also covers ask() declining to send, when offline or without an account. A
            // refusal, or a body that is not an object, is reported as an internal error instead.
            if (!result.reached()) {
                answer({Kit::StatusErrorTimeout, Kit::AchievementStateHidden});
                return;
            }
            const json body = json::parse(result.body, nullptr, false);
            if (!result.ok() || !body.is_object()) {
                answer({Kit::StatusErrorInternal, Kit::AchievementStateHidden});
                return;
            }
            for (const json& item : body.value("achievements", json::array())) {
                if (item.is_object() && item.value("id", "") == id) {
                    answer({Kit::StatusValid, stateOf(item.value("state", ""))});
                    return;
                }
            }
            // The server's list does not have this id.
            answer({Kit::StatusErrorInternal, Kit::AchievementStateHidden});
        }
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
        // Titles and their order come from the game's configuration, not the answer. They are
        // copied into the callback below, which runs later on the kit's thread.
        std::map<std::string, std::string> titles;
        std::vector<std::string> order;
        for (const ServicesConfig::Achievement& a : Native::getServicesConfig().getAchievements()) {
            titles[a.id] = a.title;
            order.push_back(a.id);
        }
        openScreen(
            "ACHIEVEMENTS", {"/v1/achievements"},
            [titles, order](const std::vector<json>& answers) {
                std::map<std::string, json> states;
                // answers[0] exists, because one path is asked for and rows are made only when
                // askAll() has an answer for each path.
                for (const json& item : answers[0].value("achievements", json::array())) {
                    if (item.is_object()) {
                        states[item.value("id", "")] = item;
                    }
                }
                std::vector<std::string> rows;
                for (const std::string& id : order) {
                    // An achievement the server did not mention gets an empty object, and so shows
                    // as hidden.
                    const json item = states.count(id) != 0 ? states[id] : json::object();
                    const int32_t state = stateOf(item.value("state", "hidden"));
                    std::string row = state == Kit::AchievementStateUnlocked   ? "[x] "
                                      : state == Kit::AchievementStateRevealed ? "[ ] "
                                                                               : "[?] ";
                    // A hidden achievement does not give its title away. A revealed one with
                    // several steps shows its count as well, such as "[ ] Title 3/10"; an unlocked
                    // one needs none.
                    row += state == Kit::AchievementStateHidden ? std::string("hidden") : titles.at(id);
                    const int total = item.value("totalSteps", 0);
                    if (total > 1 && state == Kit::AchievementStateRevealed) {
                        row += " " + std::to_string(item.value("steps", 0)) + "/" + std::to_string(total);
                    }
                    rows.push_back(row);
                }
                return rows;
            },
            std::move(closed));
    }

private:
    void core(std::function<void(Core&)> work)
    {
        // A shared pointer in the task would make Core own itself through its own queue. The plain
        // one holds because tasks run on Core's thread, which is joined before Core goes; in a
        // page post() checks first that Core is alive.
        m_Core->post([raw = m_Core.get(), work = std::move(work)] { work(*raw); });
    }

    void change(const std::string& id, const char* action, const json& body)
    {
        if (!safeId(id)) {
            return;
        }
        const std::string path = "/v1/achievements/" + id + "/" + action;
        core([path, body](Core& c) { c.enqueue("POST", path, body, "achievement"); });
    }

    void showLeaderboards(const std::vector<std::string>& ids, Kit::ScreenClosedCallback closed)
    {
        std::vector<std::string> paths;
        std::vector<std::pair<std::string, bool>> titles; // title, whether the score is a time
        // Scores on this one board are milliseconds and are shown as a time; the others are shown
        // as plain numbers.
        const std::string record = Native::getLeaderboardIdByType(GoogleLeaderBoardTypeUnlimitRecord);
        for (const std::string& id : ids) {
            // An id that is refused is left out of both lists, so that titles[i] still belongs to
            // answers[i].
            if (safeId(id)) {
                paths.push_back("/v1/leaderboards/" + id + "?top=10&around=0");
                titles.emplace_back(Native::getServicesConfig().getTitle(id), id == record);
            }
        }
        openScreen(
            "LEADERBOARDS", paths,
            [titles](const std::vector<json>& answers) {
                std::vector<std::string> rows;
                for (size_t i = 0; i < answers.size(); ++i) {
                    const bool isTime = titles[i].second;
                    auto score = [isTime](const json& entry) {
                        const int64_t value = entry.value("score", int64_t{0});
                        return isTime ? formatMillis(value) : std::to_string(value);
                    };
                    rows.push_back(titles[i].first);
                    const json top = answers[i].value("top", json::array());
                    if (top.empty()) {
                        rows.emplace_back("-");
                    }
                    for (const json& entry : top) {
                        if (!entry.is_object()) {
                            continue;
                        }
                        // Filtered before it is tested, so that a name made of control characters
                        // alone also becomes "player".
                        std::string name = printable(entry.value("name", ""));
                        if (name.empty()) {
                            name = "player";
                        }
                        rows.push_back(std::to_string(entry.value("rank", 0)) + ". " + name + "  " + score(entry));
                    }
                    const json me = answers[i].value("me", json());
                    // Without an entry of the player's own, "me" is missing or null and the row is
                    // "you: -". Rank 12 on the timed board with 83456 gives "you: #12  01:23.456".
                    rows.push_back(me.is_object() ? "you: #" + std::to_string(me.value("rank", 0)) + "  " + score(me)
                                                  : "you: -");
                }
                return rows;
            },
            std::move(closed));
    }

    // Asks on the kit's thread, draws on the main thread, answers on the kit's thread.
    void openScreen(std::string title, std::vector<std::string> paths,
                    std::function<std::vector<std::string>(const std::vector<json>&)> rowsOf,
                    Kit::ScreenClosedCallback closed)
    {
        // Weak, because the notice keeps a callback with this pointer and Core owns the notice: a
        // shared one would keep both alive for good.
        std::weak_ptr<Core> weak = m_Core;
        core([weak, title = std::move(title), paths = std::move(paths), rowsOf = std::move(rowsOf),
              closed = std::move(closed)](Core& c) {
            if (const int32_t status = c.screenStatus(); status != Kit::StatusValid) {
                closed(status);
                return;
            }
            askAll(c, paths, std::make_shared<std::vector<json>>(),
                   [weak, title, rowsOf, closed](int32_t asked, const std::vector<json>& answers) {
                       if (asked != Kit::StatusValid) {
                           closed(asked);
                           return;
                       }
                       // Rows are made on the kit's thread, so the main thread receives finished
                       // text and has no JSON to read.
                       std::vector<std::string> rows = rowsOf(answers);
                       MainThread::post([weak, title, rows, closed] {
                           std::shared_ptr<Core> alive = weak.lock();
                           if (!alive) {
                               return;
                           }
                           // One screen at a time: a second request made while one is open is
                           // answered as canceled, and the open one stays.
                           if (alive->screen && alive->screen->isOpen()) {
                               alive->post([closed] { closed(Kit::StatusErrorCanceled); });
                               return;
                           }
                           // Replaces the notice that was closed before, if there was one. The
                           // closing status goes through post(), so the game hears of it on the
                           // kit's thread like the other answers.
                           alive->screen = std::make_unique<ListNotice>(title, rows, [weak, closed](int32_t status) {
                               if (std::shared_ptr<Core> still = weak.lock()) {
                                   still->post([closed, status] { closed(status); });
                               }
                           });
                           alive->screen->open();
                       });
                   });
        });
    }

    // Asks for each path in turn; `done` gets every answer, or the status that stopped them.
    static void askAll(Core& c, std::vector<std::string> paths, const std::shared_ptr<std::vector<json>>& answers,
                       std::function<void(int32_t, const std::vector<json>&)> done)
    {
        // The number of answers is also the index of the next path: with two paths it asks for 0,
        // then 1, and at 2 it is done. No paths at all is a success without answers.
        if (answers->size() == paths.size()) {
            done(Kit::StatusValid, *answers);
            return;
        }
        // Copied out first, because `paths` is moved into the callback within the same call that
        // uses this path.
        const std::string path = paths[answers->size()];
        c.ask("GET", path, [&c, paths = std::move(paths), answers, done](const HttpResult& result) mutable {
            json body = json::parse(result.body, nullptr, false);
            if (!result.ok() || !body.is_object()) {
                // One failure ends the whole screen; the answers gathered so far are not handed
                // on.
                done(result.reached() ? Kit::StatusErrorInternal : Kit::StatusErrorTimeout, {});
                return;
            }
            answers->push_back(std::move(body));
            askAll(c, std::move(paths), answers, std::move(done));
        });
    }

    std::shared_ptr<Core> m_Core;
};

class OnlineGameServicesKit : public GameServicesKit {
public:
    explicit OnlineGameServicesKit(std::shared_ptr<Core> core) : m_Core(std::move(core)) {}

    void initializeJni(void* /*virtualMachine*/) override {}
    bool isPlatformConfigurationValid(void* activity) override { return activity != nullptr; }

    // The device account signs in at once; no screen to ask the player.
    std::unique_ptr<Services> createGameServices(void* /*activity*/, AuthStartedCallback started,
                                                 AuthFinishedCallback finished) override
    {
        // The callbacks are set and the sign-in begun in one task, so they are in place before
        // their first use. On the desktop they may be called before this function has returned.
        m_Core->post([raw = m_Core.get(), started = std::move(started), finished = std::move(finished)]() mutable {
            raw->setAuthCallbacks(std::move(started), std::move(finished));
            raw->signIn();
        });
        return std::make_unique<OnlineGameServices>(m_Core);
    }

private:
    std::shared_ptr<Core> m_Core;
};

json paramsJson(const AnalyticsParameter* parameters, size_t count)
{
    json params = json::object();
    for (size_t i = 0; i < count; ++i) {
        // The visit keeps the parameter's own type in the JSON. Of two parameters with the same
        // name the later one stays.
        std::visit([&](const auto& value) { params[parameters[i].name] = value; }, parameters[i].value);
    }
    return params;
}

std::string base64(const std::string& bytes)
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Three bytes become four characters, and a short end is filled with '='. For "M" (77) the top
    // six bits are 19, 'T', and the next six are 16, 'Q', which gives "TQ==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16U;
        if (i + 1 < bytes.size()) {
            chunk |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8U;
        }
        if (i + 2 < bytes.size()) {
            chunk |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out += Alphabet[(chunk >> 18U) & 63U];
        out += Alphabet[(chunk >> 12U) & 63U];
        out += i + 1 < bytes.size() ? Alphabet[(chunk >> 6U) & 63U] : '=';
        out += i + 2 < bytes.size() ? Alphabet[chunk & 63U] : '=';
    }
    return out;
}

void submitRun(const std::shared_ptr<Core>& core, const RunResult& run, const std::string& replay)
{
    json body = {{"stage", run.stage}, {"speed", run.speed},   {"won", run.won},    {"stars", run.stars},
                 {"coins", run.coins}, {"timeMs", run.timeMs}, {"score", run.score}};
    // A replay is raw bytes, which a JSON string cannot hold unless they are valid UTF-8, hence
    // the base64. Without a replay the field is left out.
    if (!replay.empty()) {
        body["replay"] = base64(replay);
    }
    core->post([raw = core.get(), body] { raw->enqueue("POST", "/v1/results", body, "results"); });
}

// Passes analytics on to the local kit, when there is one, and sends a copy to the server. It also
// feeds events to RunFromEvents, which turns them into stage results.
class OnlineAnalytics : public AnalyticsKit {
public:
    OnlineAnalytics(std::shared_ptr<Core> core, AnalyticsKit* local) : m_Core(std::move(core)), m_Local(local) {}

    void createApp(void* environment, void* activity) override
    {
        if (m_Local != nullptr) {
            m_Local->createApp(environment, activity);
        }
    }

    void logEvent(const std::string& name, const std::string& parameterName, int32_t value) override
    {
        const AnalyticsParameter parameter{parameterName, value};
        logEvent(name, &parameter, 1);
    }

    void logEvent(const std::string& name, const std::string& parameterName, double value) override
    {
        const AnalyticsParameter parameter{parameterName, value};
        logEvent(name, &parameter, 1);
    }

    void logEvent(const std::string& name, const AnalyticsParameter* parameters, size_t count) override
    {
        if (m_Local != nullptr) {
            m_Local->logEvent(name, parameters, count);
        }
        send(name, paramsJson(parameters, count));
        // The run being put together is shared by all callers of logEvent, so m_Runs is touched
        // under the lock only.
        std::lock_guard lock(m_Mutex);
        RunResult run;
        // With the flag off take() is not called at all, so no half-built run is carried further.
        if (resultsFromEvents.load() && m_Runs.take(name, parameters, count, run)) {
            submitRun(m_Core, run, {});
        }
    }

    // Off once the game reports its runs with their replays itself.
    std::atomic<bool> resultsFromEvents{true};

    void setCurrentScreen(const std::string& screenName, const std::string& screenClass) override
    {
        if (m_Local != nullptr) {
            m_Local->setCurrentScreen(screenName, screenClass);
        }
        send("screen_view", {{"screen_name", screenName}, {"screen_class", screenClass}});
    }

private:
    void send(const std::string& name, json params)
    {
        // Stamped when the event happens; the batch may leave seconds later, or much later after a
        // time offline.
        json event = {{"name", name}, {"params", std::move(params)}, {"time", nowMs()}};
        m_Core->post([raw = m_Core.get(), event = std::move(event)]() mutable { raw->addEvent(std::move(event)); });
    }

    std::shared_ptr<Core> m_Core;
    // Not owned, and may be null; it has to outlive this object.
    AnalyticsKit* m_Local;
    std::mutex m_Mutex;
    RunFromEvents m_Runs;
};

// "stage_<n>_<speed>_<rest>": true with its parts.
bool stageEvent(const std::string& name, int& stage, std::string& speed, std::string& rest)
{
    if (name.rfind("stage_", 0) != 0) {
        return false;
    }
    // "stage_12_2x_3stars_clear": the number runs from 6 to the '_' at 8, the speed to the one at
    // 11. That leaves 12, "2x" and "3stars_clear"; the rest may contain '_' itself.
    const size_t numberEnd = name.find('_', 6);
    if (numberEnd == std::string::npos || numberEnd == 6) {
        return false;
    }
    const size_t speedEnd = name.find('_', numberEnd + 1);
    if (speedEnd == std::string::npos) {
        return false;
    }
    try {
        // std::stoi throws when there is no number or it does not fit an int; such a name is
        // simply not a stage event.
        stage = std::stoi(name.substr(6, numberEnd - 6));
    } catch (const std::exception&) {
        return false;
    }
    speed = name.substr(numberEnd + 1, speedEnd - numberEnd - 1);
    rest = name.substr(speedEnd + 1);
    return speed == "1x" || speed == "2x" || speed == "slow";
}

const AnalyticsParameter* valueOf(const AnalyticsParameter* parameters, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (parameters[i].name == "value") {
            return &parameters[i];
        }
    }
    return nullptr;
}

double number(const AnalyticsParameter* parameter)
{
    // An absent "value" counts as 0, as does one that is neither an integer nor a double, so
    // callers can pass on what valueOf() found.
    if (parameter == nullptr) {
        return 0;
    }
    if (const auto* i = std::get_if<int32_t>(&parameter->value)) {
        return *i;
    }
    if (const auto* d = std::get_if<double>(&parameter->value)) {
        return *d;
    }
    return 0;
}

// Asks the server for a join code on the kit's thread and shows the code, or the reason there is
// none, in a notice on the main thread.
class OnlineJoinCode : public OnlineLink {
public:
    explicit OnlineJoinCode(std::shared_ptr<Core> core) : m_Core(std::move(core)) {}

    void showJoinCode() override
    {
        m_Core->post([raw = m_Core.get()] {
            raw->requestJoinCode([](const std::string& code, const std::string& error) {
                const std::string text = code.empty()
                                             ? "No code now: " + error + "."
                                             : "Code " + code + ". On the other device start the game with --join " +
                                                   code + " (in a browser, add ?join=" + code +
                                                   " to the address). It works once, within 10 minutes.";
                MainThread::post([text] { showDesktopMessage("Link another device", text); });
            });
        });
    }

private:
    std::shared_ptr<Core> m_Core;
};

} // namespace

// Three orders of events finish a run. A won stage sends "clear", perhaps "2stars_clear" or
// "3stars_clear", then earn_virtual_currency. A lost one sends "fail", then "survival_time". The
// unlimited stage sends "survival_time", then "fail" with a double, then earn_virtual_currency.
// m_Open is true between the event that opens a run and the one that closes it; take() returns
// true, with `finished` filled, at the closing one.
bool RunFromEvents::take(const std::string& name, const AnalyticsParameter* parameters, size_t count,
                         RunResult& finished)
{
    const AnalyticsParameter* value = valueOf(parameters, count);
    if (name == "earn_virtual_currency") {
        // The last event of every won stage.
        if (m_Open && m_Run.won) {
            m_Run.coins = static_cast<int>(number(value));
            // The unlimited stage has a time and no stars, so its time is the score: 83456 for
            // 83.456 seconds. Other wins score their stars, 1 to 3.
            m_Run.score = m_Run.timeMs > 0 && m_Run.stars == 0 ? m_Run.timeMs : m_Run.stars;
            finished = m_Run;
            m_Open = false;
            m_Run = RunResult{};
            return true;
        }
        return false;
    }
    int stage = 0;
    std::string speed;
    std::string rest;
    if (!stageEvent(name, stage, speed, rest)) {
        return false;
    }
    const bool sameRun = m_Run.stage == stage && m_Run.speed == speed;
    if (rest == "survival_time") {
        // Seconds to milliseconds, rounded: a product such as 83455.99999 must give 83456 and not
        // lose one to truncation.
        const int64_t ms = std::llround(number(value) * 1000.0);
        if (m_Open && sameRun && !m_Run.won) {
            // A lost stage: its time closes it.
            m_Run.timeMs = ms;
            finished = m_Run;
            m_Open = false;
            m_Run = RunResult{};
            return true;
        }
        // The unlimited stage sends its time first.
        m_Run = RunResult{};
        m_Run.stage = stage;
        m_Run.speed = speed;
        m_Run.timeMs = ms;
        return false;
    }
    // A time counts only if it came before the end of this same stage at the same speed. Once a
    // run is open, its time has been used already.
    const bool timed = sameRun && m_Run.timeMs > 0 && !m_Open;
    // The type of "value" tells the two kinds of "fail" apart: with a double it ends the unlimited
    // stage, which counts as won; otherwise the stage is lost.
    if (rest == "clear" || (rest == "fail" && value != nullptr && std::holds_alternative<double>(value->value))) {
        // A won stage, or the unlimited stage's end (its record is its time).
        const int64_t ms = timed ? m_Run.timeMs : 0;
        m_Run = RunResult{};
        m_Run.stage = stage;
        m_Run.speed = speed;
        m_Run.won = true;
        m_Run.stars = rest == "clear" ? 1 : 0;
        m_Run.timeMs = ms;
        m_Open = true;
    } else if (rest == "fail") {
        // A fresh run has `won` unset as far as the test above goes, so the "survival_time" that
        // follows closes it as lost.
        m_Run = RunResult{};
        m_Run.stage = stage;
        m_Run.speed = speed;
        m_Open = true;
    } else if (m_Open && sameRun && (rest == "2stars_clear" || rest == "3stars_clear")) {
        // The digit that starts the name is the count: '3' - '0' is 3. It replaces the single star
        // given by "clear".
        m_Run.stars = rest[0] - '0';
    }
    return false;
}

#ifdef __EMSCRIPTEN__
namespace {
// The exported function the page calls has no argument for an object, so it finds Core here. Being
// weak, it does not keep Core alive for a late answer.
std::weak_ptr<Core> s_PageCore;
} // namespace
#endif

OnlineKits::OnlineKits(const OnlineOptions& options, std::shared_ptr<DesktopState> state, AnalyticsKit* localAnalytics)
    : m_Core(std::make_shared<Core>(options, std::move(state)))
{
#ifdef __EMSCRIPTEN__
    s_PageCore = m_Core;
#endif
    m_GameServices = std::make_unique<OnlineGameServicesKit>(m_Core);
    m_Analytics = std::make_unique<OnlineAnalytics>(m_Core, localAnalytics);
    m_Link = std::make_unique<OnlineJoinCode>(m_Core);
    OnlineLink::set(m_Link.get());
    // Each flush of the store sends its progress, with the balance it wrote.
    std::weak_ptr<Core> weak = m_Core;
    // Runs on the thread that flushes. The balance is read there and travels with the task, so it
    // matches the flush even if the game goes on earning before the kit's thread gets to it.
    engine::UserDefault::getInstance().setFlushObserver([weak, alsoOnFlush = options.persisted] {
        if (alsoOnFlush) {
            alsoOnFlush();
        }
        if (std::shared_ptr<Core> core = weak.lock()) {
            const int64_t coins = engine::UserDefault::getInstance().getIntegerForKey("coin", 0);
            core->post([raw = core.get(), coins] {
                // Flushes made while signed out queue nothing; signedIn() catches up by queueing
                // the whole progress with force.
                if (raw->authorized.load()) {
                    raw->queueProgress(false, coins);
                }
            });
        }
    });
}

OnlineKits::~OnlineKits()
{
    // The order matters: first the link and the observer are taken away, so that nothing new comes
    // in from them; then the screen is closed while post() still accepts its answer; stop() comes
    // last.
    OnlineLink::set(nullptr);
    engine::UserDefault::getInstance().setFlushObserver(nullptr);
    if (m_Core->screen) {
        m_Core->screen->close();
    }
    m_Core->stop();
}

void OnlineKits::runFinished(const RunResult& run, const std::string& replay)
{
    // From the first run reported here on, runs are no longer rebuilt from events, since the same
    // stage would otherwise be sent twice.
    static_cast<OnlineAnalytics*>(m_Analytics.get())->resultsFromEvents.store(false);
    submitRun(m_Core, run, replay);
}

size_t OnlineKits::queued() const
{
    return m_Core->queuedCount.load();
}

} // namespace host::online

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void kestomar_online_answer(int id, int status, int length)
{
    // One byte more than the text, for the zero that stringToUTF8 adds; the resize below removes
    // it again. A negative length counts as 0.
    std::string body(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    // Fetched even if Core is gone, because this call also deletes the page's copy of the text.
    pageTakeAnswer(id, body.data(), static_cast<int>(body.size()));
    body.resize(static_cast<size_t>(std::max(length, 0)));
    if (std::shared_ptr<host::online::Core> core = host::online::s_PageCore.lock()) {
        core->answer(id, status, std::move(body));
    }
}
#endif
