/*
 * Builds one self-contained HTML page from database counts. renderReport runs its queries in a
 * single read-only transaction, sorts the rows into maps and lists of Bar, and passes each list to
 * barChart, which returns a heading, a legend and an inline SVG to append. Event names carry the
 * stage, result and buff number, so they are taken apart with regular expressions here rather than
 * in SQL.
 */
#include "Report.h"

#include "Catalog.h"
#include "Security.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <vector>

namespace server {

namespace {

struct Bar {
    std::string label;
    std::vector<double> values; // one per series
};

// A grouped bar chart as inline SVG; series colours in order.
std::string barChart(const std::string& title, const std::vector<std::string>& series, const std::vector<Bar>& bars)
{
    static const char* colours[] = {"#3b7dd8", "#e0803a", "#4caf50"};
    // Starts at 1 so that a chart with no bars or only zeros does not divide by zero below.
    double top = 1;
    for (const auto& bar : bars) {
        for (const double v : bar.values) {
            top = std::max(top, v);
        }
    }
    const int height = 160;
    // Each series takes 10 pixels and each group 6 more: two series make groups of 26, so 30 bars
    // need 30 * 26 + 60 = 840 pixels.
    const int group = std::max(12, static_cast<int>(series.size()) * 10 + 6);
    const int width = std::max(300, static_cast<int>(bars.size()) * group + 60);
    std::string svg = "<h2>" + htmlEscape(title) + "</h2><p>";
    for (std::size_t s = 0; s < series.size(); ++s) {
        svg +=
            "<span style=\"color:" + std::string(colours[s % 3]) + "\">&#9632; " + htmlEscape(series[s]) + "</span> ";
    }
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "max %.0f</p><svg width=\"%d\" height=\"%d\" role=\"img\">", top, width,
                  height + 30);
    svg += buffer;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const int x0 = 40 + static_cast<int>(i) * group;
        for (std::size_t s = 0; s < bars[i].values.size(); ++s) {
            // SVG's y axis points down, so a bar starts at height - h to stand on the base line.
            // With a top of 8, a value of 2 gives h = 40 and y = 120.
            const int h = static_cast<int>(bars[i].values[s] / top * height);
            std::snprintf(buffer, sizeof buffer,
                          "<rect x=\"%d\" y=\"%d\" width=\"8\" height=\"%d\" fill=\"%s\"><title>%.0f</title></rect>",
                          x0 + static_cast<int>(s) * 10, height - h, h, colours[s % 3], bars[i].values[s]);
            svg += buffer;
        }
        // Above 40 bars only indexes 0, 5, 10 and so on get a label, which keeps the text from
        // overlapping.
        if (bars.size() <= 40 || i % 5 == 0) {
            std::snprintf(buffer, sizeof buffer, "<text x=\"%d\" y=\"%d\" font-size=\"9\">", x0, height + 14);
            // The label is appended outside the fixed buffer, so its length cannot cut the markup
            // short.
            svg += buffer + htmlEscape(bars[i].label) + "</text>";
        }
    }
    svg += "</svg>";
    return svg;
}

} // namespace

std::string renderReport(pqxx::connection& connection)
{
    pqxx::read_transaction query(connection);
    std::string html = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kestomar report</title>"
                       "<style>body{font-family:sans-serif;margin:2em}svg{border-bottom:1px solid #999}</style>"
                       "</head><body><h1>Kestomar: the last 30 days</h1>";

    std::vector<Bar> days;
    // Covers today and the 29 days before it. A day without rows gets no bar.
    for (const auto& row : query.exec("SELECT day::text, count(*) FROM daily_players "
                                      "WHERE day > current_date - 30 GROUP BY day ORDER BY day")) {
        // Dropping five characters turns YYYY-MM-DD into MM-DD.
        days.push_back({row[0].as<std::string>().substr(5), {row[1].as<double>()}});
    }
    html += barChart("Players per day", {"players"}, days);

    // Stage events by name: attempts are ends (clear or fail), wins are clears.
    static const std::regex stageEnd(R"(stage_(\d+)_(1x|2x|slow)_(clear|fail))");
    // regex_match needs the whole name to fit, so stage_7_2x_ad_buff_3 is no stage end and counts
    // for buff 3.
    static const std::regex adBuff(R"(stage_\d+_(?:1x|2x|slow)_ad_buff_(\d+))");
    std::map<int, std::pair<double, double>> stages;
    std::map<int, double> buffs;
    std::map<std::string, std::pair<double, double>> coins;
    for (const auto& row : query.exec("SELECT name, sum(n), sum(total) FROM event_daily "
                                      "WHERE day > current_date - 30 GROUP BY name")) {
        const std::string name = row[0].as<std::string>();
        std::smatch match;
        if (std::regex_match(name, match, stageEnd)) {
            auto& entry = stages[std::stoi(match[1])];
            // The speeds are added together: for stage 7, 5 clears and 3 fails at whatever speed
            // give 8 attempts and 5 wins.
            entry.first += row[1].as<double>();
            if (match[3] == "clear") {
                entry.second += row[1].as<double>();
            }
        } else if (std::regex_match(name, match, adBuff)) {
            buffs[std::stoi(match[1])] += row[1].as<double>();
        }
    }
    for (const auto& row : query.exec("SELECT day::text, name, total FROM event_daily WHERE day > current_date - 30 "
                                      "AND name IN ('earn_virtual_currency', 'spend_virtual_currency') ORDER BY day")) {
        // The earned and spent rows of a day meet under the same key; if one is absent, its sum
        // stays 0.
        auto& entry = coins[row[0].as<std::string>().substr(5)];
        (row[1].as<std::string>() == "earn_virtual_currency" ? entry.first : entry.second) += row[2].as<double>();
    }

    std::vector<Bar> stageBars;
    // Walks the stage range rather than the map, so a stage nobody played still shows as an empty
    // group and numbers outside the range are left out.
    for (int stage = FirstStage; stage <= LastStage; ++stage) {
        const auto it = stages.find(stage);
        stageBars.push_back({std::to_string(stage),
                             {it == stages.end() ? 0 : it->second.first, it == stages.end() ? 0 : it->second.second}});
    }
    html += barChart("Attempts and wins per stage", {"attempts", "wins"}, stageBars);

    std::vector<Bar> stops;
    std::map<int, double> furthest;
    // Has no day limit, unlike the queries above: every account counts, whenever it last played.
    for (const auto& row : query.exec("SELECT furthest_stage, count(*) FROM accounts GROUP BY 1")) {
        furthest[row[0].as<int>()] = row[1].as<double>();
    }
    for (int stage = 0; stage <= LastStage; ++stage) {
        // count is asked first because operator[] would insert an entry for each missing stage.
        stops.push_back({std::to_string(stage), {furthest.count(stage) ? furthest[stage] : 0}});
    }
    html += barChart("Where players stop (players by the furthest stage won; 0: none yet)", {"players"}, stops);

    std::vector<Bar> coinBars;
    for (const auto& [day, sums] : coins) {
        coinBars.push_back({day, {sums.first, sums.second}});
    }
    html += barChart("Coins earned and spent per day", {"earned", "spent"}, coinBars);

    std::vector<Bar> buffBars;
    for (const auto& [type, count] : buffs) {
        buffBars.push_back({"buff " + std::to_string(type), {count}});
    }
    html += barChart("Advertisement buffs used", {"uses"}, buffBars);
    html += "</body></html>";
    return html;
}

} // namespace server
