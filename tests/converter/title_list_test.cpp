/*
 * Tests TitleList, the row model behind the title list, with a project object that keeps its own
 * vector and applies the same removes and moves. The fixture fills rows named A, B, C and so on.
 * After each step Order() checks that the list rows and the project titles still agree, so every
 * test also proves that changes reach the project in step. The cases cover moving a selected
 * block, focus and selection after moves and removals, removing all rows, selecting the last row
 * after a batch, and the exact order of listener notifications.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/title_list.h"

namespace morvane::converter {
namespace {

// A project stand-in that keeps titles in a plain vector and applies the
// project's remove and move rules, so the test can compare orders.
class VectorProject : public TitleListProject {
public:
    std::vector<std::string> titles;
    // Counts every remove or move passed to the project, so a test can prove nothing reached it.
    int calls = 0;
    void MovieRemoveAt(int32_t index) override {
        ++calls;
        titles.erase(titles.begin() + index);
    }
    // Erases at cur and then inserts at next, so next counts positions after the erase; for a step
    // of one row this swaps neighbours.
    void MovieMove(int32_t cur, int32_t next) override {
        ++calls;
        std::string title = titles[static_cast<size_t>(cur)];
        titles.erase(titles.begin() + cur);
        titles.insert(titles.begin() + next, title);
    }
};

class TitleListTest : public ::testing::Test {
protected:
    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            // Single-letter names let the order read as one string, such as "ACDBE"; this holds
            // for up to 26 rows.
            const std::string name = std::string(1, static_cast<char>('A' + i));
            project.titles.push_back(name);
            // Each row gets 60 * i seconds, so durations differ but play no part in ordering.
            list.AppendRow(name, 60 * i);
        }
    }
    void SelectOnly(std::initializer_list<int> rows) {
        list.ClearSelection();
        for (int row : rows)
            list.Select(row);
    }
    // The EXPECT fails the test on any mismatch but still returns the list's order, so the
    // caller's own check runs too.
    std::string Order() const {
        std::string order;
        for (const auto& row : list.Rows())
            order += row.path;
        std::string mirrored;
        for (const auto& title : project.titles)
            mirrored += title;
        EXPECT_EQ(order, mirrored) << "the project must mirror the list";
        return order;
    }

    VectorProject project;
    // The project is declared first, so it exists before the list is built from its address and is
    // destroyed after it.
    TitleList list{&project};
};

TEST_F(TitleListTest, RowsCarryTheDurationText) {
    list.AppendRow("/v/a.mp4", 3725);
    EXPECT_EQ(list.At(0).durationText, "01:02:05");
    // Moving needs at least two rows.
    EXPECT_FALSE(list.CanMove());
    list.AppendRow("/v/b.mp4", 1);
    EXPECT_TRUE(list.CanMove());
}

// One move case: rows selected before, the direction, the expected order of rows and the selection
// afterwards.
struct MoveCase {
    std::vector<int> selected;
    bool up;
    std::string order;
    std::vector<int> selectedAfter;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << (c.up ? "up" : "down") << " with";
    for (int row : c.selected)
        *os << " " << row;
}

class TitleMoveTest : public TitleListTest, public ::testing::WithParamInterface<MoveCase> {};

// Each row of the table sets a fresh selection on five rows, moves once, and checks both the order
// and where the selection went.
TEST_P(TitleMoveTest, SelectedBlockMovesAsAWhole) {
    Fill(5);
    list.ClearSelection();
    for (int row : GetParam().selected)
        list.Select(row);
    GetParam().up ? list.MoveUp() : list.MoveDown();
    EXPECT_EQ(Order(), GetParam().order);
    EXPECT_EQ(list.SelectedIndexes(), GetParam().selectedAfter);
}

// Tracing {1,3} up: B swaps with A giving BACDE, then D swaps with C giving BADCE, and the
// selection follows to {0,2}. For {0,2} down, A swaps with B and C with D, giving BADCE and
// selection {1,3}.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleMoveTest,
    ::testing::Values(MoveCase{{2, 3}, true, "ACDBE", {1, 2}},
                      MoveCase{{0, 3}, true, "ABCDE", {0, 3}}, // row 0 selected: nothing
                      MoveCase{{1, 3}, true, "BADCE", {0, 2}},
                      MoveCase{{2, 3}, false, "ABECD", {3, 4}},
                      MoveCase{{1, 4}, false, "ABCDE", {1, 4}}, // last row selected: nothing
                      MoveCase{{0, 2}, false, "BADCE", {1, 3}}, MoveCase{{}, true, "ABCDE", {}},
                      MoveCase{{}, false, "ABCDE", {}}));

TEST_F(TitleListTest, MoveFocusesTheMovedRow) {
    Fill(3);
    // B moves down to ACB with focus 2; two moves up give ABC and then BAC with focus 0.
    SelectOnly({1});
    list.MoveDown();
    EXPECT_EQ(list.FocusedIndex(), 2);
    list.MoveUp();
    list.MoveUp();
    EXPECT_EQ(list.FocusedIndex(), 0);
    EXPECT_EQ(Order(), "BAC");
}

TEST_F(TitleListTest, RemoveTakesSelectedRowsAndSelectsTheFocusedOne) {
    Fill(5);
    SelectOnly({1, 3});
    list.SetFocus(3);
    list.Remove();
    EXPECT_EQ(Order(), "ACE");
    // The focused row D went; E took its place and holds the focus.
    EXPECT_EQ(list.FocusedIndex(), 2);
    EXPECT_EQ(list.SelectedIndexes(), std::vector<int>{2});
}

TEST_F(TitleListTest, RemovingTheLastFocusedRowFocusesTheNewLast) {
    Fill(3);
    SelectOnly({2});
    // The removed row was the last one, so the focus falls back to the new last row, index 1,
    // which is also selected.
    list.SetFocus(2);
    list.Remove();
    EXPECT_EQ(Order(), "AB");
    EXPECT_EQ(list.FocusedIndex(), 1);
    EXPECT_EQ(list.SelectedIndexes(), std::vector<int>{1});
}

TEST_F(TitleListTest, RemoveWithoutSelectionChangesNothing) {
    Fill(3);
    list.ClearSelection();
    list.Remove();
    EXPECT_EQ(Order(), "ABC");
    // A remove with no selection makes no project call at all.
    EXPECT_EQ(project.calls, 0);
}

TEST_F(TitleListTest, RemoveAllEmptiesListAndProject) {
    Fill(4);
    list.SetFocus(1);
    list.RemoveAll();
    EXPECT_EQ(Order(), "");
    // After RemoveAll the focus is -1, meaning no row.
    EXPECT_EQ(list.FocusedIndex(), -1);
    EXPECT_FALSE(list.CanMove());
}

TEST_F(TitleListTest, LastRowIsSelectedAfterABatchWithoutSelection) {
    // On an empty list the call has no row to select and changes nothing.
    list.SelectLastIfNoneSelected();
    EXPECT_TRUE(list.Empty());
    Fill(3);
    list.SelectLastIfNoneSelected();
    EXPECT_EQ(list.SelectedIndexes(), std::vector<int>{2});
    list.Select(0);
    // The second argument false deselects row 2, leaving row 0 selected, so the next call has
    // nothing to do.
    list.Select(2, false);
    list.SelectLastIfNoneSelected();
    EXPECT_EQ(list.SelectedIndexes(), std::vector<int>{0});
}

// Every change reaches the listener in the order a list model signals it;
// after each notification the list already shows (or not yet shows) it.
class RecordingListener : public TitleListListener {
public:
    // The listener keeps a reference to the list, so it must not outlive it; here it lives inside
    // one test.
    explicit RecordingListener(const TitleList& list) : list_(list) {}
    std::vector<std::string> calls;
    void RowAboutToBeInserted(int row) override { Note("insert? ", row); }
    void RowInserted(int row) override { Note("insert ", row); }
    void RowAboutToBeRemoved(int row) override { Note("remove? ", row); }
    void RowRemoved(int row) override { Note("remove ", row); }
    void RowAboutToBeMoved(int from, int to) override {
        // Each notification records the rows as they stand at that moment, so "about to" calls
        // show the old rows and the others show the new ones.
        calls.push_back("move? " + std::to_string(from) + ">" + std::to_string(to) + " " + Paths());
    }
    void RowMoved(int from, int to) override {
        calls.push_back("move " + std::to_string(from) + ">" + std::to_string(to) + " " + Paths());
    }
    void SelectionChanged() override { calls.push_back("selection " + Selected()); }
    void FocusChanged(int row) override { calls.push_back("focus " + std::to_string(row)); }

private:
    void Note(const char* what, int row) {
        calls.push_back(what + std::to_string(row) + " " + Paths());
    }
    std::string Paths() const {
        std::string paths;
        for (const auto& row : list_.Rows())
            paths += row.path;
        return paths;
    }
    std::string Selected() const {
        std::string rows;
        for (int i : list_.SelectedIndexes())
            rows += std::to_string(i);
        return rows;
    }
    const TitleList& list_;
};

// Each insert gives an "about to" and a done call. The repeated Select(1) adds nothing. The move
// of B from 1 to 0 shows ABC before and BAC after. The removal of the selected row 0 is followed
// by an empty selection, then by row 0 (now A) being selected.
TEST_F(TitleListTest, ListenerHearsEveryChangeInOrder) {
    RecordingListener listener(list);
    list.SetListener(&listener);
    Fill(3);
    list.Select(1);
    list.Select(1); // no change, no call
    list.MoveUp();
    list.SetFocus(0);
    list.Remove();
    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"insert? 0 ", "insert 0 A", "insert? 1 A", "insert 1 AB",
                                        "insert? 2 AB", "insert 2 ABC", "selection 1",
                                        "move? 1>0 ABC", "move 1>0 BAC", "focus 0", "remove? 0 BAC",
                                        "remove 0 AC", "selection ", "selection 0"}));
    EXPECT_EQ(Order(), "AC");
}

} // namespace
} // namespace morvane::converter
