/*
 * Checks that the static pointer of a singleton is set by construction and cleared by destruction,
 * apart for each derived type. The debug-only death tests cover a second live instance and use
 * before creation. The pointer outlives a test, so no test may leave a Service alive.
 */
#include <gtest/gtest.h>

#include "vorn/core/Singleton.h"

namespace {

class Service : public VORN::Singleton<Service> {
public:
    explicit Service(int v) : value(v) {}
    int value;
};

class OtherService : public VORN::Singleton<OtherService> {};

}  // namespace

TEST(Singleton, PointerFollowsTheInstanceLife)
{
    EXPECT_EQ(Service::getSingletonPtr(), nullptr);
    {
        Service first(7);
        EXPECT_EQ(Service::getSingletonPtr(), &first);
        EXPECT_EQ(Service::getSingleton().value, 7);
        EXPECT_EQ(OtherService::getSingletonPtr(), nullptr);  // each type has its own pointer
    }
    EXPECT_EQ(Service::getSingletonPtr(), nullptr);

    // A later instance takes the place of one that has gone.
    auto second = std::make_unique<Service>(9);
    EXPECT_EQ(&Service::getSingleton(), second.get());
    second.reset();
    EXPECT_EQ(Service::getSingletonPtr(), nullptr);
}

#ifndef NDEBUG
TEST(SingletonDeathTest, SecondLiveInstanceIsABug)
{
    // The threadsafe style starts the test program anew for the dying child, so threads already
    // running in the parent do no harm.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Service a(1);
            Service b(2);
        },
        "second instance");
}

TEST(SingletonDeathTest, UseBeforeCreationIsABug)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Service::getSingleton(), "before it was created");
}
#endif
