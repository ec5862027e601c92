#pragma once

#include <string>
#include <utility>

// One illustrated help page: its title, the path of its picture and its text.
struct TipData {
    TipData() = default;
    TipData(std::string titleText, std::string picturePath, std::string tipText)
        : title(std::move(titleText)), picture(std::move(picturePath)), text(std::move(tipText))
    {
    }

    bool operator==(const TipData&) const = default;

    std::string title;
    std::string picture;
    std::string text;
};
