/*
 * Describes the Linux machine from environment variables, system calls and the proc and sys file
 * systems. Detection runs once, on first use, into one record that the DeviceInfo getters read and
 * the setters overwrite; Reset detects afresh. The application's identity, the quit flag and the
 * frozen clock are separate variables that DeviceInfo::Reset leaves alone. Only the quit flag is
 * atomic, so changes to the other values must not overlap with use on another thread.
 */
#include "engine/services/device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

namespace engine {

namespace {

std::string Trim(std::string text)
{
    // Takes unsigned char because isspace is undefined for negative values, which bytes above 127
    // can be in a plain char.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    // base() turns the reverse position into the one just past the last non-blank character. For
    // blank text the line above has already removed everything, and this erases nothing.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

// A file that cannot be opened gives an empty string, which callers take as "not available".
std::string FirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

// The value of "key: value" or "key=value" lines (cpuinfo, os-release), quotes stripped.
std::string KeyedValue(const char* path, std::string_view key, char separator)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first separator only, so a later one stays in the value. The key is
        // trimmed because cpuinfo pads its keys with tabs, and the first match wins, although
        // cpuinfo repeats its keys for each processor.
        auto at = line.find(separator);
        if (at == std::string::npos || Trim(line.substr(0, at)) != key)
            continue;
        std::string value = Trim(line.substr(at + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::string ProgramName()
{
    // The kernel keeps at most 15 characters of this name, so a longer program name arrives cut.
    std::string name = FirstLine("/proc/self/comm");
    return name.empty() ? "Application" : name;
}

// The defaults matter: Detect does not set the type, the graphics values or the iPhone flag, so
// those keep what is written here until a setter changes them.
struct DeviceValues {
    std::string language = "English";
    std::string productName;
    std::string deviceModel;
    DeviceType type = DeviceType::Desktop;
    std::string operatingSystem;
    int systemMemoryMB = 0;
    std::string processorType;
    int processorCount = 1;
    std::string graphicsDeviceName = "Unknown";
    int graphicsMemoryMB = 0;
    bool iPhone = false;
};

DeviceValues Detect()
{
    DeviceValues v;
    const char* lang = std::getenv("LANG");
    // getenv answers null for an unset variable, which a string_view cannot be built from; the
    // empty text ends up as English.
    v.language = DeviceInfo::LanguageFromLocale(lang ? lang : "");
    v.productName = ProgramName();

    utsname names{};
    const bool haveNames = uname(&names) == 0;
    const std::string machine = haveNames ? names.machine : "";

    // DMI names are often placeholders on home-built machines, but they are what the box calls itself.
    const std::string vendor = FirstLine("/sys/class/dmi/id/sys_vendor");
    const std::string product = FirstLine("/sys/class/dmi/id/product_name");
    // Product "Box 5" from vendor "Maker" reads "Box 5 (Maker)". With no product name, the machine
    // type steps in, as in "PC (x86_64)".
    if (!product.empty())
        v.deviceModel = vendor.empty() ? product : product + " (" + vendor + ")";
    else
        v.deviceModel = machine.empty() ? "PC" : "PC (" + machine + ")";

    const std::string kernel = haveNames ? std::string(names.sysname) + " " + names.release : "Linux";
    const std::string distribution = KeyedValue("/etc/os-release", "PRETTY_NAME", '=');
    v.operatingSystem = distribution.empty() ? kernel : distribution + " (" + kernel + ")";

    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 on failure, which leaves the memory at 0. The product is formed in 64
    // bits before dividing: 4194304 pages of 4096 bytes give 16384 MB.
    if (pages > 0 && pageSize > 0)
        v.systemMemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));

    v.processorType = KeyedValue("/proc/cpuinfo", "model name", ':');
    // Some processor families list no "model name" in cpuinfo; the machine type from uname is then
    // used.
    if (v.processorType.empty())
        v.processorType = machine.empty() ? "Unknown" : machine;
    // hardware_concurrency may answer 0 when the count is unknown, so it is raised to at least 1.
    v.processorCount = std::max(1u, std::thread::hardware_concurrency());
    return v;
}

DeviceValues& Values()
{
    // Filled on the first call, with initialisation guarded by the language. A later change of
    // LANG goes unnoticed until Reset.
    static DeviceValues values = Detect();
    return values;
}

std::string applicationIdentifier;
std::string applicationVersion = "1.0";
std::atomic<bool> quitRequested{false};

// While this holds a value, LocalClock::Now answers exactly that and time does not advance.
std::optional<LocalDateTime> frozenNow;

} // namespace

std::string DeviceInfo::Language() { return Values().language; }
std::string DeviceInfo::ProductName() { return Values().productName; }
std::string DeviceInfo::DeviceModel() { return Values().deviceModel; }
DeviceType DeviceInfo::Type() { return Values().type; }
std::string DeviceInfo::TypeName() { return Type() == DeviceType::Handheld ? "Handheld" : "Desktop"; }
std::string DeviceInfo::OperatingSystem() { return Values().operatingSystem; }
int DeviceInfo::SystemMemoryMB() { return Values().systemMemoryMB; }
std::string DeviceInfo::ProcessorType() { return Values().processorType; }
int DeviceInfo::ProcessorCount() { return Values().processorCount; }
std::string DeviceInfo::GraphicsDeviceName() { return Values().graphicsDeviceName; }
int DeviceInfo::GraphicsMemoryMB() { return Values().graphicsMemoryMB; }
bool DeviceInfo::IsIPhone() { return Values().iPhone; }

void DeviceInfo::SetLanguage(std::string language) { Values().language = std::move(language); }
void DeviceInfo::SetProductName(std::string name) { Values().productName = std::move(name); }
void DeviceInfo::SetDeviceModel(std::string model) { Values().deviceModel = std::move(model); }
void DeviceInfo::SetType(DeviceType type) { Values().type = type; }
void DeviceInfo::SetOperatingSystem(std::string system) { Values().operatingSystem = std::move(system); }
void DeviceInfo::SetSystemMemoryMB(int megabytes) { Values().systemMemoryMB = megabytes; }
void DeviceInfo::SetProcessorType(std::string type) { Values().processorType = std::move(type); }
void DeviceInfo::SetProcessorCount(int count) { Values().processorCount = count; }
void DeviceInfo::SetGraphicsDeviceName(std::string name) { Values().graphicsDeviceName = std::move(name); }
void DeviceInfo::SetGraphicsMemoryMB(int megabytes) { Values().graphicsMemoryMB = megabytes; }
void DeviceInfo::SetIPhone(bool iPhone) { Values().iPhone = iPhone; }
// Assigns into the same record, so every value set by hand is lost at once.
void DeviceInfo::Reset() { Values() = Detect(); }

std::string DeviceInfo::LanguageFromLocale(std::string_view locale)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> LANGUAGES{{
        {"en", "English"}, {"fr", "French"}, {"de", "German"}, {"es", "Spanish"},
        {"it", "Italian"}, {"pt", "Portuguese"}, {"ru", "Russian"}, {"ja", "Japanese"},
        {"ko", "Korean"}, {"zh", "ChineseSimplified"}, {"ar", "Arabic"}, {"tr", "Turkish"},
    }};
    // language[_territory][.codeset][@modifier]; only the language part decides.
    std::string code;
    // "pt_BR.UTF-8" stops at the underscore and leaves "pt", which gives Portuguese. "C" leaves
    // "c", which matches no key and falls back to English. The whole code must match, so "fra" is
    // not taken for French.
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& [key, name] : LANGUAGES)
        if (code == key)
            return std::string(name);
    return "English";
}

