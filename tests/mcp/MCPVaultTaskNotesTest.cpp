// The task notes of a day, on a real task file and a real temporary vault.
#include "MCPToolResultPrinting.h"
#include "McpHome.h"
#include "base/LocalCalendar.h"
#include "mcp/tools/MCPExecuteGetTaskNotesByDate.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavlen::testing {
namespace {

namespace fs = std::filesystem;
using Object = JSONValue::Object;

class MCPVaultTaskNotes : public ::testing::Test {
protected:
    // Sets TZ for this test process to the zone of `calendar`, so any local-time conversion in the
    // tool agrees with it. Creates the vault folder so the vault path given to the tool exists.
    MCPVaultTaskNotes() {
        ::setenv("TZ", "Europe/Berlin", 1);
        fs::create_directories(vault);
    }

    // The titles of the report's tasks, or the whole text when it lists none.
    std::string titles(const Object& args) const {
        // Collects the title of each `### ` heading: the text after the marks up to the first "
        // (", which opens the status and percent. For example, "### Exact (進行中, 99%)" gives "Exact
        // ". Returns the whole answer when there is no heading, so a failing case shows what the
        // tool said.
        const auto text = MCPExecuteGetTaskNotesByDate(args, storage, vault.string(), now, calendar).text();
        std::string found;
        // After the first match, only "### " right after a newline counts, and each search starts
        // one past the last match so the same heading is not found again.
        for (std::size_t at = text.find("### "); at != std::string::npos; at = text.find("\n### ", at + 1)) {
            const auto start = text.find("### ", at) + 4;
            found += text.substr(start, text.find(" (", start) - start) + " ";
        }
        return found.empty() ? text : found;
    }

