// The settings store on Windows: the four values in the real registry,
// under a private tree that stands in for HKEY_CURRENT_USER.
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "tests/support/private_registry.h"

namespace {

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(registry.path.empty()) << "no private registry tree";
        Settings = SettingsRecord{-1, -1, true, true};
    }

    void ExpectSettings(int32_t maxHands, int32_t handSize, bool drawBG, bool skintone)
    {
        EXPECT_EQ(Settings.MaxHands, maxHands);
        EXPECT_EQ(Settings.HandSize, handSize);
        EXPECT_EQ(Settings.DrawBG, drawBG);
        EXPECT_EQ(Settings.Skintone, skintone);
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

// Only a value of exactly 4 bytes is taken, whatever its type says.
TEST_F(RegistryStore, ValuesThatAreNotFourBytesYieldTheirDefaults)
{
    StoreSettingsValue("MaxHands", REG_QWORD, {50, 0, 0, 0, 0, 0, 0, 0});
    StoreSettingsValue("HandSize", REG_BINARY, {150, 0});
    StoreSettingsValue("DrawBG", REG_SZ, {'1', 0});
    StoreSettingsValue("Skintone", REG_BINARY, {1, 0, 0, 0});
    LoadSettings();
    ExpectSettings(20, 200, false, true);
}

TEST_F(RegistryStore, SaveCreatesTheKeyWithFourDwordsAndBooleansAsOne)
{
    StoreSettingsDword("DrawBG", 7);
    StoreSettingsValue("Other", REG_BINARY, {1, 2});
    LoadSettings();
    Settings.MaxHands = 99;
    SaveSettings();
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
// create its key, and must change nothing and show nothing.
TEST_F(RegistryStore, AKeyThatCannotBeCreatedChangesNothingAndShowsNothing)
{
    HKEY volatileParent = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Grommetworks", 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE,
                              nullptr, &volatileParent, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(volatileParent);
    Settings = SettingsRecord{42, 120, true, false};
    testing::internal::CaptureStderr();
    SaveSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(SettingsKeyExists());
    ExpectSettings(42, 120, true, false);
    LoadSettings();
    ExpectSettings(20, 200, false, false);
}

}  // namespace
