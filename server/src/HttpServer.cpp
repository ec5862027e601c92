/*
 * Serves one client connection from its first request to its close. process_and_close_socket
 * builds a stream on the socket, then repeats three steps: wait for a request, let the library
 * process it, flush the response. The stream buffers both ways, so small reads come from a block
 * filled by one recv and writes gather in a string until flush sends them. A failed send is
 * remembered, which refuses later writes and ends the loop.
 */
#include "HttpServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>

namespace server {

namespace {

// How often a connection waiting for its next request looks whether the
// server is stopping.
constexpr int StopCheckMs = 100;
// A response that reaches this size goes out in pieces instead of being held whole in memory.
constexpr std::size_t FlushAt = 64 * 1024;

// Parts below a millisecond are cut off: 5 s and 250000 µs give 5250.
int toMs(time_t seconds, time_t micros)
{
    return static_cast<int>(seconds * 1000 + micros / 1000);
}

// Waits for `events`; false on a time-out or an error.
bool waitFor(int sock, short events, int timeoutMs)
{
    // Only a signal leads to another poll, again with the full timeout. A positive result also
    // covers a hang-up or socket error, which the next recv or send reports.
    pollfd entry{sock, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port)
{
    if (address.ss_family == AF_INET) {
        port = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    } else if (address.ss_family == AF_INET6) {
        port = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    } else {
        // Other address families leave ip and port as the caller set them, here an empty string
        // and -1.
        return;
    }
    std::array<char, NI_MAXHOST> text{};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, text.data(),
                    static_cast<socklen_t>(text.size()), nullptr, 0, NI_NUMERICHOST) == 0) {
        ip = text.data();
    }
}

class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int sock, int readTimeoutMs, int writeTimeoutMs)
        : m_Socket(sock), m_ReadTimeoutMs(readTimeoutMs), m_WriteTimeoutMs(writeTimeoutMs)
    {
        // The addresses do not change while the connection lasts.
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            addressOf(address, length, m_RemoteIp, m_RemotePort);
        }
        length = sizeof address;
        if (getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            addressOf(address, length, m_LocalIp, m_LocalPort);
        }
    }

    bool is_readable() const override
    {
        // Buffered bytes count as readable without asking the socket. Otherwise pending output
        // goes out first, since the peer may be waiting for it before it sends more.
        return m_InBegin < m_InEnd || (flush() && waitFor(m_Socket, POLLIN, m_ReadTimeoutMs));
    }
    bool is_writable() const override { return !m_Failed; }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_InBegin == m_InEnd) {
            // A read at least as large as the buffer goes straight into the caller's memory and
            // saves a copy. Like any read here, it may return fewer bytes than asked for.
            if (size >= m_In.size()) {
                return receive(ptr, size);
            }
            const ssize_t got = receive(m_In.data(), m_In.size());
            if (got <= 0) {
                return got;
            }
            m_InBegin = 0;
            m_InEnd = static_cast<std::size_t>(got);
        }
        const std::size_t taken = std::min(size, m_InEnd - m_InBegin);
        std::memcpy(ptr, m_In.data() + m_InBegin, taken);
        m_InBegin += taken;
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_Failed) {
            return -1;
        }
        m_Out.append(ptr, size);
        if (m_Out.size() >= FlushAt && !flush()) {
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_RemoteIp;
        port = m_RemotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_LocalIp;
        port = m_LocalPort;
    }
    socket_t socket() const override { return m_Socket; }

    // Sends what the response wrote; false once the peer cannot take it in time.
    bool flush() const
    {
        std::size_t sent = 0;
        while (!m_Failed && sent < m_Out.size()) {
            // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would by
            // default end the process. MSG_DONTWAIT makes a full socket buffer return EAGAIN, so
            // the wait happens in waitFor, bounded by the write timeout.
            const ssize_t n = ::send(m_Socket, m_Out.data() + sent, m_Out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                       waitFor(m_Socket, POLLOUT, m_WriteTimeoutMs)) {
                continue;
            } else {
                m_Failed = true;
            }
        }
        // Emptied after a failure too: m_Failed stays set, so the rest could not be sent later.
        m_Out.clear();
        return !m_Failed;
    }

    // True when a request has begun to arrive within the keep-alive time;
    // false on a time-out, a closed peer's error, or once the server stops.
    bool awaitRequest(time_t keepAliveSeconds, const std::atomic<socket_t>& listener) const
    {
        // The start of a pipelined request may have been read along with the one before; poll
        // would not see those bytes.
        if (m_InBegin < m_InEnd) {
            return true;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(keepAliveSeconds);
        while (listener != INVALID_SOCKET) {
            // Waits in slices of StopCheckMs so that a stopping server is noticed long before the
            // keep-alive time is over. A closed peer can also make poll positive; the read that
            // follows finds that out.
            pollfd entry{m_Socket, POLLIN, 0};
            const int ready = ::poll(&entry, 1, StopCheckMs);
            if (ready > 0) {
                return true;
            }
            if ((ready < 0 && errno != EINTR) || std::chrono::steady_clock::now() > until) {
                return false;
            }
        }
        return false;
    }

private:
    // One recv when bytes are there; the response so far goes out before waiting for more.
    ssize_t receive(char* into, std::size_t size)
    {
        for (;;) {
            // Tried before any poll, so bytes that have already arrived cost one system call. A 0
            // means the peer has closed its side and is passed on as it is.
            const ssize_t n = ::recv(m_Socket, into, size, MSG_DONTWAIT);
            if (n >= 0) {
                return n;
            }
            if (errno == EINTR) {
                continue;
            }
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !flush() || !waitFor(m_Socket, POLLIN, m_ReadTimeoutMs)) {
                return -1;
            }
        }
    }

    int m_Socket;
    int m_ReadTimeoutMs;
    int m_WriteTimeoutMs;
    std::string m_RemoteIp;
    int m_RemotePort = -1;
    std::string m_LocalIp;
    int m_LocalPort = -1;
    std::array<char, 16 * 1024> m_In{};
    // Unread input is the range from m_InBegin up to m_InEnd; when they are equal the buffer is
    // empty and may be refilled.
    std::size_t m_InBegin = 0;
    std::size_t m_InEnd = 0;
    // Mutable, like m_Failed, because the const is_readable has to flush.
    mutable std::string m_Out;
    mutable bool m_Failed = false;
};

} // namespace

bool HttpServer::process_and_close_socket(socket_t sock)
{
    static const std::function<void(httplib::Request&)> NoSetup;
    bool kept = false;
    {
        ConnectionStream stream(sock, toMs(read_timeout_sec_, read_timeout_usec_),
                                toMs(write_timeout_sec_, write_timeout_usec_));
        // On the last permitted request left is 1, which tells the library to announce that the
        // connection closes.
        for (std::size_t left = keep_alive_max_count_;
             left > 0 && svr_sock_ != INVALID_SOCKET && stream.awaitRequest(keep_alive_timeout_sec_, svr_sock_);
             --left) {
            bool closed = false;
            kept = process_request(stream, left == 1, closed, NoSetup);
            // flush stands first so that the response is sent even when process_request returned
            // false; swapped, the && would skip it.
            kept = stream.flush() && kept;
            if (!kept || closed) {
                break;
            }
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return kept;
}

} // namespace server
