/*
 * Reads patients and their stored examinations from the archive database, decodes an examination
 * and deletes rows. The patient list is split into runs, each with its own condition and order;
 * start() builds them, and the block reads then page through them from a row or an offset, so they
 * yield nothing before start() has succeeded. A surname search is decided in two stages: SQL
 * patterns narrow the candidates, then the case-folded pattern is checked in memory. A list read
 * that fails at the database gives nullopt, while an empty vector means that no rows were found.
 */
#include "archive/ArchiveStore.h"

#include "archive/ArchiveSave.h"
#include "archive/ResultText.h"
#include "platform/Db.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace lv {

QString archiveCellText(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

int32_t archiveCellInt(const QVariant& v) {
    // Text that is not a whole number also gives 0, so a caller cannot tell NULL, "12a" and a
    // stored 0 apart; test the variant itself where that matters.
    return v.isValid() && !v.isNull() ? static_cast<int32_t>(v.toString().trimmed().toLongLong()) : 0;
}

ArchivePatientRow archivePatientRow(const PatientListRow& r) {
    return ArchivePatientRow{r.family, r.firstName, r.lastName, r.birthday, r.sex, r.numberCart};
}

ChosenPatient chosenPatient(const PatientListRow& r) {
    ChosenPatient c;
    c.id = archiveCellInt(r.lorvanenam);
    c.surname = archiveCellText(r.family);
    c.firstName = archiveCellText(r.firstName);
    c.patronymic = archiveCellText(r.lastName);
    c.sex = archiveCellText(r.sex);
    c.cardNumber = archiveCellText(r.numberCart);
    c.birthYear = archiveCellInt(r.birthday);
    return c;
}

// The key c.id is not carried over, so the patient's row cannot be found again from p alone.
void copyChosenPatient(const ChosenPatient& c, PatientRecord& p) {
    p.firstName = c.firstName;
    p.surname = c.surname;
    p.patronymic = c.patronymic;
    p.birthYear = c.birthYear;
    p.sex = c.sex;
    p.cardNumber = c.cardNumber;
}

// ---------------------------------------------------------------- surname search

namespace {

// Works on code points, not UTF-16 units, and folds each one to exactly one other, so the length
// in characters is kept and "_" still stands for one letter.
std::u32string foldedCodePoints(const QString& s) {
    std::u32string out;
    out.reserve(size_t(s.size()));
    for (char32_t c : s.toUcs4()) out.push_back(QChar::toCaseFolded(c));
    return out;
}

// "%" any run, "_" one character; backtracks only to the last "%".
bool likeMatches(const std::u32string& s, const std::u32string& p) {
    // star is the place of the last "%" in p, and mark is where in s the text after that "%" is
    // currently tried. With s "aab" and p "%ab", the first try fails at the second "a"; mark moves
    // from 0 to 1 and "ab" then matches to the end.
    size_t i = 0, j = 0, star = std::u32string::npos, mark = 0;
    while (i < s.size()) {
        // A "%" in the pattern is kept out of the literal comparison, even when the surname has a
        // "%" at this place; otherwise it would use up one character and stop being a wildcard.
        if (j < p.size() && (p[j] == U'_' || (p[j] != U'%' && p[j] == s[i]))) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == U'%') {
            star = j++;
            mark = i;
        } else if (star != std::u32string::npos) {
            // Lets the last "%" swallow one character more and retries the rest of the pattern
            // from there.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == U'%') ++j;
    // The surname is used up here, so the pattern matches only if nothing but "%" was left of it.
    return j == p.size();
}

// Every code point with the same case folding as c, c among them.
std::vector<char32_t> caseVariants(char32_t c) {
    // Built once, on the first call, by folding every code point except the surrogates. A list
    // holds only the characters that change when folded; the folded form itself is added below, so
    // it never appears twice.
    static const std::unordered_map<char32_t, std::vector<char32_t>> classes = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> m;
        for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            const char32_t f = QChar::toCaseFolded(cp);
            if (f != cp) m[f].push_back(cp);
        }
        return m;
    }();
    const char32_t f = QChar::toCaseFolded(c);
    // For "K" this gives "k", then "K" and the Kelvin sign, which folds to "k" as well. A digit
    // gives only itself.
    std::vector<char32_t> v{f};
    if (auto it = classes.find(f); it != classes.end()) v.insert(v.end(), it->second.begin(), it->second.end());
    return v;
}

// What the database is asked for a search, so that it returns few more rows than the search
// keeps, whatever the engine's own notion of letter case: LIKE patterns (escape "!") that together
// match at least every surname the search matches. `likes` gives the leading letters in each of
// their cases while the patterns stay few, each with its literal text before the first wildcard
// (`prefixes`); every later letter has a group of its own, its cases with the other letters as
// "_", and a surname must match one pattern of each group as well.
struct Narrowing {
    QStringList likes, prefixes;
    QList<QStringList> groups;
};

Narrowing surnameNarrowing(const QString& typed) {
    // With letters of two cases each, the first four are written out (2*2*2*2 = 16) and a fifth
    // would make 32, so it goes to a group instead.
    constexpr size_t kMaxPatterns = 16;
    constexpr qsizetype kMaxGroups = 32;  // the search itself checks any letter beyond
    struct Token {
        char32_t c;
        bool wildcard;
        std::vector<char32_t> cases;  // a letter: its cases; otherwise empty
    };
    std::vector<Token> tokens;
    for (char32_t c : typed.toUcs4()) {
        const bool wildcard = c == U'%' || c == U'_';
        std::vector<char32_t> cases = wildcard ? std::vector<char32_t>{} : caseVariants(c);
        // A character with a single case is its own folding, so it can stand in the patterns as
        // typed. It takes no place among the letters and does not end the literal prefix.
        if (cases.size() == 1) cases.clear();
        tokens.push_back({c, wildcard, std::move(cases)});
    }
    // A pattern: the letter at `at` as `as`, the letters before `expanded` as chosen in `pick`,
    // every other letter "_".
    auto render = [&](size_t expanded, const std::vector<char32_t>& pick, size_t at, char32_t as, QString* prefix) {
        // letter counts only the tokens that have cases, which makes it the index into pick. For
        // "abcde" with four letters expanded, a leading pattern is "abcd_%" with the prefix
        // "abcd", and the group of the last letter is "____e%" and "____E%".
        QString like;
        bool open = true;
        size_t letter = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            char32_t c = t.c;
            bool wildcard = t.wildcard;
            if (!t.cases.empty()) {
                if (i == at) c = as;
                else if (letter < expanded) c = pick[letter];
                else wildcard = true, c = U'_';
                ++letter;
            }
            const QString text = QString::fromUcs4(&c, 1);
            // Typed "%" and "_" stay wildcards; only the escape character has to be doubled. The
            // prefix takes the plain text, because it is compared with >= and <, where nothing is
            // escaped.
            like += wildcard ? text : c == U'!' ? QStringLiteral("!!") : text;
            if (wildcard) open = false;
            if (open && prefix) *prefix += text;
        }
        return like + QLatin1Char('%');
    };
    std::vector<size_t> letters;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (!tokens[i].cases.empty()) letters.push_back(i);
    // Stops at the first letter that would exceed the limit, so the expanded letters are always
    // the leading ones. With no letters at all product stays 1, and "12" still gets its one
    // pattern "12%".
    size_t expanded = 0, product = 1;
    while (expanded < letters.size() && product * tokens[letters[expanded]].cases.size() <= kMaxPatterns)
        product *= tokens[letters[expanded++]].cases.size();

    Narrowing n;
    std::vector<char32_t> pick(expanded);
    for (size_t k = 0; k < product; ++k) {
        // Reads k as a number whose digits choose the case of each letter, the last letter
        // changing fastest. For "ab" the four values of k give "ab%", "aB%", "Ab%" and "AB%".
        size_t rest = k;
        for (size_t l = expanded; l-- > 0;) {
            const auto& cases = tokens[letters[l]].cases;
            pick[l] = cases[rest % cases.size()];
            rest /= cases.size();
        }
        QString prefix;
        // tokens.size() is the index of no token, so no letter is singled out here: each comes
        // from pick or becomes "_".
        n.likes << render(expanded, pick, tokens.size(), 0, &prefix);
        n.prefixes << prefix;
    }
    // Dropping the letters beyond the limit only lets more candidates through. A pattern here may
    // be too wide but never too narrow, since a row the database leaves out cannot be recovered
    // later.
    for (size_t l = expanded; l < letters.size() && n.groups.size() < kMaxGroups; ++l) {
        QStringList group;
        for (char32_t c : tokens[letters[l]].cases) group << render(0, {}, letters[l], c, nullptr);
        n.groups << group;
    }
    return n;
}

