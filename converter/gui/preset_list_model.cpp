/*
 * Presents a PresetList as a flat Qt list model of preset names and turns the list's change
 * notices into Qt model signals. The model registers itself as the list's listener when built and
 * unregisters when destroyed, so the list must outlive it. Each about-to notice opens a reset or
 * insertion, and the matching completion notice closes it.
 */
#include "converter/gui/preset_list_model.h"

namespace morvane::converter::gui {

PresetListModel::PresetListModel(PresetList& presets, QObject* parent)
    : QAbstractListModel(parent), presets_(presets) {
    presets_.SetListener(this);
}

PresetListModel::~PresetListModel() {
    presets_.SetListener(nullptr);
}

int PresetListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : presets_.Count();
}

QVariant PresetListModel::data(const QModelIndex& index, int role) const {
    // Only display text is served, and rows past the list's count give an empty value.
    if (!index.isValid() || index.row() >= presets_.Count() || role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(presets_.At(index.row()).name);
}

void PresetListModel::PresetsAboutToBeReset() {
    beginResetModel();
}

void PresetListModel::PresetsReset() {
    endResetModel();
}

void PresetListModel::PresetAboutToBeAppended(int index) {
    beginInsertRows({}, index, index);
}

void PresetListModel::PresetAppended(int) {
    endInsertRows();
}

void PresetListModel::PresetSelectionChanged(int index) {
    emit selectionMoved(index);
}

} // namespace morvane::converter::gui
