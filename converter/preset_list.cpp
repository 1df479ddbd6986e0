#include "converter/preset_list.h"

namespace morvane::converter {

void PresetList::Clear() {
    items_.clear();
    selected_ = -1;
}

void PresetList::Append(std::string name, const TPreset& preset) {
    items_.push_back({std::move(name), preset});
}

void PresetList::Select(int index) {
    selected_ = index >= 0 && index < Count() ? index : -1;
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
