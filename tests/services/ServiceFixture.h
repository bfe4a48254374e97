#pragma once
// What the service suites share: frames on the manual clock, a FakeHost installed as the host, a
// fresh user model and a scratch writable folder, and a screen that records its outcomes.

#include "Frames.h"
#include "TempFolder.h"
#include "app/kit/LocalizedString.h"
#include "host/HostBridge.h"
#include "host/testing/FakeHost.h"
#include "model/UserModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A screen as the wrappers see it: a target with member handlers.
class RecordingScreen : public engine::Ref {
public:
    void succeeded() { outcomes.push_back("success"); }
    void failed(const std::string& text) { outcomes.push_back("fail:" + text); }
    void cancelled() { outcomes.push_back("cancel"); }
    std::vector<std::string> outcomes;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::setHost(fakeHost);
        fakeHost->setAnswer("getLanguageCode", "en");
        LocalizedString::resetForTesting();
        user->reset();
    }
    void TearDown() override {
        host::setHost(nullptr);
        LocalizedString::resetForTesting();
        user->reset();
    }
    // Host answers hop to the main thread; one frame delivers them.
    void deliver() { frames.step(); }

    Frames frames;
    TempFolder folder;
    std::shared_ptr<host::testing::FakeHost> fakeHost = std::make_shared<host::testing::FakeHost>();
    UserModel* user = UserModel::getInstance();
};
