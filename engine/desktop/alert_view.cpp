/*
 * Draws a modal alert over the finished scene and turns a press and release into the chosen
 * answer. Painting and hit testing both recompute the same layout from the alert and the screen
 * size, so what is drawn and what can be clicked agree. A press records the alert and the button
 * under it; painting reads that record to darken the button, and the release is compared with it
 * before the bridge gets an answer.
 */
#include "engine/desktop/alert_view.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

// Sizes on a 1080-pixel-high screen; everything scales with the screen's height.
constexpr float REFERENCE_HEIGHT = 1080;
constexpr float PANEL_WIDTH = 860;
constexpr float PADDING = 36;
constexpr float TITLE_SIZE = 44;
constexpr float MESSAGE_SIZE = 34;
constexpr float BUTTON_HEIGHT = 92;
constexpr float BUTTON_GAP = 24;

int MessageLines(const std::string& message)
{
    // One more than the newlines: a message with one newline gives 2, and an empty message still
    // reserves one line.
    return 1 + static_cast<int>(std::count(message.begin(), message.end(), '\n'));
}

} // namespace

AlertView::AlertView(SDL_Renderer* r, int w, int h) : renderer(r), width(w), height(h), text(r) {}

AlertView::Layout AlertView::LayOut(const DesktopNativeBridge::OpenAlert& alert, int width, int height)
{
    // The floor of 0.25 is reached at a height of 270; on smaller screens the text and buttons
    // stop shrinking.
    const float s = std::max(0.25f, static_cast<float>(height) / REFERENCE_HEIGHT);
    // The 90% cap matters on tall screens: at 1080x1920 the scale is 1.78 and the panel would be
    // 1529 wide, so it takes 972 instead. At 1920x1080 it stays 860.
    const float panelWidth = std::min(PANEL_WIDTH * s, static_cast<float>(width) * 0.9f);
    const float titleHeight = TITLE_SIZE * s * 1.4f;
    const float messageHeight = MESSAGE_SIZE * s * 1.3f * static_cast<float>(MessageLines(alert.message));
    const float pad = PADDING * s;
    // The terms run from top to bottom and must match the positions given below. At scale 1 with a
    // one-line message: 36 + 61.6 + 18 + 44.2 + 36 + 92 + 36 = 323.8.
    const float panelHeight = pad + titleHeight + pad * 0.5f + messageHeight + pad + BUTTON_HEIGHT * s + pad;

    Layout l;
    l.panel = {(static_cast<float>(width) - panelWidth) / 2, (static_cast<float>(height) - panelHeight) / 2, panelWidth,
               panelHeight};
    l.title = {l.panel.x + pad, l.panel.y + pad, panelWidth - 2 * pad, titleHeight};
    l.message = {l.title.x, l.title.y + titleHeight + pad * 0.5f, l.title.w, messageHeight};
    const std::size_t n = alert.buttons.size();
    // With no buttons, n - 1 below would wrap around and the width would be divided by zero.
    if (n == 0)
        return l;
    const float gap = BUTTON_GAP * s;
    // The buttons share the title's width less the gaps: two in 788 get (788 - 24) / 2 = 382 each,
    // starting 0 and 406 from its left edge.
    const float buttonWidth = (l.title.w - gap * static_cast<float>(n - 1)) / static_cast<float>(n);
    const float y = l.message.y + messageHeight + pad;
    for (std::size_t i = 0; i < n; ++i)
        l.buttons.push_back({l.title.x + static_cast<float>(i) * (buttonWidth + gap), y, buttonWidth, BUTTON_HEIGHT * s});
    return l;
}

int AlertView::ButtonAt(const Layout& layout, float x, float y)
{
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const SDL_FRect& b = layout.buttons[i];
        // The right and bottom edges are exclusive; a point in the gap between two buttons hits
        // neither.
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
            return static_cast<int>(i);
    }
    return -1;
}

void AlertView::Fill(const SDL_FRect& r, SDL_Color c)
{
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &r);
}

void AlertView::Frame(const SDL_FRect& r, SDL_Color c)
{
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderDrawRectF(renderer, &r);
}

void AlertView::Label(const std::string& line, const SDL_FRect& box, float size, bool bold, Color color)
{
    // Splits the text at newlines into text runs with a break run between them. An empty string
    // still yields one empty run, and a trailing newline yields an empty last one.
    runs.clear();
    std::size_t start = 0;
    while (true) {
        std::size_t end = line.find('\n', start);
        TextRun run;
        run.text = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        run.fontSize = size;
        run.color = color;
        run.bold = bold;
        runs.push_back(std::move(run));
        if (end == std::string::npos)
            break;
        TextRun br;
        br.lineBreak = true;
        br.fontSize = size;
        runs.push_back(br);
        start = end + 1;
    }
    text.Draw(runs, box, {0.5f, 0.5f}, 1, 1, Color::White());
}

void AlertView::Paint(const DesktopNativeBridge::OpenAlert& alert)
{
    // Must be the same scale as in LayOut, or the font sizes would not fit the boxes.
    const float s = std::max(0.25f, static_cast<float>(height) / REFERENCE_HEIGHT);
    const Layout l = LayOut(alert, width, height);
    // A clip left by earlier painting would cut off the dimming and the panel.
    SDL_RenderSetClipRect(renderer, nullptr);
    Fill({0, 0, static_cast<float>(width), static_cast<float>(height)}, {0, 0, 0, 110});
    // A drop shadow, the panel and its rim.
    Fill({l.panel.x + 6 * s, l.panel.y + 8 * s, l.panel.w, l.panel.h}, {0, 0, 0, 90});
    Fill(l.panel, {250, 250, 247, 255});
    Frame(l.panel, {160, 160, 168, 255});
    Label(alert.title, l.title, TITLE_SIZE * s, true, Color(0.12f, 0.12f, 0.14f, 1));
    Label(alert.message, l.message, MESSAGE_SIZE * s, false, Color(0.25f, 0.25f, 0.28f, 1));
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        // The id is compared too, so a press begun on one alert does not darken the same button of
        // another.
        const bool pressed = pressedAlert == alert.id && pressedButton == static_cast<int>(i);
        Fill(l.buttons[i], pressed ? SDL_Color{22, 98, 170, 255} : SDL_Color{36, 128, 214, 255});
        Label(alert.buttons[i], l.buttons[i], MESSAGE_SIZE * s, true, Color::White());
    }
    text.EndFrame();
}

void AlertView::PointerDown(const DesktopNativeBridge::OpenAlert& alert, float x, float y)
{
    pressedAlert = alert.id;
    // A press beside the buttons stores -1, which no release can match.
    pressedButton = ButtonAt(LayOut(alert, width, height), x, y);
}

void AlertView::PointerUp(DesktopNativeBridge& bridge, const DesktopNativeBridge::OpenAlert& alert, float x, float y)
{
    // Laid out afresh, from the same inputs as the press. The test for button >= 0 below is needed
    // because a press and a release that both miss would compare equal at -1.
    const int button = ButtonAt(LayOut(alert, width, height), x, y);
    // A press that began on another alert, or off this button, is no answer.
    if (pressedAlert == alert.id && button >= 0 && button == pressedButton)
        bridge.AnswerAlert(button);
    // Forgotten after every release, answered or not, so each answer needs a new press.
    pressedAlert = 0;
    pressedButton = -1;
}

} // namespace engine
