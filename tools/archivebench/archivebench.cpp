// Archive benchmarks, run by hand (not a test):
//   lorvane-archivebench sqlite [FILE]          a fresh SQLite archive (a temporary file by default)
//   lorvane-archivebench pg DATA_SOURCE         a fresh schema on a PostgreSQL data source
// Options: --saves N (200), --patients N (100000), --exams N (300000), --lookups N (2000),
// --keep (PostgreSQL: the filled schema is kept, for lorvane-archivelistbench, and its name printed).
// 1. N saves of a finished two-eye examination into the empty archive (a new patient every other
//    save), each with its own connection as the program does: median and 95th percentile.
// 2. Fills the archive up to the given patients and examinations (full-size result texts), then
//    times the existing-patient lookup (connection already open) for stored and unknown patients.
#include "archive/ArchiveSave.h"
#include "archive/ArchiveSchema.h"
#include "common/MainTimers.h"
#include "archive/ResultText.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lv;

namespace {

// surnameOf() and storedPatient() index these tables with the literals 32 and 16, so a change in
// length must be made there too.
const char* kSurnames[] = {"Иванов", "Смирнов", "Кузнецов", "Попов", "Васильев", "Петров", "Соколов", "Михайлов",
                           "Новиков", "Фёдоров", "Морозов", "Волков", "Алексеев", "Лебедев", "Семёнов", "Егоров",
                           "Павлов", "Козлов", "Степанов", "Николаев", "Орлов", "Андреев", "Макаров", "Никитин",
                           "Захаров", "Зайцев", "Соловьёв", "Борисов", "Яковлев", "Григорьев", "Романов", "Воробьёв"};
const char* kFirst[] = {"Александр", "Сергей", "Владимир", "Андрей", "Алексей", "Дмитрий", "Николай", "Иван",
                        "Елена", "Ольга", "Наталья", "Татьяна", "Ирина", "Светлана", "Мария", "Анна"};

struct Stats {
    double median = 0, p95 = 0, mean = 0;
};
// Takes its own copy, because sorting would otherwise reorder the caller's samples. No samples
// give all zeros rather than a division by zero.
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values: with 4 samples, the third
    // smallest.
    s.median = v[v.size() / 2];
    // The index is rounded down: 10 samples give 9.5, so index 9, which is the largest value.
    s.p95 = v[std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.95))];
    for (double x : v) s.mean += x;
    s.mean /= v.size();
    return s;
}

// Depends on i alone: 0 gives the plain first stem, 33 gives the second stem with the suffix -33.
QString surnameOf(int i) {
    // 32 x 100 distinct surnames: common stems with a numbered suffix, as in a real city's archive
    // where a few surnames are frequent.
    return QString::fromUtf8(kSurnames[i % 32]) + (i % 100 ? QStringLiteral("-%1").arg(i % 100) : QString());
}

// The stored patient number i, the same each time it is asked for.
PatientRecord storedPatient(int i) {
    // Seeding from i lets the fill and the later lookups rebuild the same patient without keeping
    // a list. The draws below must keep their order, since each one takes the next number of the
    // sequence. The multiplication is unsigned and simply wraps.
    QRandomGenerator r(static_cast<quint32>(i) * 2654435761u + 1u);
    PatientRecord p;
    p.surname = surnameOf(static_cast<int>(r.bounded(3200u)));
    p.firstName = QString::fromUtf8(kFirst[r.bounded(16u)]);
    // Years run from 1925 to 2014.
    p.birthYear = 1925 + static_cast<int>(r.bounded(90u));
    p.sex = r.bounded(2u) ? QStringLiteral("М") : QStringLiteral("Ж");
    return p;
}

