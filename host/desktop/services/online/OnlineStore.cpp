/*
 * Holds the device account and the queue of undelivered requests in memory and mirrors both to the
 * save folder. The account is written whole after each change, while a queue change goes out as
 * one JSON line naming what happened. Loading reads those lines back in order through replay(),
 * which repeats on the queue what the live methods did, so the line kinds written here and read
 * there must stay in step. Once the lines far outnumber the waiting requests, the queue file is
 * replaced by a snapshot. With an empty folder name the file steps fall away and the rest works
 * unchanged.
 */
#include "OnlineStore.h"

#include "engine/base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace host::online {

namespace {

using nlohmann::json;

const char* const AccountFile = "online-account.json";
const char* const QueueFile = "online-queue.jsonl";

// The keys here must match those in fromJson(): a field written under another name would come back
// as its default after a restart.
json toJson(const QueuedRequest& request)
{
    return {{"id", request.id},
            {"method", request.method},
            {"path", request.path},
            {"body", request.body},
            {"kind", request.kind},
            {"tried", request.tried},
            {"coinBalance", request.coinBalance}};
}

QueuedRequest fromJson(const json& item)
{
    QueuedRequest request;
    request.id = item.value("id", uint64_t{0});
    request.method = item.value("method", "");
    request.path = item.value("path", "");
    request.body = item.value("body", json::object());
    request.kind = item.value("kind", "");
    request.tried = item.value("tried", false);
    request.coinBalance = item.value("coinBalance", int64_t{0});
    return request;
}

bool writeAll(int fd, const std::string& text)
{
    // A write may take fewer bytes than asked, so the loop goes on from where the last one
    // stopped; an error or a zero count gives up. Empty text succeeds without a call.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A file that cannot be opened, as on the first start, gives false without a log line. Parsing
// runs with exceptions off, so broken text comes back as a discarded value; valid JSON that is not
// an object is refused too.
bool readJson(const std::string& path, json& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out = json::parse(text.str(), nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        engine::logAt(engine::LogLevel::Error, "online: %s is damaged; it is started afresh", path.c_str());
        return false;
    }
    return true;
}

// Through a temporary file made with `mode`, then renamed over the old one.
void writeText(const std::string& path, const std::string& text, mode_t mode)
{
    const std::string temporary = path + ".new";
    // The mode counts only when the file is created, and the umask cuts it, so fchmod sets it
    // again for a temporary file left by an earlier run.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        engine::logAt(engine::LogLevel::Error, "online: cannot write %s", temporary.c_str());
        return;
    }
    ::fchmod(fd, mode);
    bool ok = writeAll(fd, text);
    // Synced before the rename, so the final name does not come to point at contents still
    // unwritten. The call stands left of `&& ok` so that it runs even after a failure, and so does
    // the close.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        engine::logAt(engine::LogLevel::Error, "online: cannot write %s", path.c_str());
        std::remove(temporary.c_str());
    }
}

} // namespace

OnlineStore::OnlineStore(std::string saveDir) : m_Dir(std::move(saveDir)), m_DeviceId(newId()) {}

std::string OnlineStore::newId()
{
    // 32 hex digits: each of the 8 words gives its lowest 16 bits, four at a time.
    std::random_device source;
    std::string id;
    static const char Hex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        uint32_t word = source();
        for (int j = 0; j < 4; ++j) {
            id += Hex[word & 15U];
            word >>= 4U;
        }
    }
    return id;
}

void OnlineStore::load()
{
    if (m_Dir.empty()) {
        return;
    }
    json account;
    if (readJson(m_Dir + "/" + AccountFile, account)) {
        m_AccountId = account.value("accountId", "");
        m_Token = account.value("token", "");
        // The id drawn in the constructor stays when the file names none; it reaches the disk with
        // the next saveAccount().
        m_DeviceId = account.value("deviceId", m_DeviceId);
        m_CoinBaseline = account.value("coinBaseline", int64_t{0});
    }
    if (m_DeviceId.empty()) {
        m_DeviceId = newId();
    }
    std::ifstream queue(m_Dir + "/" + QueueFile, std::ios::binary);
    std::string line;
    size_t skipped = 0;
    while (std::getline(queue, line)) {
        const json change = json::parse(line, nullptr, false);
        if (!change.is_object()) {
            ++skipped; // a line torn by a crash
            continue;
        }
        replay(change);
        // Counted so that journal() knows the file's length after a restart and still rewrites it
        // in time.
        ++m_JournalLines;
    }
    if (skipped > 0) {
        engine::logAt(engine::LogLevel::Warning, "online: %zu damaged lines of %s skipped", skipped, QueueFile);
        // A torn last line has no line end, so the next change appended would join it and be lost
        // as well; the rewrite leaves only whole lines.
        rewriteQueue();
    }
}

