/*
 * Keeps the preset items and the selected position. It calls the listener around each change in
 * the order a list model needs: about-to-reset, reset and selection for a replacement, and
 * about-to-append then appended for an addition.
 */
#include "converter/preset_list.h"

#include <utility>

namespace morvane::converter {

void PresetList::Clear() {
    // Goes through Assign so the listener hears the same reset sequence.
    Assign({}, -1);
}

void PresetList::Assign(std::vector<Item> items, int selected) {
    if (listener_)
        listener_->PresetsAboutToBeReset();
    items_ = std::move(items);
    // An out-of-range selection becomes -1. The selection signal is sent even when the index is
    // unchanged, because the items behind it were replaced.
    selected_ = selected >= 0 && selected < Count() ? selected : -1;
    if (listener_) {
        listener_->PresetsReset();
        listener_->PresetSelectionChanged(selected_);
    }
}

void PresetList::Append(std::string name, const TPreset& preset) {
    const int index = Count();
    if (listener_)
        listener_->PresetAboutToBeAppended(index);
    items_.push_back({std::move(name), preset});
    if (listener_)
        listener_->PresetAppended(index);
}

void PresetList::Select(int index) {
    const int selected = index >= 0 && index < Count() ? index : -1;
    // An unchanged index sends no signal. For example, Select(7) on a three-item list with nothing
    // selected maps to -1 and returns quietly.
    if (selected == selected_)
        return;
    selected_ = selected;
    if (listener_)
        listener_->PresetSelectionChanged(selected_);
}

const TPreset* PresetList::Selected() const {
    return selected_ >= 0 ? &items_[static_cast<size_t>(selected_)].preset : nullptr;
}

int PresetList::Find(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<size_t>(i)].name == name)
            return i;
    }
    return -1;
}

} // namespace morvane::converter
