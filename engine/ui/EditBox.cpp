/*
 * Implements a text field whose text, focus and keyboard state change together. A touch that
 * begins and ends inside the box focuses it, which runs the keyboard hook and then the delegate.
 * Typed text passes through filter() and the length limit before it joins the stored text. Changes
 * to the text or its look end in refreshLabel(), which rebuilds what the label shows. Focus is a
 * single static pointer, so at most one box is edited at a time, and an empty hook or a null
 * delegate is skipped.
 */
#include "engine/ui/EditBox.h"

#include "engine/base/Utf8.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Label.h"

#include <cctype>

namespace engine {

namespace {

constexpr float kTextMargin = 8;

// The hook is created on the first call, so it exists whatever order the static objects of other
// files are initialized in.
std::function<void(bool)>& keyboardHook() {
    static std::function<void(bool)> hook;
    return hook;
}

std::size_t countCharacters(const std::string& text) {
    return Utf8::countCharacters(text);
}

// The first `count` characters of the text.
std::string firstCharacters(const std::string& text, std::size_t count) {
    // The cut is made in bytes but falls between characters: 2 characters of "héllo" are the 3
    // bytes of "hé".
    return text.substr(0, Utf8::bytesOfCharacters(text, count));
}

} // namespace

// This pointer does not own the box, so the destructor has to clear it.
EditBox* EditBox::focused_ = nullptr;

void EditBox::setKeyboardHook(std::function<void(bool open)> hook) {
    keyboardHook() = std::move(hook);
}

RefPtr<EditBox> EditBox::create(const Size& size, RefPtr<Scale9Sprite> background) {
    RefPtr<EditBox> box(new EditBox());
    if (!box->initWithSizeAndBackground(size, std::move(background))) {
        return {};
    }
    return box;
}

bool EditBox::initWithSizeAndBackground(const Size& size, RefPtr<Scale9Sprite> background) {
    if (!Layer::init()) {
        return false;
    }
    setTouchPriority(kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    // Without a background the box is bare text.
    bool bare = !background;
    // A bare box still gets a background node, only hidden, so sizing code and getBackground()
    // need no special case.
    background_ = bare ? Scale9Sprite::create("") : std::move(background);
    background_->setVisible(!bare);
    background_->setAnchorPoint({0, 0});
    Node::addChild(background_, 0);
    label_ = Label::createWithTTF("", fontName_, fontSize_);
    label_->setAnchorPoint({0, 0.5f});
    Node::addChild(label_, 1);
    // The size is set once both children exist, because setContentSize() also stretches the
    // background and places the label.
    setContentSize(size);
    refreshLabel();
    return true;
}

EditBox::~EditBox() {
    if (focused_ == this) {
        focused_ = nullptr;
    }
}

// The null checks allow a call before initialization has made the children. The label's
// left-middle anchor sits 8 units in at half the height, so text starts at the left and is centred
// vertically.
void EditBox::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    if (background_) {
        background_->setPreferredSize(size);
        background_->setPosition(0, 0);
    }
    if (label_) {
        label_->setPosition(kTextMargin, size.height / 2);
    }
}

// Repairing comes before cutting, so the limit counts valid characters. Text set here skips the
// input mode's filter and is not reported to the delegate.
void EditBox::setText(const std::string& text) {
    std::string valid = Utf8::repaired(text);
    text_ = maxLength_ > 0 ? firstCharacters(valid, static_cast<std::size_t>(maxLength_)) : valid;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setMaxLength(int length) {
    maxLength_ = length;
    // Only text over the new limit is set again; raising or removing the limit does not bring back
    // characters cut earlier.
    if (maxLength_ > 0 && countCharacters(text_) > static_cast<std::size_t>(maxLength_)) {
        setText(text_);
    }
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refreshLabel();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    refreshLabel();
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    placeholderFontName_ = fontName;
    placeholderFontSize_ = fontSize;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        endEditing();
    }
}

void EditBox::refreshLabel() {
    if (!label_) {
        return;
    }
    // The placeholder is chosen by the stored text, not the masked one, and is shown readable even
    // in a password box.
    bool showPlaceholder = text_.empty();
    std::string shown = text_;
    if (!showPlaceholder && inputFlag_ == InputFlag::Password) {
        shown.clear();
        // One bullet stands for each character, not each byte: "pâté" has 6 bytes and shows 4
        // bullets.
        for (std::size_t i = countCharacters(text_); i > 0; --i) {
            shown += "\xE2\x97\x8F"; // U+25CF black circle
        }
    }
    label_->setSystemFontName(showPlaceholder ? placeholderFontName_ : fontName_);
    label_->setSystemFontSize(showPlaceholder ? placeholderFontSize_ : fontSize_);
    label_->setString(showPlaceholder ? placeholder_ : shown);
    label_->setColor(showPlaceholder ? placeholderColor_ : fontColor_);
}

// Keeps or drops whole characters by input mode without checking that the result is a number:
// Numeric turns "1a2é" into "12", while Decimal lets "1.2-3" through. The loop relies on
// decodeAt() giving a length of at least 1 to move on.
std::string EditBox::filter(const std::string& utf8) const {
    std::string kept;
    for (std::size_t at = 0; at < utf8.size();) {
        Utf8::Character character = Utf8::decodeAt(utf8, at);
        std::size_t length = character.length;
        char c = utf8[at];
        // The comparisons below look at one byte, so the strict modes accept only one-byte
        // characters. The casts matter because isdigit() is undefined for negative char values.
        bool ascii = character.valid && length == 1;
        bool keep = true;
        switch (inputMode_) {
        case InputMode::Numeric:
            keep = ascii && std::isdigit(static_cast<unsigned char>(c));
            break;
        case InputMode::Decimal:
            keep = ascii && (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-');
            break;
        case InputMode::PhoneNumber:
            keep = ascii && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '*' ||
                             c == '#' || c == ' ' || c == '-' || c == '(' || c == ')');
            break;
        case InputMode::Any:
            // "a\r\nb" becomes "a\nb" here and "ab" in the default case.
            keep = c != '\r';
            break;
        default:
            keep = c != '\n' && c != '\r';
            break;
        }
        if (keep && ascii && static_cast<unsigned char>(c) < 0x20 && c != '\n') {
            keep = false; // control characters never belong in a text field
        }
        if (keep && character.valid) {
            kept.append(utf8, at, length);
        } else if (keep) {
            Utf8::append(kept, character.code); // a malformed piece is kept as U+FFFD
        }
        at += length;
    }
    return kept;
}

void EditBox::beginEditing() {
    if (!enabled_ || focused_ == this) {
        return;
    }
    if (focused_) {
        // The old box finishes first, so the hook hears close and then open, and the old delegate
        // hears the end before the new one hears the beginning.
        focused_->endEditing();
    }
    focused_ = this;
    if (keyboardHook()) {
        keyboardHook()(true);
    }
    if (delegate_) {
        delegate_->editBoxEditingDidBegin(this);
    }
}

void EditBox::endEditing() {
    if (focused_ != this) {
        return;
    }
    // Focus is cleared before the callbacks, so a delegate that calls endEditing() again returns
    // at once instead of recursing.
    focused_ = nullptr;
    if (keyboardHook()) {
        keyboardHook()(false);
    }
    if (delegate_) {
        delegate_->editBoxEditingDidEnd(this);
    }
}

void EditBox::insertText(const std::string& utf8) {
    std::string kept = filter(utf8);
    if (maxLength_ > 0) {
        // Taking the smaller value keeps the unsigned subtraction from wrapping below zero. With a
        // limit of 5 and 3 characters stored, room is 2, so "abcd" adds "ab".
        std::size_t room =
            static_cast<std::size_t>(maxLength_) - std::min(countCharacters(text_), std::size_t(maxLength_));
        kept = firstCharacters(kept, room);
    }
    if (kept.empty()) {
        return;
    }
    text_ += kept;
    refreshLabel();
    if (delegate_) {
        delegate_->editBoxTextChanged(this, text_);
    }
}

void EditBox::deleteBackward() {
    if (text_.empty()) {
        return;
    }
    // Erases from the start of the last character to the end, so "aé" loses both bytes of the "é".
    text_.erase(Utf8::lastCharacterStart(text_));
    refreshLabel();
    if (delegate_) {
        delegate_->editBoxTextChanged(this, text_);
    }
}

void EditBox::returnPressed() {
    if (focused_ != this) {
        return;
    }
    // The delegate may drop the last other reference to the box, and endEditing() still uses it
    // afterwards. If the delegate already moved the focus, that call does nothing.
    RefPtr<EditBox> keepAlive(this);
    if (delegate_) {
        delegate_->editBoxReturn(this);
    }
    endEditing();
}

bool EditBox::onTouchBegan(Touch* touch) {
    // A node's own flag says nothing of its parents, so the whole chain is checked; a box under a
    // hidden parent takes no touch.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    if (!enabled_ || !isRunning()) {
        return false;
    }
    Vec2 point = convertTouchToNodeSpace(touch);
    const Size& size = getContentSize();
    pressed_ = Rect(0, 0, size.width, size.height).containsPoint(point);
    if (!pressed_ && focused_ == this) {
        // A tap elsewhere ends editing but is left to whatever lies there.
        endEditing();
    }
    return pressed_;
}

void EditBox::onTouchEnded(Touch* touch) {
    if (!pressed_) {
        return;
    }
    pressed_ = false;
    Vec2 point = convertTouchToNodeSpace(touch);
    const Size& size = getContentSize();
    if (Rect(0, 0, size.width, size.height).containsPoint(point)) {
        beginEditing();
    }
}

void EditBox::onExit() {
    // A box leaving the stage gives up focus here, so the keyboard closes and typed text no longer
    // goes to it.
    endEditing();
    pressed_ = false;
    Layer::onExit();
}

} // namespace engine
