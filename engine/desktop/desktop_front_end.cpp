/*
 * Runs the game in a desktop window: opens SDL, feeds input to the game or to the alert or web
 * page covering it, paints each frame and shows it. Everything is painted at the logical screen
 * size into an off-window frame, either a texture or a plain surface, and scaled to the window
 * only when presented. Pointer positions take the opposite way, from window to logical pixels. The
 * picture and sound are refreshed in Draw, which Attach hooks into the world; pumping events and
 * presenting are separate calls. An open alert outranks the web page, which outranks the scene, in
 * both painting and input.
 */
#include "engine/desktop/desktop_front_end.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/desktop/alert_view.h"
#include "engine/desktop/desktop_painter.h"
#include "engine/desktop/web_page_view.h"
#include "engine/services/native.h"

namespace engine {

namespace {

// Reads SDL's last error at once, so call it before any clean-up that could replace the message.
std::string SdlError(const char* what) { return std::string("desktop: ") + what + ": " + SDL_GetError(); }

// The frame's pixels in the byte order SDL's software blitters have fast paths for (the painted
// pictures are kept in it too); any other costs a generic loop on every blended pixel.
constexpr Uint32 FRAME_FORMAT = SDL_PIXELFORMAT_ARGB8888;

// The stand-in of the native part; a test's own bridge shows nothing.
DesktopNativeBridge* StandInBridge() { return dynamic_cast<DesktopNativeBridge*>(&NativeBridge::Get()); }

// The back key over an open alert would stack a second alert on it; the alert is modal.
bool IsBackKey(const SDL_Event& e)
{
    return e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK);
}

bool IsPointerEvent(const SDL_Event& e)
{
    // Motion is included although TargetPoint rejects it: the caller swallows it, so the game sees
    // no movement beneath an alert or page.
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

} // namespace

DesktopFrontEnd::DesktopFrontEnd() = default;

DesktopFrontEnd::~DesktopFrontEnd() { Close(); }

bool DesktopFrontEnd::Open(int width, int height, const std::string& title, DesktopFrame frame)
{
    // Reopening starts from nothing; on a front end that was not open this has no effect.
    Close();
    if (width <= 0 || height <= 0) {
        Log::Error("desktop: screen size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable");
        return false;
    }
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Set before any texture is created, as SDL reads the scale quality at that moment. It smooths
    // the frame when it is stretched to the window.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(SdlError("no video"));
        return false;
    }
    // From here on a failure has to go through Close, which shuts SDL down only when this flag is
    // set.
    sdlStarted = true;
    // Known only once SDL_Init has chosen a driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        // NOTE: otherwise SDL backs even a software window with a GL texture, and the GL driver of
        // a machine without a display keeps allocations past SDL_Quit (the leak checker's reports).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Without a display, Auto paints into a surface; a frame asked for explicitly is left as
        // it is.
        if (frame == DesktopFrame::Auto)
            frame = DesktopFrame::Surface;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Not fatal: the run goes on without text, and Close checks TTF_WasInit for this case.
    if (TTF_Init() != 0)
        Log::Warning(std::string("desktop: no text (") + TTF_GetError() + ")");
    logicalWidth = width;
    logicalHeight = height;

    // A 1920x1080 screen on a laptop panel: shrink the window, never the screen the game sees.
    int ww = width, wh = height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h)) {
        // Some room for the window's frame and title bar, which the usable bounds do not include.
        float scale = std::min(usable.w * 0.95f / width, usable.h * 0.9f / height);
        // For a 1920x1080 screen and 1366x728 usable, the scale is min(0.676, 0.607) and the
        // window becomes 1164x655. One factor for both sides keeps the proportions.
        ww = std::max(1, static_cast<int>(width * scale));
        wh = std::max(1, static_cast<int>(height * scale));
    }
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, SDL_WINDOW_SHOWN);
    if (!window) {
        Log::Error(SdlError("cannot open a window"));
        Close();
        return false;
    }
    if (!CreateFrame(frame)) {
        Close();
        return false;
    }
    // The painter and both views take the renderer, so they can only be made after CreateFrame,
    // and they work in logical size whatever the window's size is.
    painter = std::make_unique<DesktopPainter>(renderer, width, height);
    alertView = std::make_unique<AlertView>(renderer, width, height);
    webPageView = std::make_unique<WebPageView>(renderer, width, height);
    inputState = DesktopInput{};
    // The window and logical sizes differ when the window was shrunk; input needs both.
    inputState.SetSizes({static_cast<float>(ww), static_cast<float>(wh)},
                        {static_cast<float>(width), static_cast<float>(height)});
    sound.Open();
    return true;
}