// The first text after every text that begins with prefix, in code point order; empty when there
// is none.
QString prefixEnd(const QString& prefix) {
    std::u32string cps;
    for (char32_t c : prefix.toUcs4()) cps.push_back(c);
    // Raises the last code point by one: "ab" gives "ac". If it is already the highest there is,
    // it is dropped and the one before it is raised; if none is left, the range has no upper end.
    while (!cps.empty()) {
        char32_t& last = cps.back();
        if (last < 0x10FFFF) {
            // The surrogates between these two values are not characters and cannot stand in a
            // text on their own, so the step jumps over them.
            last = last == 0xD7FF ? 0xE000 : last + 1;
            return QString::fromUcs4(cps.data(), qsizetype(cps.size()));
        }
        cps.pop_back();
    }
    return QString();
}

}  // namespace

SurnamePattern surnamePattern(const QString& typed) {
    SurnamePattern p{foldedCodePoints(typed)};
    // The added "%" turns the typed text into a search for beginnings: "Iv" becomes "iv%".
    // Wildcards typed by the operator keep their meaning.
    p.folded.push_back(U'%');
    return p;
}

// Takes a prepared pattern, so that a search over many rows folds the typed text once and not for
// each row.
bool surnameMatches(const QString& surname, const SurnamePattern& pattern) {
    return likeMatches(foldedCodePoints(surname), pattern.folded);
}

