/*
 * Feeds the patient grid from a reader in one of two ways. When the reader knows the number of
 * rows, blocks_ holds separate runs of rows: load fills the gap around a row asked for, and keep
 * drops the farthest runs once too many are held. Otherwise rows_ grows at its end, one block per
 * append. Both kinds start in runAfterDeleting, and close goes back to an empty list. Reads happen
 * inside const calls such as data, so the block store is mutable.
 */
#include "archive/windows/PatientListModel.h"

#include <QMetaObject>
#include <algorithm>

namespace lv {

namespace {

const QString kTitles[4] = {QStringLiteral("ФАМИЛИЯ"), QStringLiteral("ИМЯ"), QStringLiteral("ПОЛ"),
                            QStringLiteral("ГОД РОЖДЕНИЯ")};

}  // namespace

// With a block of 100 and kept 50 the limit is still 200, so the blocks on both sides of a place
// fit together.
PatientListModel::PatientListModel(QObject* parent, int block, int kept)
    : QAbstractTableModel(parent), block_(std::max(1, block)), keptMax_(std::max(kept, 2 * block)) {}
PatientListModel::~PatientListModel() = default;

int PatientListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return grows() ? int(rows_.size()) : count_;
}

int PatientListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant PatientListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    const PatientListRow r = row(index.row());
    switch (index.column()) {
    case 0: return archiveCellText(r.family);
    case 1: return archiveCellText(r.firstName);
    case 2: return archiveCellText(r.sex);
    case 3: return archiveCellText(r.birthday);
    }
    return {};
}

