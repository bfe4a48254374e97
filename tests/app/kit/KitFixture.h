#pragma once
// A stage for the kit's tests: the null backend on a manual clock, the fake host answering in
// English, the shipped text tables, and helpers to touch nodes where a player would.

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BrowserLauncher.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/runtime/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"
#include "host/testing/FakeHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The hand-written assets, then the generated art pack when the build has one.
inline std::vector<std::string> assetFolders() {
#ifdef TK_GENERATED_ASSETS_DIR
    return {TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR};
#else
    return {TK_ASSETS_DIR};
#endif
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_shared<host::testing::FakeHost>();
        host_->setAnswer("getLanguageCode", "en");
        host::setHost(host_);
        engine::FileUtils::getInstance()->setSearchPaths(assetFolders());
        LocalizedString::resetForTesting();
        AudioEngineWrapper::resetForTesting();
        Routes::resetForTesting();
        EngineExt::BrowserLauncher::resetForTesting();
        scene_ = engine::Scene::create();
        screen_ = engine::Layer::create();
        scene_->addChild(screen_);
        stage_.run(scene_);
    }
    void TearDown() override {
        LoadingLayer::destroyInstance();
        Routes::resetForTesting();
        EngineExt::BrowserLauncher::resetForTesting();
        host::setHost(nullptr);
    }

    // The point of the node's centre in window coordinates.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    void tap(const engine::Node* node) { stage_.tap(centreOf(node)); }
    std::size_t effectsPlayed(const std::string& file) {
        std::size_t played = 0;
        for (const auto& call : stage_.audio().callsOf("playEffect")) {
            played += call.file == file ? 1 : 0;
        }
        return played;
    }
    void turnWindow(float width, float height) {
        stage_.director().getOpenGLView()->setFrameSize(width, height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(width, height,
                                                                   engine::ResolutionPolicy::ShowAll);
    }

    engine::testing::Stage stage_;
    std::shared_ptr<host::testing::FakeHost> host_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::Layer> screen_;
};