bool surnameMatches(const QString& surname, const QString& typed) {
    return surnameMatches(surname, surnamePattern(typed));
}

// ---------------------------------------------------------------- patients

// A run of the list read in one order: rows not marked deleted that meet the condition, by
// (FAMILY, LORVANENAM) or by LORVANENAM. A list is one or more runs one after another.
struct PatientListReader::Segment {
    // An extra condition, empty when the run holds all rows. values must follow the order of the
    // "?" marks in it, because query() appends its own values after them.
    QString where;
    QVariantList values;
    bool byFamily = false;
    // Taken when the list was started and not updated afterwards; it stays 0 for a search.
    int count = 0;
};

PatientListReader::PatientListReader(QString dataSource) : dataSource_(std::move(dataSource)) {}
PatientListReader::~PatientListReader() = default;

void PatientListReader::close() {
    // With the runs gone, the block reads return nullopt until start() succeeds again; start()
    // then makes a new connection.
    db_.reset();
    segments_.clear();
    counted_ = searching_ = false;
}

int PatientListReader::count() const {
    int n = 0;
    for (const Segment& s : segments_) n += s.count;
    return n;
}

// Runs read on the kept connection; a link that went away while the list stood open is made
// again once.
template <class Read>
bool PatientListReader::withLink(Read read) {
    // The missing-file setting has to be in place before the first open.
    if (!db_) {
        db_ = std::make_unique<plat::Db>(dataSource_);
        db_->setMissingFileFails(true);
    }
    // Any failure of read leads to the second attempt, not only a lost link. read may therefore
    // run twice and must start from scratch each time, handing over its result only on success.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) db_->close();
        if (db_->open() && read()) return true;
    }
    return false;
}

