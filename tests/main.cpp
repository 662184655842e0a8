// The main of the core's test programs.
#include "support/SuiteZone.h"
#include "support/TestProgramHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const tavlen::testing::TestProgramHome home;
    tavlen::testing::useSuiteZone();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
