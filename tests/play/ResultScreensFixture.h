/*
 * Surrounds each result-screen test with freshly reset process-wide singletons and lets the test
 * drive and observe the screens. SetUp installs the fake host, resets the shared state and
 * registers routes that only count. A test then fills the result model or queues server answers,
 * puts a screen on the stage and taps it, and afterwards reads the routes taken and the requests
 * the host recorded. The singletons outlive the fixture, so TearDown must undo what a test left in
 * them.
 */
#pragma once
// A stage for the option menu and the result chain: the null backend on a manual clock, the fake
// host answering in English, the shipped texts and the art pack, fresh models and routes, and
// helpers to touch nodes where a player would and to script the server's answers.

#include "app/AndroidLayer.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BrowserLauncher.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"
#include "host/Callbacks.h"
#include "host/testing/FakeHost.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "net/JsonConverter.h"
#include "net/NetworkCache.h"
#include "play/ResultModel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class ResultScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_shared<host::testing::FakeHost>();
        host_->setAnswer("getLanguageCode", "en");
        // The fixture keeps its own reference, so it can go on queuing answers and reading calls,
        // and the fake outlives the setHost(nullptr) in TearDown.
        host::setHost(host_);
#ifdef TK_GENERATED_ASSETS_DIR
        engine::FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR});
#else
        engine::FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR});