bool PatientListReader::start(const QString& typed, bool ordered) {
    // The old list is dropped before anything can fail, so a failed start leaves no runs that
    // belong to an earlier search.
    segments_.clear();
    counted_ = searching_ = false;
    // The empty read only opens the link. It reports an unreachable archive at once and makes sure
    // that db_ exists before its engine is asked for below.
    if (!withLink([] { return true; })) return false;
    if (!typed.isEmpty()) {
        // A NULL surname matches no LIKE pattern, not even "%".
        searching_ = true;
        pattern_ = surnamePattern(typed);
        const Narrowing n = surnameNarrowing(typed);
        Segment s;
        QStringList likes;
        QVariantList likeValues;
        for (const QString& p : n.likes) {
            likes << QStringLiteral("FAMILY like ? escape '!'");
            likeValues << p;
        }
        // NULL rows have to be kept out here: the check in memory sees NULL as an empty text,
        // which a typed "%" would match.
        s.where = QStringLiteral("FAMILY is not null");
        // Text that begins with a wildcard has empty prefixes; their range would span every
        // surname and narrow nothing, so it is left out.
        if (db_->engine() == plat::DbEngine::Sqlite && !n.prefixes.contains(QString())) {
            // SQLite's LIKE uses no index here; the ranges of the literal prefixes do (text compares
            // by code point there).
            QStringList ranges;
            // For "ab" the ranges are "ab" to "ac", "aB" to "aC", "Ab" to "Ac" and "AB" to "AC",
            // the upper ends excluded.
            for (const QString& p : n.prefixes) {
                const QString end = prefixEnd(p);
                ranges << (end.isEmpty() ? QStringLiteral("select LORVANENAM from LorvaneName where FAMILY >= ?")
                                         : QStringLiteral("select LORVANENAM from LorvaneName where FAMILY >= ? and FAMILY < ?"));
                s.values << p;
                if (!end.isEmpty()) s.values << end;
            }
            s.where += QStringLiteral(" and LORVANENAM in (") + ranges.join(QStringLiteral(" union all ")) + QLatin1Char(')');
        }
        s.where += QStringLiteral(" and (") + likes.join(QStringLiteral(" or ")) + QLatin1Char(')');
        // Kept aside until now because the range values come first in the statement. The order is
        // ranges, leading patterns, groups, just as their "?" marks appear.
        s.values += likeValues;
        for (const QStringList& group : n.groups) {
            QStringList any;
            for (const QString& p : group) {
                any << QStringLiteral("FAMILY like ? escape '!'");
                s.values << p;
            }
            s.where += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
        }
        // A search is one run in key order, so forwards() can continue from the key of the last
        // candidate.
        segments_.push_back(std::move(s));
        return true;
    }
    int all = 0, named = 0;
    if (!withLink([&] {
            plat::DbQuery q(*db_);
            // count(FAMILY) skips NULL, so one statement gives both sizes from the same state of
            // the table: with 10 patients, 7 of them with a surname, the runs hold 3 and 7.
            if (!q.exec(QStringLiteral("select count(*) as N, count(FAMILY) as F from LorvaneName where ISDELETED=false"),
                        {}) ||
                !q.next())
                return false;
            all = int(q.integer(QStringLiteral("N")));
            named = int(q.integer(QStringLiteral("F")));
            return true;
        }))
        return false;
    counted_ = true;
    if (ordered) {
        // Patients without a surname first, as SQLite sorts NULL; both runs follow an index.
        segments_.push_back({QStringLiteral("FAMILY is null"), {}, false, all - named});
        // segmentOf() relies on this order: run 0 without surnames, run 1 with them.
        segments_.push_back({QStringLiteral("FAMILY is not null"), {}, true, named});
    } else {
        segments_.push_back({QString(), {}, false, all});
    }
    return true;
}

size_t PatientListReader::segmentOf(const PatientListRow& row) const {
    // Only the list ordered by surname has two runs. An empty surname that is not NULL belongs to
    // the second one.
    return segments_.size() == 2 && !row.family.isNull() ? 1 : 0;
}

