// Libraries loaded while the program runs: a function found and called, a missing file and a
// missing name each refused with the loader's message.
#include <gtest/gtest.h>

#include <string>

#include "os/SharedLibrary.h"

TEST(SharedLibrary, LoadsALibraryByItsNameAndFindsAFunction)
{
    os::SharedLibrary math("libm.so.6");
    ASSERT_TRUE(math.isLoaded()) << math.error();
    EXPECT_EQ(math.error(), "");
    auto* squareRoot = reinterpret_cast<double (*)(double)>(math.symbol("sqrt"));
    ASSERT_NE(squareRoot, nullptr) << math.error();
    EXPECT_EQ(squareRoot(2.25), 1.5);
}

TEST(SharedLibrary, AMissingFileIsNotLoadedAndSaysWhich)
{
    os::SharedLibrary missing("libkvta-no-such-library.so.7");
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_NE(missing.error().find("libkvta-no-such-library.so.7"), std::string::npos) << missing.error();
    EXPECT_EQ(missing.symbol("sqrt"), nullptr);
    EXPECT_NE(missing.error().find("libkvta-no-such-library.so.7"), std::string::npos) << missing.error();
}

TEST(SharedLibrary, AMissingFunctionIsNullAndSaysWhich)
{
    os::SharedLibrary math("libm.so.6");
    ASSERT_TRUE(math.isLoaded()) << math.error();
    EXPECT_EQ(math.symbol("kvta_no_such_function"), nullptr);
    EXPECT_NE(math.error().find("kvta_no_such_function"), std::string::npos) << math.error();
    // A later look-up still works.
    EXPECT_NE(math.symbol("cos"), nullptr);
}

TEST(SharedLibrary, BindGivesTheFunctionItsDeclaredType)
{
    os::SharedLibrary math("libm.so.6");
    double (*squareRoot)(double) = nullptr;
    ASSERT_TRUE(math.bind("sqrt", squareRoot)) << math.error();
    EXPECT_EQ(squareRoot(0.25), 0.5);
    double (*absent)(double) = squareRoot;
    EXPECT_FALSE(math.bind("kvta_no_such_function", absent));
    EXPECT_EQ(absent, nullptr);
}

TEST(SharedLibrary, FunctionsStayValidAfterTheObjectIsGone)
{
    double (*squareRoot)(double) = nullptr;
    {
        os::SharedLibrary math("libm.so.6");
        squareRoot = reinterpret_cast<double (*)(double)>(math.symbol("sqrt"));
    }
    ASSERT_NE(squareRoot, nullptr);
    EXPECT_EQ(squareRoot(6.25), 2.5);
}
