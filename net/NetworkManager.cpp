/*
 * Queues a request, sends it when the queue reaches it, and turns the reply into one outcome for
 * the caller. asyncConnection stores path and parameters and joins the shared queue;
 * executeConnection serialises buildParameters and hands it to the HTTP wrapper, whose reader
 * fills read_ for onHttpRequestCompleted. That method ends in the success handler, a failure, the
 * maintenance dialog or a resend. Apart from the resend, these outcomes go through releaseData,
 * which drops what the request holds and pops the queue; until that happens no later request can
 * start.
 */
#include "net/NetworkManager.h"

#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "model/UserModel.h"
#include "net/AnswerRecord.h"
#include "net/JsonConverter.h"
#include "net/JsonExt.h"
#include "net/NWWrapper.h"
#include "net/NetworkCache.h"
#include "services/GPlusWrapper.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kSnsGooglePlus = 2;
// Above the screens' own dialogs (z 99999 and below).
constexpr int kMaintenanceDialogZ = 100000;

} // namespace

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() = default;

void NetworkManager::setHandlers(engine::Ref* target, SuccessHandler successHandler,
                                 FailureHandler failureHandler) {
    // The reference keeps the target alive for the handlers, since those made by setTarget capture
    // it as a plain pointer. releaseData drops target and handlers together.
    target_ = target;
    success_ = std::move(successHandler);
    failure_ = std::move(failureHandler);
}

void NetworkManager::asyncConnection(const std::string& path, engine::Dictionary* parameters) {
    path_ = path;
    // A null argument becomes an empty dictionary, so a request without parameters of its own
    // still sends the common ones.
    parameters_ = parameters ? engine::RefPtr<engine::Dictionary>(parameters) : engine::Dictionary::create();
    // The queue holds its own reference from here on, so the caller may let go of the request at
    // once.
    NetworkCache::shared()->addManager(this);
}

engine::RefPtr<engine::Dictionary> NetworkManager::buildParameters() const {
    UserModel* user = UserModel::getInstance();
    auto body = engine::Dictionary::create();
    body->setString(std::to_string(static_cast<int>(engine::Application::targetPlatform())), "device_type");
    body->setString(host::bridge().getDeviceInfo(), "user_agent");
    body->setString(host::bridge().getCountryCode(), "country");
    body->setString(LocalizedString::getLocaleCode(), "language");
    body->setString(std::to_string(user->getSns()), "sns");
    body->setString(std::to_string(user->getUid()), "uid");
    // The user model answers "-1" for the credentials of a network the player is not signed in to.
    body->setString(user->getFbUserId(), "fid");
    body->setString(user->getFbAccessToken(), "access_token");
    body->setString(user->getGplusUserId(), "gid");
    body->setString(user->getGplusAccessToken(), "g_access_token");
    // The request's entries go in after the common ones and replace those with the same key: a
    // request that passes its own "uid" sends that value instead of the user model's.
    if (parameters_) {
        for (const auto& [key, value] : *parameters_) {
            body->setObject(value, key);
        }
    }
    if (!body->hasKey("fid")) {
        body->setString(user->getFbUserId(), "fid");
    }
    if (!body->hasKey("access_token")) {
        body->setString(user->getFbAccessToken(), "access_token");
    }
    return body;
}

void NetworkManager::executeConnection() {
    std::string text = JsonConverter::sharedConverter()->strFrom(buildParameters().get());
    auto wrapper = OSNwWrapper::NWWrapper::create();
    wrapper->setTarget(this, &NetworkManager::onHttpRequestCompleted, &NetworkManager::onHttpRequestFailed);
    // A resend comes through here too; without the reset, the model of the previous answer could
    // be taken for the new one.
    read_ = {};
    wrapper->setReader([this](const std::string& body) { read_ = readAnswer(body); });
    wrapper->asyncConnection(path_, text);
}

bool NetworkManager::isMaintenance(const TransferDataModel* model) {
    return model && model->getHeader() == kHeaderMaintenance;
}

// Checks the body in order of cost: size first, then parsing, then the header. Each path returns
// with ready set, so the caller can tell "read and rejected" from "not read yet"; a rejected body
// has a null model and the reason in problem.
NetworkManager::ReadAnswer NetworkManager::readAnswer(const std::string& body) {
    ReadAnswer read;
    read.ready = true;
    // A negative setting counts as 0. Cast directly to size_t it would become a huge number and
    // switch the limit off.
    const auto limit = static_cast<std::size_t>(std::max(0L, host::settings().maxBodyBytes));
    if (body.size() > limit) {
        read.problem = "the answer is larger than " + std::to_string(limit) + " bytes";
        return read;
    }
    auto answer = JsonConverter::sharedConverter()->arrayFrom(body, kMaxAnswerValues);
    if (!answer) {
        read.problem = "the answer is not a JSON array of at most " + std::to_string(kMaxAnswerValues) +
                       " values (" + std::to_string(body.size()) + " bytes)";
        return read;
    }
    auto model = TransferDataModel::create();
    model->setData(answer.get());
    // getHeader answers -1 when there is no header, which a handler could mistake for a result
    // code, so such an answer is rejected here.
    if (!model->hasHeader()) {
        read.problem = "the answer has no numeric header";
        return read;
    }
    read.model = std::move(model);
    return read;
}

