// The list models over the title list and the presets: the exact signals
// each edit gives (checked for consistency by Qt's model tester too), and
// the selection and focused row kept in step with a view both ways.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QtCore/QItemSelectionModel>
#include <QtTest/QAbstractItemModelTester>

#include "converter/gui/preset_list_model.h"
#include "converter/gui/title_list_model.h"

namespace morvane::converter::gui::test {
namespace {

// What a model tells its views, one line per signal.
class SignalLog {
public:
    // Each signal adds one line in the order the model emits it, so a test compares the whole
    // sequence; only signals after construction are logged.
    explicit SignalLog(QAbstractItemModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             lines.push_back("insert " + Range(first, last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             lines.push_back("remove " + Range(first, last));
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                // The destination is the row the moved rows land before, counted before the move:
                // with rows 2 and 3 moving up, "move 2 before 1" then "move 3 before 2" gives 0,
                // 2, 3, 1, 4.
                lines.push_back("move " + Range(first, last) + " before " +
                                std::to_string(destination));
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { lines.push_back("reset"); });
        // Logged without their arguments; none of the edit cases expects them, so any such
        // emission fails the comparison.
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this] { lines.push_back("changed"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged,
                         [this] { lines.push_back("layout"); });
    }
    std::vector<std::string> lines;

private:
    // One row prints as "2", a span as "1..3".
    static std::string Range(int first, int last) {
        return first == last ? std::to_string(first)
                             : std::to_string(first) + ".." + std::to_string(last);
    }
};

// One edit case: the five rows are named "0" to "4", and selectedAfter must hold both in the
// view's selection model and in the list.
struct Edit {
    const char* name;
    std::vector<int> selected; // of five rows "0".."4"
    std::function<void(TitleList&)> edit;
    std::vector<std::string> emitted;
    std::vector<std::string> rowsAfter;
    std::vector<int> selectedAfter;
};

class TitleModelEdits : public ::testing::TestWithParam<Edit> {};

TEST_P(TitleModelEdits, SignalExactlyWhatChanged) {
    const Edit& edit = GetParam();
    TitleList titles;
    TitleListModel model(titles);
    // The tester checks the model's consistency on every signal and stops the test at the first
    // breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QItemSelectionModel selection(&model);
    // Bound before any rows exist, so every later Select on the list reaches this selection model.
    model.BindSelection(&selection);
    for (int i = 0; i < 5; ++i)
        titles.AppendRow(std::to_string(i), 60 * i);
    for (int row : edit.selected)
        titles.Select(row);

    // Made after the rows and selection are set up, so only the edit's own signals are counted.
    SignalLog log(model);
    edit.edit(titles);

    EXPECT_EQ(log.lines, edit.emitted);
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(
            model.index(row, TitleListModel::kNameColumn).data().toString().toStdString());
    EXPECT_EQ(rows, edit.rowsAfter);
    std::vector<int> viewSelected;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (selection.isRowSelected(row))
            viewSelected.push_back(row);
    }
    EXPECT_EQ(viewSelected, edit.selectedAfter);
    EXPECT_EQ(titles.SelectedIndexes(), edit.selectedAfter);
}

// Removals are signalled one row at a time with the index current at that step: removing rows 1
// and 3 gives "remove 1", then "remove 2", and clearing five rows gives "remove 0" five times.
// Moving down signals the lowest row first. An up or down move with the first or last row selected
// changes nothing and signals nothing.
INSTANTIATE_TEST_SUITE_P(
    Edits, TitleModelEdits,
    ::testing::Values(Edit{"Append",
                           {},
                           [](TitleList& t) { t.AppendRow("5", 300); },
                           {"insert 5"},
                           {"0", "1", "2", "3", "4", "5"},
                           {}},
                      Edit{"RemoveTwo",
                           {1, 3},
                           [](TitleList& t) { t.Remove(); },
                           {"remove 1", "remove 2"},
                           {"0", "2", "4"},
                           {}},
                      Edit{"RemoveFocused",
                           {2},
                           [](TitleList& t) {
                               // The focused row is the one removed; afterwards row 2, now named
                               // "3", is the selected one.
                               t.SetFocus(2);
                               t.Remove();
                           },
                           {"remove 2"},
                           {"0", "1", "3", "4"},
                           {2}},
                      Edit{"RemoveAll",
                           {},
                           [](TitleList& t) { t.RemoveAll(); },
                           {"remove 0", "remove 0", "remove 0", "remove 0", "remove 0"},
                           {},
                           {}},
                      Edit{"UpABlock",
                           {2, 3},
                           [](TitleList& t) { t.MoveUp(); },
                           {"move 2 before 1", "move 3 before 2"},
                           {"0", "2", "3", "1", "4"},
                           {1, 2}},
                      Edit{"DownABlock",
                           {1, 2},
                           [](TitleList& t) { t.MoveDown(); },
                           {"move 2 before 4", "move 1 before 3"},
                           {"0", "3", "1", "2", "4"},
                           {2, 3}},
                      Edit{"UpWithTheFirstSelected",
                           {0, 3},
                           [](TitleList& t) { t.MoveUp(); },
                           {},
                           {"0", "1", "2", "3", "4"},
                           {0, 3}},
                      Edit{"DownWithTheLastSelected",
                           {1, 4},
                           [](TitleList& t) { t.MoveDown(); },
                           {},
                           {"0", "1", "2", "3", "4"},
                           {1, 4}}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

// The user's selection in a view reaches the list, the list's selection and
// focus reach the view, and the durations show in the second column.
TEST(TitleModel, SelectionAndFocusFollowBothWays) {
    TitleList titles;
    TitleListModel model(titles);
    QItemSelectionModel selection(&model);
    model.BindSelection(&selection);
    titles.AppendRow("/videos/a.mp4", 3725);
    titles.AppendRow("/videos/b.mp4", 5);
    titles.AppendRow("/videos/c.mp4", 0);
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(model.index(0, TitleListModel::kDurationColumn).data().toString(), "01:02:05");

    std::vector<int> focus;
    // Records every row the list reports as focused.
    QObject::connect(&model, &TitleListModel::focusMoved, [&](int row) { focus.push_back(row); });

    selection.select(model.index(1, 0),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves only the current index, so the selection made just before stays as it is.
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(titles.SelectedIndexes(), std::vector<int>{1});
    EXPECT_EQ(titles.FocusedIndex(), 1);

    // From here the edits go to the list, and the view's selection model must follow.
    titles.SelectAll();
    EXPECT_EQ(selection.selectedRows().size(), 3);
    titles.ClearSelection();
    titles.Select(2);
    titles.SetFocus(2);
    EXPECT_TRUE(selection.isRowSelected(2));
    EXPECT_FALSE(selection.isRowSelected(1));
    EXPECT_EQ(selection.currentIndex().row(), 2);
    EXPECT_EQ(focus.back(), 2);

    // Removing the focused row hands the focus and the selection to the new
    // last row, in the view as in the list.
    titles.Remove();
    // Three rows less the focused row 2 leave two, so the new last row is 1.
    EXPECT_EQ(titles.FocusedIndex(), 1);
    EXPECT_EQ(selection.currentIndex().row(), 1);
    EXPECT_TRUE(selection.isRowSelected(1));
}

TEST(PresetModel, ItemsAndSelectionFollowThePresets) {
    PresetList presets;
    PresetListModel model(presets);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SignalLog log(model);
    std::vector<int> selected;
    QObject::connect(&model, &PresetListModel::selectionMoved,
                     [&](int index) { selected.push_back(index); });

    // Assign gives a single reset and reports selection 1; the repeated name "NTSC" is kept as its
    // own row. Append inserts row 3 and reports no selection change; selecting 7, past the end,
    // reports -1 and no model signal.
    presets.Assign({{"PAL", {}}, {"NTSC", {}}, {"NTSC", {}}}, 1);
    presets.Append("Long play", {});
    presets.Select(7);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"reset", "insert 3"}));
    EXPECT_EQ(selected, (std::vector<int>{1, -1}));
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(2).data().toString(), "NTSC");
    EXPECT_EQ(model.index(3).data().toString(), "Long play");
}

} // namespace
} // namespace morvane::converter::gui::test