bool DesktopFrontEnd::CreateFrame(DesktopFrame frame)
{
    // A failure here is not an error yet, since the surface below is the fallback.
    if (frame != DesktopFrame::Surface)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (renderer) {
        target = SDL_CreateTexture(renderer, FRAME_FORMAT, SDL_TEXTUREACCESS_TARGET, logicalWidth, logicalHeight);
        // The texture stays the render target from now on, so all painting lands in it; Present
        // switches away only briefly.
        if (target && SDL_SetRenderTarget(renderer, target) == 0) {
            SDL_RendererInfo info;
            backend = SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "window";
            return true;
        }
        if (target)
            SDL_DestroyTexture(target);
        target = nullptr;
        // SDL does not allow a renderer and a window surface on the same window, and Present uses
        // the latter in the fallback, so the renderer has to go first.
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    // No window renderer (the offscreen driver has no acceleration): paint a surface instead.
    surface = SDL_CreateRGBSurfaceWithFormat(0, logicalWidth, logicalHeight, 32, FRAME_FORMAT);
    // On failure whatever exists stays in the members, and Open calls Close to release it.
    if (!surface) {
        Log::Error(SdlError("no frame of the screen's size"));
        return false;
    }
    // Present should copy the pixels as they are, not blend them into the window by their alpha.
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::Error(SdlError("no renderer"));
        return false;
    }
    backend = "surface";
    return true;
}

void DesktopFrontEnd::Close()
{
    // The order matters: sound closes while SDL is still running, the painters go before the
    // renderer they use, the texture before its renderer, and the software renderer before the
    // surface it draws on. Each pointer is cleared, so a second call does nothing and a
    // half-finished Open can be undone too.
    sound.Close();
    alertView.reset();
    webPageView.reset();
    painter.reset();
    if (target)
        SDL_DestroyTexture(target);
    target = nullptr;
    if (renderer)
        SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (surface)
        SDL_FreeSurface(surface);
    surface = nullptr;
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
    if (sdlStarted) {
        if (TTF_WasInit())
            TTF_Quit();
        IMG_Quit();
        SDL_Quit();
        sdlStarted = false;
    }
}

int DesktopFrontEnd::windowWidth() const
{
    int w = 0, h = 0;
    if (window)
        SDL_GetWindowSize(window, &w, &h);
    return w;
}

int DesktopFrontEnd::windowHeight() const
{
    int w = 0, h = 0;
    if (window)
        SDL_GetWindowSize(window, &w, &h);
    return h;
}

bool DesktopFrontEnd::PumpEvents()
{
    if (!window)
        return false;
    // Measured again on each call, so pointer positions follow the window's present size.
    inputState.SetSizes({static_cast<float>(windowWidth()), static_cast<float>(windowHeight())},
                        {static_cast<float>(logicalWidth), static_cast<float>(logicalHeight)});
    bool running = true;
    DesktopNativeBridge* bridge = StandInBridge();
    // Read once for the whole batch. Pointer events queued behind the answering click are
    // therefore still kept from the game, and AlertPointer drops them if no alert is left.
    bool alertOpen = bridge && !bridge->OpenAlerts().empty();
    const bool webViewShown = bridge && bridge->WebViewShown();
    // A finger or button held on the scene when the alert or the page came up would never see its
    // release.
    if ((alertOpen && !alertWasOpen) || (webViewShown && !webViewWasShown))
        inputState.ReleaseAll();
    // Remembered so that the release above happens once, on the call that first sees the alert or
    // page, and not on every call while it is open.
    alertWasOpen = alertOpen;
    webViewWasShown = webViewShown;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The alert is tested before the web page because it is painted on top of it.
        if (alertOpen && IsPointerEvent(e)) {
            AlertPointer(e);
            continue;
        }
        if (alertOpen && IsBackKey(e))
            continue;
        if (webViewShown && IsPointerEvent(e)) {
            WebViewPointer(e);
            continue;
        }
        // Back does not reach the game while a page is shown; it follows the page's back link
        // instead.
        if (webViewShown && IsBackKey(e)) {
            bridge->FollowWebViewLink(WebPageView::BackLink(bridge->WebViewUrl()));
            continue;
        }
        // The loop does not stop here, so the rest of the queue is still handled before the caller
        // learns of the end.
        if (!inputState.Handle(e))
            running = false;
    }
    // Done after the loop, so several pauses and resumes in one batch count only by their final
    // state.
    sound.SetApplicationPaused(inputState.applicationPaused());
    return running;
}

