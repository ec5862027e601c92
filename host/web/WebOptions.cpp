#include "WebOptions.h"

#include <charconv>
#include <functional>
#include <map>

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
           "  help                 this list\n"
           "  verbose              the game's debug log in the console\n"
           "  lang=en|zh|ja        language of texts (default: the browser's)\n"
           "  mute                 no sound\n"
           "  seed=N               seed of the random source\n"
           "  autoplay             the built-in player plays the campaign from a fresh save\n"
           "  autoplay-until=N     the built-in player stops after stage N\n"
           "  autoplay-from=N      it starts at stage N (open in the save; 1 needs a fresh save)\n"
           "  autoplay-speed=N     game frames per drawn frame while it plays (1-16, default 4)\n"
           "  ad-ready=yes|no, ad-result=completed|skipped|failed   the advertisement stand-in\n"
           "  sign-in=success|failure|cancelled                     the game-services sign-in\n"
           "  server=URL           game services and analytics on the Kestomar server at URL\n"
           "  join=CODE            with server: join the account of the device that shows CODE\n";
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
        {"--server",
         [&](const std::string& v) -> std::string {
             const bool http = v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
             if (!http || v.size() <= 8 || v.find_first_of(" \t\r\n\"\\") != std::string::npos) {
                 return "server takes an address such as http://127.0.0.1:8787, not '" + v + "'";
             }
             o.server = v;
             return {};
         }},
        {"--join",
         [&](const std::string& v) -> std::string {
             o.joinCode = v;
             return v.empty() || v.size() > 32 ? "join takes the code another device shows" : "";
         }},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        const auto option = valued.find(arg);
        if (option == valued.end()) {
            result.error = "unknown option '" + (arg.rfind("--", 0) == 0 ? arg.substr(2) : arg) + "' (see ?help)";
            return result;
        }
        if (i + 1 >= args.size()) {
            result.error = arg.substr(2) + " needs a value";
            return result;
        }
        if (std::string error = option->second(args[++i]); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    if (result.error.empty() && !o.joinCode.empty() && o.server.empty()) {
        result.error = "join needs server";
    }
    return result;
}

} // namespace host
