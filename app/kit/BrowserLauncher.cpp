/*
 * Forwards web page requests to the host bridge and keeps one screen in a static slot, which the
 * page's action later takes out and uses.
 */
#include "app/kit/BrowserLauncher.h"

#include "app/kit/Routes.h"
#include "engine/scene/Node.h"
#include "host/HostBridge.h"

namespace EngineExt {

namespace {

engine::RefPtr<engine::Node>& rememberedScreen() {
    static engine::RefPtr<engine::Node> screen;
    return screen;
}

} // namespace

void BrowserLauncher::launchUrl(const std::string& url) {
    host::bridge().launchUrl(url);
}

void BrowserLauncher::showWebView(const std::string& url, float offset) {
    host::bridge().addWebView(url, offset);
}

void BrowserLauncher::showWebViewWithScene(const std::string& url, engine::Node* screen, float offset) {
    rememberedScreen() = screen;
    host::bridge().addWebView(url, offset);
}

void BrowserLauncher::doAction() {
    // Emptying the slot first lets go of the screen for later actions, while the local reference
    // keeps it alive through this call.
    engine::RefPtr<engine::Node> screen = std::move(rememberedScreen());
    rememberedScreen() = nullptr;
    // The cast gives null for an empty slot or a screen without this interface; the ranking opens
    // either way.
    if (auto* animated = dynamic_cast<ScreenAnimation*>(screen.get())) {
        animated->releaseAnimation();
    }
    Routes::openEventRanking();
}

void BrowserLauncher::closeWebView() {
    host::bridge().closeWebView();
}

void BrowserLauncher::resetForTesting() {
    rememberedScreen() = nullptr;
}

} // namespace EngineExt
