#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// One process-wide log. Lines go to the current sink (stderr by default, a file in the runner);
// tests capture them with LogCapture.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Replaces the sink; answers the previous one so it can be put back.
    static Sink SetSink(Sink sink);
    // Writes every line to a file as well as to the current sink. Answers false when the file
    // cannot be opened.
    static bool AlsoToFile(const std::string& path);
    static void Quiet(bool quiet); // stderr sink prints nothing when quiet
};

// Collects every line logged while it lives; puts the previous sink back when it dies.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return captured; }
    bool Contains(std::string_view fragment) const;   // some line contains the fragment
    bool HasLine(std::string_view exact) const;       // some line equals it
    int Count(std::string_view fragment) const;
    void Clear() { captured.clear(); }

private:
    std::vector<std::string> captured;
    Log::Sink previous;
};

} // namespace engine
