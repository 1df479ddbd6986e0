/*
 * Keeps the title rows with their selection flags and one focused index (-1 for none), and makes
 * each edit in a fixed order: the project first (when set), then the listener's before-call, the
 * change to rows_, and the listener's after-call. Public calls check indexes or take rows from the
 * selection. They then go through SetSelected and FocusOn, which notify only when a value really
 * changes, so repeated calls stay silent.
 */
#include "converter/title_list.h"

#include <utility>

#include "converter/duration_text.h"

namespace morvane::converter {

void TitleList::AppendRow(const std::string& path, int64_t seconds) {
    // The new row's index is the count before the push, e.g. 3 for a list of three rows.
    const int row = Count();
    if (listener_)
        listener_->RowAboutToBeInserted(row);
    // The duration text is made once here from the seconds and stored beside them.
    rows_.push_back({path, FormatDuration(seconds), seconds, false});
    if (listener_)
        listener_->RowInserted(row);
}

// Changes one row's selection, telling the listener when it really changed.
void TitleList::SetSelected(int index, bool selected) {
    Row& row = rows_[static_cast<size_t>(index)];
    if (row.selected == selected)
        return;
    row.selected = selected;
    if (listener_)
        listener_->SelectionChanged();
}

void TitleList::FocusOn(int index) {
    if (focused_ == index)
        return;
    focused_ = index;
    if (listener_)
        listener_->FocusChanged(focused_);
}

void TitleList::Select(int index, bool selected) {
    if (index >= 0 && index < Count())
        SetSelected(index, selected);
}

void TitleList::SetFocus(int index) {
    // Any index outside 0..Count()-1 clears the focus to -1 instead of failing.
    FocusOn(index >= 0 && index < Count() ? index : -1);
}

void TitleList::SelectAll() {
    for (int i = 0; i < Count(); ++i)
        SetSelected(i, true);
}

void TitleList::ClearSelection() {
    for (int i = 0; i < Count(); ++i)
        SetSelected(i, false);
}

int TitleList::SelectedCount() const {
    int count = 0;
    for (const Row& row : rows_)
        count += row.selected ? 1 : 0;
    return count;
}

std::vector<int> TitleList::SelectedIndexes() const {
    std::vector<int> indexes;
    for (int i = 0; i < Count(); ++i) {
        if (rows_[static_cast<size_t>(i)].selected)
            indexes.push_back(i);
    }
    return indexes;
}

void TitleList::SelectLastIfNoneSelected() {
    if (!rows_.empty() && SelectedCount() == 0)
        SetSelected(Count() - 1, true);
}

void TitleList::Remove() {
    const int count = SelectedCount();
    for (int n = 0; n < count; ++n) {
        // The count is taken once, but the index is looked up on every pass, because each erase
        // shifts the rows behind it down by one; the lowest selected row is always the next to go.
        const int index = SelectedIndexes().front();
        if (project_)
            project_->MovieRemoveAt(index);
        if (listener_)
            listener_->RowAboutToBeRemoved(index);
        const bool wasSelected = rows_[static_cast<size_t>(index)].selected;
        rows_.erase(rows_.begin() + index);
        if (listener_) {
            listener_->RowRemoved(index);
            if (wasSelected)
                listener_->SelectionChanged();
        }
        // The focus stays with its row; a removed focused row hands it to
        // the row that takes its place (or to the new last row).
        if (focused_ > index)
            FocusOn(focused_ - 1);
        else if (focused_ == index && focused_ >= Count())
            FocusOn(Count() - 1);
    }
    // After the last erase the focused row, if any, becomes selected, so the list keeps a
    // selection for the next edit; a list emptied by the loop ends with focus -1.
    if (focused_ >= 0)
        SetSelected(focused_, true);
}

void TitleList::RemoveAll() {
    SelectAll();
    Remove();
}

void TitleList::MoveTitle(int from, int to) {
    // Only `to` is checked: MoveUp and MoveDown pass a selected `from`, and their early returns
    // keep `to` in range for a block at either end.
    if (to < 0 || to >= Count())
        return;
    if (project_)
        project_->MovieMove(from, to);
    if (listener_)
        listener_->RowAboutToBeMoved(from, to);
    Row& source = rows_[static_cast<size_t>(from)];
    Row& target = rows_[static_cast<size_t>(to)];
    // Swapping field by field exchanges the two rows within the vector, selection flags included.
    std::swap(source.path, target.path);
    std::swap(source.durationText, target.durationText);
    std::swap(source.seconds, target.seconds);
    std::swap(source.selected, target.selected);
    if (listener_)
        listener_->RowMoved(from, to);
    // The moved row is selected at its new place; the one it passed is not.
    SetSelected(from, false);
    SetSelected(to, true);
    // Focus follows the moved row, so after a block move it rests on the last row moved.
    FocusOn(to);
}

void TitleList::MoveUp() {
    const std::vector<int> selected = SelectedIndexes();
    if (!selected.empty() && selected.front() == 0)
        return;
    // Top-down order lets each selected row swap with the unselected row above it: with rows 2 and
    // 3 selected, row 2 moves to 1, then row 3 moves to 2, and rows 1 and 2 end selected.
    for (int i = 0; i < Count(); ++i) {
        if (rows_[static_cast<size_t>(i)].selected)
            MoveTitle(i, i - 1);
    }
}

void TitleList::MoveDown() {
    const std::vector<int> selected = SelectedIndexes();
    if (!selected.empty() && selected.back() == Count() - 1)
        return;
    // Bottom-up for the same reason, so a block moving down never swaps two of its own rows.
    for (int i = Count() - 1; i >= 0; --i) {
        if (rows_[static_cast<size_t>(i)].selected)
            MoveTitle(i, i + 1);
    }
}

} // namespace morvane::converter
