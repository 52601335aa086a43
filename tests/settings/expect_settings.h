// What the settings record must hold after a load, in one line of a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "settings/settings.h"

inline void ExpectSettings(int32_t maxHands, int32_t handSize, bool drawBG, bool skintone)
{
    EXPECT_EQ(Settings.MaxHands, maxHands);
    EXPECT_EQ(Settings.HandSize, handSize);
    EXPECT_EQ(Settings.DrawBG, drawBG);
    EXPECT_EQ(Settings.Skintone, skintone);
}
