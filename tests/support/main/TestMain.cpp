// The main of every test program: the start-up the program itself does before any test runs
// (the object factory's makers), then GoogleTest.
#include <gtest/gtest.h>

#include "app/ObjectMakers.h"

int main(int argc, char** argv)
{
    zel::registerObjectMakers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
