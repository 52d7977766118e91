#pragma once
// A throw-away archive for one test: an SQLite file in a temporary folder, or a schema of its own
// on the test PostgreSQL server (LORVANE_TEST_PG_DSN, started by tools/dev/services.d/postgres.sh).
#include "common/ExamState.h"
#include "common/PatientRecord.h"
#include "archive/ArchiveSave.h"
#include "common/MainTimers.h"
#include "platform/Db.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace lvtest {

enum class Engine { Sqlite, Postgres };
const char* engineName(Engine e);

class TestArchive {
public:
    // nullptr with *skip set when the engine is not available here.
    static std::unique_ptr<TestArchive> create(Engine e, std::string* skip);
    ~TestArchive();

    Engine engine() const { return engine_; }
    // What the save is given as its data source.
    const QString& dataSource() const { return source_; }

    bool exec(const QString& sql);
    qint64 count(const QString& table);
    // Every row of the four archive tables, as text: equal dumps mean an unchanged archive.
    QString dump();
    // The link of a save's connection goes away (PostgreSQL: its server process is ended).
    void dropConnection(plat::Db& db);
    plat::Db& admin() { return *admin_; }

private:
    Engine engine_ = Engine::Sqlite;
    QString source_;
    QString schema_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<plat::Db> admin_;
};

// The records of the main window with a finished examination of both eyes.
struct ExamFixture {
    lv::ExamState state;
    lv::PatientRecord patient;
    lv::ResultSet fullOD{}, fullOS{}, shortOD{}, shortOS{};
    lv::MainTimers timers;
    lv::PatientBoxTexts boxes;
    std::vector<bool> buttonsShown;  // every call of the buttons' callback

    explicit ExamFixture(plat::Clock& c = plat::clock());
    lv::ArchiveSaveBindings bindings();
    // A patient and both eyes examined with distinct values per eye; seed varies the results.
    void fill(int seed = 1);
    void setPatient(const QString& surname, const QString& first, int year, const QString& sex);
};

}  // namespace lvtest
