#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace engine {

enum class DeviceType { Desktop, Handheld };

// What the game may ask about the machine it runs on. Every value is read from the system on first
// use and can be replaced (tests, the runner, the front-end once it knows its renderer). Main thread.
class DeviceInfo {
public:
    // A language name as the localisation table's header spells it ("English", "French", ...).
    static std::string Language();
    static std::string ProductName();
    static std::string DeviceModel();
    static DeviceType Type();
    static std::string TypeName(); // "Desktop" or "Handheld"
    static std::string OperatingSystem();
    static int SystemMemoryMB();
    static std::string ProcessorType();
    static int ProcessorCount();
    static std::string GraphicsDeviceName();
    static int GraphicsMemoryMB();
    static bool IsIPhone();

    static void SetLanguage(std::string language);
    static void SetProductName(std::string name);
    static void SetDeviceModel(std::string model);
    static void SetType(DeviceType type);
    static void SetOperatingSystem(std::string system);
    static void SetSystemMemoryMB(int megabytes);
    static void SetProcessorType(std::string type);
    static void SetProcessorCount(int count);
    static void SetGraphicsDeviceName(std::string name);
    static void SetGraphicsMemoryMB(int megabytes);
    static void SetIPhone(bool iPhone);
    // Back to what the system reports.
    static void Reset();

    // "fr_CA.UTF-8" -> "French"; anything unknown (and "C", "POSIX", "") -> "English".
    static std::string LanguageFromLocale(std::string_view locale);
};

class Application {
public:
    static std::string Identifier();
    static std::string Version();
    static void SetIdentifier(std::string identifier);
    static void SetVersion(std::string version);

    // Only records the request: the runner and the front-end end the run at the end of the frame.
    // Safe from any thread.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();
};

// A wall-clock reading in the device's time zone. month 1-12, day 1-31, hour 0-23.
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    auto operator<=>(const LocalDateTime&) const = default;
};

class LocalClock {
public:
    static LocalDateTime Now();
    // Freezes Now() at a fixed reading (tests, scripted runs) until Reset().
    static void Set(const LocalDateTime& now);
    static void Reset();
};

} // namespace engine
