#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/services/device.h"

// The launch information of this run, kept in the stored preferences. Made once per run by the
// first GetPlayerInfo, which rotates the stored times and versions and saves the preferences.
class PlayerInfo {
public:
    static const PlayerInfo& GetPlayerInfo();
    // Drops this run's record: the next GetPlayerInfo makes one again, as the next run would (tests,
    // the runner after a change of data folder).
    static void Forget();

    // Times are kept as the general date-and-time text of one fixed culture, "M/d/yyyy h:mm:ss AM",
    // so that a change of the device language between runs cannot make them unreadable.
    static std::string FormatTime(const engine::LocalDateTime& time);
    // None for a text that is not such a time (or names no real date).
    static std::optional<engine::LocalDateTime> ParseTime(std::string_view text);

    std::string bundleIdentifier;
    std::string userID;
    engine::LocalDateTime firstLaunchTime;
    engine::LocalDateTime lastLaunchTime;
    engine::LocalDateTime currentLaunchTime;
    std::string firstLaunchVersion;
    std::string lastLaunchVersion;
    std::string currentLaunchVersion;

private:
    static PlayerInfo Rotate();
};
