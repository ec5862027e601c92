/*
 * Runs one blocking JSON request at a time over a reused libcurl handle, and checks a server
 * address before it is used. The constructor makes the handle, send() clears its options and sets
 * them afresh, and the destructor frees it. Body bytes come in through collect(), while progress()
 * watches the caller's stop flag so that another thread can cut a transfer short. In an Emscripten
 * build only the address check remains.
 */
#include "HttpClient.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <mutex>

namespace host::online {

#ifndef __EMSCRIPTEN__
namespace {

// libcurl may deliver a body in several pieces, so they are appended. A return other than size *
// count would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Non-zero makes curl_easy_perform fail, and send() then returns status 0, as for a server out of
// reach.
int progress(void* user, curl_off_t /*dlTotal*/, curl_off_t /*dlNow*/, curl_off_t /*ulTotal*/, curl_off_t /*ulNow*/)
{
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

} // namespace

HttpClient::HttpClient(std::string baseUrl, const std::atomic<bool>& stop) : m_BaseUrl(std::move(baseUrl)), m_Stop(stop)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_Curl = curl_easy_init();
}

HttpClient::~HttpClient()
{
    if (m_Curl != nullptr) {
        curl_easy_cleanup(static_cast<CURL*>(m_Curl));
    }
}

HttpResult HttpClient::send(const std::string& method, const std::string& path, const std::string& token,
                            const std::string& body)
{
    HttpResult result;
    auto* curl = static_cast<CURL*>(m_Curl);
    if (curl == nullptr) {
        result.error = "no HTTP client";
        return result;
    }
    // Drops the last call's options, such as its body and headers, but keeps open connections for
    // reuse.
    curl_easy_reset(curl);
    const std::string url = m_BaseUrl + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as a plain 3xx, which is not ok().
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&m_Stop));
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    std::string authorization;
    if (!token.empty()) {
        authorization = "Authorization: Bearer " + token;
        headers = curl_slist_append(headers, authorization.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (method != "GET" && method != "DELETE") {
        // libcurl does not copy these bytes: `body` must live until curl_easy_perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
        result.body.clear();
        return result;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

#endif

std::string HttpClient::normalizeUrl(const std::string& url)
{
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        return {};
    }
    const size_t hostStart = url.find("://") + 3;
    if (hostStart >= url.size() || url[hostStart] == '/') {
        return {};
    }
    for (const char c : url) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\') {
            return {};
        }
    }
    std::string base = url;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

} // namespace host::online