// Applies one line to memory and writes nothing. A line with an unknown key or a value of the
// wrong type changes nothing.
void OnlineStore::replay(const json& change)
{
    if (const auto added = change.find("add"); added != change.end() && added->is_object()) {
        QueuedRequest request = fromJson(*added);
        if (!request.method.empty() && !request.path.empty()) {
            // New ids start above those read, as later lines find their request by id alone.
            m_NextId = std::max(m_NextId, request.id + 1);
            m_Queue.push_back(std::move(request));
        }
    } else if (const auto updated = change.find("update"); updated != change.end() && updated->is_object()) {
        const QueuedRequest request = fromJson(*updated);
        for (QueuedRequest& queued : m_Queue) {
            if (queued.id == request.id) {
                queued = request;
            }
        }
    } else if (const auto tried = change.find("tried"); tried != change.end() && tried->is_number_unsigned()) {
        for (QueuedRequest& queued : m_Queue) {
            queued.tried = queued.tried || queued.id == tried->get<uint64_t>();
        }
    } else if (const auto done = change.find("done"); done != change.end() && done->is_number_unsigned()) {
        std::erase_if(m_Queue, [id = done->get<uint64_t>()](const QueuedRequest& r) { return r.id == id; });
    } else if (const auto shift = change.find("shift"); shift != change.end() && shift->is_number_integer()) {
        // Reaches only the uploads added by earlier lines, the same ones that were waiting when
        // the shift was made.
        for (QueuedRequest& queued : m_Queue) {
            if (queued.kind == "progress") {
                queued.coinBalance += shift->get<int64_t>();
            }
        }
    } else if (const auto server = change.find("server"); server != change.end()) {
        m_ServerValues = *server;
    }
}

void OnlineStore::setAccount(const std::string& accountId, const std::string& token)
{
    m_AccountId = accountId;
    m_Token = token;
    saveAccount();
}

// The device id, the coin baseline and the queue stay; hasAccount() turns false because it goes by
// the token.
void OnlineStore::forgetAccount()
{
    m_AccountId.clear();
    m_Token.clear();
    saveAccount();
}

void OnlineStore::push(QueuedRequest request)
{
    request.id = m_NextId++;
    m_Queue.push_back(std::move(request));
    while (m_Queue.size() > MaxQueued) {
        // An events batch already sent once is passed over here; it can still go as the front of
        // the queue when no unsent batch is left.
        auto victim = std::find_if(m_Queue.begin(), m_Queue.end(),
                                   [](const QueuedRequest& r) { return r.kind == "events" && !r.tried; });
        if (victim == m_Queue.end()) {
            victim = m_Queue.begin();
        }
        engine::logAt(engine::LogLevel::Warning, "online: the queue is full; %s %s dropped", victim->method.c_str(),
                      victim->path.c_str());
        // Copied first, since erasing ends the iterator's use.
        const uint64_t dropped = victim->id;
        m_Queue.erase(victim);
        journal({{"done", dropped}});
    }
    journal({{"add", toJson(m_Queue.back())}});
}

void OnlineStore::setServerValues(const json& values)
{
    m_ServerValues = values;
    journal({{"server", values}});
}

void OnlineStore::markFrontTried()
{
    // Written once per request, so that after a restart queueProgress() still leaves a body that
    // was sent alone.
    if (!m_Queue.empty() && !m_Queue.front().tried) {
        m_Queue.front().tried = true;
        journal({{"tried", m_Queue.front().id}});
    }
}

void OnlineStore::popFront()
{
    if (!m_Queue.empty()) {
        const uint64_t id = m_Queue.front().id;
        m_Queue.pop_front();
        journal({{"done", id}});
    }
}

