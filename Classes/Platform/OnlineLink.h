#pragma once

// The device account of the online services, where the host has one: the
// settings page offers the code that joins another device to it. Installed
// by the host (main thread), which owns it; null without online services.
class OnlineLink {
public:
    virtual ~OnlineLink() = default;
    // Asks for a one-time code and shows it to the player when it comes.
    virtual void showJoinCode() = 0;

    static void set(OnlineLink* link);
    static OnlineLink* get();
};
