// The presets as the presets combo shows them: one item per preset, by name,
// in the file's order. The model follows the list's listener; the selected
// position is the list's, and selectionMoved tells the combo.
#pragma once

#include <QtCore/QAbstractListModel>

#include "converter/preset_list.h"

namespace morvane::converter::gui {

class PresetListModel : public QAbstractListModel, private PresetListListener {
    Q_OBJECT
public:
    explicit PresetListModel(PresetList& presets, QObject* parent = nullptr);
    ~PresetListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // -1 when nothing is selected.
    void selectionMoved(int index);

private:
    void PresetsAboutToBeReset() override;
    void PresetsReset() override;
    void PresetAboutToBeAppended(int index) override;
    void PresetAppended(int index) override;
    void PresetSelectionChanged(int index) override;

    PresetList& presets_;
};

} // namespace morvane::converter::gui
