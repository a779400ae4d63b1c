#pragma once

#include <string>
#include <vector>

namespace engine {

// Opens addresses in the system browser. Every request is recorded and logged; the browser itself
// is started only once allowed (the desktop front-end allows it; tests and headless runs do not),
// and only for http(s) addresses. Main thread.
class UrlOpener {
public:
    static void Open(const std::string& url);

    static const std::vector<std::string>& Opened();
    static void ClearOpened();
    static void SetAllowBrowser(bool allow);
    static bool AllowBrowser();
};

} // namespace engine
