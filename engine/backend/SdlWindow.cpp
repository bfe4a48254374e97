/*
 * Opens one desktop window through SDL, together with the renderer that draws a fixed-size frame
 * into it. The scale chosen at opening is kept, and later frame sizes go through it too, so window
 * size and frame size change together. A window that opened holds one reference on SDL's video
 * subsystem, which the destructor gives back.
 */
#include "engine/backend/SdlWindow.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

float SdlWindow::fittingScale(int frameWide, int frameHigh) {
    SDL_Rect usable{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_GetDisplayBounds(0, &usable);
    }
    // Room for the window's frame and title bar.
    float fit =
        std::min(float(usable.w) * 0.95f / float(frameWide), float(usable.h) * 0.92f / float(frameHigh));
    float scale = 1;
    // Steps down in quarters, stopping at 0.25 even when that is still too large. A 640x960 frame
    // on a usable area of 1366x768 has a fit of about 0.74, so the scale goes 1, 0.75, 0.5.
    while (scale > 0.25f && scale > fit) {
        scale -= 0.25f;
    }
    return scale;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int frameWide, int frameHigh,
                                           float scale) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logf("window", "no display: %s", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that draw nowhere: a window there would run
    // unseen for ever. Only a test that names such a driver gets one.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // The variable must equal the driver's name exactly; unset or naming another driver, it counts
    // as not asked for.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        logf("window", "no display: SDL found only its %s video driver, which shows nothing", driver.c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    window->scale_ = scale > 0 ? scale : fittingScale(frameWide, frameHigh);
    int wide = std::max(1, int(std::lround(frameWide * window->scale_)));
    int high = std::max(1, int(std::lround(frameHigh * window->scale_)));
    window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, wide,
                                       high, SDL_WINDOW_SHOWN);
    // With no window the destructor does nothing, so the video subsystem has to be given back
    // here.
    if (!window->window_) {
        logf("window", "cannot open the window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->renderer_ = SdlRenderer::createForWindow(window->window_, frameWide, frameHigh, window->scale_);
    // Here the window exists, so the destructor run by this return closes it and quits the
    // subsystem; quitting here as well would count twice.
    if (!window->renderer_) {
        return nullptr;
    }
    return window;
}

SdlWindow::~SdlWindow() {
    // The renderer was made for this window, so its reference is dropped before the window is
    // destroyed.
    renderer_.reset();
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void SdlWindow::resizeFrame(int frameWide, int frameHigh) {
    SDL_SetWindowSize(window_, std::max(1, int(std::lround(frameWide * scale_))),
                      std::max(1, int(std::lround(frameHigh * scale_))));
    renderer_->setFrameSize(frameWide, frameHigh);
}

void SdlWindow::setTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::size(int& wide, int& high) const {
    wide = 0;
    high = 0;
    SDL_GetWindowSize(window_, &wide, &high);
}

void SdlWindow::setTextInput(bool on) {
    on ? SDL_StartTextInput() : SDL_StopTextInput();
}

} // namespace engine
