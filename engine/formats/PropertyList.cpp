/*
 * Turns property list text into a tree of Dictionary, Array and String objects in one forward
 * pass. A single cursor moves through the text: tags are read one at a time, readValue picks a
 * reader by element name, and the dictionary and array readers call readValue again for what they
 * hold. The first problem is recorded with its position, null travels back up through the callers,
 * and the public function returns it as a message with a line number. The geometry parsers at the
 * end are separate from that pass and work on the text of single values.
 */
#include "engine/formats/PropertyList.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace engine::formats {

namespace {

// Deeper nesting than this is refused rather than risking the stack on a hostile file.
constexpr int kMaxDepth = 256;

// Holds one parse of one text. The cursor and the recorded error are never reset, so an instance
// serves a single read() call, and since the text is only viewed, the caller's characters must
// outlive it.
class PlistReader {
public:
    explicit PlistReader(std::string_view text) : text_(text) {}

    PropertyListResult read() {
        PropertyListResult result;
        skipProlog();
        Tag tag;
        if (!readTag(tag)) {
            return fail(result, "no element");
        }
        if (tag.name == "plist" && !tag.closing) {
            if (tag.selfClosing) {
                return fail(result, "empty plist");
            }
            result.root = readValue(0);
            if (!result.root) {
                return fail(result, error_);
            }
            // The closing tag is required even though the value is already complete, so a file cut
            // off after its root is refused. Whatever follows </plist> is not looked at.
            Tag end;
            skipMisc();
            if (!readTag(end) || end.name != "plist" || !end.closing) {
                return fail(result, "missing </plist>");
            }
            return result;
        }
        // A bare value without the plist wrapper is accepted as well.
        position_ = tagStart_;
        result.root = readValue(0);
        if (!result.root) {
            return fail(result, error_);
        }
        return result;
    }

private:
    struct Tag {
        std::string name;
        bool closing = false;
        bool selfClosing = false;
    };

    // Drops any root already read, so a failed result tests false. The line comes from the first
    // recorded error, or from the cursor when the failure was found in read() itself and nothing
    // was recorded.
    PropertyListResult& fail(PropertyListResult& result, const std::string& why) {
        result.root = nullptr;
        result.error =
            formatText("line %d: %s", lineAt(errorPosition_ ? errorPosition_ : position_), why.c_str());
        return result;
    }

    int lineAt(std::size_t at) const {
        int line = 1;
        for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
            line += text_[i] == '\n';
        }
        return line;
    }

    // Keeps only the first message and its position, as the innermost failure is the most precise.
    // Returning null lets a reader report and give up in one statement.
    RefPtr<Ref> error(const std::string& why) {
        if (error_.empty()) {
            error_ = why;
            errorPosition_ = position_;
        }
        return nullptr;
    }

    // Needs position_ to be at most the text's size, since substr throws beyond it. At the very
    // end the piece is empty and no prefix matches.
    bool startsWith(std::string_view prefix) const {
        return text_.substr(position_, prefix.size()) == prefix;
    }

