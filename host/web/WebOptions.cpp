#include "WebOptions.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>

namespace host {

namespace {

bool readInt(const std::string& text, long long low, long long high, long long& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= low && out <= high;
}

// A handler of a whole-number option in [low, high]; its error names the
// option, what the number is and the range.
std::function<std::string(const std::string&)> numberOption(const std::string& name, const char* what, long long low,
                                                            long long high, const std::function<void(long long)>& set)
{
    return [=](const std::string& v) -> std::string {
        long long n = 0;
        if (!readInt(v, low, high, n)) {
            return name + " takes " + what + " from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not '" + v + "'";
        }
        set(n);
        return {};
    };
}

std::string oneOf(const std::string& name, const std::string& value, std::initializer_list<const char*> allowed,
                  std::string& out)
{
    std::string list;
    for (const char* a : allowed) {
        if (value == a) {
            out = value;
            return {};
        }
        list += (list.empty() ? "" : "|") + std::string(a);
    }
    return name + " takes " + list + ", not '" + value + "'";
}

} // namespace

std::string webUsage()
{
    return "Options go in the page's address, e.g. index.html?lang=ja&autoplay-until=1\n"
           "Keys that are none of these (utm_source, fbclid, ...) are ignored; a switch\n"
           "such as mute also takes =yes or =no.\n"
           "  help                 this list\n"
           "  verbose              the game's debug log in the console\n"
           "  lang=en|zh|ja        language of texts (default, and for others: the browser's)\n"
           "  mute                 no sound\n"
           "  seed=N               seed of the random source\n"
           "  autoplay             the built-in player plays the campaign from a fresh save\n"
           "  autoplay-until=N     the built-in player stops after stage N\n"
           "  autoplay-from=N      it starts at stage N (open in the save; 1 needs a fresh save)\n"
           "  autoplay-speed=N     game frames per drawn frame while it plays (1-16, default 4)\n"
           "  ad-ready=yes|no, ad-result=completed|skipped|failed   the advertisement stand-in\n"
           "  sign-in=success|failure|cancelled                     the game-services sign-in\n";
}

WebParseResult parseWebOptions(const std::vector<std::string>& args)
{
    WebParseResult result;
    WebOptions& o = result.options;
    const std::map<std::string, bool*> flags = {
        {"--help", &o.help}, {"--verbose", &o.verbose}, {"--mute", &o.mute}, {"--autoplay", &o.autoplay}};
    const std::map<std::string, std::function<std::string(const std::string&)>> valued = {
        {"--lang",
         [&](const std::string& v) {
             return oneOf("lang", v, {"en", "zh", "ja"}, o.language);
         }},
        {"--seed",
         numberOption("seed", "a number", 0, UINT32_MAX, [&](long long n) { o.seed = static_cast<uint32_t>(n); })},
        {"--autoplay-until", numberOption("autoplay-until", "a stage number", 1, 27,
                                          [&](long long n) {
                                              o.autoplay = true;
                                              o.autoplayUntil = static_cast<int>(n);
                                          })},
        {"--autoplay-from", numberOption("autoplay-from", "a story stage number", 1, 25,
                                         [&](long long n) {
                                             o.autoplay = true;
                                             o.autoplayFrom = static_cast<int>(n);
                                         })},
        {"--autoplay-speed", numberOption("autoplay-speed", "a number", 1, 16,
                                          [&](long long n) { o.autoplaySpeed = static_cast<int>(n); })},
        {"--ad-ready",
         [&](const std::string& v) {
             std::string answer;
             std::string error = oneOf("ad-ready", v, {"yes", "no"}, answer);
             o.adReady = answer != "no";
             return error;
         }},
        {"--ad-result",
         [&](const std::string& v) {
             return oneOf("ad-result", v, {"completed", "skipped", "failed"}, o.adResult);
         }},
        {"--sign-in",
         [&](const std::string& v) {
             return oneOf("sign-in", v, {"success", "failure", "cancelled"}, o.signIn);
         }},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        // The page hands each query key over as "--key=value" (or "--key"
        // when it has no value), so that a key we do not know cannot take
        // the next one as its value.
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (const size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = arg.substr(equals + 1);
            arg.resize(equals);
        }
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            // "?mute", "?mute=1" and "?mute=no" are all written by hand.
            const std::string value = inlineValue.value_or("");
            if (value.empty() || value == "1" || value == "yes" || value == "true" || value == "on") {
                *flag->second = true;
            } else if (value == "0" || value == "no" || value == "false" || value == "off") {
                *flag->second = false;
            } else {
                result.error = arg.substr(2) + " takes nothing, yes or no, not '" + value + "'";
                return result;
            }
            continue;
        }
        const auto option = valued.find(arg);
        if (option == valued.end()) {
            // Links carry keys of others (utm_source, fbclid, ...): named, not fatal.
            result.ignored.push_back(arg.rfind("--", 0) == 0 ? arg.substr(2) : arg);
            continue;
        }
        if (!inlineValue && i + 1 >= args.size()) {
            result.error = arg.substr(2) + " needs a value";
            return result;
        }
        if (std::string error = option->second(inlineValue ? *inlineValue : args[++i]); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    return result;
}

} // namespace host