// One finished examination that is saved again and again; between saves only the patient changes.
// The short result sets stay blank.
struct Fixture {
    ExamState state;
    PatientRecord patient;
    ResultSet fod{}, fos{}, sod{}, sos{};
    MainTimers timers;
    PatientBoxTexts box;
    Fixture() {
        state.deviceType = kDeviceFull;
        state.odComplete = state.osComplete = 1;
        state.currentMethodCaption = QStringLiteral("Центральное поле зрения");
        for (int i = 0; i < kPoints; ++i) {
            // In each run of 78 points the first 53 count as examined, the same ones for both
            // eyes; classes cycle through 1 to 4.
            fod[i].examined = fos[i].examined = i % 78 < 53;
            fod[i].resultClass = fos[i].resultClass = 1 + i % 4;
        }
    }
    // The box callback captures this and returns the texts as they are when it is called, so
    // setPatient() takes effect on the next save. The fixture must outlive the ArchiveSave built
    // from it.
    ArchiveSaveBindings bindings() {
        return {state, patient, StoredResults{fod, fos, sod, sos}, timers, [this] { return box; }, {}};
    }
    void setPatient(const QString& s, const QString& f, int year, const QString& sex) {
        patient.surname = box.family = s;
        patient.firstName = box.name = f;
        patient.birthYear = year;
        patient.sex = sex;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int saves = 200, patients = 100000, exams = 300000, lookups = 2000;
    // Removed first because it takes no value: in "pg --keep SOURCE" it would otherwise be read as
    // the data source.
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    // Cuts each option and its value out of the list, leaving the engine and its argument at
    // positions 1 and 2. An option in last place has no value and is not consumed.
    for (int i = 1; i + 1 < args.size(); ++i) {
        int* target = args[i] == u"--saves" ? &saves : args[i] == u"--patients" ? &patients
                    : args[i] == u"--exams" ? &exams : args[i] == u"--lookups" ? &lookups : nullptr;
        if (target) {
            *target = args[i + 1].toInt();
            // The following arguments move down by two, so stepping back makes the loop look at
            // this position again. In "sqlite --saves 50 a.db" the file name ends up at index 2.
            args.remove(i, 2);
            --i;
        }
    }
    if (args.size() < 2 || (args[1] != u"sqlite" && args[1] != u"pg") || (args[1] == u"pg" && args.size() < 3)) {
        std::fprintf(stderr, "usage: lorvane-archivebench sqlite [FILE] | pg DATA_SOURCE [--saves N] [--patients N] "
                             "[--exams N] [--lookups N] [--keep]\n");
        return 2;
    }
    // Collects the messages raised by a save, so that a failure can be printed below.
    plat::ScriptedMessages messages;
    plat::setMessages(&messages);
    // Declared before db and therefore destroyed after it: the default file is closed before its
    // folder is removed.
    QTemporaryDir tmp;
    QString source, schema;
    if (args[1] == u"sqlite") {
        const QString file = args.size() > 2 ? args[2] : tmp.filePath(QStringLiteral("bench.db"));
        // Full synchronisation makes SQLite wait for the disk at each commit, and the save times
        // include that wait.
        source = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=10000;SyncPragma=FULL").arg(file);
    } else {
        // Stays empty for SQLite; the clean-up at the end relies on that.
        schema = QStringLiteral("bench%1").arg(QCoreApplication::applicationPid());
        plat::Db root(args[2]);
        if (!root.open() || !root.exec(QStringLiteral("create schema ") + schema)) {
            std::fprintf(stderr, "cannot create schema: %s\n", qPrintable(root.lastError()));
            return 1;
        }
        source = QStringLiteral("%1;ConnSettings={set search_path to %2}").arg(args[2], schema);
    }
    // Stays open for the fill and the lookups, while the timed saves are given the data source and
    // connect by themselves.
    plat::Db db(source);
    QString error;
    if (!db.open() || !createArchiveSchema(db, &error)) {
        std::fprintf(stderr, "cannot create the archive: %s %s\n", qPrintable(db.lastError()), qPrintable(error));
        return 1;
    }
    std::printf("engine: %s\n", args[1] == u"sqlite" ? "SQLite (SQLite3 ODBC)" : "PostgreSQL (psqlODBC)");

    // 1. Saves.
    {
        Fixture f;
        ArchiveSave save(f.bindings(), source);
        std::vector<double> ms;
        for (int i = 0; i < saves; ++i) {
            f.setPatient(surnameOf(i / 2), QString::fromUtf8(kFirst[i % 16]), 1940 + (i / 2) % 60, QStringLiteral("М"));
            // Started after the patient is set, so only the save itself is measured.
            QElapsedTimer t;
            t.start();
            if (save.SaveToArchive() != SaveOutcome::Saved) {
                std::fprintf(stderr, "save failed: %s\n", qPrintable(messages.texts().join("; ")));
                return 1;
            }
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        const Stats s = stats(ms);
        std::printf("save (own connection, one transaction), %d saves: median %.2f ms, p95 %.2f ms, mean %.2f ms\n",
                    saves, s.median, s.p95, s.mean);
    }

    // 2. A large archive.
    {
        QElapsedTimer t;
        t.start();
        // A fixed seed spreads the examinations over the patients in the same way on each run.
        QRandomGenerator rng(42);
        ResultSet blank{};
        // Encoded and split once, since the same pieces are bound for each row; the fill then
        // measures inserts, not encoding.
        const QString text = encodeResultText(blank, true);
        const auto pieces = splitResultText(text);
        // Rows are inserted inside a transaction, as a commit for each one would make the fill far
        // slower.
        if (!db.begin()) return 1;
        plat::DbQuery name(db);
        // Prepared once and executed for each patient. bind() takes no index, so the calls below
        // must follow the column order.
        name.prepare(QStringLiteral("insert into LorvaneName (FAMILY, FIRSTNAME, LASTNAME, BIRTHDAY, SEX, NUMBERCART, "
                                    "TYPELOR, ISDELETED) values (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < patients; ++i) {
            const PatientRecord p = storedPatient(i);
            name.bind(p.surname);
            name.bind(p.firstName);
            name.bind(QStringLiteral("Петрович"));
            name.bind(p.birthYear);
            name.bind(p.sex);
            name.bind(QString::number(i));
            name.bind(QStringLiteral("П"));
            name.bind(false);
            if (!name.exec()) {
                std::fprintf(stderr, "fill: %s\n", qPrintable(name.lastError()));
                return 1;
            }
        }
        // One arg() call replaces each %1, so OD yields table LorvaneDataOD with columns ODDATA0
        // to ODDATA11 and BRIGHTOD. The twelve markers take the text pieces in order.
        const QString data = QStringLiteral("insert into LorvaneData%1 (%1DATA0, %1DATA1, %1DATA2, %1DATA3, %1DATA4, %1DATA5, "
                                            "%1DATA6, %1DATA7, %1DATA8, %1DATA9, %1DATA10, %1DATA11, BRIGHT%1, TYPEMEAS, COMMENT%1) "
                                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 20, 'Макула', ' ')");
        plat::DbQuery od(db), os(db), rec(db);
        od.prepare(data.arg(QStringLiteral("OD")));
        os.prepare(data.arg(QStringLiteral("OS")));
        rec.prepare(QStringLiteral("insert into LorvaneRecord (LORVANENAM, SAVEDATA, TYPELOR, RECORDOD, RECORDOS, ISDELETED) "
                                   "values (?, '01.02.2026 10:00:00', 'П', ?, ?, false)"));
        const int base = saves + 10;  // keys of the data rows continue after the saves above
        for (int i = 0; i < exams; ++i) {
            for (plat::DbQuery* q : {&od, &os}) {
                for (const QString& p : pieces) q->bind(p);
                if (!q->exec()) {
                    std::fprintf(stderr, "fill: %s\n", qPrintable(q->lastError()));
                    return 1;
                }
            }
            // bounded(n) yields 0 to n - 1; adding 1 gives keys from 1 to the number of patients.
            rec.bind(1 + static_cast<int>(rng.bounded(static_cast<quint32>(patients))));
            rec.bind(base + i);
            rec.bind(base + i);
            if (!rec.exec()) return 1;
            // Commits after rows 50000, 100000 and so on to limit the size of a transaction. A new
            // one begins at once, so the commit after the loop always has one to close, even if it
            // is empty.
            if (i % 50000 == 49999) {
                db.commit();
                db.begin();
            }
        }
        if (!db.commit()) return 1;
        // Refreshes the planner's statistics after the bulk load, so the lookups are planned for
        // the filled tables.
        db.exec(QStringLiteral("analyze"));
        std::printf("filled %d patients and %d examinations in %.1f s\n", patients, exams, t.elapsed() / 1000.0);
    }
    {
        QRandomGenerator rng(7);
        // Kept apart because finding a patient and finding none can cost differently.
        std::vector<double> hit, miss;
        int found = 0;
        for (int i = 0; i < lookups; ++i) {
            const bool known = i % 2 == 0;
            // Drawn from the same range as the fill, so the number belongs to a patient inserted
            // above.
            PatientRecord p = storedPatient(static_cast<int>(rng.bounded(static_cast<quint32>(patients))));
            // No stored surname ends in this letter, as each ends in its stem or a digit, so the
            // lookup must come back empty.
            if (!known) p.surname += QStringLiteral("а");
            p.surname = p.surname.toLower();  // typed in another letter case
            p.firstName = p.firstName.toUpper();
            // Tells a database error from a patient who is simply not there; without it an error
            // would be timed as a miss.
            bool failed = false;
            QElapsedTimer t;
            t.start();
            const auto id = findExistingPatient(db, p, &failed);
            const double ms = t.nsecsElapsed() / 1e6;
            if (failed) {
                std::fprintf(stderr, "lookup failed: %s\n", qPrintable(db.lastError()));
                return 1;
            }
            (known ? hit : miss).push_back(ms);
            // Half of the lookups ask for stored patients, so with 2000 of them a count near 1000
            // shows that the changed letter case was matched.
            found += id.has_value();
        }
        const Stats h = stats(hit), m = stats(miss);
        std::printf("existing-patient lookup, %d patients / %d examinations, %d lookups (%d found):\n"
                    "  stored surnames:  median %.3f ms, p95 %.3f ms\n  unknown surnames: median %.3f ms, p95 %.3f ms\n",
                    patients, exams, lookups, found, h.median, h.p95, m.median, m.p95);
    }
    // 3. Saves into the full archive (the lookup now searches 100,000 patients).
    {
        Fixture f;
        ArchiveSave save(f.bindings(), source);
        std::vector<double> ms;
        // A quarter of the first run, but at least 10 samples: 200 gives 50, and 20 gives 10.
        for (int i = 0; i < std::max(10, saves / 4); ++i) {
            // Steps through the filled patients by sevens. Fifty saves reach number 343, so a
            // smaller --patients value would bring in people who are not stored.
            const PatientRecord p = storedPatient(i * 7);
            f.setPatient(p.surname, p.firstName, p.birthYear, p.sex);
            QElapsedTimer t;
            t.start();
            if (save.SaveToArchive() != SaveOutcome::Saved) return 1;
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        const Stats s = stats(ms);
        std::printf("save into the full archive, %zu saves of stored patients: median %.2f ms, p95 %.2f ms\n",
                    ms.size(), s.median, s.p95);
    }
    // With SQLite neither branch runs: a temporary file goes with its folder and a named file
    // stays.
    if (!schema.isEmpty() && keep) {
        std::printf("kept schema %s: %s;ConnSettings={set search_path to %s}\n", qPrintable(schema), qPrintable(args[2]),
                    qPrintable(schema));
    } else if (!schema.isEmpty()) {
        // Closed first, so that nothing this connection holds can block the drop, which is done
        // over a separate connection.
        db.close();
        plat::Db root(args[2]);
        if (root.open()) root.exec(QStringLiteral("drop schema %1 cascade").arg(schema));
    }
    return 0;
}
