#pragma once
// The desktop's window: a phone-sized SDL window at a scale, with the renderer that draws into it.
// The frame (what the game draws) keeps the phone's pixel size; the window shows it scaled.

#include "engine/backend/SdlRenderer.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class SdlWindow {
public:
    // Opens the window; null (reason logged) when there is no display. Scale 0 picks the largest
    // of 1, 0.75, 0.5, 0.25... that fits the screen.
    static std::unique_ptr<SdlWindow> open(const std::string& title, int frameWide, int frameHigh,
                                           float scale);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* window() const { return window_; }
    const std::shared_ptr<SdlRenderer>& renderer() const { return renderer_; }
    float scale() const { return scale_; }
    // A new frame size (the phone turned): the window takes its shape at the same scale.
    void resizeFrame(int frameWide, int frameHigh);
    void setTitle(const std::string& title);
    // The window's size in screen pixels now (the window manager may have given it another shape).
    void size(int& wide, int& high) const;
    // Whether the platform sends typed text (an on-screen keyboard is open in the game).
    void setTextInput(bool on);

    // The scale at which a frame fits the usable area of the screen.
    static float fittingScale(int frameWide, int frameHigh);

private:
    SdlWindow() = default;

    SDL_Window* window_ = nullptr;
    std::shared_ptr<SdlRenderer> renderer_;
    float scale_ = 1;
};

} // namespace engine
