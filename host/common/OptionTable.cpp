/*
 * Builds option entries and runs an argument list, or the help text, from a table of them. Each
 * builder packs its checks and its target into the entry's apply function; parseOptionList splits
 * an argument into name and value, finds the entry and calls apply. Errors travel as strings, an
 * empty one meaning success, and the first error ends the parse. Entries made with a target hold a
 * reference to it, so the target must outlive the table.
 */
#include "OptionTable.h"

#include <charconv>

namespace host {

namespace {

constexpr size_t HelpColumn = 25;

// The whole text must be the number: "12x" reads 12 but stops before the x, so ptr is not end and
// it fails. from_chars also refuses an empty text, leading spaces and a plus sign, and reports
// overflow through ec. When only the range check fails, out already holds the number, so callers
// must look at the result first.
bool readInt(const std::string& text, long long min, long long max, long long& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= min && out <= max;
}

// "a, b or c"
std::string spokenList(const std::vector<std::string>& words)
{
    std::string list;
    for (size_t i = 0; i < words.size(); ++i) {
        // The first word is tested before the last, so a single word gets no " or " in front.
        list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return list;
}

const OptionEntry* find(const std::vector<OptionEntry>& table, const std::string& name)
{
    for (const OptionEntry& entry : table) {
        // Headings have an empty name and no apply function. A bare "--" also gives an empty name,
        // and without this test it would match a heading and call an empty std::function, which
        // throws.
        if (!entry.name.empty() && entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

OptionEntry heading(std::string title)
{
    return {"", "", std::move(title), nullptr};
}

OptionEntry flagOption(std::string name, std::string help, bool& target)
{
    return {std::move(name), "", std::move(help), [&target](const std::string&, const std::string&) {
                target = true;
                return std::string();
            }};
}

OptionEntry numberOption(std::string name, std::string what, long long min, long long max, std::string help,
                         std::function<void(long long)> set)
{
    return {std::move(name), "N", std::move(help),
            [what = std::move(what), min, max, set = std::move(set)](const std::string& v, const std::string& spelled) {
                long long n = 0;
                if (!readInt(v, min, max, n)) {
                    return spelled + " takes " + what + " from " + std::to_string(min) + " to " + std::to_string(max) +
                           ", not '" + v + "'";
                }
                set(n);
                return std::string();
            }};
}

OptionEntry choiceOption(std::string name, std::vector<std::string> choices, std::string help,
                         std::function<void(const std::string&)> set)
{
    std::string shown;
    for (const std::string& choice : choices) {
        shown += (shown.empty() ? "" : "|") + choice;
    }
    return {std::move(name), shown, std::move(help),
            [choices = std::move(choices), set = std::move(set)](const std::string& v, const std::string& spelled) {
                for (const std::string& choice : choices) {
                    if (v == choice) {
                        set(v);
                        return std::string();
                    }
                }
                return spelled + " takes " + spokenList(choices) + ", not '" + v + "'";
            }};
}

OptionEntry choiceOption(std::string name, std::vector<std::string> choices, std::string help, std::string& target)
{
    return choiceOption(std::move(name), std::move(choices), std::move(help),
                        [&target](const std::string& v) { target = v; });
}

OptionEntry textOption(std::string name, std::string value, std::string what, std::string help, std::string& target)
{
    return {std::move(name), std::move(value), std::move(help),
            [what = std::move(what), &target](const std::string& v, const std::string& spelled) {
                // The target is written before the check, so an empty value replaces what was
                // there even though an error comes back.
                target = v;
                return v.empty() ? spelled + " needs " + what : std::string();
            }};
}

std::string parseOptionList(const std::vector<OptionEntry>& table, const std::vector<std::string>& args,
                            const OptionStyle& style)
{
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Only the first "=" splits, so a value may hold more of them: "--res=a=b" gives the name
        // res and the value "a=b". "--res=" counts as an inline empty value and does not take the
        // next argument.
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        const std::string name = arg.starts_with("--") ? arg.substr(2) : arg;
        const std::string spelled = style.prefix + name;
        const OptionEntry* entry = arg.starts_with("--") ? find(table, name) : nullptr;
        if (entry == nullptr) {
            // With an empty prefix the name is shown without the dashes it was handed on with;
            // otherwise the argument appears as typed, so a stray word "foo" is not reported as
            // "--foo".
            return "unknown option '" + (style.prefix.empty() ? name : arg) + "' (see " + style.helpOption + ")";
        }
        if (entry->value.empty()) {
            if (inlineValue) {
                return spelled + " takes no value";
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                return spelled + " needs a value (see " + style.helpOption + ")";
            }
            // The next argument is the value whatever it looks like: "--seed --mute" hands
            // "--mute" to seed, which refuses it as no number. Advancing i keeps the loop from
            // reading the value as an option.
            value = args[++i];
        }
        // Entries applied before a failing one have already written their targets, so after an
        // error the targets are partly filled.
        if (std::string error = entry->apply(value, spelled); !error.empty()) {
            return error;
        }
    }
    return {};
}

std::string describeOptions(const std::vector<OptionEntry>& table, const OptionStyle& style)
{
    std::string text;
    for (const OptionEntry& entry : table) {
        if (entry.name.empty()) {
            text += "\n" + entry.help + "\n";
            continue;
        }
        std::string line =
            "  " + style.prefix + entry.name + (entry.value.empty() ? "" : style.valueJoin + entry.value);
        size_t start = 0;
        // Each pass writes one help line. The last piece finds no newline, so end is clamped to
        // the size and start becomes size + 1, which ends the loop. With "<=" an entry with empty
        // help still gets one pass, and so its name is printed.
        while (start <= entry.help.size()) {
            const size_t end = std::min(entry.help.find('\n', start), entry.help.size());
            // At least one space must stay before the help column. "  --autoplay-until N" is 20
            // long and is padded to 25; "  --autoplay-draw-every N" is 25 long, so it gets its own
            // line and the help starts on the next.
            if (line.size() + 1 > HelpColumn) {
                text += line + "\n";
                line.clear();
            }
            line.resize(HelpColumn, ' ');
            text += line + entry.help.substr(start, end - start) + "\n";
            line.clear();
            start = end + 1;
        }
    }
    return text;
}

} // namespace host
