#pragma once

#include <atomic>
#include <string>

namespace host::online {

struct HttpResult {
    // 0: the server was not reached (refused, timed out, no network, stopped).
    long status = 0;
    std::string body;
    std::string error;
    bool reached() const { return status != 0; }
    bool ok() const { return status >= 200 && status < 300; }
};

// Blocking HTTP/JSON calls to one server through libcurl, for the kit's own
// thread. Short time-outs: a server that does not answer counts as away and
// the request waits in the queue. A call in flight ends early once `stop` holds.
class HttpClient {
public:
    HttpClient(std::string baseUrl, const std::atomic<bool>& stop);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `token` goes in the Authorization header (never in a log line).
    HttpResult send(const std::string& method, const std::string& path, const std::string& token,
                    const std::string& body);
    const std::string& baseUrl() const { return m_BaseUrl; }

    // "http://host:port" without a trailing slash, or empty when `url` is not
    // an http(s) address.
    static std::string normalizeUrl(const std::string& url);

private:
    std::string m_BaseUrl;
    const std::atomic<bool>& m_Stop;
    void* m_Curl = nullptr;
};

} // namespace host::online