void NetworkManager::onHttpRequestCompleted(const std::string& body) {
    // releaseData pops the queue, which may drop the last reference to this request. The local one
    // keeps the object valid until the method returns.
    engine::RefPtr<NetworkManager> keepAlive(this);
    // A reply that arrives after the request was finished is ignored, so no handler runs twice and
    // the queue is not popped a second time.
    if (released_) {
        return;
    }
    // Read on the delivering thread as a rule; here when the body came by another way.
    ReadAnswer read = read_.ready ? std::move(read_) : readAnswer(body);
    // Moving from read_ leaves its ready flag as it was. Clearing it keeps a later call from
    // taking the emptied result for a fresh one.
    read_ = {};
    // The precise reason is logged here, because onHttpRequestFailed only gets the general text.
    if (!read.model) {
        engine::logf("network", "%s: %s", path_.c_str(), read.problem.c_str());
        onHttpRequestFailed("invalid response");
        return;
    }
    engine::RefPtr<TransferDataModel> model = std::move(read.model);

    // Maintenance is tested before anything else is done with the answer, so neither the date nor
    // the achievements are recorded from it. The note comes from the first element of the detail
    // array.
    if (isMaintenance(model.get())) {
        showMeaintenanceDialog(JsonExt::textValue(model->getValue(0, "note")));
        releaseData();
        return;
    }
    if (model->getHeader() == kHeaderExpiredToken) {
        model.reset();
        GPlusSupport::GPlusWrapper::sharedInstance()->updateGooglePlusToken();
        // retryCount_ counts resends. The first expired answer finds 0 and the second finds 1, and
        // both send again; the third finds 2 and fails. A token update is requested in all three
        // cases.
        if (retryCount_ > 1) {
            onHttpRequestFailed("invalid accesstoken");
            return;
        }
        ++retryCount_;
        // The request is not released, so it keeps its place at the front of the queue. The body
        // is built anew, which reads the credentials from the user model again.
        executeConnection();
        return;
    }
    // Recorded before the success handler runs, so the handler already finds the new date in the
    // user model.
    recordAnswer(model.get());
    if (success_) {
        success_(model.get());
    }
    releaseData();
}

// What every answer tells the whole game: the server's date, and the achievements to unlock.
void NetworkManager::recordAnswer(TransferDataModel* model) {
    UserModel* user = UserModel::getInstance();
    auto* gplus = GPlusSupport::GPlusWrapper::sharedInstance();
    const AnswerRecord record = readAnswerRecord(*model, gplus->kMaxReportedAchievements);
    if (record.hasDate) {
        user->setLastCommDate(record.date);
    }
    // The date above is stored for every player, but achievements are passed on only when the
    // player's network is Google+ and the answer named at least one.
    if (user->getSns() != kSnsGooglePlus || record.achievementCount == 0) {
        return;
    }
    gplus->unlockReportedAchievements(record.achievementIds, record.achievementCount);
}

void NetworkManager::onHttpRequestFailed(const std::string& errorText) {
    engine::RefPtr<NetworkManager> keepAlive(this);
    if (released_) {
        return;
    }
    // The host's error text is its own: it may name the player's credentials.
    engine::logf("network", "%s failed: %s", path_.c_str(),
                 UserModel::getInstance()->redactSecrets(errorText).c_str());
    // The handler runs before releaseData, which clears it and drops the target it works on.
    if (failure_) {
        failure_();
    }
    releaseData();
}

void NetworkManager::showMeaintenanceDialog(const std::string& text) {
    LoadingLayer::hideLoadingLayer();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    auto dialog =
        SingleButtonDialogScene::create(text, this, &NetworkManager::meaintenanceDialogButton_Tapped);
    // Without a dialog nothing is shown, but the caller still releases the request, so the queue
    // does not stall.
    if (!dialog) {
        return;
    }
    dialog->setVisibleCloseButton(false);
    maintenanceDialog_ = dialog;
    if (scene) {
        scene->addChild(dialog, kMaintenanceDialogZ);
    }
}

void NetworkManager::meaintenanceDialogButton_Tapped(engine::Ref*) {
    // Keeps this request valid to the end of the method, even if dropping the dialog gives up a
    // reference to it.
    engine::RefPtr<NetworkManager> keepAlive(this);
    if (maintenanceDialog_) {
        // Disabled first, so that a second tap cannot ask for the title screen again.
        maintenanceDialog_->setButtonTouchEnable(false);
    }
    maintenanceDialog_.reset();
    Routes::goToTitle(0.0f);
}

void NetworkManager::releaseData() {
    if (released_) {
        return;
    }
    // Set before anything is dropped: clearing the target or the handlers can run destructors, and
    // a call that comes back here must find the work already claimed.
    released_ = true;
    engine::RefPtr<NetworkManager> keepAlive(this);
    parameters_.reset();
    target_.reset();
    success_ = nullptr;
    failure_ = nullptr;
    // Comes last, when the request no longer holds anything, because the pop gives up the queue's
    // reference and schedules the next request.
    NetworkCache::shared()->popQueue();
}

void NetworkManager::sendError(const std::string& path, int code, const std::string& message) {
    auto parameters = engine::Dictionary::create();
    parameters->setString(path, "path");
    parameters->setString(std::to_string(code), "code");
    // The player's tokens never travel inside an error report's text; the ids and numbers of the
    // report (a score, a social id) reach the server as they are.
    parameters->setString(UserModel::getInstance()->redactTokens(message), "message");
    auto request = NetworkManager::create();
    NetworkManager* self = request.get();
    // The request is its own target and so holds a reference to itself until releaseData resets
    // target_. There is no failure handler: a report that fails is logged and dropped, and does
    // not cause another report.
    request->setHandlers(
        self, [self](TransferDataModel* model) { self->receiveToDoNothing(model); }, nullptr);
    request->asyncConnection(kSaveAppErrorPath, parameters.get());
}

void NetworkManager::receiveToDoNothing(TransferDataModel*) {}