bool DesktopFrontEnd::TargetPoint(const SDL_Event& e, bool& down, float& x, float& y) const
{
    // Mouse positions come in window pixels: in a 1164-wide window showing 1920 logical pixels, x
    // = 582 becomes 960. The lower bound of 1 avoids dividing by zero.
    const float sx = static_cast<float>(logicalWidth) / static_cast<float>(std::max(1, windowWidth()));
    const float sy = static_cast<float>(logicalHeight) / static_cast<float>(std::max(1, windowHeight()));
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A touch also arrives as a mouse event; the finger event below is the one taken.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID)
            return false;
        down = e.type == SDL_MOUSEBUTTONDOWN;
        x = static_cast<float>(e.button.x) * sx;
        y = static_cast<float>(e.button.y) * sy;
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        down = e.type == SDL_FINGERDOWN;
        // SDL gives finger positions as fractions from 0 to 1 of the window, so the window's size
        // is not needed.
        x = e.tfinger.x * static_cast<float>(logicalWidth);
        y = e.tfinger.y * static_cast<float>(logicalHeight);
        return true;
    // Motion and other events end here, with down, x and y left untouched.
    default:
        return false;
    }
}

void DesktopFrontEnd::AlertPointer(const SDL_Event& e)
{
    DesktopNativeBridge* bridge = StandInBridge();
    if (!bridge || !alertView)
        return;
    // A local copy, so the alert passed on stays valid even if answering it changes the bridge's
    // own list.
    std::vector<DesktopNativeBridge::OpenAlert> alerts = bridge->OpenAlerts();
    bool down = false;
    float x = 0, y = 0;
    if (alerts.empty() || !TargetPoint(e, down, x, y))
        return;
    // The last alert is the one Draw paints, so the click meets what the player sees.
    if (down)
        alertView->PointerDown(alerts.back(), x, y);
    else
        alertView->PointerUp(*bridge, alerts.back(), x, y);
}

void DesktopFrontEnd::WebViewPointer(const SDL_Event& e)
{
    DesktopNativeBridge* bridge = StandInBridge();
    bool down = false;
    float x = 0, y = 0;
    if (!bridge || !webPageView || !TargetPoint(e, down, x, y))
        return;
    if (down)
        webPageView->PointerDown(x, y);
    else
        webPageView->PointerUp(*bridge, x, y);
}

void DesktopFrontEnd::Draw(const World& world)
{
    if (!painter)
        return;
    // Painted from back to front: the scene, the web page, then the newest alert. Alerts beneath
    // the newest are not painted.
    painter->Paint(world);
    if (DesktopNativeBridge* bridge = StandInBridge()) {
        if (webPageView && bridge->WebViewShown())
            webPageView->Paint(bridge->WebViewUrl());
        std::vector<DesktopNativeBridge::OpenAlert> alerts = bridge->OpenAlerts();
        if (alertView && !alerts.empty())
            alertView->Paint(alerts.back());
    }
    // Sound follows the picture, once per Draw, and so picks up what the sources asked for before
    // it.
    sound.Update();
}

void DesktopFrontEnd::Present()
{
    if (!window)
        return;
    if (target) {
        // The window becomes the target just long enough to receive the scaled frame. Restoring
        // the texture afterwards is essential: the next painting and SavePng both work on the
        // current target.
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SDL_SetRenderTarget(renderer, target);
        return;
    }
    // Fetched anew each time, because SDL invalidates the window surface when the window is
    // resized.
    if (SDL_Surface* shown = SDL_GetWindowSurface(window)) {
        SDL_BlitScaled(surface, nullptr, shown, nullptr);
        SDL_UpdateWindowSurface(window);
    }
}

bool DesktopFrontEnd::SavePng(const std::string& path)
{
    if (!renderer) {
        Log::Error("desktop: no frame to save to \"" + path + "\"");
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, logicalWidth, logicalHeight, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        Log::Error(SdlError("no memory for a screenshot"));
        return false;
    }
    // Reads the current target, so the picture has the logical size even when the window is
    // smaller, and the RGB24 format leaves alpha out.
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    namespace fs = std::filesystem;
    fs::path temp = path;
    // Appended to the whole name, so shot.png is first written as shot.png.tmp in the same folder.
    // The rename then puts the finished file in place, and a failed write leaves an earlier
    // screenshot intact.
    temp += ".tmp";
    ok = ok && IMG_SavePNG(shot, temp.string().c_str()) == 0;
    SDL_FreeSurface(shot);
    std::error_code ec;
    if (ok)
        fs::rename(temp, path, ec);
    if (!ok || ec) {
        // Clears away a partial file; with the error code, a temporary file that was never created
        // does not throw.
        fs::remove(temp, ec);
        Log::Error("desktop: cannot write the screenshot \"" + path + "\"");
        return false;
    }
    return true;
}

int DesktopFrontEnd::Attach(World& world)
{
    // The hook keeps this object's address and a reference to the world, so both must live as long
    // as the hook can run. After Close it may still run, since Draw returns at once without a
    // painter. The result is what AddFrameHook returned.
    return world.AddFrameHook(FramePhase::Draw, [this, &world] { Draw(world); });
}

} // namespace engine