bool OnlineStore::queueProgress(const json& values, int64_t coinBalance, bool force)
{
    // Positive when coins were earned, negative when spent. With a baseline of 100, a balance of
    // 130 queues 30 earned; a later 110 gives -20 and, folded into the same upload, leaves 30
    // earned and 20 spent, the net 10 above 100.
    const int64_t delta = coinBalance - m_CoinBaseline;
    if (!force && delta == 0 && values == m_ServerValues) {
        return false;
    }
    // An upload already sent may have reached the server under its uploadId, so new coins must not
    // slip into it; they get a request of their own.
    const auto pending = std::find_if(m_Queue.begin(), m_Queue.end(),
                                      [](const QueuedRequest& r) { return r.kind == "progress" && !r.tried; });
    // The baseline is saved before the queue changes: the other way round, a crash in between
    // would let the next upload count the same coins again.
    m_CoinBaseline = coinBalance;
    saveAccount();
    if (pending != m_Queue.end()) {
        json& body = pending->body;
        body["values"] = values;
        body["coinsEarned"] = body.value("coinsEarned", int64_t{0}) + std::max<int64_t>(delta, 0);
        body["coinsSpent"] = body.value("coinsSpent", int64_t{0}) + std::max<int64_t>(-delta, 0);
        pending->coinBalance = coinBalance;
        journal({{"update", toJson(*pending)}});
        return true;
    }
    QueuedRequest request;
    request.method = "PUT";
    request.path = "/v1/progress";
    request.kind = "progress";
    request.coinBalance = coinBalance;
    request.body = {{"deviceId", m_DeviceId},
                    {"values", values},
                    {"coinsEarned", std::max<int64_t>(delta, 0)},
                    {"coinsSpent", std::max<int64_t>(-delta, 0)},
                    {"uploadId", newId()}};
    push(std::move(request));
    return true;
}

void OnlineStore::shiftCoinBaseline(int64_t delta)
{
    // Baseline and balance move together, so the coins not yet uploaded stay the same: 130 against
    // 100 is 30, and after a shift of 50 so is 180 against 150. The earned and spent counts in
    // waiting uploads are left alone.
    m_CoinBaseline += delta;
    for (QueuedRequest& request : m_Queue) {
        if (request.kind == "progress") {
            request.coinBalance += delta;
        }
    }
    saveAccount();
    journal({{"shift", delta}});
}

void OnlineStore::saveAccount() const
{
    if (m_Dir.empty()) {
        return;
    }
    const json account = {
        {"accountId", m_AccountId}, {"token", m_Token}, {"deviceId", m_DeviceId}, {"coinBaseline", m_CoinBaseline}};
    writeText(m_Dir + "/" + AccountFile, account.dump(), S_IRUSR | S_IWUSR);
}

// The caller must have applied the change to memory already: when the rewrite is chosen, `change`
// itself is not written and the snapshot has to contain it.
void OnlineStore::journal(const json& change)
{
    if (m_Dir.empty()) {
        return;
    }
    // With 10 requests waiting the file may hold 84 lines and the 85th change rewrites it. The
    // fixed 64 keeps a short queue from being rewritten at nearly every change.
    if (++m_JournalLines > 2 * m_Queue.size() + 64) {
        rewriteQueue();
        return;
    }
    const std::string path = m_Dir + "/" + QueueFile;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // dump() without an indent escapes line breaks inside strings, so a change always fills
    // exactly one line.
    if (fd < 0 || !writeAll(fd, change.dump() + "\n") || ::fdatasync(fd) != 0) {
        engine::logAt(engine::LogLevel::Error, "online: cannot write %s", path.c_str());
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

void OnlineStore::rewriteQueue()
{
    if (m_Dir.empty()) {
        return;
    }
    std::string text;
    if (!m_ServerValues.is_null()) {
        text += json{{"server", m_ServerValues}}.dump() + "\n";
    }
    // Each request is written as it stands now, with its tried flag and shifted balance, so the
    // earlier update, tried, shift and done lines are no longer needed.
    for (const QueuedRequest& request : m_Queue) {
        text += json{{"add", toJson(request)}}.dump() + "\n";
    }
    // The extra one stands for the server line and is counted even when there is none.
    m_JournalLines = m_Queue.size() + 1;
    writeText(m_Dir + "/" + QueueFile, text, S_IRUSR | S_IWUSR);
}

} // namespace host::online
