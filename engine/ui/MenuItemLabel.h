#pragma once
// An item shown as a label (or any node): it grows to 1.2 times its scale while pressed and turns
// grey while disabled. MenuItemFont makes the label from text.

#include "engine/ui/MenuItem.h"

#include <string>

namespace engine {

class MenuItemLabel : public MenuItem {
public:
    static constexpr float kPressedZoom = 1.2f;

    static RefPtr<MenuItemLabel> create(RefPtr<Node> label, MenuCallback callback = {});
    // A label of the text in the outline font at the size.
    static RefPtr<MenuItemLabel> createWithText(const std::string& text, const std::string& fontName,
                                                float fontSize, MenuCallback callback = {});

    void setLabel(RefPtr<Node> label);
    Node* getLabel() const { return label_.get(); }
    // Sets the text when the label is a Label.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    RefPtr<Node> label_;
    Color3B disabledColor_{126, 126, 126};
    Color3B enabledColor_;
    float originalScale_ = 1;
};

} // namespace engine
