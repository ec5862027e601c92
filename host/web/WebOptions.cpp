#include "WebOptions.h"

namespace host {

namespace {

// The page's address, one entry an option, in the order ?help lists them.
std::vector<OptionEntry> optionTable(WebOptions& o)
{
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
    };
}

} // namespace

std::string webUsage()
{
    WebOptions options;
    return "Options go in the page's address, e.g. index.html?lang=ja&autoplay-until=1\n" +
           describeOptions(optionTable(options), PageAddressStyle);
}

WebParseResult parseWebOptions(const std::vector<std::string>& args)
{
    WebParseResult result;
    result.error = parseOptionList(optionTable(result.options), args, PageAddressStyle);
    return result;
}

} // namespace host
