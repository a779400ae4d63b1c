#pragma once

#include <memory>
#include <string>

#include "engine/desktop/desktop_audio.h"
#include "engine/desktop/desktop_input.h"

union SDL_Event;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class AlertView;
class DesktopPainter;
class WebPageView;
class World;

// Where frames are painted. Window: a target texture of the window's renderer, falling back to
// Surface when there is none; Surface: a surface painted by SDL's software renderer (machines
// without a GPU). Auto is Surface under the "offscreen" and "dummy" video drivers, where nobody
// sees the window and a GL driver would only cost start-up time and memory, else Window.
enum class DesktopFrame { Auto, Window, Surface };

// The SDL window around a world: paints frames, feeds input, plays sound, takes screenshots.
//
// Every frame is painted at the logical screen size (what Screen::width() x height() say, so
// pointer and camera coordinates match) into a frame of its own; the window shows it scaled to the
// window, which is shrunk to fit a smaller display. With no accelerated renderer (the "offscreen"
// video driver, a bare server) the frame is a surface painted by SDL's software renderer.
class DesktopFrontEnd {
public:
    DesktopFrontEnd();
    ~DesktopFrontEnd();
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    // A window showing a width x height screen. Answers false (after logging why) when SDL has no
    // window to give; sound failing only makes the run silent.
    bool Open(int width, int height, const std::string& title, DesktopFrame frame = DesktopFrame::Auto);
    void Close();
    bool isOpen() const { return window != nullptr; }

    // Handles every pending window event; false once the window was asked to close. While the
    // native part holds an alert open, pointer events go to the alert and not to the game; while it
    // shows a web view (and no alert), to the web view's panel, and the back key follows its back link.
    bool PumpEvents();
    // Paints the world as it is now into the frame, a shown web view and the open native alert over
    // it, and plays what
    // its sources asked for. Meant for the world's Draw phase (Attach), but callable at any time.
    void Draw(const World& world);
    // Shows the last frame painted in the window.
    void Present();
    // The last frame painted, at the logical size, as a PNG written whole (temporary file, then
    // renamed). False, with a log line, when it cannot be written.
    bool SavePng(const std::string& path);

    // Calls Draw in the world's Draw phase; answers the hook id (World::RemoveFrameHook).
    int Attach(World& world);

    int width() const { return logicalWidth; }
    int height() const { return logicalHeight; }
    int windowWidth() const;
    int windowHeight() const;
    // The frame's backend: "surface" for the software-painted surface, else SDL's renderer name.
    const std::string& rendererName() const { return backend; }

    DesktopInput& input() { return inputState; }
    DesktopAudio& audio() { return sound; }

private:
    bool CreateFrame(DesktopFrame frame);
    // A pointer event while an alert is open; target pixels come from the window's.
    void AlertPointer(const SDL_Event& e);
    // A pointer event while a web view is shown.
    void WebViewPointer(const SDL_Event& e);
    // A press (or release) of the left button or a finger, in target pixels; false for other events.
    bool TargetPoint(const SDL_Event& e, bool& down, float& x, float& y) const;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr; // the frame, with a window renderer
    SDL_Surface* surface = nullptr; // the frame, with the software fallback
    std::unique_ptr<DesktopPainter> painter;
    std::unique_ptr<AlertView> alertView;
    std::unique_ptr<WebPageView> webPageView;
    bool alertWasOpen = false;
    bool webViewWasShown = false;
    DesktopInput inputState;
    DesktopAudio sound;
    int logicalWidth = 0;
    int logicalHeight = 0;
    std::string backend;
    bool sdlStarted = false;
};

} // namespace engine
