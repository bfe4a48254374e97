/*
 * Tracks the current application and drives its run from launch to exit code. A run calls the
 * launch hook first and then hands control to the installed loop, or to a real-time loop that
 * steps the Director until it ends. The current application, the default platform and the loop are
 * process-wide state.
 */
#include "engine/runtime/Application.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {

Application* currentApplication = nullptr;
Platform defaultPlatform = Platform::Android;

// A function-local static is built on first use, so a loop can be installed even during static
// initialisation.
Application::RunLoop& runLoopSlot() {
    static Application::RunLoop loop;
    return loop;
}

// Frames of the Director's interval in real time until the Director ends.
int realTimeLoop(Application&) {
    using clock = std::chrono::steady_clock;
    Director* director = Director::getInstance();
    auto next = clock::now();
    while (!director->isEnded()) {
        auto interval = std::chrono::duration<double>(director->getAnimationInterval());
        // Deadlines advance from the previous deadline, not from the current time, so frame work
        // does not stretch the pace: with a 20 ms interval, a 5 ms frame sleeps about 15 ms. After
        // a late frame sleep_until returns at once until the schedule is caught up.
        next += std::chrono::duration_cast<clock::duration>(interval);
        // A stopped frame loop (the app in the background) idles at the same pace.
        if (director->isAnimating()) {
            // The step passed on is the nominal interval, not measured time.
            director->mainLoop(static_cast<float>(interval.count()));
        }
        std::this_thread::sleep_until(next);
    }
    return 0;
}

} // namespace

Application::Application() : platform_(defaultPlatform) {
    if (currentApplication) {
        logLine("engine", "a second Application replaces the first");
    }
    currentApplication = this;
}

Application::~Application() {
    // A replaced application must not clear the pointer to its successor when it is destroyed.
    if (currentApplication == this) {
        currentApplication = nullptr;
    }
}

Application* Application::getInstance() {
    return currentApplication;
}

Platform Application::targetPlatform() {
    return currentApplication ? currentApplication->platform_ : defaultPlatform;
}

void Application::setDefaultTargetPlatform(Platform platform) {
    // Affects applications constructed later; an existing one keeps the platform it copied.
    defaultPlatform = platform;
}

void Application::setRunLoop(RunLoop loop) {
    runLoopSlot() = std::move(loop);
}

int Application::run() {
    if (!applicationDidFinishLaunching()) {
        logLine("engine", "the application did not finish launching");
        return 1;
    }
    // Looked up after the launch hook, so a loop installed during launch is the one that runs.
    RunLoop& loop = runLoopSlot();
    return loop ? loop(*this) : realTimeLoop(*this);
}

std::string Application::getCurrentLanguageCode() const {
    switch (language_) {
    case LanguageType::English:
        return "en";
    case LanguageType::Chinese:
        return "zh";
    case LanguageType::French:
        return "fr";
    case LanguageType::Italian:
        return "it";
    case LanguageType::German:
        return "de";
    case LanguageType::Spanish:
        return "es";
    case LanguageType::Russian:
        return "ru";
    case LanguageType::Korean:
        return "ko";
    case LanguageType::Japanese:
        return "ja";
    case LanguageType::Hungarian:
        return "hu";
    case LanguageType::Portuguese:
        return "pt";
    case LanguageType::Arabic:
        return "ar";
    }
    return "en";
}

} // namespace engine
