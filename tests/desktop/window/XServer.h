#pragma once
// A real X server for window tests: an Xvfb of the test's own on a display number it picks itself
// (-displayfd), stopped with the test; and a client of it that reads a window's pixels as the
// server shows them and moves, clicks and types through the X test extension, as a player's
// mouse and keyboard would. The X headers stay in XServer.cpp.

#include "engine/render/ImagePixels.h"

#include <sys/types.h>

#include <memory>
#include <string>

struct SDL_Window;

namespace tk::desktop::window {

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server with one screen of the size given; false with `error` set when it does
    // not come up. `display` is then its name (":N").
    bool start(int screenWide, int screenHigh, std::string& error);
    void stop();
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string logPath_;
};

class XClient {
public:
    // Connects to the display named by DISPLAY; false with `error` set when it cannot.
    bool connect(std::string& error);
    ~XClient();

    // The X window behind an SDL window (0 when it is not an X window).
    static unsigned long windowOf(SDL_Window* window);
    // The window's pixels as the server shows them (opaque RGBA); null when they cannot be read.
    std::shared_ptr<engine::ImagePixels> grab(unsigned long window);
    // The window's size as the server has it.
    bool size(unsigned long window, int& wide, int& high);
    // Pointer and keys, at window pixels of `window`. Each call reaches the server before it
    // returns (a round trip), so the window's program finds the event at its next poll.
    void moveTo(unsigned long window, int x, int y);
    void press();
    void release();
    // A key by its X name ("F1", "r"), pressed and released.
    void type(const std::string& keyName);

private:
    void* display_ = nullptr;
};

} // namespace tk::desktop::window
