#pragma once
// One transmission to the game server through the host's transport. The wrapper records itself as
// the bridge's transmission in flight, asks the host to post, and when the host answers (on any
// thread) the bridge copies the text and runs the wrapper on the main thread, which hands the text
// to its target and lets go of it. Only one transmission is in flight at a time: the request
// queue sees to that, and it is what keeps answers matched to their requests.

#include "engine/base/Ref.h"
#include "host/Callbacks.h"

#include <functional>
#include <string>

namespace OSNwWrapper {

class NWWrapper : public engine::Ref, public host::ConnectionReceiver {
public:
    using Handler = std::function<void(const std::string&)>;
    // Reads a received body on the delivering thread (see host::ConnectionReceiver::readBody).
    using Reader = std::function<void(const std::string&)>;

    static engine::RefPtr<NWWrapper> create() { return engine::makeRef<NWWrapper>(); }

    // Holds the target until the answer has been handed over.
    template <typename T>
    void setTarget(T* target, void (T::*successHandler)(const std::string&),
                   void (T::*failureHandler)(const std::string&)) {
        setHandlers(target,
                    successHandler ? Handler([target, successHandler](const std::string& text) {
                        (target->*successHandler)(text);
                    })
                                   : Handler(),
                    failureHandler ? Handler([target, failureHandler](const std::string& text) {
                        (target->*failureHandler)(text);
                    })
                                   : Handler());
    }
    void setHandlers(engine::Ref* target, Handler successHandler, Handler failureHandler);
    void setReader(Reader reader) { reader_ = std::move(reader); }

    // Posts the body to the server's base URL followed by the path.
    void asyncConnection(const std::string& path, const std::string& body);

    // The bridge's delivery: the body first on the delivering thread, then on the main thread.
    void readBody(const std::string& body) override;
    void success(const std::string& body) override;
    void fail(const std::string& errorText) override;

    const std::string& getReceivedBody() const { return body_; }
    const std::string& getReceivedError() const { return error_; }

private:
    void finish();

    engine::RefPtr<engine::Ref> target_;
    Handler success_;
    Handler failure_;
    Reader reader_;
    std::string body_;
    std::string error_;
};

} // namespace OSNwWrapper
