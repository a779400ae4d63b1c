/*
 * Sends log texts to the engine log and hands analytics events to the capture registered at that
 * moment, if there is one. The logging templates in the header turn their arguments into texts and
 * pass them through Format before logging. A capture registers itself when constructed and puts
 * its predecessor back when destroyed, so nested captures must end in reverse order of creation.
 */
#include "core/framework/stub.h"

#include <cstdio>

#include "engine/core/log.h"

namespace {
AnalyticsCapture* capture = nullptr;
}

void Stub::Log(std::string_view text) { engine::Log::Info(text); }

void Stub::LogError(std::string_view text) { engine::Log::Error(text); }

void Stub::LogEvent(std::string_view name, std::initializer_list<std::string_view> parameters)
{
    if (!capture)
        return;
    AnalyticsEvent e{std::string(name), {}};
    for (auto p : parameters)
        e.parameters.emplace_back(p);
    capture->events.push_back(std::move(e));
}

void Stub::LogEvent(std::string_view name, std::span<const std::string> parameters)
{
    if (!capture)
        return;
    capture->events.push_back({std::string(name), {parameters.begin(), parameters.end()}});
}

std::string Stub::Format(std::string_view format, std::span<const std::string> args)
{
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // A doubled brace gives one literal brace and its twin is skipped, so "{{0}}" comes out as
        // "{0}" with no argument inserted.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = format.find('}', i + 1);
            size_t index = 0;
            bool digits = close != std::string_view::npos && close > i + 1;
            for (size_t k = i + 1; digits && k < close; ++k) {
                // The bound is tested before each digit is added, so index reaches 10009 at most
                // and cannot overflow on a long run of digits.
                if (format[k] < '0' || format[k] > '9' || index > 1000)
                    digits = false;
                else
                    index = index * 10 + static_cast<size_t>(format[k] - '0');
            }
            if (digits && index < args.size()) {
                out += args[index];
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string Stub::ToText(float f)
{
    char buf[32];
    // "%g" keeps six significant digits: 1234567 becomes "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

std::string Stub::ToText(double d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

AnalyticsCapture::AnalyticsCapture() : previous(capture) { capture = this; }

AnalyticsCapture::~AnalyticsCapture() { capture = previous; }

std::vector<AnalyticsEvent> AnalyticsCapture::Named(std::string_view name) const
{
    std::vector<AnalyticsEvent> out;
    for (const auto& e : events)
        if (e.name == name)
            out.push_back(e);
    return out;
}
