#pragma once
// One request to the game server. A screen creates it, names its target and handlers and hands
// over an API path with its parameters; the shared queue (NetworkCache) sends it when its turn
// comes. The body is one JSON object: the common parameters that identify the device and the
// player, overridden by the request's own. The answer is parsed into a TransferDataModel.
//
// Two answers are handled here for every request: maintenance (header -2000) shows the server's
// note in a dialog that leads only to the title screen, and calls neither handler; an expired
// Google+ token (header -8000) asks the host for a new token and sends the request again, at most
// three sends in all. Every other header goes to the success handler, which judges it. The failure
// handler runs when no usable answer arrived (a host error, a body that is not a JSON array, an
// answer without a numeric header, one larger than the game's answers can be, the third
// expired-token answer).
//
// The body is read into its model on the thread that delivers it, before the hop to the main
// thread, so the frame that runs the handlers does no parsing.
//
// The target is held until the handlers have run, so a screen that has left the stage still
// receives them.

#include "engine/base/Value.h"
#include "net/TransferDataModel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class SingleButtonDialogScene;

class NetworkManager : public engine::Ref {
public:
    using SuccessHandler = std::function<void(TransferDataModel*)>;
    using FailureHandler = std::function<void()>;

    static constexpr int kHeaderMaintenance = -2000;
    static constexpr int kHeaderExpiredToken = -8000;
    static constexpr const char* kSaveAppErrorPath = "backdoor4/save_app_error/";
    // The most values an answer may hold. The largest answers the game receives (a ranking or a
    // friend list of a few hundred rows of about ten fields) hold some ten thousand; the body's
    // size is bounded by the transport's limit (host::Settings::maxBodyBytes) as well.
    static constexpr std::size_t kMaxAnswerValues = 100000;

    static engine::RefPtr<NetworkManager> create() { return engine::makeRef<NetworkManager>(); }
    NetworkManager();
    ~NetworkManager() override;

    // Holds the target; either handler may be null.
    template <typename T>
    void setTarget(T* target, void (T::*successHandler)(TransferDataModel*), void (T::*failureHandler)()) {
        setHandlers(target,
                    successHandler ? SuccessHandler([target, successHandler](TransferDataModel* model) {
                        (target->*successHandler)(model);
                    })
                                   : SuccessHandler(),
                    failureHandler ? FailureHandler([target, failureHandler] { (target->*failureHandler)(); })
                                   : FailureHandler());
    }
    void setHandlers(engine::Ref* target, SuccessHandler successHandler, FailureHandler failureHandler);

    // Stores the path, holds the parameters and queues the request.
    void asyncConnection(const std::string& path, engine::Dictionary* parameters);
    // Builds the body and sends it; run by the queue, and again for a resend.
    void executeConnection();

    void onHttpRequestCompleted(const std::string& body);
    void onHttpRequestFailed(const std::string& errorText);

    static bool isMaintenance(const TransferDataModel* model);
    void showMeaintenanceDialog(const std::string& text);
    void meaintenanceDialogButton_Tapped(engine::Ref* sender);

    // Lets go of the parameters and the target and lets the queue move on. Runs once.
    void releaseData();

    // Reports a client-side error to the server; the answer is ignored.
    static void sendError(const std::string& path, int code, const std::string& message);
    void receiveToDoNothing(TransferDataModel* model);

    // The body the request sends: the common parameters, then the request's own.
    engine::RefPtr<engine::Dictionary> buildParameters() const;

    const std::string& getPath() const { return path_; }
    std::uint16_t getRetryCount() const { return retryCount_; }

private:
    // An answer read into its model, or why it is no usable answer.
    struct ReadAnswer {
        engine::RefPtr<TransferDataModel> model;
        std::string problem;
        bool ready = false;
    };
    static ReadAnswer readAnswer(const std::string& body);

    void recordAnswer(TransferDataModel* model);

    engine::RefPtr<engine::Ref> target_;
    SuccessHandler success_;
    FailureHandler failure_;
    std::string path_;
    engine::RefPtr<engine::Dictionary> parameters_;
    engine::RefPtr<SingleButtonDialogScene> maintenanceDialog_;
    // Written on the delivering thread while a transmission is in flight, read on the main thread
    // after the hop that hands over its answer.
    ReadAnswer read_;
    std::uint16_t retryCount_ = 0;
    bool released_ = false;
};
