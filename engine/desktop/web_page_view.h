#pragma once

#include <string>
#include <vector>

#include <SDL_rect.h>

#include "engine/desktop/desktop_text.h"
#include "engine/services/native.h"

struct SDL_Renderer;

namespace engine {

// The native web view as the window shows it: there is no browser engine here, so the page is a
// panel over the game with an address bar holding the page's address and a "back" link that closes
// it, as the promoted pages' own back link does on the device. Modal while shown: the game gets no
// pointer, and the back key follows the back link.
//
// The back link is followed through the bridge like any link on the page (the web view's redirect
// callback decides, on the bridge's thread): the page's scheme and host followed by "/back".
//
// Units: target pixels of the logical screen, origin at the top left (SDL's), as the painters use.
class WebPageView {
public:
    struct Layout {
        SDL_FRect panel{};
        SDL_FRect bar{};
        SDL_FRect address{};
        SDL_FRect back{};
        SDL_FRect body{};
    };

    WebPageView(SDL_Renderer* renderer, int width, int height);

    static Layout LayOut(int width, int height);
    // The address the back link leads to: "https://host/page" gives "https://host/back".
    static std::string BackLink(const std::string& pageUrl);

    void Paint(const std::string& pageUrl);

    // One pointer event while the page is shown (target pixels). A press on the back link released on
    // it follows the link.
    void PointerDown(float x, float y);
    void PointerUp(DesktopNativeBridge& bridge, float x, float y);

private:
    void Fill(const SDL_FRect& r, SDL_Color c);
    void Label(const std::string& line, const SDL_FRect& box, float size, bool bold, Color color, Vector2 anchor);

    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    DesktopText text;
    std::vector<TextRun> runs;
    bool pressedBack = false;
};

} // namespace engine
