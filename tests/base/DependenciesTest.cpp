/*
 * Tests the dependency container. dependency<T>() returns a client's live value, built lazily and
 * only once, unless a DependencyScope installs DependencyValues whose test context or explicit
 * overrides take precedence until the scope ends. The standard keys for UUIDs and the current time
 * get deterministic test values.
 */
#include "base/Dependencies.h"
#include "base/StandardDependencies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavlen {
namespace {

// Counts liveValue calls across the whole test program. Ids start at 1, so 0 can only come from
// the test value.
std::atomic<int> liveBuilds{0};

// A client whose live value needs a resource that must be built once.
struct CountingClient {
    using Value = CountingClient;
    std::function<int()> resourceId;
    static CountingClient liveValue() {
        const int id = ++liveBuilds;
        return {[id] { return id; }};
    }
    static CountingClient testValue() {
        return {[] { return 0; }};
    }
};

TEST(DependenciesTest, TheLiveValueIsBuiltOnceEvenWhenFirstReadByManyThreads) {
    std::vector<std::thread> readers;
    std::vector<int> ids(8);
    for (int i = 0; i < 8; ++i) {
        // All eight threads make their first read at once, so a build that is not guarded would
        // show up as a count above 1 or as differing ids.
        readers.emplace_back([&, i] { ids[i] = dependency<CountingClient>().resourceId(); });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(liveBuilds.load(), 1);
    for (int id : ids) EXPECT_EQ(id, 1);
}

TEST(DependenciesTest, TestContextAndOverridesApplyOnlyWithinTheirScope) {
    DependencyValues test(DependencyValues::Context::test);
    DependencyValues overridden(DependencyValues::Context::test);
    overridden.set<CountingClient>({[] { return 42; }});
    {
        DependencyScope scope(test);
        EXPECT_EQ(dependency<CountingClient>().resourceId(), 0);
        {
            DependencyScope inner(overridden);
            EXPECT_EQ(dependency<CountingClient>().resourceId(), 42);
        }
        EXPECT_EQ(dependency<CountingClient>().resourceId(), 0);
    }
    // Outside both scopes the live value is back, and its id is at least 1.
    EXPECT_NE(dependency<CountingClient>().resourceId(), 0);
}

TEST(DependenciesTest, StandardTestValuesAreDeterministic) {
    auto uuid = UuidKey::incrementing();
    EXPECT_EQ(uuid().toString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(uuid().toString(), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(NowKey::testValue()(), Date(0));
    EXPECT_NE(UuidKey::liveValue()(), UuidKey::liveValue()());
}

}  // namespace
}  // namespace tavlen
