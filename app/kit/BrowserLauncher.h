#pragma once
// Web pages: the system browser, or the host's in-game web view laid over the screen from a
// vertical offset (a share of the window height). A web view opened for a screen remembers it;
// when the page reports its action (the event banner of the notice page), the screen's looping
// animations are released and the event ranking opens.

#include "engine/base/Ref.h"

#include <string>

namespace engine {
class Node;
}

// What a screen offers the launcher: stopping its looping animations before it is left.
class ScreenAnimation {
public:
    virtual ~ScreenAnimation() = default;
    virtual void releaseAnimation() = 0;
};

namespace EngineExt {

class BrowserLauncher {
public:
    static void launchUrl(const std::string& url);
    static void showWebView(const std::string& url, float offset);
    // The screen is held until the action arrives or another web view is opened for a screen.
    static void showWebViewWithScene(const std::string& url, engine::Node* screen, float offset);
    // The web view's action: releases the remembered screen's animations and opens the event
    // ranking.
    static void doAction();
    static void closeWebView();
    // Forgets the remembered screen (tests).
    static void resetForTesting();
};

} // namespace EngineExt
