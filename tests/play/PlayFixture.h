#pragma once
// A stage for the play flow's screens: the null backend on a manual clock, the fake host answering
// in English with scripted server answers, the shipped text tables and art, fresh models, and
// helpers to read what was posted and to answer it.

#include "app/AndroidLayer.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"
#include "host/Callbacks.h"
#include "host/testing/FakeHost.h"
#include "model/UserModel.h"
#include "net/JsonConverter.h"
#include "net/NetworkCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace playtest {

inline std::vector<std::string> assetFolders() {
#ifdef TK_GENERATED_ASSETS_DIR
    return {TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR};
#else
    return {TK_ASSETS_DIR};
#endif
}

// The answer envelope around a detail written as JSON.
inline std::string answer(int header, const std::string& detail = "{}") {
    return R"([{"key":"header","value":)" + std::to_string(header) + R"(},{"key":"detail","value":)" +
           detail + R"(},{"key":"date","value":"2026-12-22"}])";
}

// A screen standing in for the play screen: a plain screen of the base.
class StandInScreen : public AndroidLayer {
public:
    static engine::RefPtr<StandInScreen> create() {
        auto screen = engine::makeRef<StandInScreen>();
        return screen->init() ? screen : nullptr;
    }
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkCache::shared()->resetForTesting();
        host::pendingConnection().clear();
        UserModel::getInstance()->reset();
        host_ = std::make_shared<host::testing::FakeHost>();
        host_->setAnswer("getLanguageCode", "en");
        host::setHost(host_);
        engine::FileUtils::getInstance()->setSearchPaths(assetFolders());
        LocalizedString::resetForTesting();
        AudioEngineWrapper::resetForTesting();
        Routes::resetForTesting();
        ScreenTable::resetForTesting();
        AndroidLayer::resetActivityForTesting();
    }
    void TearDown() override {
        LoadingLayer::destroyInstance();
        Routes::resetForTesting();
        ScreenTable::resetForTesting();
        NetworkCache::shared()->resetForTesting();
        host::pendingConnection().clear();
        host::setHost(nullptr);
        UserModel::getInstance()->reset();
    }

    // A scene holding a fresh stand-in screen, running.
    StandInScreen* runStandIn() {
        auto scene = engine::Scene::create();
        auto screen = StandInScreen::create();
        scene->addChild(screen);
        stage_.run(scene);
        return screen.get();
    }
    // Routes that only write down that they were taken.
    void recordRoutes(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Routes::setRoute(name, [this, route = std::string(name)] { routesTaken_.push_back(route); });
        }
    }

    std::vector<std::string> postedPaths() const {
        std::vector<std::string> paths;
        for (const auto& call : host_->callsOf("postServer")) {
            paths.push_back(call.arguments[1]);
        }
        return paths;
    }
    std::size_t postedCount(const std::string& path) const {
        std::size_t count = 0;
        for (const std::string& posted : postedPaths()) {
            count += posted == path ? 1 : 0;
        }
        return count;
    }
    // The body of the last request posted to the path (empty when none was).
    engine::RefPtr<engine::Dictionary> lastBody(const std::string& path) const {
        auto calls = host_->callsOf("postServer");
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (call->arguments[1] == path) {
                return JsonConverter::sharedConverter()->dictionaryFrom(call->arguments[2]);
            }
        }
        return engine::Dictionary::create();
    }
    // Frames until the queue has sent what it holds.
    void settle(int frames = 3) { stage_.stepFrames(frames); }
    // Answers the request in flight, then lets the next one go out.
    void reply(const std::string& body) {
        settle();
        host::callBackSuccessConnection(body);
        settle();
    }
    void failRequest(const std::string& text = "could not connect") {
        settle();
        host::callBackFeildConnection(text);
        settle();
    }

    engine::testing::Stage stage_;
    std::shared_ptr<host::testing::FakeHost> host_;
    std::vector<std::string> routesTaken_;
};

} // namespace playtest