#endif
        engine::Application::setDefaultTargetPlatform(engine::Platform::Android);
        LocalizedString::resetForTesting();
        AudioEngineWrapper::resetForTesting();
        AndroidLayer::resetActivityForTesting();
        EngineExt::BrowserLauncher::resetForTesting();
        UserModel::getInstance()->reset();
        NetworkCache::shared()->resetForTesting();
        Routes::resetForTesting();
        // The callbacks capture this, so Routes must be reset in TearDown before the fixture is
        // destroyed. Copying the route pointer is enough because it points at a string literal.
        for (const char* route : {"main", "messages", "invitations", "information", "itemSelect"}) {
            Routes::setRoute(route, [this, route] { ++routesTaken_[route]; });
        }
    }
    // Callbacks still pending belong to requests of the finished test and are cleared so that the
    // next test does not inherit them. The host is taken away last, so the steps before it still
    // run with one installed.
    void TearDown() override {
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        host::pendingConnection().clear();
        host::pendingFacebook().clear();
        host::pendingGooglePlus().clear();
        Routes::resetForTesting();
        EngineExt::BrowserLauncher::resetForTesting();
        // The default platform is process-wide, so a test that switches it is undone here as well
        // as in SetUp.
        engine::Application::setDefaultTargetPlatform(engine::Platform::Android);
        host::setHost(nullptr);
    }

    // A saved play's result: the flags, figures small enough to count up quickly, the player's own
    // ranking row and the friends overtaken.
    struct Saved {
        // The flags are independent of the figures: with bestScore set, the score may still be
        // 1000 while fillResult stores a best of 616000.
        bool levelUp = false;
        bool bestScore = false;
        bool rankUp = false;
        int score = 1000;
        int bonus = 100;
        int expGet = 20;
        int pearl = 5;
        int eventPoint = 0;
        // The same id as signInAiko gives the user, so by default the ranking row is the signed-in
        // player's own.
        std::string selfFid = "100001";
    };
    // Clears the model first so nothing of an earlier result remains, then writes the caller's
    // figures and a fixed background. The rank goes from 2 to 1 whatever rankUp says, the best
    // score equals the one in the player's row, and the level after is the 13 that signInAiko
    // sets.
    static void fillResult(const Saved& saved) {
        ResultModel* result = ResultModel::getInstance();
        result->clear();
        result->setIsLevelUp(saved.levelUp);
        result->setIsBestScore(saved.bestScore);
        result->setIsRankUp(saved.rankUp);
        result->setScore(saved.score);
        result->setBonusLvScore(saved.bonus);
        result->setExpGet(saved.expGet);
        result->setPearl(saved.pearl);
        result->setEventPoint(saved.eventPoint);
        result->setScoreBest(616000);
        result->setBonusLvAfter(13);
        result->setRank(2);
        result->setRankAfter(1);
        result->setIsDubbleLvBonas(false);
        result->setPromotion(false);
        engine::RefPtr<engine::Dictionary> self = row(saved.selfFid, "Aiko Tanaka", "616000");
        result->setRankSelf(self.get());
        engine::RefPtr<engine::Array> overtaken = engine::Array::create();
        overtaken->addObject(row("100003", "Chloe Martin", "273000"));
        overtaken->addObject(row("100002", "Ben Carter", "250000"));
        result->setRankTarget(overtaken.get());
    }
    static engine::RefPtr<engine::Dictionary> row(const std::string& fid, const std::string& name,
                                                  const std::string& score) {
        engine::RefPtr<engine::Dictionary> entry = engine::Dictionary::create();
        // setString takes the value first and the key second. The score is stored as text too.
        entry->setString(fid, "fid");
        entry->setString(name, "name");
        entry->setString(score, "score");
        entry->setString("", "pic");
        return entry;
    }
    // Signed in with Facebook as the seed world's Aiko.
    static void signInAiko() {
        UserModel* user = UserModel::getInstance();
        user->setGameUserId("1");
        user->setIsGuest(false);
        user->setSns(UserModel::kFacebook);
        user->setFbUserId("100001");
        user->setFbAccessToken("fb-dev-token-aiko");
        user->setFbUserName("Aiko Tanaka");
        user->setLv(13);
    }
    // The screen of the running scene, when it is of the type.
    template <typename Screen> Screen* runningScreen() {
        engine::Scene* scene = stage_.runningScene();
        if (!scene) {
            return nullptr;
        }
        // Looks only at the scene's direct children and returns the first match, derived types
        // included; a screen nested deeper gives null.
        for (const engine::RefPtr<engine::Node>& child : scene->getChildren()) {
            if (auto* screen = dynamic_cast<Screen*>(child.get())) {
                return screen;
            }
        }
        return nullptr;
    }

    // A running scene holding the screen.
    template <typename Screen> void show(const engine::RefPtr<Screen>& screen) {
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(screen);
        stage_.run(scene);
    }

    // Takes the middle in the node's own space, (50, 20) for a 100 by 40 node, and converts it to
    // the world, so the placing of its parents is accounted for.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    // Only the point is passed on, so the touch lands on whatever the stage finds there, which
    // need not be this node.
    void tap(const engine::Node* node) {
        stage_.tap(centreOf(node));
    }
    int routeTaken(const std::string& route) {
        // A route never taken reads as 0, because operator[] inserts a zero count; a misspelt name
        // reads the same.
        return routesTaken_[route];
    }

    // One answer of the server for the next request: header and the detail's JSON text.
    void answerNext(int header, const std::string& detailJson = "{}") {
        // The detail is spliced in unquoted, so it must be valid JSON by itself. answerNext(1901)
        // gives a header value of 1901 and an empty object as detail. Calls made before the
        // requests queue up in order.
        host_->scriptServerAnswer(R"([{"key":"header","value":)" + std::to_string(header) +
                                  R"(},{"key":"detail","value":)" + detailJson +
                                  R"(},{"key":"date","value":"2026-01-01"}])");
    }
    // The bodies sent to the path, in order.
    std::vector<std::string> bodiesSentTo(const std::string& path) const {
        std::vector<std::string> bodies;
        for (const host::testing::HostCall& call : host_->callsOf("postServer")) {
            // In a postServer call argument 1 is the path and argument 2 the body. The size check
            // keeps both indexes in range, and the path must match exactly, with its trailing
            // slash.
            if (call.arguments.size() >= 3 && call.arguments[1] == path) {
                bodies.push_back(call.arguments[2]);
            }
        }
        return bodies;
    }
    // The parameters of each request sent to the path, in order.
    std::vector<engine::RefPtr<engine::Dictionary>> sentTo(const std::string& path) const {
        std::vector<engine::RefPtr<engine::Dictionary>> sent;
        for (const std::string& body : bodiesSentTo(path)) {
            engine::RefPtr<engine::Dictionary> parameters =
                JsonConverter::sharedConverter()->dictionaryFrom(body);
            // A body that does not parse becomes an empty dictionary, so entries keep the
            // positions they have in bodiesSentTo and can be dereferenced without a null check.
            sent.push_back(parameters ? parameters : engine::Dictionary::create());
        }
        return sent;
    }
    std::vector<std::string> analyticsLabels() const {
        std::vector<std::string> labels;
        for (const host::testing::HostCall& call : host_->callsOf("sendEvent")) {
            if (call.arguments.size() >= 3) {
                labels.push_back(call.arguments[2]);
            }
        }
        return labels;
    }
    // Frame and design size are set alike, so one design unit stays one frame pixel. No
    // orientation notice is posted here.
    void turnWindow(float width, float height) {
        stage_.director().getOpenGLView()->setFrameSize(width, height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(width, height,
                                                                   engine::ResolutionPolicy::ShowAll);
    }

    // Declared first, so it is destroyed last: nodes still held by the stage may go after host_
    // and routesTaken_, when no host is installed.
    engine::testing::Stage stage_;
    std::shared_ptr<host::testing::FakeHost> host_;
    std::map<std::string, int> routesTaken_;
};
