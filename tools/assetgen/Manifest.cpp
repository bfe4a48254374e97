/*
 * Reads the asset list, a line-based text, into a Manifest and rejects the first entry that breaks
 * a rule. Each line loses its # comment, is split into words and is dispatched on its first word;
 * image lines pass their remaining words to parseLook. Two pieces of state run across the lines:
 * the sheet currently open, which collects the images that follow it, and the set of names claimed
 * so far, which keeps them unique. Particle textures are checked against that set only after the
 * last line. The small functions in between answer questions about kinds, attributes and output
 * names.
 */
#include "tools/assetgen/Manifest.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

namespace tk::assetgen {

namespace {

// Words split at spaces; a double-quoted part keeps its spaces (and loses its quotes). Returns
// false for a quote left open.
bool splitWords(const std::string& line, std::vector<std::string>& words) {
    // Two flags do the work: quoted makes blanks ordinary characters, and inWord records that a
    // word has begun even if it is still empty. So literal="GAME OVER" is one word, literal=GAME
    // OVER, and a lone "" yields an empty word.
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return !quoted;
}

// The look words of an image line (after its size): the kind, flags, key=value attributes.
bool parseLook(const std::vector<std::string>& words, std::size_t first, std::size_t end, ImageEntry& image,
               std::string& why) {
    // The range [first, end) leaves out the name and size before it and a closing locale word
    // after it. The caller must set image.localized beforehand, because the last check reads it.
    for (std::size_t i = first; i < end; ++i) {
        const std::string& word = words[i];
        auto equals = word.find('=');
        // Only the first word can be the kind. If it is a key=value pair instead, the kind stays
        // empty and the check after the loop reports it.
        if (i == first && equals == std::string::npos) {
            image.kind = word;
            if (std::find(pictureKinds().begin(), pictureKinds().end(), word) == pictureKinds().end()) {
                why = "unknown kind " + word;
                return false;
            }
            continue;
        }
        if (equals == std::string::npos) {
            image.flags.insert(word);
            continue;
        }
        // Splits at the first equals sign, so a value may itself contain one: literal=1+1=2 gives
        // the value 1+1=2.
        std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        if (value.empty()) {
            why = key + "= needs a value";
            return false;
        }
        if (key == "text") {
            image.textKey = value;
        } else if (key == "literal") {
            image.literal = value;
        } else {
            // A key given twice keeps its last value.
            image.attributes[key] = value;
        }
    }
    // Some word must have been read for this to hold, so words[first] exists.
    if (image.kind.empty() && (!image.flags.empty() || !image.attributes.empty() || image.hasText())) {
        why = "the kind comes first, before " + words[first];
        return false;
    }
    if (image.hasText() && !kindCarriesText(image.kind)) {
        why = "a " + image.kind + " carries no text";
        return false;
    }
    if (!image.textKey.empty() && !image.literal.empty()) {
        why = "text= and literal= both given";
        return false;
    }
    // A text key is drawn in each language's variant; without variants every player would read
    // the English one.
    if (!image.textKey.empty() && !image.localized) {
        why = "text=" + image.textKey + " needs locale (or a literal= for every language)";
        return false;
    }
    return true;
}

// Takes sizes such as 64x32, with each side from 1 to 4096. Both end pointers are checked, so
// trailing characters as in 64x32px are refused. The outputs may already be changed when it
// returns false.
bool parseSize(const std::string& text, int& width, int& height) {
    auto cross = text.find('x');
    if (cross == std::string::npos) {
        return false;
    }
    const char* begin = text.data();
    auto first = std::from_chars(begin, begin + cross, width);
    auto second = std::from_chars(begin + cross + 1, begin + text.size(), height);
    return first.ec == std::errc() && first.ptr == begin + cross && second.ec == std::errc() &&
           second.ptr == begin + text.size() && width > 0 && height > 0 && width <= 4096 && height <= 4096;
}

// The length test comes first because size() is unsigned and the subtraction would wrap for a text
// shorter than the suffix.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A name stays below the asset folder: relative, no "..", no backslash.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) {
        return false;
    }
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // An empty part comes from a doubled slash, as in a//b. Only a part that is exactly ".."
        // is refused, so a name like a..b.png passes.
        if (part.empty() || part == "..") {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns a reference to one static list, so iterators from separate calls belong together, as the
// search in parseLook needs.
const std::vector<std::string>& pictureKinds() {
    static const std::vector<std::string> kinds{
        "background", "panel", "board", "bar",    "button",    "tab",    "checkbox", "icon",  "badge",
        "logo",       "title", "block", "effect", "character", "avatar", "tutorial", "splash"};
    return kinds;
}

// Tells parseLook which kinds may have text= or literal=; a kind absent from this set is refused
// with either of them.
bool kindCarriesText(const std::string& kind) {
    static const std::set<std::string> withText{"button", "tab", "icon", "badge", "logo", "title", "splash"};
    return withText.count(kind) > 0;
}

std::string ImageEntry::attribute(const std::string& key, const std::string& otherwise) const {
    auto found = attributes.find(key);
    return found == attributes.end() ? otherwise : found->second;
}

// An empty attribute, one that does not start with a number, or one too large for int gives the
// fallback. Parsing stops at the first character that is not part of the number, so "12px" reads
// as 12.
int ImageEntry::number(const std::string& key, int otherwise) const {
    std::string text = attribute(key);
    int value = otherwise;
    if (!text.empty() && std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
        return otherwise;
    }
    return value;
}

const std::vector<std::string>& languageFolders() {
    static const std::vector<std::string> folders{"ja", "ko", "zh-Hant", "en"};
    return folders;
}

// Swaps the extension, so "hit.mp3" becomes "hit.wav"; a name without a dot just gains ".wav".
std::string soundFileFor(const std::string& mp3Name) {
    auto dot = mp3Name.rfind('.');
    return (dot == std::string::npos ? mp3Name : mp3Name.substr(0, dot)) + ".wav";
}

// Lists the names parseManifest claims, grouped by type rather than in manifest order. A sheet
// counts as two files beside its frames. Particle textures are not added, since a parsed manifest
// has each of them under another entry already.
std::vector<std::string> Manifest::allNames() const {
    std::vector<std::string> names;
    for (const SheetEntry& sheet : sheets) {
        names.push_back(sheet.name + ".plist");
        names.push_back(sheet.name + ".png");
        for (const ImageEntry& frame : sheet.frames) {
            names.push_back(frame.name);
        }
    }
    for (const ImageEntry& image : images) {
        names.push_back(image.name);
    }
    for (const FontEntry& font : fonts) {
        names.push_back(font.name);
    }
    for (const ParticleEntry& particle : particles) {
        names.push_back(particle.name);
    }
    for (const SoundEntry& sound : sounds) {
        names.push_back(sound.name);
    }
    return names;
}

// On failure it returns false with the reason in error, and the manifest may hold the entries read
// up to that point, so callers should use it only after true.
bool parseManifest(const std::string& text, Manifest& manifest, std::string& error) {
    manifest = {};
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // Points into manifest.sheets, which must not grow while it is set. Refusing a sheet inside a
    // sheet guarantees that, since a push_back could move the elements.
    SheetEntry* openSheet = nullptr;
    std::set<std::string> seen;
    auto fail = [&](const std::string& why) {
        error = "manifest line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    // Checks and registers in one step: it fails for a name that leaves the asset folder or was
    // used before. Call it once per name, as a second call for the same name fails.
    auto claim = [&](const std::string& name) { return isSafeName(name) && seen.insert(name).second; };

    while (std::getline(lines, line)) {
        ++lineNumber;
        // Done before the quotes are looked at, so a # inside a quoted text starts a comment too.
        if (auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::vector<std::string> words;
        if (!splitWords(line, words)) {
            return fail("a quote is not closed");
        }
        if (words.empty()) {
            continue;
        }
        const std::string& kind = words[0];
        // A closing locale word is a flag for every entry type, so it is not counted as an
        // argument: "sheet ui locale" has one argument.
        bool localized = words.back() == "locale";
        std::size_t argumentCount = words.size() - 1 - (localized ? 1 : 0);
        if (kind == "sheet") {
            if (openSheet) {
                return fail("sheet inside sheet " + openSheet->name);
            }
            // The count is tested first, which makes words[1] valid to read. A sheet takes both of
            // its file names, so no image can use the same .png.
            if (argumentCount != 1 || !claim(words[1] + ".plist") || !claim(words[1] + ".png")) {
                return fail("expected: sheet NAME [locale], with a new name");
            }
            manifest.sheets.push_back({words[1], localized, {}});
            openSheet = &manifest.sheets.back();
        } else if (kind == "end") {
            if (!openSheet) {
                return fail("end without sheet");
            }
            if (openSheet->frames.empty()) {
                return fail("sheet " + openSheet->name + " has no frames");
            }
            openSheet = nullptr;
        } else if (kind == "image") {
            ImageEntry image;
            if (argumentCount < 2 || !endsWith(words[1], ".png") ||
                !parseSize(words[2], image.width, image.height)) {
                return fail(
                    "expected: image FILE.png WxH KIND [WORD...] [text=KEY | literal=\"TEXT\"] [locale]");
            }
            if (!claim(words[1])) {
                return fail("duplicate or unsafe name " + words[1]);
            }
            image.name = words[1];
            // For the text check, a frame in a localized sheet counts as localized, since the
            // whole sheet has variants.
            image.localized = localized || (openSheet && openSheet->localized);
            std::string why;
            if (!parseLook(words, 3, words.size() - (localized ? 1 : 0), image, why)) {
                return fail(words[1] + ": " + why);
            }
            // The stored flag is the line's own again; the sheet's flag stays on the sheet.
            image.localized = localized;
            if (openSheet) {
                image.sheet = openSheet->name;
                openSheet->frames.push_back(image);
            } else {
                manifest.images.push_back(image);
            }
        } else if (openSheet) {
            // Until the sheet ends, only images may follow; the branches below can rely on no
            // sheet being open.
            return fail(kind + " inside sheet " + openSheet->name);
        } else if (kind == "font") {
            int size = 0;
            if (argumentCount != 2 || !endsWith(words[1], ".fnt") ||
                std::from_chars(words[2].data(), words[2].data() + words[2].size(), size).ec != std::errc() ||
                size < 8 || size > 200) {
                return fail("expected: font FILE.fnt SIZE (8..200)");
            }
            if (!claim(words[1])) {
                return fail("duplicate or unsafe name " + words[1]);
            }
            manifest.fonts.push_back({words[1], size});
        } else if (kind == "particle") {
            if (argumentCount != 2 || !endsWith(words[1], ".plist") || !endsWith(words[2], ".png")) {
                return fail("expected: particle FILE.plist TEXTURE.png [locale]");
            }
            // The texture is only checked for its form, not claimed, so several particles can
            // share one picture.
            if (!claim(words[1]) || !isSafeName(words[2])) {
                return fail("duplicate or unsafe name " + words[1]);
            }
            manifest.particles.push_back({words[1], words[2], localized});
        } else if (kind == "sound") {
            double seconds = 0;
            if (words.size() > 2) {
                const std::string& text = words[2];
                auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seconds);
                // The whole word must be a number; otherwise seconds goes back to 0, which the
                // range test below refuses.
                if (problem != std::errc() || end != text.data() + text.size()) {
                    seconds = 0;
                }
            }
            // Written as a negated range so that a NaN, for which every comparison is false, is
            // refused as well.
            if (argumentCount != 2 || !endsWith(words[1], ".mp3") || !(seconds > 0 && seconds <= 60)) {
                return fail("expected: sound FILE.mp3 SECONDS (0..60)");
            }
            if (!claim(words[1])) {
                return fail("duplicate or unsafe name " + words[1]);
            }
            manifest.sounds.push_back({words[1], seconds});
        } else {
            return fail("unknown entry " + kind);
        }
    }
    if (openSheet) {
        return fail("sheet " + openSheet->name + " is not closed");
    }
    // Waits until all names are known, so a particle line may come before the image or sheet that
    // supplies its texture. The error names the particle instead of a line, as the line counter is
    // already at the end.
    for (const ParticleEntry& particle : manifest.particles) {
        if (!seen.count(particle.texture)) {
            error = "particle " + particle.name + " uses " + particle.texture + ", which the manifest lacks";
            return false;
        }
    }
    return true;
}

} // namespace tk::assetgen
