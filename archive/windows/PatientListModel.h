#pragma once
// The rows of the patient list as the grid shows them: FAMILY, FIRSTNAME, SEX, BIRTHDAY. Rows are
// read from the archive in blocks when the grid first needs them, so only what was looked at is
// held. Without a search text the number of rows is known at once and any place can be shown (the
// blocks around it are read); with one the list grows at its end as the grid scrolls down.
#include <QAbstractTableModel>
#include <QFont>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "archive/ArchiveStore.h"

namespace lv {

class PatientListModel : public QAbstractTableModel {
public:
    // block: rows read by one statement; kept: rows held at most (blocks far from the row asked
    // for go first).
    explicit PatientListModel(QObject* parent = nullptr, int block = 100, int kept = 10000);
    ~PatientListModel() override;

    // A new list; false when the database failed (the list is then empty). The first block is read.
    bool run(const QString& dataSource, const QString& typed, bool ordered);
    // The list read again after the row at index was deleted: the rows that now stand around that
    // place are read first, so the grid stays where it was.
    bool runAfterDeleting(const QString& dataSource, const QString& typed, bool ordered, int index,
                          const PatientListRow& gone);
    // Empties the list and lets its connection go.
    void close();

    // The row at i (read when it was not yet); an empty row outside the list or when reading failed.
    PatientListRow row(int i) const;
    // A list that grows: everything up to its end is read.
    void fetchAll();
    bool grows() const { return !reader_ || !reader_->counted(); }
    // Rows read and held now.
    int rowsHeld() const { return grows() ? int(rows_.size()) : kept_; }

    void setTitleFont(const QFont& bold) { titleFont_ = bold; }
    // A block could not be read; called once a list, after the grid has drawn.
    std::function<void()> onReadFailure;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void clear();
    const PatientListRow* cached(int i) const;
    void load(int i) const;
    void keep(int start, std::vector<PatientListRow> rows, int wanted) const;
    void failed() const;
    bool append();

    const int block_, keptMax_;
    std::unique_ptr<PatientListReader> reader_;
    int count_ = 0;  // a counted list
    // A counted list: blocks by their first row, never overlapping.
    mutable std::map<int, std::vector<PatientListRow>> blocks_;
    mutable int kept_ = 0;
    // A list that grows.
    std::vector<PatientListRow> rows_;
    bool exhausted_ = true;
    mutable bool failureShown_ = false;
    QFont titleFont_;
};

}  // namespace lv
