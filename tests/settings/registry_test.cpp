// The settings store on Windows: the four values in the real registry,
// under a private tree that stands in for HKEY_CURRENT_USER.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/settings/expect_settings.h"
#include "tests/support/private_registry.h"

namespace {

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(registry.path.empty()) << "no private registry tree";
        Settings = SettingsRecord{-1, -1, true, true};
    }

    void ExpectStoredDword(const char* name, uint32_t value)
    {
        DWORD type = 0;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadSettingsValue(name, &type, &bytes)) << name;
        EXPECT_EQ(type, DWORD(REG_DWORD)) << name;
        EXPECT_EQ(
            bytes,
            (std::vector<uint8_t>{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}))
            << name;
    }

    PrivateRegistry registry;
};

TEST_F(RegistryStore, AFreshAccountGetsTheDefaultsAndNoKey)
{
    LoadSettings();
    ExpectSettings(20, 200, false, false);
    EXPECT_FALSE(SettingsKeyExists());
}

TEST_F(RegistryStore, ReadsTheFourValuesOutOfRangeAndAll)
{
    StoreSettingsDword("MaxHands", 500);
    StoreSettingsDword("HandSize", 0xFFFFFFFF);
    StoreSettingsDword("DrawBG", 7);
    StoreSettingsDword("Skintone", 1);
    LoadSettings();
    ExpectSettings(500, -1, true, true);
}

// Only a REG_DWORD of exactly 4 bytes is a setting: whatever else has its
// name counts as missing.
TEST_F(RegistryStore, ValuesThatAreNotDwordsYieldTheirDefaults)
{
    const struct {
        const char* what;
        DWORD type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"text \"100\", 4 bytes with its end", REG_SZ, {'1', '0', '0', 0}},
        {"expandable text", REG_EXPAND_SZ, {'5', '0', 0, 0}},
        {"4 binary bytes", REG_BINARY, {50, 0, 0, 0}},
        {"a big-endian dword", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 50}},
        {"a qword", REG_QWORD, {50, 0, 0, 0, 0, 0, 0, 0}},
        {"a dword of 2 bytes", REG_DWORD, {50, 0}},
        {"a dword of 5 bytes", REG_DWORD, {50, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"MaxHands", "HandSize", "DrawBG", "Skintone"})
            StoreSettingsValue(name, c.type, c.bytes);
        Settings = SettingsRecord{-1, -1, true, true};
        LoadSettings();
        ExpectSettings(20, 200, false, false);
    }
    StoreSettingsDword("HandSize", 150);
    LoadSettings();
    ExpectSettings(20, 150, false, false);
}

TEST_F(RegistryStore, SaveCreatesTheKeyWithFourDwordsAndBooleansAsOne)
{
    StoreSettingsDword("DrawBG", 7);
    StoreSettingsValue("Other", REG_BINARY, {1, 2});
    LoadSettings();
    Settings.MaxHands = 99;
    SettingsFailure failure;
    ASSERT_TRUE(SaveSettings(&failure)) << failure.place << ": " << failure.reason;
    ExpectStoredDword("MaxHands", 99);
    ExpectStoredDword("HandSize", 200);
    ExpectStoredDword("DrawBG", 1);
    ExpectStoredDword("Skintone", 0);
    DWORD type = 0;
    std::vector<uint8_t> other;
    ASSERT_TRUE(ReadSettingsValue("Other", &type, &other)) << "other values of the key stay";
    EXPECT_EQ(other, (std::vector<uint8_t>{1, 2}));
    Settings = SettingsRecord{};
    LoadSettings();
    ExpectSettings(99, 200, true, false);
}

// The registry refuses a lasting key under a volatile one: the save cannot
// create its key. It says which key and the system's reason, changes
// nothing, and shows nothing itself: telling the user is the dialog's part.
TEST_F(RegistryStore, AKeyThatCannotBeCreatedIsReportedAndChangesNothing)
{
    ASSERT_TRUE(MakeSettingsKeyUncreatable());
    Settings = SettingsRecord{42, 120, true, false};
    testing::internal::CaptureStderr();
    SettingsFailure failure;
    EXPECT_FALSE(SaveSettings(&failure));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(failure.place, "HKEY_CURRENT_USER\\Software\\Grommetworks\\KBRWL");
    // The system's own words for ERROR_CHILD_MUST_BE_VOLATILE, without their line break.
    EXPECT_NE(std::string(failure.reason).find("volatile"), std::string::npos) << failure.reason;
    EXPECT_EQ(std::string(failure.reason).find_first_of("\r\n"), std::string::npos) << failure.reason;
    EXPECT_FALSE(SettingsKeyExists());
    ExpectSettings(42, 120, true, false);
    LoadSettings();
    ExpectSettings(20, 200, false, false);
}

}  // namespace
