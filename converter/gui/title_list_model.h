// The title list as the list view shows it: two columns (the file's path and
// its duration), one row per title, in the list's order. The model follows
// the list's listener, so the view hears exactly what changed: a row
// inserted, removed or moved one place. The selection and the focused row
// live in the list; BindSelection keeps a view's selection model and
// current row in step with them both ways.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include "converter/title_list.h"

namespace morvane::converter::gui {

class TitleListModel : public QAbstractTableModel, private TitleListListener {
    Q_OBJECT
public:
    enum Column { kNameColumn = 0, kDurationColumn = 1, kColumnCount = 2 };

    explicit TitleListModel(TitleList& titles, QObject* parent = nullptr);
    ~TitleListModel() override;

    TitleList& Titles() const { return titles_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The column titles ("Name:", "Duration:"), as the translation gives them.
    void SetColumnTitles(const QStringList& titles);

    // Mirrors the list's selection and focused row on SELECTION (a view's
    // selection model over this model) and the user's changes there on the
    // list.
    void BindSelection(QItemSelectionModel* selection);

signals:
    // The focused row changed (-1: none); a view scrolls it into view.
    void focusMoved(int row);

private:
    void RowAboutToBeInserted(int row) override;
    void RowInserted(int row) override;
    void RowAboutToBeRemoved(int row) override;
    void RowRemoved(int row) override;
    void RowAboutToBeMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    void SelectionChanged() override;
    void FocusChanged(int row) override;

    void ShowListSelection();
    void ShowListFocus();
    void TakeViewSelection();
    void TakeViewFocus(const QModelIndex& current);

    TitleList& titles_;
    QStringList columnTitles_;
    QPointer<QItemSelectionModel> selection_;
    bool syncing_ = false; // one side is being brought in step with the other
};

} // namespace morvane::converter::gui
