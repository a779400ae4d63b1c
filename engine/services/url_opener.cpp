#include "engine/services/url_opener.h"

#include "engine/core/log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace engine {

namespace {

std::vector<std::string> opened;
bool allowBrowser = false;
std::vector<pid_t> children; // launched browsers not yet reaped

bool IsHttpAddress(const std::string& url)
{
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.starts_with("http://") || head.starts_with("https://");
}

// xdg-open hands over to the browser and exits; reaping it later keeps zombies from piling up
// without installing a SIGCHLD handler that would change the whole process.
void ReapFinished()
{
    std::erase_if(children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void Launch(const std::string& url)
{
    // An argument vector, never a shell: the address reaches xdg-open as one word whatever it holds.
    // It cannot be taken for an option either, since it starts with "http".
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int failure = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (failure != 0) {
        Log::Warning(std::string("Could not start xdg-open: ") + std::strerror(failure));
        return;
    }
    children.push_back(pid);
}

} // namespace

void UrlOpener::Open(const std::string& url)
{
    opened.push_back(url);
    Log::Info("Open URL: " + url);
    ReapFinished();
    if (!allowBrowser)
        return;
    if (!IsHttpAddress(url)) {
        Log::Warning("Not opening a non-http(s) address in the browser: " + url);
        return;
    }
    Launch(url);
}

const std::vector<std::string>& UrlOpener::Opened() { return opened; }
void UrlOpener::ClearOpened() { opened.clear(); }
void UrlOpener::SetAllowBrowser(bool allow) { allowBrowser = allow; }
bool UrlOpener::AllowBrowser() { return allowBrowser; }

} // namespace engine
