// The fifteen definitions offered to the model, against one golden file.
#include "model/JsonText.h"
#include "support/TempDir.h"
#include "tools/ToolRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavlen {
namespace {

// Reads the fixture in binary so that its bytes reach the comparison unchanged.
// TAVLEN_TEST_FIXTURES is the fixture folder set at build time.
std::string readFixture(const std::string& name) {
    std::ifstream file(std::string(TAVLEN_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ToolDefinitions, TheStandardToolsMatchTheGoldenFileInRegistrationOrder) {
    const auto registry = ToolRegistry::over(std::make_shared<const ToolTable>(ToolTable::standard(ToolClients{})));
    const auto definitions = registry.availableTools();
    ASSERT_EQ(definitions.size(), 15u);
    Json offered = Json::array();
    for (const auto& definition : definitions) offered.push_back(definition.toJson());
    const auto golden = JsonText::parse(readFixture("tool_definitions.json"));
    ASSERT_TRUE(golden.is_array());
    ASSERT_EQ(golden.size(), offered.size());
    for (std::size_t i = 0; i < golden.size(); ++i) {
        // Indented dumps make a mismatch readable, and the index is printed with it. The second
        // check parses each golden entry back and expects exactly the offered definition, so
        // toJson and fromJson must agree both ways.
        EXPECT_EQ(offered[i].dump(2), golden[i].dump(2)) << i;
        EXPECT_EQ(ToolDefinition::fromJson(golden[i]), definitions[i]) << i;
    }
    // A second listing must equal the first, so the definitions are the same on every call.
    EXPECT_EQ(registry.availableTools(), definitions);
}

}  // namespace
}  // namespace tavlen
