// Reading a large login answer: the weekly ranking, last week's, the items, the exchange rates and
// the login bonus, as the server sends them (every scalar as text).

#include "net/JsonConverter.h"
#include "net/TransferDataModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Two separate costs are measured here: turning a login answer's text into a filled
// TransferDataModel, and encoding a small dictionary as JSON. The answer is put together by hand
// from string pieces, with this function supplying both rankings as JSON arrays. Row 0 has uid
// 100000, score 99999 and rank 1; scores fall as ranks rise, and a count of 0 gives "[]".
std::string rankingRows(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += (i ? "," : "");
        rows += R"({"uid":")" + std::to_string(100000 + i) + R"(","fid":")" + std::to_string(900000 + i) +
                R"(","name":"Player )" + std::to_string(i) + R"(","score":")" + std::to_string(99999 - i) +
                R"(","lv":")" + std::to_string(i % 99) + R"(","pic":"https://img.example/p/)" +
                std::to_string(i) + R"(.png","rank":")" + std::to_string(i + 1) + R"("})";
    }
    return "[" + rows + "]";
}

// The size sets both rankings, the second at half length by integer division: 50 gives 50 and 25
// rows. The seven items stay fixed, so growth comes from the rankings alone.
std::string loginAnswer(int rankingSize) {
    std::string items;
    for (int i = 1; i <= 7; ++i) {
        items += (i > 1 ? "," : "");
        items += R"({"item_id":"n)" + std::to_string(i) + R"(","price":"100","count":"3","name":"Item"})";
    }
    return R"([{"key":"header","value":0},{"key":"detail","value":{"uid":"1234567","pearl":"120","milk":"5",)"
           R"("reserve_milk":"2","recovery_speed":"480","elapsed_time":"31","exp":"3400","lv":"17",)"
           R"("weekly":)" +
           rankingRows(rankingSize) + R"(,"last_weekly":)" + rankingRows(rankingSize / 2) + R"(,"items":[)" +
           items +
           R"(],"change_rate":{"1":"10","5":"45"},"login_bonus":{"day":"3","present":"pearl","qty":"2"}}},)"
           R"({"key":"date","value":"2026-12-22 19:00:00"}])";
}

void ParseLoginAnswer(benchmark::State& state) {
    // Built before the loop, so assembling the text is not timed.
    const std::string body = loginAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto answer = JsonConverter::sharedConverter()->arrayFrom(body);
        // A new model each pass keeps one pass's data out of the next.
        auto model = TransferDataModel::create();
        model->setData(answer.get());
        benchmark::DoNotOptimize(model->getHeader());
    }
    // Counting bytes lets the three sizes be compared as throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(ParseLoginAnswer)->Arg(50)->Arg(500)->Arg(5000);

void EncodeRequestBody(benchmark::State& state) {
    auto parameters = engine::Dictionary::create();
    for (int i = 0; i < 16; ++i) {
        // The value comes first and the key second: "value number 0" is stored under "key0".
        parameters->setString("value number " + std::to_string(i), "key" + std::to_string(i));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonConverter::sharedConverter()->strFrom(parameters.get()));
    }
}
BENCHMARK(EncodeRequestBody);

} // namespace

BENCHMARK_MAIN();
