#include "model/owned_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace {

static_assert(!std::is_copy_constructible_v<OwnedArray<int>> && !std::is_copy_assignable_v<OwnedArray<int>>);
static_assert(std::is_nothrow_move_constructible_v<OwnedArray<int>> &&
              std::is_nothrow_move_assignable_v<OwnedArray<int>>);

// Counts the records alive, so a leak or a double free shows as a wrong count.
struct Counted {
    static inline int alive = 0;
    int value = 7;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

TEST(OwnedArray, AllocatesValueInitialisedRecordsAndFreesThemOnReset)
{
    OwnedArray<uint32_t> zeros;
    ASSERT_TRUE(zeros.Allocate(5));
    ASSERT_EQ(zeros.Size(), 5);
    for (uint32_t value : zeros)
        EXPECT_EQ(value, 0u);

    OwnedArray<Counted, int32_t> records;
    ASSERT_TRUE(records.Allocate(3));
    EXPECT_EQ(Counted::alive, 3);
    EXPECT_EQ(records[2].value, 7);
    ASSERT_TRUE(records.Allocate(2)) << "a second allocation replaces the first";
    EXPECT_EQ(Counted::alive, 2);
    records.Reset();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_TRUE(records.IsEmpty());
    EXPECT_EQ(records.Data(), nullptr);
    EXPECT_EQ(records.begin(), records.end());
    records.Reset();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(OwnedArray, ASizeOfZeroOrLessIsEmptyAndSucceeds)
{
    for (int32_t size : {0, -1, INT32_MIN}) {
        OwnedArray<Counted, int32_t> records;
        EXPECT_TRUE(records.Allocate(size)) << size;
        EXPECT_TRUE(records.IsEmpty()) << size;
        EXPECT_EQ(records.Data(), nullptr) << size;
        EXPECT_EQ(Counted::alive, 0) << size;
    }
}

TEST(OwnedArray, MovingHandsTheRecordsOverAndEmptiesTheSource)
{
    {
        OwnedArray<Counted, int32_t> first;
        ASSERT_TRUE(first.Allocate(4));
        const Counted* records = first.Data();

        OwnedArray<Counted, int32_t> second(std::move(first));
        EXPECT_EQ(second.Data(), records);
        EXPECT_EQ(second.Size(), 4);
        EXPECT_TRUE(first.IsEmpty());
        EXPECT_EQ(first.Data(), nullptr);

        OwnedArray<Counted, int32_t> third;
        ASSERT_TRUE(third.Allocate(2));
        EXPECT_EQ(Counted::alive, 6);
        third = std::move(second);  // frees the two it held
        EXPECT_EQ(Counted::alive, 4);
        EXPECT_EQ(third.Data(), records);
        EXPECT_TRUE(second.IsEmpty());
    }
    EXPECT_EQ(Counted::alive, 0) << "destruction frees the records once";
}

}  // namespace
