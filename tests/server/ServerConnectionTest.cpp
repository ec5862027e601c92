// What HTTP clients do on one connection, over a raw socket: requests sent
// together, and a body sent only once the server asks for it.
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

using namespace servertest;

namespace {

// Owns one blocking socket to the loopback server and closes it on destruction. Copying is deleted
// because two owners would close the same descriptor twice.
class RawConnection {
public:
    explicit RawConnection(int port) : m_Socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect is only recorded here, so tests check connected() before they send.
        m_Connected = ::connect(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(m_Socket); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_Connected; }
    void send(const std::string& bytes) const
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; the SIGPIPE it would
        // otherwise raise ends the whole test program.
        ASSERT_EQ(::send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // What arrives until `enough` holds, the peer closes, or two seconds pass.
    template <class Enough> std::string receive(Enough enough) const
    {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!enough(got) && std::chrono::steady_clock::now() < until) {
            pollfd entry{m_Socket, POLLIN, 0};
            // Waiting at most 100 ms at a time brings the loop back to the two-second limit even
            // when nothing arrives.
            if (::poll(&entry, 1, 100) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(m_Socket, buffer, sizeof buffer, 0);
            // Zero means the peer closed, a negative value an error; either way the bytes gathered
            // so far are returned.
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int m_Socket;
    bool m_Connected = false;
};

// Counts matches that do not overlap, since each search resumes behind the last match: "aaaa"
// holds "aa" twice. The part must not be empty, or the search would not advance.
std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++found;
    }
    return found;
}

TEST(ServerConnection, RequestsSentTogetherAreEachAnsweredInOrder)
{
    ServerProcess server(Postgres::shared().conninfo("kestomar"), {"--address-rate", "0"});
    const RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    // The middle request carries no token and is answered 401, which marks its place between the
    // two 200s. The last one asks for a close, which ends the receive below before its time limit.
    connection.send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                    "GET /v1/leaderboards/unknown HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                    "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const std::string answers = connection.receive([](const std::string&) { return false; }); // until closed
    EXPECT_EQ(count(answers, "HTTP/1.1 "), 3u) << answers;
    const auto first = answers.find("HTTP/1.1 200");
    const auto second = answers.find("HTTP/1.1 401");
    const auto third = answers.rfind("HTTP/1.1 200");
    // The first 200, the 401 and the last 200 must follow each other. A missing 401 gives npos,
    // the largest position, so the second comparison fails.
    EXPECT_TRUE(first < second && second < third) << answers;
}

TEST(ServerConnection, ABodyAwaitingContinueIsAskedForAndAnswered)
{
    ServerProcess server(Postgres::shared().conninfo("kestomar"), {"--address-rate", "0"});
    const RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    // Only the head goes out; the two bytes it announces wait for the interim answer.
    connection.send("POST /v1/accounts HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                    "Expect: 100-continue\r\nContent-Length: 2\r\n\r\n");
    const std::string asked =
        connection.receive([](const std::string& got) { return got.find("\r\n\r\n") != std::string::npos; });
    ASSERT_EQ(asked.rfind("HTTP/1.1 100 Continue\r\n", 0), 0u) << asked;
    connection.send("{}");
    // Waits for the token in the body, because the head of the answer may arrive earlier on its
    // own.
    const std::string answer =
        connection.receive([](const std::string& got) { return got.find("\"token\"") != std::string::npos; });
    EXPECT_EQ(answer.rfind("HTTP/1.1 201", 0), 0u) << answer;
}

} // namespace