bool PatientListReader::query(const Segment& seg, const PatientListRow* from, bool backwards, int limit, int offset,
                              std::vector<PatientListRow>& out) {
    QString sql = QStringLiteral("select LORVANENAM, FAMILY, FIRSTNAME, LASTNAME, SEX, BIRTHDAY, NUMBERCART "
                                 "from LorvaneName where ISDELETED=false");
    QVariantList values;
    if (!seg.where.isEmpty()) {
        sql += QStringLiteral(" and ") + seg.where;
        values = seg.values;
    }
    const QString cmp = backwards ? QStringLiteral("<") : QStringLiteral(">");
    // The key decides between patients of the same surname. After ("Ivanov", 7) come ("Ivanov", 9)
    // and ("Petrov", 2); comparing the surname alone would skip the namesake at a block boundary.
    // A comparison with NULL is never true, which is why rows without a surname have a run of
    // their own.
    if (from && seg.byFamily) {
        sql += QStringLiteral(" and (FAMILY, LORVANENAM) %1 (?, ?)").arg(cmp);
        values << archiveCellText(from->family) << archiveCellInt(from->lorvanenam);
    } else if (from) {
        sql += QStringLiteral(" and LORVANENAM %1 ?").arg(cmp);
        values << archiveCellInt(from->lorvanenam);
    }
    // Both columns have to turn round together. Reading down from the bound makes the limit keep
    // the rows nearest to it; they are put back in list order after the read.
    const QString dir = backwards ? QStringLiteral(" desc") : QString();
    sql += seg.byFamily ? QStringLiteral(" order by FAMILY%1, LORVANENAM%1").arg(dir)
                        : QStringLiteral(" order by LORVANENAM%1").arg(dir);
    sql += QStringLiteral(" limit %1").arg(limit);
    if (offset > 0) sql += QStringLiteral(" offset %1").arg(offset);

    return withLink([&] {
        plat::DbQuery q(*db_);
        if (!q.exec(sql, values)) return false;
        // Filled locally and handed over at the end, so rows from a broken first attempt do not
        // mix with those of the second.
        std::vector<PatientListRow> rows;
        while (q.next())
            rows.push_back({q.value("LORVANENAM"), q.value("FAMILY"), q.value("FIRSTNAME"), q.value("LASTNAME"),
                            q.value("SEX"), q.value("BIRTHDAY"), q.value("NUMBERCART")});
        if (backwards) std::reverse(rows.begin(), rows.end());
        out = std::move(rows);
        return true;
    });
}

std::optional<std::vector<PatientListRow>> PatientListReader::forwards(size_t seg, const PatientListRow* from, int n) {
    std::vector<PatientListRow> out;
    if (segments_.empty()) return std::nullopt;
    if (searching_) {
        // Blocks of candidates until n match or none are left.
        PatientListRow last = from ? *from : PatientListRow{};
        bool started = from != nullptr;
        // Some candidates fail the exact check, so at least 100 are read at a time. With n = 20
        // and 15 matches in the first 100 candidates, a second block is read.
        const int chunk = std::max(n, 100);
        for (;;) {
            std::vector<PatientListRow> rows;
            if (!query(segments_[0], started ? &last : nullptr, false, chunk, 0, rows)) return std::nullopt;
            for (PatientListRow& r : rows) {
                // Moves on over rejected candidates too, and before r is moved from; otherwise a
                // block without a match would be read again and again.
                last = r;
                if (surnameMatches(archiveCellText(r.family), pattern_)) out.push_back(std::move(r));
            }
            started = true;
            // A block shorter than asked for means that the candidates have run out.
            if (int(rows.size()) < chunk || int(out.size()) >= n) return out;
        }
    }
    // Only the run that holds the starting row is bounded by it; the next is read from its
    // beginning. With n = 10 and 4 rows left in run 0, run 1 supplies the other 6.
    for (size_t s = seg; s < segments_.size() && int(out.size()) < n; ++s) {
        std::vector<PatientListRow> rows;
        if (!query(segments_[s], s == seg ? from : nullptr, false, n - int(out.size()), 0, rows)) return std::nullopt;
        std::move(rows.begin(), rows.end(), std::back_inserter(out));
    }
    return out;
}

std::optional<std::vector<PatientListRow>> PatientListReader::first(int n) {
    return forwards(0, nullptr, n);
}

std::optional<std::vector<PatientListRow>> PatientListReader::after(const PatientListRow& row, int n) {
    return forwards(searching_ ? 0 : segmentOf(row), &row, n);
}

