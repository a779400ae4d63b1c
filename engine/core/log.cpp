/*
 * Passes each log line to one replaceable process-wide sink. AlsoToFile wraps the current sink in
 * one that writes to the file and then calls the old one. LogCapture swaps in a collector and puts
 * the old sink back in its destructor, so nested captures must end in reverse order.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace engine {

namespace {

bool quietStderr = false;

void StderrSink(LogLevel level, std::string_view line)
{
    if (quietStderr)
        return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // The length is passed explicitly because a string_view need not end in a null character.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

Log::Sink& CurrentSink()
{
    // Built on first use, so logging during another file's static initialisation still finds a
    // sink.
    static Log::Sink sink = StderrSink;
    return sink;
}

} // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line)
{
    if (auto& sink = CurrentSink())
        sink(level, line);
}

Log::Sink Log::SetSink(Sink sink)
{
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

bool Log::AlsoToFile(const std::string& path)
{
    auto file = std::make_shared<std::ofstream>(path, std::ios::trunc);
    if (!*file)
        return false;
    Sink previous = CurrentSink();
    // std::function needs a copyable target and an ofstream is not one, so the copies share the
    // stream; it closes when the last of them goes.
    CurrentSink() = [file, previous](LogLevel level, std::string_view line) {
        *file << line << '\n';
        file->flush();
        if (previous)
            previous(level, line);
    };
    return true;
}

void Log::Quiet(bool quiet) { quietStderr = quiet; }

LogCapture::LogCapture()
{
    previous = Log::SetSink([this](LogLevel, std::string_view line) { captured.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous)); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::HasLine(std::string_view exact) const
{
    for (const auto& l : captured)
        if (l == exact)
            return true;
    return false;
}

int LogCapture::Count(std::string_view fragment) const
{
    int n = 0;
    for (const auto& l : captured)
        if (l.find(fragment) != std::string::npos)
            ++n;
    return n;
}

} // namespace engine
