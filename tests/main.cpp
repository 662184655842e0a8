// The main of the core's test programs.
#include "support/TestProgramHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const tavlen::testing::TestProgramHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