std::optional<std::vector<PatientListRow>> PatientListReader::before(const PatientListRow& row, int n) {
    if (segments_.empty() || searching_) return std::nullopt;
    std::vector<PatientListRow> out;
    // Goes from the row's own run down to the first. Each earlier run is put in front of what is
    // already collected: with n = 5 and 2 rows before this one in run 1, the last 3 rows of run 0
    // go ahead of them.
    for (size_t s = segmentOf(row) + 1; s-- > 0 && int(out.size()) < n;) {
        std::vector<PatientListRow> rows;
        if (!query(segments_[s], s == segmentOf(row) ? &row : nullptr, true, n - int(out.size()), 0, rows))
            return std::nullopt;
        out.insert(out.begin(), rows.begin(), rows.end());
    }
    return out;
}

std::optional<std::vector<PatientListRow>> PatientListReader::last(int n) {
    if (segments_.empty() || searching_) return std::nullopt;
    std::vector<PatientListRow> out;
    // Fills up from the end of the list, taking rows of the first run only if the second has fewer
    // than n.
    for (size_t s = segments_.size(); s-- > 0 && int(out.size()) < n;) {
        std::vector<PatientListRow> rows;
        if (!query(segments_[s], nullptr, true, n - int(out.size()), 0, rows)) return std::nullopt;
        out.insert(out.begin(), rows.begin(), rows.end());
    }
    return out;
}

std::optional<std::vector<PatientListRow>> PatientListReader::at(int offset, int n) {
    if (segments_.empty() || searching_) return std::nullopt;
    std::vector<PatientListRow> out;
    for (size_t s = 0; s < segments_.size() && int(out.size()) < n; ++s) {
        const Segment& seg = segments_[s];
        // Turns a place in the list into a place in a run: with runs of 3 and 7, offset 5 is
        // offset 2 in the second. The last run takes whatever offset remains; past its end it
        // simply gives no rows.
        if (offset >= seg.count && s + 1 < segments_.size()) {
            offset -= seg.count;
            continue;
        }
        std::vector<PatientListRow> rows;
        if (!query(seg, nullptr, false, n - int(out.size()), offset, rows)) return std::nullopt;
        std::move(rows.begin(), rows.end(), std::back_inserter(out));
        // A following run continues from its first row.
        offset = 0;
    }
    return out;
}

bool deletePatient(const QString& dataSource, const QVariant& patientKey) {
    plat::Db db(dataSource);
    db.setMissingFileFails(true);
    const bool opened = db.open();
    plat::DbQuery q(db);
    // The row is really removed, not marked in ISDELETED. True means that the statement ran;
    // whether a row had this key is not reported.
    return opened && q.exec(QStringLiteral("delete from LorvaneName where LORVANENAM=?"), {patientKey});
}

// ---------------------------------------------------------------- stored examinations

std::optional<std::vector<RecordListRow>> listRecords(const QString& dataSource, int32_t patientId) {
    plat::Db db(dataSource);
    db.setMissingFileFails(true);
    const bool opened = db.open();
    plat::DbQuery q(db);
    if (!opened ||
        !q.exec(QStringLiteral("select * from LorvaneRecord where ISDELETED=false AND LORVANENAM=?"), {patientId}))
        return std::nullopt;
    // A patient without examinations gives an empty vector. The statement asks for no order, so
    // callers cannot count on one.
    std::vector<RecordListRow> rows;
    while (q.next())
        rows.push_back({q.value("LORVANENAM"), q.value("SAVEDATA"), q.value("RECORDOD"), q.value("RECORDOS")});
    return rows;
}