    void skipBlanks() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                            text_[position_] == '\n' || text_[position_] == '\r')) {
            ++position_;
        }
    }

    // Leaves the cursor after the terminator. When there is none it goes to the end of the text,
    // so skipMisc can ignore the result: its loop stops there and the next readTag fails.
    bool skipPast(std::string_view terminator) {
        std::size_t found = text_.find(terminator, position_);
        if (found == std::string_view::npos) {
            position_ = text_.size();
            return false;
        }
        position_ = found + terminator.size();
        return true;
    }

    // Blanks, comments, processing instructions and the doctype between elements.
    void skipMisc() {
        for (;;) {
            skipBlanks();
            if (startsWith("<!--")) {
                skipPast("-->");
            } else if (startsWith("<?")) {
                skipPast("?>");
            } else if (startsWith("<!DOCTYPE") || startsWith("<!doctype")) {
                skipPast(">");
            } else {
                return;
            }
        }
    }

    void skipProlog() {
        // A UTF-8 byte order mark is three bytes and can stand only at the very start, so it is
        // checked once, before the first tag.
        if (startsWith("\xEF\xBB\xBF")) {
            position_ += 3;
        }
        skipMisc();
    }

    // Reads the next tag, opening or closing, and leaves the cursor after its '>'. False means
    // that something other than a tag comes next, that the text ends inside the tag, or that the
    // name is empty, as in "</>". tagStart_ is set after blanks and comments, so it points at the
    // '<' itself.
    bool readTag(Tag& tag) {
        skipMisc();
        tagStart_ = position_;
        if (position_ >= text_.size() || text_[position_] != '<') {
            return false;
        }
        ++position_;
        tag = Tag{};
        if (position_ < text_.size() && text_[position_] == '/') {
            tag.closing = true;
            ++position_;
        }
        std::size_t nameStart = position_;
        while (position_ < text_.size() && text_[position_] != '>' && text_[position_] != '/' &&
               text_[position_] != ' ' && text_[position_] != '\t' && text_[position_] != '\n' &&
               text_[position_] != '\r') {
            ++position_;
        }
        tag.name = std::string(text_.substr(nameStart, position_ - nameStart));
        // Attributes (plist version="1.0") are skipped; quoted values may hold '>'.
        char quote = 0;
        while (position_ < text_.size()) {
            char c = text_[position_];
            if (quote) {
                // Inside quotes only the same quote character ends the value, so an apostrophe
                // within double quotes changes nothing.
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // The slash must stand directly before '>': <true/> and <true /> both count as
                // self-closing.
                tag.selfClosing = position_ > 0 && text_[position_ - 1] == '/';
                ++position_;
                return !tag.name.empty();
            }
            ++position_;
        }
        return false;
    }

    // Character data up to the next '<', with entities and CDATA sections decoded.
    bool readText(std::string& out) {
        out.clear();
        while (position_ < text_.size()) {
            // CDATA and comments have to be tested before the plain '<' check below, which would
            // otherwise take their first character for the start of a tag. The 9 is the length of
            // the opening marker, and the section's content is copied without decoding entities.
            if (startsWith("<![CDATA[")) {
                position_ += 9;
                std::size_t end = text_.find("]]>", position_);
                if (end == std::string_view::npos) {
                    return false;
                }
                out.append(text_.substr(position_, end - position_));
                position_ = end + 3;
                continue;
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->")) {
                    return false;
                }
                continue;
            }
            char c = text_[position_];
            if (c == '<') {
                // The cursor stays on the '<', ready for readTag to read the closing tag. Reaching
                // the end of the text instead is a failure, since the element was never closed.
                return true;
            }
            if (c == '&') {
                if (!readEntity(out)) {
                    return false;
                }
                continue;
            }
            out.push_back(c);
            ++position_;
        }
        return false;
    }

    // Decodes one entity with the cursor on its '&' and moves past the ';'. An unknown name or a
    // bad number returns false, which makes the whole text element fail rather than keeping the
    // raw characters.
    bool readEntity(std::string& out) {
        // Entities are short: look for the ';' only a few characters ahead.
        std::size_t end = text_.substr(position_, 12).find(';');
        if (end == std::string_view::npos) {
            return false;
        }
        // The search ran on a piece starting at position_, so its result is shifted to an index in
        // the whole text.
        end += position_;
        std::string_view name = text_.substr(position_ + 1, end - position_ - 1);
        position_ = end + 1;
        if (name == "amp") {
            out.push_back('&');
        } else if (name == "lt") {
            out.push_back('<');
        } else if (name == "gt") {
            out.push_back('>');
        } else if (name == "quot") {
            out.push_back('"');
        } else if (name == "apos") {
            out.push_back('\'');
        } else if (name.size() > 1 && name[0] == '#') {
            // Character references are decimal or hexadecimal: "&#65;" and "&#x41;" both give 'A'.
            // The x is removed first because from_chars does not accept a base prefix.
            std::string digits(name.substr(1));
            int base = 10;
            if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
                digits.erase(0, 1);
                base = 16;
            }
            unsigned long code = 0;
            const char* end = digits.data() + digits.size();
            auto [stop, problem] = std::from_chars(digits.data(), end, code, base);
            // The digits must be used up to the last one, so "12z" is refused. Zero, values past
            // the Unicode range and surrogate halves are refused too, as they cannot be written as
            // valid text in UTF-8.
            if (digits.empty() || problem != std::errc() || stop != end || code == 0 || code > 0x10FFFF ||
                (code >= 0xD800 && code <= 0xDFFF)) {
                return false;
            }
            Utf8::append(out, static_cast<char32_t>(code));
        } else {
            return false;
        }
        return true;
    }

    // The text of a scalar element whose opening tag was just read, up to its closing tag.
    RefPtr<Ref> readScalar(const Tag& open) {
        if (open.selfClosing) {
            return String::create("");
        }
        std::string text;
        if (!readText(text)) {
            return error("unterminated <" + open.name + ">");
        }
        Tag close;
        if (!readTag(close) || !close.closing || close.name != open.name) {
            return error("expected </" + open.name + ">");
        }
        // Tools often put such values on lines of their own, so the blanks around them are cut:
        // "\n 12 \n" becomes "12". A <string> keeps its blanks because they may be meant. Text of
        // blanks alone becomes empty.
        if (open.name == "integer" || open.name == "real" || open.name == "data" || open.name == "date") {
            std::size_t first = text.find_first_not_of(" \t\r\n");
            std::size_t last = text.find_last_not_of(" \t\r\n");
            text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        }
        return String::create(std::move(text));
    }

    // Expects strict pairs of <key> and value until </dict>. A key with no value fails inside
    // readValue, which meets the closing tag where an element should open. A self-closing <key/>
    // stands for the empty key.
    RefPtr<Ref> readDictionary(const Tag& open, int depth) {
        auto dictionary = Dictionary::create();
        if (open.selfClosing) {
            return dictionary;
        }
        for (;;) {
            Tag tag;
            if (!readTag(tag)) {
                return error("unterminated <dict>");
            }
            if (tag.closing && tag.name == "dict") {
                return dictionary;
            }
            if (tag.name != "key" || tag.closing) {
                return error("expected <key> in <dict>, found <" + tag.name + ">");
            }
            std::string key;
            if (!tag.selfClosing) {
                if (!readText(key)) {
                    return error("unterminated <key>");
                }
                Tag close;
                if (!readTag(close) || !close.closing || close.name != "key") {
                    return error("expected </key>");
                }
            }
            RefPtr<Ref> value = readValue(depth + 1);
            if (!value) {
                // The nested reader has already recorded its error, so null is passed on without a
                // new message.
                return nullptr;
            }
            dictionary->setObject(std::move(value), key);
        }
    }

    RefPtr<Ref> readArray(const Tag& open, int depth) {
        auto array = Array::create();
        if (open.selfClosing) {
            return array;
        }
        for (;;) {
            // The next tag is read only to see whether it closes the array. If it does not, the
            // cursor returns here and readValue reads it again as the element's own tag.
            std::size_t before = position_;
            Tag tag;
            if (!readTag(tag)) {
                return error("unterminated <array>");
            }
            if (tag.closing && tag.name == "array") {
                return array;
            }
            position_ = before;
            RefPtr<Ref> value = readValue(depth + 1);
            if (!value) {
                return nullptr;
            }
            array->addObject(std::move(value));
        }
    }

    // The root has depth 0 and each dict or array adds one, so depth 256 is still read and 257 is
    // refused. The check comes before anything is read, which bounds the recursion.
    RefPtr<Ref> readValue(int depth) {
        if (depth > kMaxDepth) {
            return error("nesting too deep");
        }
        Tag tag;
        if (!readTag(tag)) {
            return error("expected a value");
        }
        if (tag.closing) {
            return error("unexpected </" + tag.name + ">");
        }
        if (tag.name == "dict") {
            return readDictionary(tag, depth);
        }
        if (tag.name == "array") {
            return readArray(tag, depth);
        }
        if (tag.name == "true" || tag.name == "false") {
            // The long form <true></true> is accepted beside <true/>, but nothing except blanks
            // and comments may stand between the tags.
            if (!tag.selfClosing) {
                Tag close;
                if (!readTag(close) || !close.closing || close.name != tag.name) {
                    return error("expected </" + tag.name + ">");
                }
            }
            return String::create(tag.name);
        }
        if (tag.name == "string" || tag.name == "integer" || tag.name == "real" || tag.name == "date" ||
            tag.name == "data") {
            return readScalar(tag);
        }
        return error("unknown element <" + tag.name + ">");
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t tagStart_ = 0;
    // Zero means that no error position has been recorded.
    std::size_t errorPosition_ = 0;
    std::string error_;
};

