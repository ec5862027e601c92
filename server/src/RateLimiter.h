/*
 * Decides per key whether a request may go ahead, using a token count that refills with time. No
 * timer runs: allow works out the refill from the time since the key's last call, all under one
 * mutex.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// Token buckets per key (an address or an account). A rate of 0 turns it off.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : m_Rate(perSecond), m_Burst(burst) {}

    bool allow(const std::string& key, double cost = 1.0)
    {
        if (m_Rate <= 0) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(m_Mutex);
        // Sweeps only above this size, so ordinary calls do not walk the whole map.
        if (m_Buckets.size() > 100000) {
            forgetFull(now);
        }
        // A new key starts with a full bucket; an existing one is left unchanged by try_emplace.
        auto [it, inserted] = m_Buckets.try_emplace(key, Bucket{m_Burst, now});
        Bucket& bucket = it->second;
        const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
        // With a rate of 2, a burst of 10 and 3 tokens left, 4 seconds give 11, capped to 10.
        bucket.tokens = std::min(m_Burst, bucket.tokens + elapsed * m_Rate);
        bucket.last = now;
        // A cost of 0 still needs one whole token but takes none.
        if (bucket.tokens < std::max(cost, 1.0)) {
            return false;
        }
        bucket.tokens -= cost;
        return true;
    }

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };

    // Buckets that have refilled say nothing a new bucket would not.
    void forgetFull(std::chrono::steady_clock::time_point now)
    {
        for (auto it = m_Buckets.begin(); it != m_Buckets.end();) {
            const double elapsed = std::chrono::duration<double>(now - it->second.last).count();
            it = it->second.tokens + elapsed * m_Rate >= m_Burst ? m_Buckets.erase(it) : std::next(it);
        }
    }

    double m_Rate;
    double m_Burst;
    std::mutex m_Mutex;
    std::unordered_map<std::string, Bucket> m_Buckets;
};

} // namespace server
