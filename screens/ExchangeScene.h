#pragma once
// Pearls for milk at the server's rate, and the way to ask friends for milk. The dog looks sad
// when the player has no milk. Pushed over the screen that opened it (the header's milk bar),
// or added as a layer with a close handler.

#include "app/AndroidLayer.h"
#include "app/kit/Selector.h"
#include "engine/base/Value.h"

namespace engine {
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class ExchangeScene : public AndroidLayer {
public:
    static constexpr int kQuestionTag = 1;
    static constexpr int kShortTag = 2;
    static constexpr int kFinishTag = 3;
    static constexpr int kCapTag = 4;
    static constexpr int kFailureTag = 5;
    static constexpr int kReviewTag = 10000;
    static constexpr int kMilkCap = 1903;
    static constexpr int kMaxReserveMilk = 999;
    static constexpr float kLeaveSeconds = 0.5f;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<ExchangeScene> create();
    bool init() override;
    ~ExchangeScene() override;

    void setCloseButtonTappedHandller(engine::Ref* target, SenderHandler handler);

    void exchangeButtonTapped(engine::Ref* sender);
    void exchangeAnswered(engine::Ref* sender);
    void pesterButtonTapped(engine::Ref* sender);
    void closeButtonTapped(engine::Ref* sender);
    void successExchange(TransferDataModel* model);
    void failExchange();
    void successGimme(TransferDataModel* model);
    void failGimme();

    // The rate's milk into the player's state: up to 5 in hand (the clock stops when full), the
    // rest into the reserve. False, with nothing changed, when the reserve would pass its cap.
    static bool wouldPassCap(int milkGiven);
    static void applyExchange(int milkGiven, int pearlCost);

    void keyBackClicked() override;
    void setPortraitLayout() override;
    void setLandscapeLayout() override;
    void initAnimation() override;
    void releaseAnimation() override;

    engine::MenuItem* getExchangeButton() const { return exchangeButton_.get(); }
    engine::MenuItem* getPesterButton() const { return pesterButton_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    static int rateMilk();
    static int ratePearl();

private:
    void leave();
    void showShortOfPearls();
    void showDialog(const std::string& key, int tag, int zOrder, float fontSize);

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> sheet_;
    engine::RefPtr<engine::Node> panel_;
    engine::RefPtr<engine::MenuItem> exchangeButton_;
    engine::RefPtr<engine::MenuItem> pesterButton_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::Ref> closeTarget_;
    SenderHandler closeHandler_;
    bool leaving_ = false;
};