    // `vault` and `storage` are built from `root`, and members are initialized in declaration
    // order, so `root` must stay declared first.
    TempDir root;
    fs::path vault = root / "vault";
    MCPFileTaskStorage storage{(root / "tasks.json").string()};
    const LocalCalendar calendar = *LocalCalendar::named("Europe/Berlin");
    // The clock sits days after every date asked for below, so only an unreadable date falls back
    // to 2024-05-06.
    const Date now = berlin(2024, 5, 6, 0, 30);
};

TEST_F(MCPVaultTaskNotes, ChoosesCompletedWorkedOnAndLinkedTasks) {
    auto linkedIdle = makeTask("00000001-0000-4000-8000-000000000000", "LinkedIdle", TaskStatus::notStarted, 0);
    // A link set even to an empty string is enough for the idle task to be chosen on every date
    // below.
    linkedIdle.obsidianPath = "";
    auto idle = makeTask("00000002-0000-4000-8000-000000000000", "Idle", TaskStatus::notStarted, 0);
    // Notes alone do not choose a not-started task: "Idle" appears in no expected list.
    idle.notes = "notes do not list an idle task";
    auto doneMay1 = makeTask("00000003-0000-4000-8000-000000000000", "DoneMay1", TaskStatus::completed, 1);
    // One second before midnight, so this task counts on 2024-05-01 only.
    doneMay1.completedAt = berlin(2024, 5, 1, 23, 59, 59);
    auto doneApril = makeTask("00000004-0000-4000-8000-000000000000", "DoneAprilLinked", TaskStatus::completed, 1);
    doneApril.completedAt = berlin(2024, 4, 30, 12);
    // Finished in April, but the link keeps it in every list, even with include_completed false.
    doneApril.obsidianPath = "x.md";
    auto doneMay2 = makeTask("00000005-0000-4000-8000-000000000000", "DoneMay2", TaskStatus::completed, 1);
    // Exactly midnight, so it is listed on 2024-05-02 and not on 2024-05-01.
    doneMay2.completedAt = berlin(2024, 5, 2);
    // No completion time is set, and it appears on no date.
    auto undated = makeTask("00000006-0000-4000-8000-000000000000", "DoneUndated", TaskStatus::completed, 1);
    auto working = makeTask("00000007-0000-4000-8000-000000000000", "Working", TaskStatus::inProgress, 0.4);
    // An in-progress task with notes is listed whatever the date; "WorkingSilent" has neither
    // notes nor link and never appears.
    working.notes = "n";
    auto silent = makeTask("00000008-0000-4000-8000-000000000000", "WorkingSilent", TaskStatus::inProgress, 0.4);
    storage.saveTasks({linkedIdle, idle, doneMay1, doneApril, doneMay2, undated, working, silent});

    const struct {
        Object args;
        std::string titles;
    } cases[] = {
        {{{"date", "2024-05-01"}}, "LinkedIdle DoneMay1 DoneAprilLinked Working "},
        {{{"date", "2024-05-02"}}, "LinkedIdle DoneAprilLinked DoneMay2 Working "},  // midnight belongs to the new day
        {{{"date", "2024-04-30"}}, "LinkedIdle DoneAprilLinked Working "},
        {{{"date", "2024-05-01"}, {"include_completed", false}}, "LinkedIdle DoneAprilLinked Working "},
        {{{"date", "2024-05-01"}, {"include_completed", "false"}}, "LinkedIdle DoneMay1 DoneAprilLinked Working "},
        {{{"date", "2024-05-01"}, {"include_in_progress", false}}, "LinkedIdle DoneMay1 DoneAprilLinked "},
        {{{"date", "2024-05-01"}, {"include_completed", false}, {"include_in_progress", false}},
         "LinkedIdle DoneAprilLinked "},
    };
    // Titles come out in the order the tasks were saved. Only the boolean false turns a filter
    // off; the string "false" leaves the default.
    for (const auto& [args, expected] : cases) EXPECT_EQ(titles(args), expected) << JSONValue(args).toJson().dump();

    // None of these three qualifies, so both calls below reach the empty answer.
    storage.saveTasks({idle, silent, undated});
    // Finding nothing is an answer, not a failure.
    EXPECT_EQ(MCPExecuteGetTaskNotesByDate({{"date", "2024-05-01"}}, storage, vault.string(), now, calendar),
              MCPToolResult::answer("2024-05-01 に該当するタスクがありません。"));
    // A date it cannot read means the day of the clock.
    EXPECT_EQ(MCPExecuteGetTaskNotesByDate({{"date", "tomorrow"}}, storage, std::nullopt, now, calendar).text(),
              "2024-05-06 に該当するタスクがありません。");
}

TEST_F(MCPVaultTaskNotes, ShowsNotesAndLinkedNoteTexts) {
    auto report = makeTask("00000001-0000-4000-8000-000000000000", "Write report", TaskStatus::inProgress, 0.4);
    report.notes = "Outline first";
    report.obsidianPath = "Projects/Report.md";
    // 0.999 prints as 99%, so the percentage is cut down, not rounded. These notes of exactly 500
    // characters are printed whole.
    auto exact = makeTask("00000002-0000-4000-8000-000000000000", "Exact", TaskStatus::inProgress, 0.999);
    exact.notes = characters(500);
    auto longer = makeTask("00000003-0000-4000-8000-000000000000", "Longer", TaskStatus::inProgress, 0);
    // One character past 500, so the notes are cut to 500 characters followed by "...".
    longer.notes = characters(501);
    longer.obsidianPath = "Long.md";
    auto missing = makeTask("00000004-0000-4000-8000-000000000000", "Missing", TaskStatus::notStarted, 0);
    // The path leads out of the vault; although outside.md exists, "Missing" gets no Obsidian
    // block, only its heading.
    missing.obsidianPath = "../outside.md";
    storage.saveTasks({report, exact, longer, missing});
    root.write("vault/Projects/Report.md", "Report outline\n");
    // The linked note has 1001 characters and is shown as its first 1000 followed by "...".
    root.write("vault/Long.md", characters(1001));
    root.write("outside.md", "outside the vault");

    const std::string head = "## 2024-05-01 のタスクメモ (4件)\n\n";
    const std::string withNotes = "### Write report (進行中, 40%)\n\nOutline first\n";
    const std::string exactPart = "\n### Exact (進行中, 99%)\n\n" + characters(500) + "\n";
    const std::string longerNotes = "\n### Longer (進行中, 0%)\n\n" + characters(500) + "...\n";
    const std::string missingPart = "\n### Missing (未着手, 0%)";
    // Sections are joined by blank lines, and each linked note follows its task's notes under a
    // bold "Obsidian:" line with its vault-relative path.
    EXPECT_EQ(MCPExecuteGetTaskNotesByDate({{"date", "2024-05-01"}}, storage, vault.string(), now, calendar).text(),
              head + withNotes + "\n**Obsidian: Projects/Report.md**\nReport outline\n\n" + exactPart + longerNotes +
                  "\n**Obsidian: Long.md**\n" + characters(1000) + "...\n" + missingPart);
    const auto withoutNotes = head + withNotes + exactPart + longerNotes + missingPart;
    EXPECT_EQ(MCPExecuteGetTaskNotesByDate({{"date", "2024-05-01"}, {"include_obsidian_content", false}}, storage,
                                           vault.string(), now, calendar)
                  .text(),
              withoutNotes);
    // Without a vault, or with an empty vault path, the answer matches the one with
    // include_obsidian_content false: notes are kept and linked notes left out.
    EXPECT_EQ(MCPExecuteGetTaskNotesByDate({{"date", "2024-05-01"}}, storage, std::nullopt, now, calendar).text(),
              withoutNotes);
    EXPECT_EQ(MCPExecuteGetTaskNotesByDate({{"date", "2024-05-01"}}, storage, std::string(), now, calendar).text(),
              withoutNotes);
}

}  // namespace
}  // namespace tavlen::testing
