#pragma once

// Told by a page of the stage list that the settings page was closed.
// Implemented by the screen that owns the page, which outlives it.
class SettingPageDelegate {
public:
    virtual ~SettingPageDelegate() = default;
    virtual void settingOk() = 0;
};
