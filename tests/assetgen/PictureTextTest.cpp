// The words on the pack's pictures: every picture that carries words takes them from the localized
// tables (or a literal the manifest gives), in the language of its variant; no picture shows its
// file name, a language mark or anything else; pictures of the kinds without words draw none.
#include "engine/scene/LabelLineBreaker.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/TextTables.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace tk::assetgen {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string withoutSpaces(const std::string& text) {
    std::string kept;
    for (char c : text) {
        if (c != ' ' && c != '\n')
            kept += c;
    }
    return kept;
}

class PictureText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TTF_Init(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(parseManifest(readText(TK_SOURCE_ASSETS_DIR "/manifest"), manifest_, error)) << error;
        ASSERT_TRUE(tables_.load(TK_SOURCE_ASSETS_DIR, error)) << error;
        for (const SheetEntry& sheet : manifest_.sheets) {
            for (ImageEntry frame : sheet.frames) {
                frame.localized = frame.localized || sheet.localized;
                pictures_.push_back(frame);
            }
        }
        pictures_.insert(pictures_.end(), manifest_.images.begin(), manifest_.images.end());
    }

    Manifest manifest_;
    TextTables tables_;
    std::vector<ImageEntry> pictures_;
};

TEST_F(PictureText, EveryWordedPictureHasItsWordsInAllFourTables) {
    int keyed = 0, translated = 0;
    for (const ImageEntry& image : pictures_) {
        SCOPED_TRACE(image.name);
        EXPECT_FALSE(image.kind.empty()) << "the manifest does not say what " << image.name << " is";
        if (image.kind == "button" || image.kind == "tab") {
            EXPECT_TRUE(image.hasText() || !image.attribute("look").empty())
                << "a button says or shows what it does";
        }
        if ((image.kind == "logo" || image.kind == "title") && image.localized) {
            EXPECT_TRUE(image.hasText());
        }
        if (image.textKey.empty()) {
            continue;
        }
        ++keyed;
        EXPECT_TRUE(image.localized);
        for (const std::string& language : languageFolders()) {
            const std::string* text = tables_.find(language, image.textKey);
            ASSERT_NE(text, nullptr) << tableFileFor(language) << " lacks " << image.textKey;
            EXPECT_FALSE(text->empty());
            EXPECT_NE(*text, image.textKey);
        }
        translated += *tables_.find("ja", image.textKey) != *tables_.find("en", image.textKey);
    }
    EXPECT_GT(keyed, 120);
    // Only words that are the same in both languages ("OK", "ON") may stay English in Japanese.
    EXPECT_GT(translated, keyed * 9 / 10);
}

// Every picture is drawn in every variant it has (the plain picture of a worded one is drawn
// from the same English words as its "en" variant, so that one stands for both); the words drawn
// on it are exactly its own text in that language, and a picture of a kind without words looks
// the same drawn without text. The pictures are shared out among a few threads.
TEST_F(PictureText, NoPictureShowsItsNameOrAnyWordsButItsOwn) {
    struct Job {
        const ImageEntry* image;
        std::string language;
    };
    std::vector<Job> jobs;
    for (const ImageEntry& image : pictures_) {
        bool variants = image.localized && image.hasText();
        if (!variants) {
            jobs.push_back({&image, ""});
            continue;
        }
        for (const std::string& language : languageFolders()) {
            jobs.push_back({&image, language});
        }
    }
    std::mutex mutex;
    std::vector<std::string> faults;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        Fonts fonts{FontSet(TK_DEJAVU_SANS), FontSet(TK_DEJAVU_SANS_BOLD), FontSet(TK_CJK_FALLBACK_FONT),
                    FontSet(TK_HANGUL_FALLBACK_FONT)};
        for (std::size_t at; (at = next++) < jobs.size();) {
            const ImageEntry& image = *jobs[at].image;
            const std::string& language = jobs[at].language;
            std::string where = image.name + (language.empty() ? "" : " in " + language) + ": ";
            auto fault = [&](const std::string& why) {
                std::lock_guard lock(mutex);
                faults.push_back(where + why);
            };
            std::string stem = image.name.substr(0, image.name.rfind('.'));
            std::string text = pictureText(image, tables_, language);
            Canvas picture = drawPicture(image, text, fonts);
            std::string shown;
            for (const std::string& line : picture.drawnText()) {
                bool nameIsItsWord = text.find(stem) != std::string::npos; // "Contact" says "Contact Us"
                if (!nameIsItsWord && line.find(stem) != std::string::npos) {
                    fault("shows its name: " + line);
                }
                shown += line;
            }
            if (withoutSpaces(shown) != withoutSpaces(text)) {
                fault("shows \"" + shown + "\" for \"" + text + "\"");
            }
            if (kindCarriesText(image.kind)) {
                continue;
            }
            Canvas textless = drawPicture(image, text, fonts, false);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const Rgba &a = picture.at(x, y), &b = textless.at(x, y);
                    if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) {
                        fault("a " + image.kind + " differs from its rendering without text");
                        y = picture.height();
                        break;
                    }
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::clamp(std::thread::hardware_concurrency(), 2u, 4u); ++i) {
        threads.emplace_back(work);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    EXPECT_GT(jobs.size(), 600u);
}

// Captions are drawn in real glyphs, not boxes: every character has a face that draws it, the
// pixels of two different words differ, and the plain (English) picture differs from the others.
TEST_F(PictureText, LanguageVariantsDrawTheirOwnScript) {
    Fonts fonts{FontSet(TK_DEJAVU_SANS), FontSet(TK_DEJAVU_SANS_BOLD), FontSet(TK_CJK_FALLBACK_FONT),
                FontSet(TK_HANGUL_FALLBACK_FONT)};
    auto find = [&](const std::string& name) {
        auto found = std::find_if(pictures_.begin(), pictures_.end(),
                                  [&](const ImageEntry& image) { return image.name == name; });
        EXPECT_NE(found, pictures_.end()) << name;
        return *found;
    };
    auto pixels = [&](const ImageEntry& image, const std::string& language) {
        Canvas canvas = drawPicture(image, pictureText(image, tables_, language), fonts);
        std::vector<float> values;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                values.push_back(canvas.at(x, y).r);
        return values;
    };
    // Every character of every picture's words has a glyph in one of the faces.
    TTF_Font* faces[] = {fonts.bold.at(30), fonts.fallback.at(30), fonts.hangulFallback.at(30)};
    for (const ImageEntry& image : pictures_) {
        for (const std::string& language : languageFolders()) {
            std::string text = pictureText(image, tables_, language);
            for (std::size_t at = 0; at < text.size();) {
                std::size_t length = 1;
                char32_t code = engine::decodeUtf8At(text, at, length);
                at += length;
                bool drawable =
                    code == '\n' || std::any_of(std::begin(faces), std::end(faces), [&](TTF_Font* face) {
                        return face && TTF_GlyphIsProvided32(face, Uint32(code));
                    });
                EXPECT_TRUE(drawable)
                    << image.name << " in " << language << ": U+" << std::hex << Uint32(code);
            }
        }
    }
    ImageEntry yes = find("Button_Yes.png"), no = find("Button_No.png");
    no.attributes["tone"] = yes.attribute("tone"); // the same plate, only the words differ
    for (const char* language : {"ja", "ko", "zh-Hant"}) {
        SCOPED_TRACE(language);
        EXPECT_NE(pixels(yes, language), pixels(no, language));
        EXPECT_NE(pixels(yes, language), pixels(yes, ""));
    }
}

} // namespace
} // namespace tk::assetgen
