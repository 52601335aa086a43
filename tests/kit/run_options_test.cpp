// The page's copy of the options it takes (run_options.js): every option of
// the table the page takes, with the table's limits, and no other.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "kit/run_options.h"

namespace {

TEST(RunOptions, ThePageScriptHoldsTheTablesLimits)
{
    const std::string script = PageOptionsScript();
    static const std::regex row(
        R"(\{parameter: '([a-z-]+)', kind: '([a-z]+)'(?:, min: ([^,}]+))?(?:, max: ([^,}]+))?(?:, setting: '(\w+)')?\},)");
    int rows = 0;
    for (auto match = std::sregex_iterator(script.begin(), script.end(), row); match != std::sregex_iterator();
         ++match, ++rows) {
        const std::string parameter = (*match)[1];
        SCOPED_TRACE(parameter);
        const RunOption* option = FindRunOption("--" + parameter);
        ASSERT_NE(option, nullptr);
        EXPECT_TRUE(option->hosts & ON_PAGE);
        const std::string kind = (*match)[2];
        switch (option->kind) {
        case ValueKind::WholeNumber:
            EXPECT_EQ(kind, "whole");
            ASSERT_TRUE((*match)[3].matched && (*match)[4].matched);
            EXPECT_EQ(std::stod((*match)[3]), option->low);
            EXPECT_EQ(std::stod((*match)[4]), option->high);
            break;
        case ValueKind::PositiveNumber:
            EXPECT_EQ(kind, "positive");
            EXPECT_FALSE((*match)[3].matched);
            ASSERT_TRUE((*match)[4].matched);
            EXPECT_EQ(std::stod((*match)[4]), option->high);
            break;
        default: EXPECT_EQ(kind, "switch"); EXPECT_FALSE((*match)[3].matched || (*match)[4].matched);
        }
        EXPECT_EQ((*match)[5].str(), option->setting == NO_SETTING ? "" : SETTING_NAMES[option->setting]);
    }
    int pageOptions = 0;
    for (const RunOption& option : RUN_OPTIONS)
        pageOptions += (option.hosts & ON_PAGE) ? 1 : 0;
    EXPECT_EQ(rows, pageOptions);
    EXPECT_NE(script.find("const RUN_OPTIONS = ["), std::string::npos);
    // The order in which the page hands the scene its overrides.
    EXPECT_NE(script.find("const SETTING_SLOTS = ['MaxHands', 'HandSize', 'DrawBG', 'Skintone'];"), std::string::npos);
}

}  // namespace
