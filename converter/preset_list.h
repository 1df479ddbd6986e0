// The list of presets the user chooses from, as loaded from the presets
// file: a name and a preset record per item, in file order, and the selected
// position (-1 when nothing is selected). The choice is remembered by
// position, so two presets with the same name are two items.
#pragma once

#include <string>
#include <vector>

#include "converter/preset.h"

namespace morvane::converter {

class PresetList {
public:
    struct Item {
        std::string name;
        TPreset preset;
    };

    // Drops every item and the selection.
    void Clear();
    void Append(std::string name, const TPreset& preset);

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const Item& At(int index) const { return items_.at(static_cast<size_t>(index)); }

    // -1 when nothing is selected.
    int SelectedIndex() const { return selected_; }
    // Selects `index`, or nothing when it is outside the list.
    void Select(int index);
    // The selected preset, or nullptr.
    const TPreset* Selected() const;

    // The first item with exactly this name, or -1.
    int Find(const std::string& name) const;

private:
    std::vector<Item> items_;
    int selected_ = -1;
};

} // namespace morvane::converter
