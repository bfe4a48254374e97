/*
 * Turns English texts, item ids and spans of seconds into the wording of a player's language.
 * languageOf maps a request's code to a Language, and that value then selects the slot in
 * four-entry tables, whose order must match the enum. Notes are recognised by their stored English
 * wording and items by their id; what the tables do not hold comes back in English. The tables are
 * constant, so calls share no changing state and may come in any order.
 */
#include "server/Texts.h"

#include <array>
#include <cstdio>

#include "server/ServerClock.h"

namespace tk::server {

namespace {

// One text in the four languages, in the order of Language.
using Texts = std::array<const char*, 4>;

// The pointer leads to a string literal, so it stays valid even when the Texts array was a
// temporary built in the call.
const char* pick(const Texts& texts, Language language) {
    return texts[static_cast<size_t>(language)];
}

// Patterns with one number ignore the second argument. The result is cut at 95 bytes, so a new
// pattern has to stay short, counting three bytes for most Asian characters.
std::string filled(const char* pattern, long long first, long long second = 0) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, first, second);
    return text;
}

// The name is inserted as plain text and not through a format call, so a percent sign in it does
// no harm. Just the first "%s" is replaced.
std::string named(const char* pattern, const std::string& name) {
    std::string text = pattern;
    const size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, name);
}

// The fixed notes of the administration's presents.
struct FixedNote {
    const char* english;
    Texts texts;
};
// The English wording is the lookup key and must equal the stored note byte for byte; a note
// worded differently is shown in English. The English slots stay empty because noteText returns
// before it reads them.
const FixedNote kFixedNotes[] = {
    {"A little milk from the Tumblekit team.",
     {"", "Tumblekitチームから、ミルクのおすそわけです。", "Tumblekit 팀이 보내는 우유예요.",
      "Tumblekit團隊送你一點牛奶。"}},
    {"Ten pearls to welcome you back!",
     {"", "おかえりなさい！パール10個をどうぞ。", "돌아온 걸 환영해요! 진주 10개를 드려요.",
      "歡迎回來！送你10顆珍珠。"}},
    {"Five pearls from the Tumblekit team.",
     {"", "Tumblekitチームからパール5個のプレゼント。", "Tumblekit 팀이 보내는 진주 5개예요.",
      "Tumblekit團隊送你5顆珍珠。"}},
    {"Milk for our guests.",
     {"", "ゲストのみなさんにミルクをどうぞ。", "게스트를 위한 우유예요.", "送給訪客的牛奶。"}},
    {"Thanks for sharing Tumblekit!",
     {"", "Tumblekitをシェアしてくれてありがとう！", "Tumblekit을 공유해 줘서 고마워요!",
      "謝謝你分享Tumblekit！"}},
    {"Thank you for your review!",
     {"", "レビューありがとうございます！", "리뷰를 남겨 줘서 고마워요!", "謝謝你的評價！"}},
    {"Welcome! A gift for joining.",
     {"", "ようこそ！参加のプレゼントです。", "환영해요! 가입 선물이에요.", "歡迎！這是加入的禮物。"}},
};

// Notes that begin with a player's name.
struct NamedNote {
    const char* englishEnd;
    Texts texts; // "%s" stands for the name
};
// Each ending starts with the space after the name, so the part cut off in front of it is the bare
// name.
const NamedNote kNamedNotes[] = {
    {" sent you milk!", {"", "%sさんからミルクが届きました！", "%s님이 우유를 보냈어요!", "%s送你牛奶了！"}},
    {" asks you for milk.",
     {"", "%sさんがミルクをほしがっています。", "%s님이 우유를 부탁했어요.", "%s向你要牛奶。"}},
    {" joined with your code!",
     {"", "%sさんがあなたのコードで参加しました！", "%s님이 당신의 코드로 가입했어요!",
      "%s用你的邀請碼加入了！"}},
    {" accepted your invitation!",
     {"", "%sさんが招待に応じてくれました！", "%s님이 초대를 받아들였어요!", "%s接受了你的邀請！"}},
};

