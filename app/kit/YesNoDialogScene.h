#pragma once
// The two-button question: Yes and No call one handler, told apart by the sender's tag (0 Yes,
// 1 No). The close button works as in the one-button dialog.

#include "app/kit/SingleButtonDialogScene.h"

class YesNoDialogScene : public SingleButtonDialogScene {
public:
    static constexpr int kYesTag = 0;
    static constexpr int kNoTag = 1;

    static engine::RefPtr<YesNoDialogScene> create(const std::string& message, engine::Ref* target,
                                                   SenderHandler handler);
    template <typename T, typename Owner>
    static engine::RefPtr<YesNoDialogScene> create(const std::string& message, T* target,
                                                   void (Owner::*selector)(engine::Ref*)) {
        return create(message, target, makeSelector(target, selector));
    }
    // Switches every menu below the node, whatever dialogs are open.
    static void setModal(engine::Node* node, bool enable);

    void setButtonTouchEnable(bool enable) override;
    void setButton(engine::Ref* target, SenderHandler handler) override;

    engine::MenuItem* getYesButton() const { return yesButton_.get(); }
    engine::MenuItem* getNoButton() const { return noButton_.get(); }

protected:
    YesNoDialogScene() = default;

    engine::RefPtr<engine::Menu> yesMenu_;
    engine::RefPtr<engine::Menu> noMenu_;
    engine::RefPtr<engine::MenuItem> yesButton_;
    engine::RefPtr<engine::MenuItem> noButton_;
};