StoredLoad loadStoredExamination(const QString& dataSource, const RecordListRow& record, const ExamState& base,
                                 StoredExamination& into) {
    // Has to come before the keys are read, since archiveCellInt() would turn a NULL key into 0
    // and a row with that key would be looked for.
    if (record.recordOD.isNull() || record.recordOS.isNull() || record.saveData.isNull()) return StoredLoad::Corrupt;
    StoredExamination e;
    e.keyOD = archiveCellInt(record.recordOD);
    e.keyOS = archiveCellInt(record.recordOS);

    StoredEyeRow os, od;
    {
        // The block ends the connection before decoding starts; the two rows already hold all that
        // is needed.
        plat::Db db(dataSource);
        db.setMissingFileFails(true);
        if (!db.open() || !readEyeRow(db, kEyeOS, e.keyOS, os) || !readEyeRow(db, kEyeOD, e.keyOD, od))
            return StoredLoad::Failed;
    }
    const DecodeOutcome dOS = decodeResultText(os.resultText, e.resultsOS);
    const DecodeOutcome dOD = decodeResultText(od.resultText, e.resultsOD);
    if (!dOS.ok || !dOD.ok) return StoredLoad::Corrupt;

    e.dateText = archiveCellText(record.saveData);
    e.methodOS = os.typeMeas;
    e.methodOD = od.typeMeas;
    // The save stores an empty conclusion as a single blank.
    auto conclusion = [](const QString& stored) { return stored.trimmed().isEmpty() ? QString() : stored; };
    e.conclusionOS = conclusion(os.comment);
    e.conclusionOD = conclusion(od.comment);
    ExamState& s = e.snapshot;
    // The copy of base must come first, as it overwrites the whole snapshot; the stored figures
    // are then laid over it.
    s = base;
    s.deviceType = kDeviceFull;
    s.startLevelOS = os.bright;
    s.fixLossesOS = os.blindsz;
    s.fixChecksOS = os.blind;
    s.osComplete = dOS.complete ? 1 : 0;
    s.initialLevelOS[1] = os.bright;
    // Places 1 to 4 belong to the left eye and 5 to 8 to the right.
    s.fluctuation[1] = os.bright1;
    s.fluctuation[2] = os.bright2;
    s.fluctuation[3] = os.bright3;
    s.fluctuation[4] = os.bright4;
    s.startLevelOD = od.bright;
    s.fixLossesOD = od.blindsz;
    s.fixChecksOD = od.blind;
    s.odComplete = dOD.complete ? 1 : 0;
    s.initialLevelOD[1] = od.bright;
    s.fluctuation[5] = od.bright1;
    s.fluctuation[6] = od.bright2;
    s.fluctuation[7] = od.bright3;
    s.fluctuation[8] = od.bright4;
    // One caption for both: the right eye's, read last.
    s.currentMethodCaption = od.typeMeas;
    // Everything was built in e, so the early returns above leave the caller's examination
    // untouched.
    into = std::move(e);
    return StoredLoad::Loaded;
}

void copyStoredResults(const StoredExamination& e, ResultSet& os, ResultSet& od) {
    // Only three fields of each point are copied; whatever else the window's sets hold for it
    // stays.
    for (int k = 0; k < kPoints; ++k) {
        for (auto [from, to] : {std::pair{&e.resultsOS, &os}, std::pair{&e.resultsOD, &od}}) {
            (*to)[k].examined = (*from)[k].examined;
            (*to)[k].resultClass = (*from)[k].resultClass;
            (*to)[k].reactionTime = (*from)[k].reactionTime;
        }
    }
}

bool deleteStoredExamination(const QString& dataSource, const RecordListRow& row) {
    // The record row and the two eye rows that only it names go together, or nothing goes.
    plat::Db db(dataSource);
    db.setMissingFileFails(true);
    bool ok = db.open() && db.begin();
    if (ok) {
        plat::DbQuery q(db);
        // This row has to go before the eye rows: while it exists, the "not exists" test below
        // finds it and keeps them.
        ok = q.exec(QStringLiteral("delete from LorvaneRecord where LORVANENAM=? and RECORDOD=? and RECORDOS=? "
                                   "and SAVEDATA=?"),
                    {row.lorvanenam, row.recordOD, row.recordOS, row.saveData});
    }
    for (const char* eye : {"OD", "OS"}) {
        if (!ok) break;
        const QVariant key = QLatin1String(eye) == QLatin1String("OD") ? row.recordOD : row.recordOS;
        plat::DbQuery q(db);
        // The eye's letters go into table and column names, which cannot be parameters; they come
        // from the fixed list above, while the key is bound twice. If another record also names
        // eye row 5, that row stays and the deletion still counts as done.
        ok = q.exec(QStringLiteral("delete from LorvaneData%1 where RECORD%1=? and not exists "
                                   "(select 1 from LorvaneRecord where RECORD%1=?)")
                        .arg(QLatin1String(eye)),
                    {key, key});
    }
    // A commit that fails is rolled back like a failed statement.
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

}  // namespace lv
