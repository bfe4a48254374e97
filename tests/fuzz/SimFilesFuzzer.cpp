// Fuzzes the simulator's readers of scenarios and replays: any bytes are refused with a reason or
// read into a scenario whose board rows parse, and a replay whose inputs are in frame order.

#include "tools/sim/SimFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    tk::sim::Scenario scenario;
    std::string error;
    if (tk::sim::parseScenario(text, scenario, error) && !scenario.board.empty()) {
        std::array<std::array<int, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> types{};
        std::array<std::array<bool, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> hyper{};
        if (!tk::sim::parseBoardRows(scenario.board, types, hyper, error)) {
            std::abort(); // a scenario is taken only with a board that reads
        }
    }
    tk::sim::Replay replay;
    if (tk::sim::parseReplay(text, replay, error)) {
        for (std::size_t i = 1; i < replay.inputs.size(); ++i) {
            if (replay.inputs[i].frame < replay.inputs[i - 1].frame) {
                std::abort();
            }
        }
        (void)tk::sim::itemsText(replay.items);
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
