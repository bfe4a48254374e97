/*
 * Runs a private Xvfb as a child process and drives and reads its windows through a separate
 * client connection. The server picks its own display number and reports it through a pipe; a
 * client finds it through DISPLAY, so that variable has to be set between starting the server and
 * connecting. Windows are looked up from SDL, then grabbed as pixels or given mouse and key events
 * through XTEST. Input calls end with XSync, so the server has handled the events before the
 * caller goes on.
 */
#include "XServer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tk::desktop::window {

namespace {

// How long the server may take to come up (it starts in well under a second).
constexpr int kStartMilliseconds = 30000;

Display* asDisplay(void* display) {
    return static_cast<Display*>(display);
}

// A log that cannot be opened reads as an empty string.
std::string readLog(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

XServer::~XServer() {
    stop();
}

// Blocks until the server reports its display number or the attempt fails; on failure the reason
// is left in error.
bool XServer::start(int screenWide, int screenHigh, std::string& error) {
    int ready[2];
    if (pipe(ready) != 0) {
        error = "cannot make a pipe for the X server";
        return false;
    }
    logPath_ =
        (std::filesystem::temp_directory_path() / ("tk-xvfb-" + std::to_string(getpid()) + ".log")).string();
    // The write end is made without close-on-exec, so it stays open across execv under this same
    // number, which -displayfd passes to the server.
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(screenWide) + "x" + std::to_string(screenHigh) + "x24";
    std::vector<std::string> arguments = {TK_XVFB_PROGRAM, "-displayfd", fd,    "-screen", "0",
                                          screen,          "-nolisten",  "tcp", "-noreset"};
    // These pointers lead into the strings of arguments, which must stay alive and unchanged until
    // execv.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test, even when the test dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come, so a changed
        // parent ends the child here.
        if (getppid() != parent) {
            _exit(127);
        }
        if (log >= 0) {
            // The copies made by dup2 do not inherit close-on-exec, so the server keeps its output
            // in the log while the original descriptor closes.
            dup2(log, 1);
            dup2(log, 2);
        }
        close(ready[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (log >= 0) {
        close(log);
    }
    // With the parent's write end still open, a server that died would never give end of file, and
    // the loop below would wait out its whole timeout.
    close(ready[1]);
    if (pid_ < 0) {
        close(ready[0]);
        error = "cannot start the X server";
        return false;
    }
    // The server writes its display number once it takes connections; end of file if it died.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    // The timeout applies to each byte. The bytes "99\n" end the loop with number "99", giving
    // display ":99".
    while (poll(&wait, 1, kStartMilliseconds) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        // The log is read before stop(), which deletes it.
        error = std::string("the X server ") + TK_XVFB_PROGRAM + " did not come up: " + readLog(logPath_);
        stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

// Can be called repeatedly, as after a failed start and again from the destructor: the pid and the
// log path are reset once dealt with. Waiting reaps the child, so no zombie stays behind.
void XServer::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (!logPath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(logPath_, ignored);
        logPath_.clear();
    }
}

bool XClient::connect(std::string& error) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        error = std::string("cannot connect to the X server ") +
                (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY unset)");
        return false;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(asDisplay(display_), &event, &errorBase, &major, &minor)) {
        error = "the X server has no XTEST extension";
        return false;
    }
    return true;
}

XClient::~XClient() {
    if (display_) {
        XCloseDisplay(asDisplay(display_));
    }
}

unsigned long XClient::windowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version to know which layout of the struct the caller was built with, so it
    // is filled in before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    // The window's own requests (its last frame among them) are done before anyone reads it.
    XSync(info.info.x11.display, False);
    return info.info.x11.window;
}

// The window must be viewable and lie wholly on the screen, or XGetImage raises an X error.
std::shared_ptr<engine::ImagePixels> XClient::grab(unsigned long window) {
    int wide = 0, high = 0;
    if (!size(window, wide, high)) {
        return nullptr;
    }
    XImage* image =
        XGetImage(asDisplay(display_), window, 0, 0, unsigned(wide), unsigned(high), AllPlanes, ZPixmap);
    if (!image) {
        return nullptr;
    }
    auto pixels = std::make_shared<engine::ImagePixels>(wide, high);
    // Counts the zero bits below a channel's mask: 0xff0000 gives 16, so pixel 0xc82828 yields red
    // 0xc8, or 200. A zero mask gives 0.
    auto shiftOf = [](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const int red = shiftOf(image->red_mask), green = shiftOf(image->green_mask),
              blue = shiftOf(image->blue_mask);
    for (int y = 0; y < high; ++y) {
        for (int x = 0; x < wide; ++x) {
            const unsigned long value = XGetPixel(image, x, y);
            std::uint8_t* to = pixels->pixel(x, y);
            to[0] = std::uint8_t((value & image->red_mask) >> red);
            to[1] = std::uint8_t((value & image->green_mask) >> green);
            to[2] = std::uint8_t((value & image->blue_mask) >> blue);
            to[3] = 255;
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool XClient::size(unsigned long window, int& wide, int& high) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(asDisplay(display_), window, &attributes)) {
        return false;
    }
    wide = attributes.width;
    high = attributes.height;
    return true;
}

void XClient::moveTo(unsigned long window, int x, int y) {
    Display* display = asDisplay(display_);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTEST motion takes screen coordinates: with the window at (100, 50), its point (10, 20)
    // becomes (110, 70).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
}

// The button stays down until release(), so a test can look at the held state in between.
void XClient::press() {
    XTestFakeButtonEvent(asDisplay(display_), 1, True, CurrentTime);
    XSync(asDisplay(display_), False);
}

void XClient::release() {
    XTestFakeButtonEvent(asDisplay(display_), 1, False, CurrentTime);
    XSync(asDisplay(display_), False);
}

void XClient::type(const std::string& keyName) {
    Display* display = asDisplay(display_);
    // XTEST presses physical keys, so the keysym name is turned into a keycode. No modifier is
    // held, so "R" would press the same key as "r".
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keyName.c_str()));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

} // namespace tk::desktop::window
