// The list of presets the user chooses from, as loaded from the presets
// file: a name and a preset record per item, in file order, and the selected
// position (-1 when nothing is selected). The choice is remembered by
// position, so two presets with the same name are two items.
//
// A listener hears of every change, so a list model can signal exactly:
// the whole list replaced (before and after), an item appended (before and
// after), and the selection moved.
#pragma once

#include <string>
#include <vector>

#include "converter/preset.h"

namespace morvane::converter {

class PresetListListener {
public:
    virtual void PresetsAboutToBeReset() {}
    virtual void PresetsReset() {}
    virtual void PresetAboutToBeAppended(int /*index*/) {}
    virtual void PresetAppended(int /*index*/) {}
    // `index` is -1 when nothing is selected any more.
    virtual void PresetSelectionChanged(int /*index*/) {}

protected:
    ~PresetListListener() = default;
};

class PresetList {
public:
    struct Item {
        std::string name;
        TPreset preset;
    };

    // The listener (nullptr: none); it must outlive its use here.
    void SetListener(PresetListListener* listener) { listener_ = listener; }

    // Drops every item and the selection.
    void Clear();
    // Replaces every item and selects `selected` (nothing when outside).
    void Assign(std::vector<Item> items, int selected);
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
    PresetListListener* listener_ = nullptr;
};

} // namespace morvane::converter