QVariant PatientListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 4) return {};
    switch (role) {
    case Qt::DisplayRole: return kTitles[section];
    // The last title plain and to the left, as the window was drawn.
    case Qt::FontRole: return section < 3 ? QVariant(titleFont_) : QVariant();
    case Qt::TextAlignmentRole:
        return section < 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

// Without a reader grows() is true, so the row count then comes from the emptied rows_ and is 0.
void PatientListModel::close() {
    clear();
    reader_.reset();
}

void PatientListModel::clear() {
    beginResetModel();
    blocks_.clear();
    kept_ = 0;
    count_ = 0;
    rows_.clear();
    // Keeps canFetchMore false until a statement has been started.
    exhausted_ = true;
    endResetModel();
}

bool PatientListModel::run(const QString& dataSource, const QString& typed, bool ordered) {
    return runAfterDeleting(dataSource, typed, ordered, -1, {});
}

bool PatientListModel::runAfterDeleting(const QString& dataSource, const QString& typed, bool ordered, int index,
                                        const PatientListRow& gone) {
    clear();
    // The connection stays from one run to the next while the list is open.
    if (!reader_ || reader_->dataSource() != dataSource) reader_ = std::make_unique<PatientListReader>(dataSource);
    if (!reader_->start(typed, ordered)) {
        close();
        return false;
    }
    beginResetModel();
    count_ = reader_->counted() ? reader_->count() : 0;
    exhausted_ = reader_->counted();
    failureShown_ = false;
    endResetModel();

    // A failure of the first reads is the caller's to report.
    failureShown_ = true;
    bool ok = true;
    if (!grows()) {
        if (index >= 0 && index < count_) {
            std::optional<std::vector<PatientListRow>> before, after;
            if (index > 0) ok = ok && (before = reader_->before(gone, std::min(block_, index))).has_value();
            ok = ok && (after = reader_->after(gone, std::min(block_, count_ - index))).has_value();
            if (ok) {
                const int n = int(before->size());
                if (n > 0) keep(index - n, std::move(*before), n);
                keep(index, std::move(*after), std::min(block_, count_ - index));
            }
        } else if (count_ > 0) {
            load(0);
            // load returns nothing and holds a failed block as empty rows, so a null lorvanenam in
            // row 0 is the sign of failure.
            ok = cached(0) && !cached(0)->lorvanenam.isNull();
        }
    } else {
        ok = append();
        while (ok && index >= int(rows_.size()) && canFetchMore({})) ok = append();
    }
    // From here on a failed read is reported through onReadFailure.
    failureShown_ = false;
    if (!ok) close();
    return ok;
}

const PatientListRow* PatientListModel::cached(int i) const {
    // Blocks never overlap, so only the last one starting at or before i can hold it. With 100
    // rows held from 0, i = 150 finds that block but lies past its end.
    auto it = blocks_.upper_bound(i);
    if (it == blocks_.begin()) return nullptr;
    --it;
    const int at = i - it->first;
    return at < int(it->second.size()) ? &it->second[size_t(at)] : nullptr;
}

PatientListRow PatientListModel::row(int i) const {
    if (i < 0 || i >= rowCount()) return {};
    if (grows()) return rows_[size_t(i)];
    if (!cached(i)) load(i);
    const PatientListRow* r = cached(i);
    return r ? *r : PatientListRow{};
}

// With blocks of 100, 1000 rows counted and 0 to 99 held, row 150 reads 100 to 199 onward from row
// 99, row 950 reads the last 100, and row 550 reads 500 to 599 by place. Each range stays inside
// the gap, which keeps the blocks from overlapping.
void PatientListModel::load(int i) const {
    if (!reader_) return;
    // The gap around i: [prevEnd, nextStart).
    auto next = blocks_.upper_bound(i);
    auto prev = next == blocks_.begin() ? blocks_.end() : std::prev(next);
    const int prevEnd = prev == blocks_.end() ? 0 : prev->first + int(prev->second.size());
    const int nextStart = next == blocks_.end() ? count_ : next->first;
    std::optional<std::vector<PatientListRow>> rows;
    int start = 0, n = 0;
    if (i - prevEnd < block_) {
        // Just after what is held (or the start): read on from its last row.
        start = prevEnd;
        n = std::min(block_, nextStart - start);
        rows = prev == blocks_.end() ? reader_->first(n) : reader_->after(prev->second.back(), n);
    } else if (nextStart - i <= block_) {
        // Just before what is held (or the end): read back from its first row.
        start = std::max(prevEnd, nextStart - block_);
        n = nextStart - start;
        rows = next == blocks_.end() ? reader_->last(n) : reader_->before(next->second.front(), n);
    } else {
        // Far from anything held: by place.
        start = i - i % block_;
        n = std::min(block_, nextStart - start);
        rows = reader_->at(start, n);
    }
    if (!rows) {
        failed();
        rows.emplace();
    }
    keep(start, std::move(*rows), n);
}

void PatientListModel::keep(int start, std::vector<PatientListRow> rows, int wanted) const {
    if (wanted <= 0) return;
    // Rows gone since the list was counted leave empty rows, so they are not read again and again.
    rows.resize(size_t(wanted));
    kept_ += wanted;
    blocks_[start] = std::move(rows);
    // The block just stored is at distance 0, so it outlasts the others and row() finds it after
    // load. With a limit of 200 and blocks at 0 and 100, storing one at 900 drops the block at 0.
    while (kept_ > keptMax_ && blocks_.size() > 1) {
        auto far = std::max_element(blocks_.begin(), blocks_.end(), [start](const auto& a, const auto& b) {
            return std::abs(a.first - start) < std::abs(b.first - start);
        });
        kept_ -= int(far->second.size());
        blocks_.erase(far);
    }
}

void PatientListModel::failed() const {
    if (failureShown_) return;
    failureShown_ = true;
    // Not from inside the grid's drawing.
    QMetaObject::invokeMethod(const_cast<PatientListModel*>(this), [this] {
        if (onReadFailure) onReadFailure();
    }, Qt::QueuedConnection);
}

bool PatientListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && grows() && reader_ && !exhausted_;
}

void PatientListModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) append();
}

bool PatientListModel::append() {
    auto more = rows_.empty() ? reader_->first(block_) : reader_->after(rows_.back(), block_);
    if (!more) {
        // A failed read also ends the growth, so neither the grid nor fetchAll keeps asking.
        exhausted_ = true;
        failed();
        return false;
    }
    // A short block marks the end. When the total is an exact multiple of the block, one more read
    // comes back empty and marks it.
    if (int(more->size()) < block_) exhausted_ = true;
    // An empty insert would announce a last row before its first.
    if (more->empty()) return true;
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + more->size()) - 1);
    std::move(more->begin(), more->end(), std::back_inserter(rows_));
    endInsertRows();
    return true;
}

void PatientListModel::fetchAll() {
    while (canFetchMore({})) append();
}

}  // namespace lv