// Reads up to `wanted` numbers from geometry text, ignoring braces, commas and blanks.
int readNumbers(std::string_view text, float* numbers, int wanted) {
    int found = 0;
    std::size_t at = 0;
    while (at < text.size() && found < wanted) {
        char c = text[at];
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != '{' &&
               text[end] != ' ') {
            ++end;
        }
        std::size_t used = 0;
        double value = leadingDouble(text.substr(at, end - at), used);
        if (used == 0 || !std::isfinite(value)) {
            return found;
        }
        numbers[found++] = static_cast<float>(value);
        at = end;
    }
    return found;
}

} // namespace

PropertyListResult parsePropertyList(std::string_view xml) {
    return PlistReader(xml).read();
}

// An error string passed in is always written: emptied on success, otherwise set to the parse
// error or to the note that the root has the wrong type.
RefPtr<Dictionary> parsePropertyListDictionary(std::string_view xml, std::string* error) {
    PropertyListResult result = parsePropertyList(xml);
    RefPtr<Dictionary> dictionary = refCast<Dictionary>(result.root);
    if (error) {
        *error =
            result ? (dictionary ? std::string() : std::string("root is not a dictionary")) : result.error;
    }
    return dictionary;
}

// A partial read is discarded as a whole: "{5}" gives (0, 0) and false, not (5, 0).
bool parsePointText(std::string_view text, Vec2& point) {
    float numbers[2] = {0, 0};
    bool complete = readNumbers(text, numbers, 2) == 2;
    point = complete ? Vec2(numbers[0], numbers[1]) : Vec2();
    return complete;
}

bool parseSizeText(std::string_view text, Size& size) {
    float numbers[2] = {0, 0};
    bool complete = readNumbers(text, numbers, 2) == 2;
    size = complete ? Size(numbers[0], numbers[1]) : Size();
    return complete;
}

bool parseRectText(std::string_view text, Rect& rect) {
    float numbers[4] = {0, 0, 0, 0};
    bool complete = readNumbers(text, numbers, 4) == 4;
    rect = complete ? Rect(numbers[0], numbers[1], numbers[2], numbers[3]) : Rect();
    return complete;
}

} // namespace engine::formats
