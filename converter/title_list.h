// The list of DVD titles as the user edits it: one row per title (the file's
// path and its duration text) with a selection and a focused row. Every edit
// is replayed at once on the project the list mirrors, so that row N is
// always the project's title N.
//
// Selection rules:
// - Remove takes the selected rows out one by one, lowest index first; the
//   row that then holds the focus (the one that took the focused row's
//   place) becomes selected.
// - Move up does nothing when row 0 is selected; otherwise every selected
//   row moves up one place, from the top down. Move down does nothing when
//   the last row is selected; otherwise every selected row moves down one
//   place, from the bottom up. A block of selected rows thus moves as a
//   whole, keeps its order and stays selected.
//
// A listener hears of every change as it happens, so a list model can
// signal exactly: a row appended or removed (before and after), a row moved
// one place (before and after: the row at `from` now sits at `to`, and the
// row that was at `to` at `from`), the selection or the focus changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::converter {

// What the list replays its edits on (the DVD project). Adding is done by
// the caller, which needs the project's answer before a row is appended.
class TitleListProject {
public:
    virtual void MovieRemoveAt(int32_t index) = 0;
    virtual void MovieMove(int32_t curIndex, int32_t newIndex) = 0;

protected:
    ~TitleListProject() = default;
};

class TitleListListener {
public:
    virtual void RowAboutToBeInserted(int /*row*/) {}
    virtual void RowInserted(int /*row*/) {}
    virtual void RowAboutToBeRemoved(int /*row*/) {}
    virtual void RowRemoved(int /*row*/) {}
    virtual void RowAboutToBeMoved(int /*from*/, int /*to*/) {}
    virtual void RowMoved(int /*from*/, int /*to*/) {}
    virtual void SelectionChanged() {}
    virtual void FocusChanged(int /*row*/) {}

protected:
    ~TitleListListener() = default;
};

class TitleList {
public:
    struct Row {
        std::string path;
        std::string durationText;
        int64_t seconds = 0;
        bool selected = false;
    };

    // `project` may be null (a list that mirrors nothing); it must outlive the list.
    explicit TitleList(TitleListProject* project = nullptr) : project_(project) {}

    // The listener (nullptr: none); it must outlive its use here.
    void SetListener(TitleListListener* listener) { listener_ = listener; }

    int Count() const { return static_cast<int>(rows_.size()); }
    bool Empty() const { return rows_.empty(); }
    const Row& At(int index) const { return rows_.at(static_cast<size_t>(index)); }
    const std::vector<Row>& Rows() const { return rows_; }
    int FocusedIndex() const { return focused_; }

    // Appends a row for a title the project has just accepted.
    void AppendRow(const std::string& path, int64_t seconds);

    // Move up and Move down are available exactly when there is more than one row.
    bool CanMove() const { return rows_.size() > 1; }

    void Select(int index, bool selected = true);
    void SetFocus(int index);
    void SelectAll();
    void ClearSelection();
    int SelectedCount() const;
    std::vector<int> SelectedIndexes() const;
    // With rows but none selected, selects the last row (after a batch of files).
    void SelectLastIfNoneSelected();

    void Remove();
    void RemoveAll();
    void MoveUp();
    void MoveDown();

private:
    void MoveTitle(int from, int to);
    void SetSelected(int index, bool selected);
    void FocusOn(int index);

    TitleListProject* project_;
    TitleListListener* listener_ = nullptr;
    std::vector<Row> rows_;
    int focused_ = -1;
};

} // namespace morvane::converter
