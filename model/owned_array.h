// An array a record owns together with its length: it cannot be copied, can be
// moved, and frees its records when it is reset, assigned over or destroyed.
// Allocation never throws: a failure leaves the array empty and says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <typename Record, typename Count = uint16_t>
class OwnedArray {
public:
    OwnedArray() = default;
    ~OwnedArray() { delete[] records; }
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;
    OwnedArray(OwnedArray&& other) noexcept
        : records(std::exchange(other.records, nullptr)), count(std::exchange(other.count, Count(0)))
    {
    }
    OwnedArray& operator=(OwnedArray&& other) noexcept
    {
        if (this != &other) {
            delete[] records;
            records = std::exchange(other.records, nullptr);
            count = std::exchange(other.count, Count(0));
        }
        return *this;
    }

    // Replaces the records with `size` value-initialised ones. False, with the array
    // empty, when the memory cannot be had; the caller reports that. A size
    // of 0 (or less) leaves the array empty and succeeds.
    [[nodiscard]] bool Allocate(Count size)
    {
        Reset();
        if (size <= 0)
            return true;
        records = new (std::nothrow) Record[size_t(size)]();
        if (!records)
            return false;
        count = size;
        return true;
    }

    // Frees the records; safe to repeat.
    void Reset()
    {
        delete[] std::exchange(records, nullptr);
        count = 0;
    }

    Count Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    Record* Data() { return records; }
    const Record* Data() const { return records; }

    // The index must be below Size().
    Record& operator[](size_t index) { return records[index]; }
    const Record& operator[](size_t index) const { return records[index]; }

    Record* begin() { return records; }
    Record* end() { return records + count; }
    const Record* begin() const { return records; }
    const Record* end() const { return records + count; }

private:
    Record* records = nullptr;
    Count count = 0;
};
