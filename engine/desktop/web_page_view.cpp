#include "engine/desktop/web_page_view.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

// Sizes on a 1080-pixel-high screen; everything scales with the screen's height.
constexpr float REFERENCE_HEIGHT = 1080;
constexpr float MARGIN = 60;
constexpr float BAR_HEIGHT = 96;
constexpr float BACK_WIDTH = 220;
constexpr float ADDRESS_SIZE = 30;
constexpr float BACK_SIZE = 36;
constexpr float BODY_SIZE = 34;

// The left and top edges count as inside, the right and bottom ones do not, so two touching
// rectangles never both hold a point.
bool Inside(const SDL_FRect& r, float x, float y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

} // namespace

WebPageView::WebPageView(SDL_Renderer* r, int w, int h) : renderer(r), width(w), height(h), text(r) {}

WebPageView::Layout WebPageView::LayOut(int width, int height)
{
    // The scale is 1 at a height of 1080 and 0.5 at 540; from 270 down it stays at 0.25.
    const float s = std::max(0.25f, static_cast<float>(height) / REFERENCE_HEIGHT);
    // The width cap matters on tall screens: at 1080x1920 the scaled margin would be about 107,
    // and 5% of the width holds it to 54.
    const float margin = std::min(MARGIN * s, static_cast<float>(width) * 0.05f);
    Layout l;
    l.panel = {margin, margin, static_cast<float>(width) - 2 * margin, static_cast<float>(height) - 2 * margin};
    l.bar = {l.panel.x, l.panel.y, l.panel.w, BAR_HEIGHT * s};
    const float pad = 16 * s;
    const float backWidth = std::min(BACK_WIDTH * s, l.bar.w * 0.3f);
    l.back = {l.bar.x + pad, l.bar.y + pad, backWidth, l.bar.h - 2 * pad};
    // Takes what the back button leaves of the bar, less one pad between them and one at the right
    // end. At 1920x1080 the button ends at 296, so the address runs from 312 to 1844 in a bar
    // ending at 1860.
    l.address = {l.back.x + l.back.w + pad, l.back.y, l.bar.x + l.bar.w - (l.back.x + l.back.w) - 2 * pad, l.back.h};
    l.body = {l.panel.x, l.bar.y + l.bar.h, l.panel.w, l.panel.h - l.bar.h};
    return l;
}

std::string WebPageView::BackLink(const std::string& pageUrl)
{
    // The page's scheme and host are kept so that the link stays on the page's own site.
    const std::size_t scheme = pageUrl.find("://");
    // Skips the scheme's own slashes, which the search below would otherwise take for the start of
    // the path.
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t path = pageUrl.find_first_of("/?#", hostStart);
    return pageUrl.substr(0, path) + "/back";
}

void WebPageView::Fill(const SDL_FRect& r, SDL_Color c)
{
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &r);
}

void WebPageView::Label(const std::string& line, const SDL_FRect& box, float size, bool bold, Color color, Vector2 anchor)
{
    runs.clear();
    TextRun run;
    run.text = line;
    run.fontSize = size;
    run.color = color;
    run.bold = bold;
    runs.push_back(std::move(run));
    text.Draw(runs, box, anchor, 1, 1, Color::White());
}

void WebPageView::Paint(const std::string& pageUrl)
{
    // Must stay the same formula as in LayOut, or the text sizes drift from the boxes they are
    // drawn in.
    const float s = std::max(0.25f, static_cast<float>(height) / REFERENCE_HEIGHT);
    const Layout l = LayOut(width, height);
    // A clip rectangle still set on the renderer would cut the panel and the dimming.
    SDL_RenderSetClipRect(renderer, nullptr);
    Fill({0, 0, static_cast<float>(width), static_cast<float>(height)}, {0, 0, 0, 130});
    Fill(l.body, {255, 255, 255, 255});
    Fill(l.bar, {232, 234, 238, 255});
    Fill(l.back, pressedBack ? SDL_Color{22, 98, 170, 255} : SDL_Color{36, 128, 214, 255});
    Label("back", l.back, BACK_SIZE * s, true, Color::White(), {0.5f, 0.5f});
    Fill(l.address, {255, 255, 255, 255});
    const SDL_FRect inset{l.address.x + 12 * s, l.address.y, l.address.w - 24 * s, l.address.h};
    Label(pageUrl, inset, ADDRESS_SIZE * s, false, Color(0.2f, 0.22f, 0.26f, 1), {0, 0.5f});
    Label("This page opens in the device's web view.", l.body, BODY_SIZE * s, false, Color(0.35f, 0.36f, 0.4f, 1),
          {0.5f, 0.5f});
    text.EndFrame();
}

void WebPageView::PointerDown(float x, float y) { pressedBack = Inside(LayOut(width, height).back, x, y); }

void WebPageView::PointerUp(DesktopNativeBridge& bridge, float x, float y)
{
    const bool onBack = Inside(LayOut(width, height).back, x, y);
    if (pressedBack && onBack)
        bridge.FollowWebViewLink(BackLink(bridge.WebViewUrl()));
    // Cleared wherever the release lands, so sliding off the button cancels the press.
    pressedBack = false;
}

} // namespace engine
