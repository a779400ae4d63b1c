/*
 * Keeps this run's launch record and the preference keys behind it. The first GetPlayerInfo calls
 * Rotate, which reads the stored values, shifts the previous run's start into the "last" keys,
 * writes this run's start and saves; later calls return the same record until Forget empties it.
 * FormatTime and ParseTime are the two directions of the stored time text, and StoredTime falls
 * back to the current time when that text is absent or unreadable.
 */
#include "core/framework/player_info.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "engine/io/preferences.h"
#include "engine/services/uuid.h"

using engine::LocalDateTime;
using engine::Preferences;

namespace {

std::optional<PlayerInfo>& Record()
{
    static std::optional<PlayerInfo> record;
    return record;
}

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be known to be 1 to 12, since it indexes the table directly.
int DaysIn(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Reads 1 to `maxDigits` digits at `at`; false when there is none.
bool Number(std::string_view text, size_t& at, int maxDigits, int& out)
{
    // The digit cap keeps the value far from overflow. It also rejects overlong fields: in "123/"
    // read with a cap of 2, the scan stops before the 3 and the following Expect for '/' fails.
    int digits = 0;
    out = 0;
    // The cast matters because std::isdigit is undefined for negative char values other than EOF.
    while (at < text.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(text[at]))) {
        out = out * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    return digits > 0;
}

// Steps over c only on a match; on a mismatch or at the end of the text the position stays put.
bool Expect(std::string_view text, size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

LocalDateTime StoredTime(const std::string& key, const LocalDateTime& now)
{
    if (!Preferences::HasKey(key))
        return now;
    return PlayerInfo::ParseTime(Preferences::GetString(key)).value_or(now);
}

} // namespace

const PlayerInfo& PlayerInfo::GetPlayerInfo()
{
    // Rotating twice in one run would record this run's own start as the previous launch, so it
    // happens only while the record is empty.
    if (!Record())
        Record() = Rotate();
    return *Record();
}

void PlayerInfo::Forget() { Record().reset(); }

PlayerInfo PlayerInfo::Rotate()
{
    // One reading for the whole rotation, to the second: the stored text keeps no more, and on a
    // first launch the three times must come out equal.
    LocalDateTime now = engine::LocalClock::Now();
    now.millisecond = 0;
    const std::string version = engine::Application::Version();

    PlayerInfo info;
    info.bundleIdentifier = engine::Application::Identifier();
    // A new id is made only when the key is absent; it is stored below, so later runs read the
    // same one.
    info.userID = Preferences::HasKey("userID") ? Preferences::GetString("userID") : engine::Uuid::NewV4();
    info.firstLaunchTime = StoredTime("firstLaunchTime", now);
    info.lastLaunchTime = StoredTime("lastLaunchTime", now);
    info.currentLaunchTime = StoredTime("currentLaunchTime", now);
    info.firstLaunchVersion = Preferences::GetString("firstLaunchVersion", version);
    info.lastLaunchVersion = Preferences::GetString("lastLaunchVersion", version);
    info.currentLaunchVersion = Preferences::GetString("currentLaunchVersion", version);

    Preferences::SetString("userID", info.userID);
    Preferences::SetString("firstLaunchTime", FormatTime(info.firstLaunchTime));
    Preferences::SetString("firstLaunchVersion", info.firstLaunchVersion);
    // The previous run's start becomes "last"; the record keeps what was stored as "last" before.
    Preferences::SetString("lastLaunchTime", FormatTime(info.currentLaunchTime));
    Preferences::SetString("lastLaunchVersion", info.currentLaunchVersion);

    // Must come after the "last" keys are written, or they would receive this run's start instead
    // of the previous one's.
    info.currentLaunchTime = now;
    info.currentLaunchVersion = version;
    Preferences::SetString("currentLaunchTime", FormatTime(info.currentLaunchTime));
    Preferences::SetString("currentLaunchVersion", info.currentLaunchVersion);
    Preferences::Save();
    return info;
}

std::string PlayerInfo::FormatTime(const LocalDateTime& t)
{
    // Hours 0 and 12 both show as 12, and 15 shows as 3; the AM or PM mark tells the halves apart.
    int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", t.month, t.day, t.year, hour12, t.minute,
                  t.second, t.hour < 12 ? "AM" : "PM");
    return text;
}

std::optional<LocalDateTime> PlayerInfo::ParseTime(std::string_view text)
{
    LocalDateTime t;
    size_t at = 0;
    int hour12 = 0;
    if (!Number(text, at, 2, t.month) || !Expect(text, at, '/') || !Number(text, at, 2, t.day) ||
        !Expect(text, at, '/') || !Number(text, at, 4, t.year) || !Expect(text, at, ' ') ||
        !Number(text, at, 2, hour12) || !Expect(text, at, ':') || !Number(text, at, 2, t.minute) ||
        !Expect(text, at, ':') || !Number(text, at, 2, t.second) || !Expect(text, at, ' '))
        return std::nullopt;
    // The whole remainder is compared, so trailing text after the mark is refused.
    std::string_view half = text.substr(at);
    if (half != "AM" && half != "PM")
        return std::nullopt;
    // The month is tested before DaysIn uses it; the short-circuit keeps 0 or 13 away from its
    // table.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month) || hour12 < 1 ||
        hour12 > 12 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
    t.hour = hour12 % 12 + (half == "PM" ? 12 : 0);
    return t;
}
