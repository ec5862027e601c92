#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// How a host spells its options: "--lang ja" on a command line, "lang=ja"
// in a page's address (which the page hands on as "--lang ja").
struct OptionStyle {
    std::string prefix;     // before the name in help and errors
    std::string valueJoin;  // between the name and its value in help
    std::string helpOption; // what the errors point to
};

inline const OptionStyle CommandLineStyle{"--", " ", "--help"};
inline const OptionStyle PageAddressStyle{"", "=", "?help"};

// One option, described once: what it reads and the help it shows. Adding
// an option to a host is adding one of these to its table.
struct OptionEntry {
    std::string name;  // without dashes; empty: a heading in the help
    std::string value; // shown after the name ("N", "DIR", "en|zh|ja"); empty for a flag
    std::string help;  // "\n" starts a further line
    // Reads the value ("" for a flag) given under `spelled`, the option as
    // the host spells it; an error text, or empty.
    std::function<std::string(const std::string& value, const std::string& spelled)> apply;
};

OptionEntry heading(std::string title);
OptionEntry flagOption(std::string name, std::string help, bool& target);
// A whole number in [min, max]; `what` says in the error what it is ("a stage number").
OptionEntry numberOption(std::string name, std::string what, long long min, long long max, std::string help,
                         std::function<void(long long)> set);
// One of a few words, the value shown as them joined by "|".
OptionEntry choiceOption(std::string name, std::vector<std::string> choices, std::string help,
                         std::function<void(const std::string&)> set);
OptionEntry choiceOption(std::string name, std::vector<std::string> choices, std::string help, std::string& target);
// Any text but an empty one; `what` names it in the error ("a folder").
OptionEntry textOption(std::string name, std::string value, std::string what, std::string help, std::string& target);

// "--name value" and "--name=value", a flag alone. The first problem as an
// error text, or empty.
std::string parseOptionList(const std::vector<OptionEntry>& table, const std::vector<std::string>& args,
                            const OptionStyle& style);
// The table as help lines, the texts in a column.
std::string describeOptions(const std::vector<OptionEntry>& table, const OptionStyle& style);

} // namespace host