std::string Application::Identifier()
{
    // Falls back to the detected process name, not to a name given through SetProductName. Setting
    // an empty identifier brings the fallback back.
    return applicationIdentifier.empty() ? ProgramName() : applicationIdentifier;
}

std::string Application::Version() { return applicationVersion; }
void Application::SetIdentifier(std::string identifier) { applicationIdentifier = std::move(identifier); }
void Application::SetVersion(std::string version) { applicationVersion = std::move(version); }
// Only raises a flag; it stays up until ClearQuitRequest, and whoever polls QuitRequested does the
// stopping.
void Application::Quit() { quitRequested.store(true); }
bool Application::QuitRequested() { return quitRequested.load(); }
void Application::ClearQuitRequest() { quitRequested.store(false); }

LocalDateTime LocalClock::Now()
{
    if (frozenNow)
        return *frozenNow;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    // The _r form writes into the caller's struct instead of a buffer shared by the process.
    localtime_r(&seconds, &parts);
    const auto sinceEpoch = now.time_since_epoch();
    // The remainder keeps the sign of a time before 1970, so -250 is lifted to 750 below and the
    // result stays within 0..999.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     static_cast<int>(millis < 0 ? millis + 1000 : millis)};
}

void LocalClock::Set(const LocalDateTime& now) { frozenNow = now; }
void LocalClock::Reset() { frozenNow.reset(); }

} // namespace engine
