/*
 * Carries one post to the host and its answer back to the target. Both outcomes follow the same
 * path: store the text, call the matching handler if there is one, then finish drops the handlers
 * and the target.
 */
#include "net/NWWrapper.h"

#include "host/HostBridge.h"
#include "host/Settings.h"

namespace OSNwWrapper {

void NWWrapper::setHandlers(engine::Ref* target, Handler successHandler, Handler failureHandler) {
    target_ = target;
    success_ = std::move(successHandler);
    failure_ = std::move(failureHandler);
}

void NWWrapper::asyncConnection(const std::string& path, const std::string& body) {
    // Recorded before the call: a host may answer before postServer returns.
    host::pendingConnection().hold(this);
    host::bridge().postServer(host::settings().serverBaseUrl, path, body);
}

void NWWrapper::readBody(const std::string& body) {
    if (reader_) {
        reader_(body);
    }
}

void NWWrapper::success(const std::string& body) {
    // The handler may release the last outside reference to this wrapper, and finish still needs
    // its members.
    engine::RefPtr<NWWrapper> keepAlive(this);
    body_ = body;
    if (success_) {
        success_(body_);
    }
    finish();
}

void NWWrapper::fail(const std::string& errorText) {
    engine::RefPtr<NWWrapper> keepAlive(this);
    error_ = errorText;
    if (failure_) {
        failure_(error_);
    }
    finish();
}

// The handlers made by setTarget hold the target as a raw pointer, so they go before the reference
// that keeps it alive.
void NWWrapper::finish() {
    success_ = nullptr;
    failure_ = nullptr;
    reader_ = nullptr;
    target_.reset();
}

} // namespace OSNwWrapper
