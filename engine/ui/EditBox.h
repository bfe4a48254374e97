#pragma once
// A one-line text field on a nine-slice background. A tap inside it (at menu priority, so it is
// asked before the screen's layers) focuses it; the backend then feeds what the player types to
// the focused box through insertText() and deleteBackward(), and the return key through
// returnPressed(). The box keeps at most getMaxLength() characters (UTF-8 characters, not bytes;
// its text is always valid UTF-8, each malformed piece of what it is given becoming U+FFFD),
// shows the placeholder while empty, and shows bullets for a password. Numeric input modes keep
// only the characters their keyboard has; every mode but multi-line drops line breaks.
//
// The backend is told to open or close its keyboard (text input) through the keyboard hook.

#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"

#include <functional>
#include <string>

namespace engine {

class EditBox;
class Label;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
    virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {
        (void)box;
        (void)text;
    }
    virtual void editBoxReturn(EditBox* box) = 0;
};

class EditBox : public Layer {
public:
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag {
        Password,
        Sensitive,
        InitialCapsWord,
        InitialCapsSentence,
        InitialCapsAllCharacters
    };
    enum class KeyboardReturnType { Default, Done, Send, Search, Go };

    static RefPtr<EditBox> create(const Size& size, RefPtr<Scale9Sprite> background);

    bool initWithSizeAndBackground(const Size& size, RefPtr<Scale9Sprite> background);
    ~EditBox() override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    // 0 or less: no limit. Text already longer is cut.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setFont(const std::string& fontName, float fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Editing: focus moves to this box (ending another box's editing first).
    void beginEditing();
    void endEditing();
    bool isEditing() const { return focused_ == this; }
    // Typed text from the backend, filtered by the input mode and cut at the maximum length.
    void insertText(const std::string& utf8);
    void deleteBackward();
    // The return key: the delegate hears editBoxReturn, then editing ends.
    void returnPressed();

    // The box being edited, or null.
    static EditBox* getFocused() { return focused_; }
    // Tells the backend to open (true) or close its keyboard.
    static void setKeyboardHook(std::function<void(bool open)> hook);

    // The label showing the text (or the placeholder).
    Label* getDisplayLabel() const { return label_.get(); }
    Scale9Sprite* getBackground() const { return background_.get(); }

    bool onTouchBegan(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onExit() override;
    void setContentSize(const Size& size) override;

private:
    std::string filter(const std::string& utf8) const;
    void refreshLabel();

    static EditBox* focused_;

    RefPtr<Scale9Sprite> background_;
    RefPtr<Label> label_;
    std::string text_;
    std::string placeholder_;
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::SingleLine;
    InputFlag inputFlag_ = InputFlag::InitialCapsAllCharacters;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    std::string fontName_ = "Helvetica";
    float fontSize_ = 24;
    std::string placeholderFontName_ = "Helvetica";
    float placeholderFontSize_ = 24;
    Color3B fontColor_{255, 255, 255};
    Color3B placeholderColor_{166, 166, 166};
    EditBoxDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    bool pressed_ = false;
};

} // namespace engine
