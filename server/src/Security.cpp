/*
 * Helpers for secrets and for text that comes from users. Random values, hashes and comparisons
 * rest on libsodium, and the functions that draw random bytes or hash call ensureSodium first.
 * Join codes are made and normalised to the same shape, so a typed code can be compared with a
 * generated one. Names are decoded to code points before their characters are judged.
 */
#include "Security.h"

#include <sodium.h>

#include <locale.h>
#include <clocale>
#include <cwctype>
#include <stdexcept>
#include <vector>

namespace server {

namespace {

// These 32 characters leave out I, O, 0 and 1, which are easily confused when read or typed.
const char JoinAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

void ensureSodium()
{
    // The static makes initialisation run once, even with several threads calling. sodium_init
    // returns 1 when the library was already started, so only a negative result is a failure.
    static const int ready = sodium_init();
    if (ready < 0) {
        throw std::runtime_error("libsodium failed to start");
    }
}

// Decodes UTF-8 strictly; false on any malformed or overlong sequence.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& out)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        if (byte < 0x80) {
            length = 1;
            cp = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            cp = byte & 0x1Fu;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            cp = byte & 0x0Fu;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            cp = byte & 0x07u;
        } else {
            return false;
        }
        // Must come before the loop below, which reads up to text[i + length - 1].
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // Indexed by sequence length, the smallest code point that needs that many bytes. The
        // bytes C1 81 decode to 0x41, below 0x80, and are refused; surrogates and values above
        // 0x10FFFF are refused too.
        static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        out.push_back(cp);
        i += length;
    }
    return true;
}

locale_t unicodeLocale()
{
    // Made once and kept for the life of the process, without changing the global locale. It is
    // null where the system has no C.UTF-8.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

std::string randomSecret(std::size_t bytes)
{
    ensureSodium();
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // The length includes the terminating zero, which the resize below cuts off: 32 bytes need 44
    // characters here and give a secret of 43.
    std::string encoded(sodium_base64_encoded_len(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    encoded.resize(encoded.find('\0'));
    // Wipes the raw bytes, as freeing the vector would leave them in memory.
    sodium_memzero(raw.data(), raw.size());
    return encoded;
}

std::string randomJoinCode()
{
    ensureSodium();
    std::string code;
    for (int i = 0; i < 8; ++i) {
        if (i == 4) {
            code += '-';
        }
        // The - 1 keeps the string's terminating zero out of the draw.
        code += JoinAlphabet[randombytes_uniform(sizeof JoinAlphabet - 1)];
    }
    return code;
}

// Spaces, dashes and letter case do not matter: "abcd efgh" becomes "ABCD-EFGH". An empty result
// means the text cannot be a join code, by a character outside the alphabet or by a count other
// than 8.
std::string normaliseJoinCode(std::string_view typed)
{
    std::string plain;
    for (const char c : typed) {
        if (c == '-' || c == ' ') {
            continue;
        }
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (std::string_view(JoinAlphabet).find(upper) == std::string_view::npos) {
            return {};
        }
        plain += upper;
    }
    if (plain.size() != 8) {
        return {};
    }
    return plain.substr(0, 4) + "-" + plain.substr(4);
}

std::string sha256Hex(std::string_view data)
{
    ensureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool constantTimeEqual(std::string_view a, std::string_view b)
{
    // sodium_memcmp takes one length for both sides, so sizes must agree first. From there the
    // time taken does not depend on where the contents differ.
    if (a.size() != b.size()) {
        return false;
    }
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Returns an empty string for an acceptable name, otherwise the reason for refusal. The limit of
// 20 counts code points, not bytes.
std::string checkDisplayName(std::string_view name)
{
    std::vector<char32_t> cps;
    if (!decodeUtf8(name, cps)) {
        return "name is not UTF-8";
    }
    if (cps.empty() || cps.size() > 20) {
        return "name must be 1-20 characters";
    }
    if (cps.front() == U' ' || cps.back() == U' ') {
        return "name must not start or end with a space";
    }
    const locale_t locale = unicodeLocale();
    char32_t previous = 0;
    for (const char32_t cp : cps) {
        const bool punctuation = cp == U' ' || cp == U'-' || cp == U'_' || cp == U'.';
        // ASCII is judged by fixed ranges and the rest by the Unicode locale, so é counts as a
        // letter. Without that locale every character above 0x7F is refused.
        const bool letter =
            locale != static_cast<locale_t>(nullptr) && cp > 0x7F
                ? iswalnum_l(static_cast<wint_t>(cp), locale) != 0
                : ((cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9'));
        if (!punctuation && !letter) {
            return "name may hold letters, digits, spaces and -_. only";
        }
        if (cp == U' ' && previous == U' ') {
            return "name must not hold two spaces in a row";
        }
        previous = cp;
    }
    return {};
}

// Works in one pass over the input, so the & of an inserted entity is not escaped again. Quotes
// are replaced too, which lets the result stand inside an attribute value.
std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace server
