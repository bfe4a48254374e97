// Shop: the products, and the registration of a purchase the host reports, which grants its pearls
// once per receipt.

#include "server/Game.h"

namespace tk::server {

namespace {

// The table holds the English names; the game's other languages name a product by its pearls.
std::string productName(const std::string& language, int64_t pearls, const std::string& stored) {
    const std::string count = std::to_string(pearls);
    if (language == "ja")
        return "パール" + count + "個";
    if (language == "ko")
        return "진주 " + count + "개";
    if (language.rfind("zh", 0) == 0)
        return "珍珠 " + count + " 顆";
    return stored;
}

void products(Call& call) {
    call.player();
    const std::string language = call.params.text("language");
    Json list = makeArray();
    auto s =
        call.db.prepare("SELECT product_id, item_name, qty, omake_qty, price FROM products ORDER BY sort");
    while (s.step()) {
        Json item = makeObject();
        put(item.get(), "product_id", s.text(0));
        put(item.get(), "item_name", productName(language, s.integer(2), s.text(1)));
        put(item.get(), "qty", s.integer(2));
        put(item.get(), "omake_qty", s.integer(3));
        put(item.get(), "price", s.text(4));
        append(list.get(), std::move(item));
    }
    call.detail = std::move(list);
}

// Sent by the host's store, not the game: "uid", "product_id", "receipt". The receipt is the proof
// of payment, so the player's social token is not asked for.
void registerPurchase(Call& call) {
    Player player = call.other(call.params.integer("uid"));
    const std::string productId = call.params.text("product_id");
    const std::string receipt = call.params.text("receipt");
    if (receipt.empty() || receipt.size() > 256)
        throw RequestError(kBadRequest, "receipt of 1 to 256 characters expected");
    auto s = call.db.prepare("SELECT qty FROM products WHERE product_id = ?");
    s.with(productId);
    if (!s.step()) {
        s.reset();
        return call.refuse(kNothing, "no product '" + cutText(productId, 60) + "'");
    }
    const int64_t pearls = s.integer(0);
    s.reset();
    auto seen = call.db.prepare("SELECT uid FROM purchases WHERE receipt = ?");
    seen.with(receipt);
    const bool replayed = seen.step();
    seen.reset();
    if (replayed) {
        put(call.detail.get(), "pearl", 0);
        put(call.detail.get(), "total", player.pearl);
        put(call.detail.get(), "replayed", 1);
        return;
    }
    if (player.pearl + pearls > call.game.maxPearls)
        return call.refuse(kPearlCap, "pearl cap");
    player.pearl += pearls;
    savePlayer(call.db, player);
    call.db.prepare("INSERT INTO purchases (receipt, uid, product_id, pearls, at) VALUES (?, ?, ?, ?, ?)")
        .with(receipt, player.uid, productId, pearls, call.now)
        .run();
    put(call.detail.get(), "pearl", pearls);
    put(call.detail.get(), "total", player.pearl);
    put(call.detail.get(), "replayed", 0);
}

} // namespace

void addShopRoutes(Routes& routes) {
    routes["purchase4/aproducts/"] = products;
    routes["purchase4/apearl/"] = registerPurchase;
}

} // namespace tk::server