struct ItemTexts {
    const char* id;
    Texts names;
    Texts effects; // "\xC2\xA5n" is the client's line break
};
// In "\xC2\xA5n" the hex escape stops before the n, which is no hex digit. A letter from a to f or
// a digit there would be read as part of the escape.
const ItemTexts kItems[] = {
    {"n1",
     {"", "ルーレットスタート", "룰렛 스타트", "輪盤開局"},
     {"", "はじめからルーレットが3つ。", "처음 보드에 룰렛 블록 3개.", "開局盤面上有3個輪盤方塊。"}},
    {"n2",
     {"", "ペイントスプラッシュ", "페인트 스플래시", "油漆飛濺"},
     {"", "スプラッシュブロックが出る。", "플레이 중에 스플래시 블록이 나와요.", "遊戲中會出現飛濺方塊。"}},
    {"n3",
     {"", "プラス10秒", "10초 추가", "多10秒"},
     {"", "プレイ時間が70秒に。", "플레이 시간이 60초에서 70초로.", "遊戲時間從60秒變成70秒。"}},
    {"n4",
     {"", "ダブルボーナス", "더블 보너스", "雙倍獎勵"},
     {"", "レベルボーナスが2倍。", "결과의 레벨 보너스가 2배.", "結果的等級獎勵加倍。"}},
    {"r1",
     {"", "コンボラッシュ", "콤보 러시", "連擊衝刺"},
     {"", "コンボが次の列を3秒待ちます。\xC2\xA5n1回のプレイで有効。",
      "콤보가 다음 줄을 3초 기다려요.\xC2\xA5n한 번의 플레이 동안.",
      "連擊會等待下一列3秒。\xC2\xA5n限一次遊戲。"}},
    {"r2",
     {"", "タイムストップ", "타임 스톱", "時間暫停"},
     {"", "時計を10秒止めます。\xC2\xA5n1回のプレイで有効。",
      "시계를 10초 멈춰요.\xC2\xA5n한 번의 플레이 동안.", "讓時間停止10秒。\xC2\xA5n限一次遊戲。"}},
};

const ItemTexts* itemTexts(const std::string& id) {
    for (const auto& item : kItems)
        if (id == item.id)
            return &item;
    return nullptr;
}

// The strict comparison demands at least one character before the ending, so a note without a name
// does not match.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

Language languageOf(const std::string& code) {
    // rfind with position 0 tests the beginning alone, so "ja" and "ja-JP" both match. The test is
    // case-sensitive.
    if (code.rfind("ja", 0) == 0)
        return Language::Japanese;
    if (code.rfind("ko", 0) == 0)
        return Language::Korean;
    if (code.rfind("zh", 0) == 0)
        return Language::Chinese;
    return Language::English;
}

std::string durationText(int64_t seconds, Language language) {
    if (language == Language::English)
        return durationText(seconds);
    if (seconds < 0)
        seconds = 0;
    // 190800 seconds give 2 days and 5 hours; 7500 seconds give 2 hours and 5 minutes.
    const long long days = seconds / 86400, hours = seconds % 86400 / 3600, minutes = seconds % 3600 / 60;
    if (seconds >= 86400)
        return filled(pick({"", "%lld日%lld時間", "%lld일 %lld시간", "%lld天%lld小時"}, language), days,
                      hours);
    if (seconds >= 3600)
        return filled(pick({"", "%lld時間%lld分", "%lld시간 %lld분", "%lld小時%lld分"}, language),
                      seconds / 3600, minutes);
    // Minutes round up, so a wait of 1 second reads as 1 minute and 61 seconds as 2; 0 appears
    // when nothing is left.
    return filled(pick({"", "%lld分", "%lld분", "%lld分鐘"}, language), (seconds + 59) / 60);
}

std::string agoText(int64_t seconds, Language language) {
    if (language == Language::English)
        return agoText(seconds);
    if (seconds < 0)
        seconds = 0;
    // Hours run on to 47 before days take over, and units round down: 172799 seconds are 47 hours,
    // 172800 are 2 days.
    if (seconds >= 2 * 86400)
        return filled(pick({"", "%lld日前", "%lld일 전", "%lld天前"}, language), seconds / 86400);
    if (seconds >= 3600)
        return filled(pick({"", "%lld時間前", "%lld시간 전", "%lld小時前"}, language), seconds / 3600);
    if (seconds >= 60)
        return filled(pick({"", "%lld分前", "%lld분 전", "%lld分鐘前"}, language), seconds / 60);
    return pick({"", "たった今", "방금", "剛剛"}, language);
}

std::string noteText(const std::string& note, Language language) {
    if (language == Language::English)
        return note;
    for (const auto& fixed : kFixedNotes)
        if (note == fixed.english)
            return pick(fixed.texts, language);
    // "X sent you milk!" matches the first ending; what remains, "X", goes into the translated
    // pattern.
    for (const auto& form : kNamedNotes)
        if (endsWith(note, form.englishEnd))
            return named(pick(form.texts, language),
                         note.substr(0, note.size() - std::string(form.englishEnd).size()));
    return note;
}

std::string reviewText(Language language) {
    // The English slot is filled here because this function has no early return for English.
    return pick({"Enjoying Tumblekit? A review in the store helps us a lot. Thank you!",
                 "Tumblekitを楽しんでいますか？ストアでレビューをいただけると励みになります。ありがとう！",
                 "Tumblekit 재미있나요? 스토어에 리뷰를 남겨 주시면 큰 힘이 돼요. 고마워요!",
                 "喜歡Tumblekit嗎？在商店留下評價對我們幫助很大，謝謝！"},
                language);
}

std::string itemName(const std::string& id, const std::string& english, Language language) {
    const ItemTexts* item = itemTexts(id);
    return item && language != Language::English ? pick(item->names, language) : english;
}

std::string itemEffect(const std::string& id, const std::string& english, Language language) {
    const ItemTexts* item = itemTexts(id);
    return item && language != Language::English ? pick(item->effects, language) : english;
}

} // namespace tk::server
