#include "converter/title_list.h"

#include <utility>

#include "converter/duration_text.h"

namespace morvane::converter {

void TitleList::AppendRow(const std::string& path, int64_t seconds) {
    rows_.push_back({path, FormatDuration(seconds), seconds, false});
}

void TitleList::Select(int index, bool selected) {
    if (index >= 0 && index < Count())
        rows_[static_cast<size_t>(index)].selected = selected;
}

void TitleList::SetFocus(int index) {
    focused_ = index >= 0 && index < Count() ? index : -1;
}

void TitleList::SelectAll() {
    for (Row& row : rows_)
        row.selected = true;
}

void TitleList::ClearSelection() {
    for (Row& row : rows_)
        row.selected = false;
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
        rows_.back().selected = true;
}

void TitleList::Remove() {
    const int count = SelectedCount();
    for (int n = 0; n < count; ++n) {
        const int index = SelectedIndexes().front();
        if (project_)
            project_->MovieRemoveAt(index);
        rows_.erase(rows_.begin() + index);
        // The focus stays with its row; a removed focused row hands it to
        // the row that takes its place (or to the new last row).
        if (focused_ > index)
            --focused_;
        else if (focused_ == index && focused_ >= Count())
            focused_ = Count() - 1;
    }
    if (focused_ >= 0)
        rows_[static_cast<size_t>(focused_)].selected = true;
}

void TitleList::RemoveAll() {
    SelectAll();
    Remove();
}

void TitleList::MoveTitle(int from, int to) {
    if (to < 0 || to >= Count())
        return;
    if (project_)
        project_->MovieMove(from, to);
    Row& source = rows_[static_cast<size_t>(from)];
    Row& target = rows_[static_cast<size_t>(to)];
    std::swap(source.path, target.path);
    std::swap(source.durationText, target.durationText);
    std::swap(source.seconds, target.seconds);
    source.selected = false;
    target.selected = true;
    focused_ = to;
}

void TitleList::MoveUp() {
    const std::vector<int> selected = SelectedIndexes();
    if (!selected.empty() && selected.front() == 0)
        return;
    for (int i = 0; i < Count(); ++i) {
        if (rows_[static_cast<size_t>(i)].selected)
            MoveTitle(i, i - 1);
    }
}

void TitleList::MoveDown() {
    const std::vector<int> selected = SelectedIndexes();
    if (!selected.empty() && selected.back() == Count() - 1)
        return;
    for (int i = Count() - 1; i >= 0; --i) {
        if (rows_[static_cast<size_t>(i)].selected)
            MoveTitle(i, i + 1);
    }
}

} // namespace morvane::converter
