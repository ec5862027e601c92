/*
 * Parses the page's arguments into WebOptions and writes the help text, both from one option
 * table, so an option added there is parsed and listed alike. Parsing first filters the arguments,
 * setting unknown keys aside and rewriting switches, then hands the rest to the shared parser.
 */
#include "WebOptions.h"

#include <algorithm>

namespace host {

namespace {

// The page's address, one entry an option, in the order ?help lists them.
std::vector<OptionEntry> optionTable(WebOptions& o)
{
    // The entries write through a reference to o, so it must stay in place for as long as the
    // table is used.
    return {
        sharedOption("help", o),
        sharedOption("verbose", o),
        sharedOption("lang", o),
        sharedOption("mute", o),
        sharedOption("seed", o),
        sharedOption("autoplay", o),
        sharedOption("autoplay-until", o),
        sharedOption("autoplay-from", o),
        numberOption("autoplay-speed", "a number", 1, 16,
                     "game frames per drawn frame while it plays (1-16, default 4)",
                     [&o](long long n) { o.autoplaySpeed = static_cast<int>(n); }),
        sharedOption("ad-ready", o),
        sharedOption("ad-result", o),
        sharedOption("sign-in", o),
        sharedOption("server", o),
        sharedOption("join", o),
    };
}

} // namespace

std::string webUsage()
{
    // Only gives the table something to bind to; its values are not read here.
    WebOptions options;
    return "Options go in the page's address, e.g. index.html?lang=ja&autoplay-until=1\n"
           "Keys that are none of these (utm_source, fbclid, ...) are ignored; a switch\n"
           "such as mute also takes =yes or =no.\n" +
           describeOptions(optionTable(options), PageAddressStyle);
}

WebParseResult parseWebOptions(const std::vector<std::string>& args)
{
    WebParseResult result;
    const std::vector<OptionEntry> table = optionTable(result.options);
    // Shared links carry keys of others (utm_source, fbclid, ...): named,
    // not fatal. A switch also takes what people write by hand (mute=1,
    // mute=no).
    std::vector<std::string> ours;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            ours.push_back(arg);
            continue;
        }
        const size_t equals = arg.find('=');
        // For "--lang=ja" equals is 6, so four characters from index 2 give "lang".
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [&](const OptionEntry& e) { return !e.name.empty() && e.name == name; });
        if (entry == table.end()) {
            if (!name.empty()) {
                result.ignored.push_back(name);
            }
            // With "--utm_source mail" the word "mail" goes too, or it would reach the parser as a
            // stray argument. A next argument starting with "--" is kept as a key of its own.
            if (equals == std::string::npos && i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                ++i; // its value
            }
            continue;
        }
        // An entry with no value text is a switch: "--mute=1" becomes "--mute", "--mute=no" is
        // dropped, and "--mute=maybe" goes on unchanged for the parser to judge.
        if (entry->value.empty() && equals != std::string::npos) {
            const std::string value = arg.substr(equals + 1);
            if (value.empty() || value == "1" || value == "yes" || value == "true" || value == "on") {
                ours.push_back("--" + name);
                continue;
            }
            if (value == "0" || value == "no" || value == "false" || value == "off") {
                continue;
            }
        }
        ours.push_back(arg);
    }
    result.error = parseOptionList(table, ours, PageAddressStyle);
    // Checked after parsing, since the two keys may come in either order, and only without an
    // earlier error, which is kept.
    if (result.error.empty() && !result.options.joinCode.empty() && result.options.server.empty()) {
        result.error = "join needs server";
    }
    return result;
}

} // namespace host
