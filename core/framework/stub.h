#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The game's logging entry points and its analytics hook.
//
// Log and LogError with a single text write it as it stands: callers pass JSON texts whose braces
// are not placeholders. Only a call with arguments formats, replacing "{0}", "{1}", ... by the
// arguments ("{{" and "}}" are literal braces); a placeholder without an argument stays as it is.
//
// LogEvent is where every analytics event of the game goes: an event name and one flat list of
// name, value, name, value texts. It records nothing; tests observe it through AnalyticsCapture.
class Stub {
public:
    static void Log(std::string_view text);
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void Log(std::string_view format, const Args&... args)
    {
        const std::string texts[] = {ToText(args)...};
        Log(Format(format, texts));
    }

    static void LogError(std::string_view text);
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void LogError(std::string_view format, const Args&... args)
    {
        const std::string texts[] = {ToText(args)...};
        LogError(Format(format, texts));
    }

    static void LogEvent(std::string_view name, std::initializer_list<std::string_view> parameters);
    static void LogEvent(std::string_view name, std::span<const std::string> parameters);

    static std::string Format(std::string_view format, std::span<const std::string> args);

private:
    static std::string ToText(std::string_view s) { return std::string(s); }
    static std::string ToText(const char* s) { return s ? std::string(s) : std::string(); }
    static std::string ToText(const std::string& s) { return s; }
    static std::string ToText(bool b) { return b ? "True" : "False"; }
    static std::string ToText(float f);
    static std::string ToText(double d);
    template <class T>
        requires std::is_integral_v<T>
    static std::string ToText(T v)
    {
        return std::to_string(v);
    }
};

// One analytics event as the game raised it.
struct AnalyticsEvent {
    std::string name;
    std::vector<std::string> parameters; // name, value, name, value, ...
    bool operator==(const AnalyticsEvent&) const = default;
};

// Test hook: while one lives, Stub::LogEvent appends every event to it. Off by default, so the
// game itself records nothing and pays nothing for events. One at a time; not thread-safe.
class AnalyticsCapture {
public:
    AnalyticsCapture();
    ~AnalyticsCapture();
    AnalyticsCapture(const AnalyticsCapture&) = delete;
    AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

    const std::vector<AnalyticsEvent>& Events() const { return events; }
    // The events of that name, in the order raised.
    std::vector<AnalyticsEvent> Named(std::string_view name) const;
    void Clear() { events.clear(); }

private:
    friend class Stub;
    std::vector<AnalyticsEvent> events;
    AnalyticsCapture* previous = nullptr;
};
