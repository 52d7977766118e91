/*
 * Sets up a disposable archive on either engine and the examination records a test saves into it.
 * create() builds the data source string, opens an administrative connection from it and creates
 * the tables; when a step fails it returns null with the reason in *skip. That connection then
 * serves the SQL, counts and dumps, while the code under test can open others from the same
 * string. ExamFixture supplies the other side: fill() writes repeatable results, and bindings()
 * ties them to the save.
 */
#include "tests/support/archive_env.h"

#include "archive/ArchiveSchema.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdlib>

namespace lvtest {

const char* engineName(Engine e) {
    return e == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

std::unique_ptr<TestArchive> TestArchive::create(Engine e, std::string* skip) {
    auto t = std::unique_ptr<TestArchive>(new TestArchive);
    t->engine_ = e;
    if (e == Engine::Sqlite) {
        t->dir_ = std::make_unique<QTemporaryDir>();
        const QString file = t->dir_->filePath(QStringLiteral("Lorvane.db"));
        t->source_ = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=10000").arg(file);
        t->admin_ = std::make_unique<plat::Db>(t->source_);
    } else {
        const char* dsn = std::getenv("LORVANE_TEST_PG_DSN");
        // An empty variable counts as unset, so both skip.
        if (!dsn || !*dsn) {
            *skip = "LORVANE_TEST_PG_DSN is not set (no test PostgreSQL server)";
            return nullptr;
        }
        // Process id plus random number, such as t4711_90210, keeps parallel runs and several
        // archives in one process apart. The name is lower case and starts with a letter, so SQL
        // takes it unquoted.
        t->schema_ = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
        plat::Db root(QString::fromLocal8Bit(dsn));
        if (!root.open() || !root.exec(QStringLiteral("create schema ") + t->schema_)) {
            *skip = "cannot reach the test PostgreSQL server: " + root.lastError().toStdString();
            return nullptr;
        }
        // Each connection made from this string sets its own search_path, so unqualified table
        // names land in the new schema. The two-argument arg() replaces both markers at once, so a
        // percent sign in the DSN is not taken for a marker.
        t->source_ = QStringLiteral("%1;ConnSettings={set search_path to %2}").arg(QString::fromLocal8Bit(dsn), t->schema_);
        t->admin_ = std::make_unique<plat::Db>(t->source_);
    }
    QString error;
    // On failure t goes out of scope here, and its destructor attempts to drop the schema already
    // created.
    if (!t->admin_->open() || !lv::createArchiveSchema(*t->admin_, &error)) {
        *skip = "cannot create the archive: " + (error.isEmpty() ? t->admin_->lastError() : error).toStdString();
        return nullptr;
    }
    return t;
}

// A schema outlives its connections and has to be dropped; admin_ is still null when create() gave
// up early.
TestArchive::~TestArchive() {
    if (admin_ && engine_ == Engine::Postgres && !schema_.isEmpty())
        admin_->exec(QStringLiteral("drop schema %1 cascade").arg(schema_));
    // Closes the SQLite file before the members, and with them the temporary folder, are
    // destroyed.
    admin_.reset();
}

bool TestArchive::exec(const QString& sql) {
    if (!admin_->isOpen()) admin_->open();
    return admin_->exec(sql);
}

// Returns -1 when the query fails, which keeps a missing table distinct from an empty one (0).
qint64 TestArchive::count(const QString& table) {
    plat::DbQuery q(*admin_);
    if (!q.exec(QStringLiteral("select count(*) as n from ") + table, {}) || !q.next()) return -1;
    return q.integer(QStringLiteral("n"));
}

QString TestArchive::dump() {
    QString out;
    // SQL promises no row order by itself, so sorting by these columns is what makes two dumps
    // comparable.
    const struct { const char* table; const char* order; } tables[] = {
        {"LorvaneName", "LORVANENAM"}, {"LorvaneRecord", "RECORDOD, RECORDOS"},
        {"LorvaneDataOD", "RECORDOD"}, {"LorvaneDataOS", "RECORDOS"}};
    for (const auto& t : tables) {
        out += QStringLiteral("[%1]\n").arg(QLatin1String(t.table));
        plat::DbQuery q(*admin_);
        if (!q.exec(QStringLiteral("select * from %1 order by %2").arg(QLatin1String(t.table), QLatin1String(t.order)), {})) {
            out += QStringLiteral("(missing)\n");
            continue;
        }
        while (q.next()) {
            for (int c = 0; c < q.columnCount(); ++c) out += q.value(c).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// On PostgreSQL the connection reports its own server process, which admin_ then ends, waiting up
// to 5000 ms for it to go. The client object is not closed, so it meets the loss at its next
// statement.
void TestArchive::dropConnection(plat::Db& db) {
    if (engine_ == Engine::Sqlite) {
        db.close();
        return;
    }
    plat::DbQuery q(db);
    if (!q.exec(QStringLiteral("select pg_backend_pid() as pid"), {}) || !q.next()) return;
    const qint64 pid = q.integer(QStringLiteral("pid"));
    plat::DbQuery k(*admin_);
    k.exec(QStringLiteral("select pg_terminate_backend(?, 5000)"), {pid});
}

ExamFixture::ExamFixture(plat::Clock& c) : timers(c) {}

// The callbacks capture this, so the fixture must stay in place and outlive whatever uses the
// bindings.
lv::ArchiveSaveBindings ExamFixture::bindings() {
    return lv::ArchiveSaveBindings{state, patient, lv::StoredResults{fullOD, fullOS, shortOD, shortOS}, timers,
                                   [this] { return boxes; },
                                   [this](bool shown) { buttonsShown.push_back(shown); }};
}

// The record gets the trimmed surname while the box keeps the text as typed, spaces included.
void ExamFixture::setPatient(const QString& surname, const QString& first, int year, const QString& sex) {
    patient.surname = surname.trimmed();
    patient.firstName = first;
    patient.birthYear = year;
    patient.sex = sex;
    boxes.family = surname;
    boxes.name = first;
}

void ExamFixture::fill(int seed) {
    state.deviceType = lv::kDeviceFull;
    state.odComplete = 1;
    state.osComplete = 1;
    state.currentMethodCaption = QStringLiteral("Центральное поле зрения");
    state.startLevelOD = 17;
    state.initialLevelOD[0] = state.initialLevelOD[1] = 25;
    state.startLevelOS = 21;
    state.initialLevelOS[0] = state.initialLevelOS[1] = 25;
    for (int i = 1; i <= 8; ++i) state.fluctuation[i] = static_cast<uint8_t>(10 + i + seed % 7);
    state.fixChecksOD = 12;
    state.fixLossesOD = 3;
    state.fixChecksOS = 9;
    state.fixLossesOS = 1;
    // The salt makes the eyes differ. With seed 1, point 4 of the right eye (salt 1) gives 30 % 5
    // = 0 and is unexamined; the left eye (salt 3) gives 32 % 5 = 2 and is examined.
    auto make = [seed](lv::ResultSet& s, int salt) {
        for (int i = 0; i < lv::kPoints; ++i) {
            lv::PointResult& p = s[i];
            p = lv::PointResult{};
            p.examined = ((i * 7 + seed + salt) % 5) != 0;
            p.presented = 1;
            p.resultClass = static_cast<uint8_t>((i + seed + salt) % 5);
            p.reactionTime = static_cast<int16_t>((i * 37 + salt + seed) % 2048);
        }
    };
    make(fullOD, 1);
    make(fullOS, 3);
    setPatient(QStringLiteral("Иванов"), QStringLiteral("Иван"), 1950, QStringLiteral("М"));
    patient.patronymic = boxes.parent = QStringLiteral("Петрович");
    patient.cardNumber = boxes.card = QStringLiteral("К-17");
    patient.conclusionOD = boxes.conclusionOD = QStringLiteral("Норма OD");
    patient.conclusionOS = boxes.conclusionOS = QStringLiteral("Скотома OS");
}

}  // namespace lvtest
