#pragma once
// Runs requests through the real pipeline and the desktop host's real transport, stepping the
// main thread's frames until the request's handler has run. No sleeping: between frames the test
// waits for the host's worker to finish what it was asked.

#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "host/desktop/DesktopHost.h"
#include "net/JsonConverter.h"
#include "net/NetworkCache.h"
#include "net/NetworkManager.h"

#include <string>
#include <vector>

namespace integration {

class Outcome : public engine::Ref {
public:
    std::vector<std::string> calls;
    int header = 0;
    std::string uid;

    void succeeded(TransferDataModel* model) {
        header = model->getHeader();
        uid = model->getString("uid");
        calls.push_back("success");
    }
    void failed() { calls.push_back("failure"); }
};

inline void runFrame() {
    engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
}

// Sends one request and steps frames until a handler ran (or the queue fell idle).
inline engine::RefPtr<Outcome>
send(host::desktop::DesktopHost& host, const std::string& path,
     engine::RefPtr<engine::Dictionary> parameters = engine::Dictionary::create()) {
    auto outcome = engine::makeRef<Outcome>();
    auto request = NetworkManager::create();
    request->setTarget(outcome.get(), &Outcome::succeeded, &Outcome::failed);
    request->asyncConnection(path, parameters.get());
    for (int frame = 0; frame < 20 && outcome->calls.empty(); ++frame) {
        runFrame();
        host.drain();
    }
    runFrame();
    return outcome;
}

} // namespace integration
