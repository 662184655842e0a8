#include "base/SharedPreference.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavlen {
namespace {

using nlohmann::json;

const char* const preferencesFile = "config/tavlen/preferences.json";

TEST(PreferenceValueTest, AWholeNumberWrittenAsARealIsThatNumberAnotherKindIsReplacedAndNamed) {
    struct Case {
        const char* stored;
        std::int64_t read;
        bool replaced;
    };
    const Case cases[] = {
        {"30.0", 30, false}, {"-0.0", 0, false}, {"1e3", 1000, false}, {"30", 30, false},
        {"30.5", 25, true},  {"\"30\"", 25, true}, {"1e300", 25, true}, {"null", 25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        testing::ScopedXdgHome home;
        home.root().write(preferencesFile, std::string(R"({"focus_duration": )") + c.stored + "}");
        ::testing::internal::CaptureStderr();
        const auto focus = sharedPreference<std::int64_t>("focus_duration", 25);
        const auto said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(focus.get(), c.read);
        const auto stored = json::parse(home.root().read(preferencesFile))["focus_duration"];
        if (c.replaced) {
            EXPECT_EQ(stored, 25);
            EXPECT_NE(said.find("focus_duration"), std::string::npos) << said;
        } else {
            EXPECT_EQ(stored, json::parse(c.stored));
            EXPECT_EQ(said, "");
        }
    }
}

}  // namespace
}  // namespace tavlen
