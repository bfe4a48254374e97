// Numbers in outside text (options, a host's answer, request dates) read the same whatever the
// process's locale says: under a locale with a decimal comma the C library would read "1.5" as 1.
#include "desktop/DesktopOptions.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/UserDefault.h"
#include "server/ServerClock.h"
#include "server/ServerConfig.h"
#include "services/PurchaseWrapper.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Switches the C library's numbers to a German locale (decimal comma), compiled from the system's
// locale sources into a temporary folder when none is installed.
std::string useDecimalCommaLocale() {
    auto comma = [] { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; };
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name) && comma()) {
            return "";
        }
    }
    // One folder per process: ctest runs the tests of this file side by side.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("tk-locales-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    const int built = std::system(command.c_str());
    setenv("LOCPATH", folder.c_str(), 1);
    const bool loaded = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && comma();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored); // the loaded locale stays mapped
    if (loaded) {
        return "";
    }
    return "no locale with a decimal comma: localedef (libc-bin, with the locales package's sources) "
           "answered " +
           std::to_string(built);
}

class DecimalCommaLocale : public testing::Test {
protected:
    void SetUp() override {
        const std::string problem = useDecimalCommaLocale();
        ASSERT_EQ(problem, "");
        // The locale really is in force: the C library now stops at the point.
        ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(DecimalCommaLocale, EngineTextsOptionsAndStorePricesReadThePoint) {
    EXPECT_EQ(engine::textToDouble("1.5"), 1.5);
    EXPECT_EQ(engine::String("-0.25e1px").doubleValue(), -2.5);

    tk::desktop::DesktopOptions options;
    ASSERT_EQ(tk::desktop::parseDesktopOptions({"--scale=1.5", "--after", "2.5"}, options), "");
    EXPECT_EQ(options.scale, 1.5f);
    EXPECT_EQ(options.runSeconds, 2.5);
    tk::desktop::DesktopOptions refused;
    EXPECT_NE(tk::desktop::parseDesktopOptions({"--scale", "1,5"}, refused), "");

    std::vector<OSPurchaseWrapper::PurchaseItem> products;
    ASSERT_TRUE(OSPurchaseWrapper::PurchaseWrapper::parseStoreProducts(
        R"([{"productId":"pearl_1","price":"0,99 €","numericPrice":"0.99"},)"
        R"({"productId":"pearl_2","numericPrice":"1e300"}])",
        products));
    ASSERT_EQ(products.size(), 2u);
    EXPECT_FLOAT_EQ(products[0].storePrice, 0.99f);
    EXPECT_EQ(products[1].storePrice, 0.0f); // beyond a float: unknown, not infinite
}

TEST_F(DecimalCommaLocale, NumbersTheEngineWritesAsTextCarryAPoint) {
    EXPECT_EQ(engine::formatText("%.2f|%g", 1.5, 0.25), "1.50|0.25");

    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("tk-numbers-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(folder.string());
    // A stored number asked for as text, as the game reads some of its keys.
    engine::UserDefault::getInstance()->setDoubleForKey("ratio", 0.1);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("ratio"), "0.1");
    engine::UserDefault::destroyInstance();
    engine::FileUtils::destroyInstance();
    std::filesystem::remove_all(folder);
}

TEST_F(DecimalCommaLocale, TheServersOptionsReadThePointAndRefuseOtherForms) {
    tk::server::ServerConfig config = tk::server::defaultConfig();
    ASSERT_EQ(tk::server::applyArguments(config, {"--rare-rate", "0.5"}), "");
    EXPECT_EQ(config.game.rareOfferRate, 0.5);
    for (const char* bad : {"0,5", "", " 0.5", "0.5x", "nan", "0x1p-1"}) {
        tk::server::ServerConfig other = tk::server::defaultConfig();
        EXPECT_NE(tk::server::applyArguments(other, {"--rare-rate", bad}), "") << bad;
    }
}

TEST(RequestDates, OnlyFourTwoAndTwoDigitsReadAsADate) {
    const tk::server::ServerClock clock(0, 0, 1'800'000'000);
    EXPECT_EQ(clock.parseDate("2026-12-24"), int64_t{20811} * 86400);
    for (const char* bad : {"2026-+1-+1", "2026- 1- 1", "-026-12-24", "2026-13-01", "2026-12-00",
                            "2026/12/24", "2026-12-2x", "202612-24-"}) {
        EXPECT_EQ(clock.parseDate(bad), -1) << bad;
    }
}

} // namespace
