/*
 * Holds the process-wide links through which lower layers reach the exit dialog, consent and
 * rate-us parts, plus the set of keys already warned about. The links are plain pointers that own
 * nothing.
 */
#include "core/framework/scene_links.h"

#include <set>

#include "engine/core/log.h"

namespace {

ExitDialogProvider* exitDialog = nullptr;
ConsentProvider* consent = nullptr;
RateUsTimerLink* rateUsTimer = nullptr;

std::set<std::string>& Logged()
{
    static std::set<std::string> keys;
    return keys;
}

} // namespace

ExitDialogProvider* ExitDialogProvider::Current() { return exitDialog; }
void ExitDialogProvider::Set(ExitDialogProvider* p) { exitDialog = p; }
ConsentProvider* ConsentProvider::Current() { return consent; }
void ConsentProvider::Set(ConsentProvider* p) { consent = p; }
RateUsTimerLink* RateUsTimerLink::Current() { return rateUsTimer; }
void RateUsTimerLink::Set(RateUsTimerLink* t) { rateUsTimer = t; }

void LogMissingOnce(const std::string& key, const std::string& line)
{
    // insert reports true only for a new key, so a repeated key logs nothing even if its line
    // differs.
    if (Logged().insert(key).second)
        engine::Log::Warning(line);
}

void ResetMissingLogs() { Logged().clear(); }
