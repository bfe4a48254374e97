#pragma once
// The program's application object: the game derives from it and the host calls its launch,
// background and foreground hooks. One instance at a time; getInstance() returns it.

#include <functional>
#include <string>

namespace engine {

enum class Platform { Linux, Windows, MacOS, Android, IPhone, IPad, Unknown };

enum class LanguageType {
    English,
    Chinese,
    French,
    Italian,
    German,
    Spanish,
    Russian,
    Korean,
    Japanese,
    Hungarian,
    Portuguese,
    Arabic
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Launches (applicationDidFinishLaunching) and runs the frame loop until the Director ends;
    // returns the exit code. The loop is the backend's (the desktop window's event loop); without
    // one, frames of the Director's animation interval are stepped in real time.
    int run();
    using RunLoop = std::function<int(Application& application)>;
    static void setRunLoop(RunLoop loop);

    // The platform the game believes it runs on (Android unless set: the game's rules are the
    // phone's; the desktop build and tests may set another).
    Platform getTargetPlatform() const { return platform_; }
    void setTargetPlatform(Platform platform) { platform_ = platform; }
    static Platform targetPlatform();
    static void setDefaultTargetPlatform(Platform platform);

    LanguageType getCurrentLanguage() const { return language_; }
    void setCurrentLanguage(LanguageType language) { language_ = language; }
    // Two-letter code of the current language ("en", "ja", ...).
    std::string getCurrentLanguageCode() const;

private:
    Platform platform_;
    LanguageType language_ = LanguageType::English;
};

} // namespace engine
