/*
 * Exposes a TitleList as a two-column Qt table model and keeps a view's selection model and
 * current index in step with the list's selection and focus, in both directions. List notices
 * arrive through the listener and become Qt row signals, while user changes arrive as selection
 * model signals. The syncing_ flag stops each copy from echoing back as a change from the other
 * side.
 */
#include "converter/gui/title_list_model.h"

#include <QtCore/QItemSelection>

namespace morvane::converter::gui {

namespace {

// Holds FLAG set for the life of the scope.
class Syncing {
public:
    // The previous value is restored instead of false, so a nested guard does not end an outer one
    // early.
    explicit Syncing(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Syncing() { flag_ = previous_; }
    Syncing(const Syncing&) = delete;
    Syncing& operator=(const Syncing&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

TitleListModel::TitleListModel(TitleList& titles, QObject* parent)
    : QAbstractTableModel(parent), titles_(titles), columnTitles_{"Name:", "Duration:"} {
    titles_.SetListener(this);
}

TitleListModel::~TitleListModel() {
    titles_.SetListener(nullptr);
}

int TitleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : titles_.Count();
}

int TitleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TitleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= titles_.Count())
        return {};
    const TitleList::Row& row = titles_.At(index.row());
    if (role == Qt::DisplayRole)
        return QString::fromStdString(index.column() == kNameColumn ? row.path : row.durationText);
    if (role == Qt::ToolTipRole && index.column() == kNameColumn)
        return QString::fromStdString(row.path);
    return {};
}

QVariant TitleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnTitles_.size())
        return {};
    return columnTitles_[section];
}

Qt::ItemFlags TitleListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TitleListModel::SetColumnTitles(const QStringList& titles) {
    // Extra titles are ignored, and missing ones keep their current text.
    for (int i = 0; i < kColumnCount && i < titles.size(); ++i)
        columnTitles_[i] = titles[i];
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void TitleListModel::BindSelection(QItemSelectionModel* selection) {
    // All connections from the old selection model to this model are dropped before the new one is
    // bound.
    if (selection_)
        disconnect(selection_, nullptr, this, nullptr);
    selection_ = selection;
    if (!selection_)
        return;
    connect(selection_, &QItemSelectionModel::selectionChanged, this,
            [this] { TakeViewSelection(); });
    connect(selection_, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { TakeViewFocus(current); });
    ShowListSelection();
    ShowListFocus();
}

// Structural changes: the selection model adjusts itself to them; what it
// reports meanwhile is not the user's doing.
void TitleListModel::RowAboutToBeInserted(int row) {
    // Set before beginInsertRows because the selection model shifts its ranges during the change,
    // and those reports must not reach the list.
    syncing_ = true;
    beginInsertRows({}, row, row);
}

void TitleListModel::RowInserted(int) {
    endInsertRows();
    // Cleared before the selection is pushed again, since ShowListSelection does nothing while the
    // flag is set.
    syncing_ = false;
    ShowListSelection();
}

void TitleListModel::RowAboutToBeRemoved(int row) {
    syncing_ = true;
    beginRemoveRows({}, row, row);
}

void TitleListModel::RowRemoved(int) {
    endRemoveRows();
    syncing_ = false;
    ShowListSelection();
}

// Qt takes the destination in pre-move rows, as the row the moved one goes before: moving row 2 to
// 3 passes 4, and moving row 3 to 2 passes 2.
void TitleListModel::RowAboutToBeMoved(int from, int to) {
    syncing_ = true;
    // The row at FROM takes the place TO; the one there takes FROM.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
}

void TitleListModel::RowMoved(int, int) {
    endMoveRows();
    syncing_ = false;
    ShowListSelection();
}

void TitleListModel::SelectionChanged() {
    ShowListSelection();
}

void TitleListModel::FocusChanged(int) {
    ShowListFocus();
}

void TitleListModel::ShowListSelection() {
    if (!selection_ || syncing_)
        return;
    Syncing guard(syncing_);
    QItemSelection rows;
    for (int row : titles_.SelectedIndexes())
        rows.select(index(row, 0), index(row, kColumnCount - 1));
    // The guard makes the selectionChanged signal that this emits return early in
    // TakeViewSelection.
    selection_->select(rows, QItemSelectionModel::ClearAndSelect);
}

void TitleListModel::ShowListFocus() {
    const int row = titles_.FocusedIndex();
    if (selection_ && !syncing_) {
        Syncing guard(syncing_);
        selection_->setCurrentIndex(row >= 0 ? index(row, 0) : QModelIndex(),
                                    QItemSelectionModel::NoUpdate);
    }
    // Emitted even when no selection model is bound or a sync is under way.
    emit focusMoved(row);
}

void TitleListModel::TakeViewSelection() {
    if (!selection_ || syncing_)
        return;
    Syncing guard(syncing_);
    for (int row = 0; row < titles_.Count(); ++row)
        titles_.Select(row, selection_->isRowSelected(row));
}

void TitleListModel::TakeViewFocus(const QModelIndex& current) {
    if (syncing_)
        return;
    Syncing guard(syncing_);
    titles_.SetFocus(current.isValid() ? current.row() : -1);
}

} // namespace morvane::converter::gui
