// The main of every Windows test program. A test program is a diagnostic
// host: it asks for failure reports on standard error, where the tests read
// them, instead of in a message box that nobody would ever close.
#include <gtest/gtest.h>

#include "kit/offered_channel.h"

int main(int argc, char** argv)
{
    KnucklebrawlHostChannel.errorsToStandardError = 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
