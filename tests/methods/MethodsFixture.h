/*
 * Gives each method test its own archive and a reset set of global records, and turns sets of
 * point numbers into flag arrays and back. SetUp installs the scripted messages and moves to a
 * temporary folder before it creates the archive, and TearDown undoes these steps. In between,
 * tests reach the archive through db, or pass source to code that opens a connection of its own.
 */
#pragma once
// A private SQLite archive with the six tables, the scripted message service and clean records.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "common/Records.h"
#include "archive/ArchiveSchema.h"
#include "methods/MethodTables.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "tests/support/archive_env.h"

namespace lvtest {

using Points = std::set<int>;

inline lv::PointFlags flagsOf(const Points& p) {
    lv::PointFlags f{};
    for (int i : p) f[size_t(i)] = 1;
    return f;
}

inline Points pointsOf(const lv::PointFlags& f) {
    Points p;
    for (int i = 0; i < lv::kPoints; ++i)
        if (f[size_t(i)]) p.insert(i);
    return p;
}

class MethodArchive : public ::testing::Test {
public:
    plat::ScriptedMessages msgs;
    QTemporaryDir dir;  // the configuration files
    QString source;
    QString previousDir = QDir::currentPath();
    std::unique_ptr<TestArchive> archive;
    // Borrowed from archive, so it dangles once TearDown has reset that.
    plat::Db* db = nullptr;

    virtual Engine engine() const { return Engine::Sqlite; }

    void SetUp() override {
        plat::setMessages(&msgs);
        QDir::setCurrent(dir.path());
        lv::records() = lv::Records{};
        lv::records().State.deviceType = lv::kDeviceFull;
        std::string skip;
        archive = TestArchive::create(engine(), &skip);
        // A skip here leaves db null; the test body does not run, but TearDown still does.
        if (!archive) GTEST_SKIP() << skip;
        db = &archive->admin();
        source = archive->dataSource();
    }
    void TearDown() override {
        archive.reset();
        // Leaves the temporary folder before dir is destroyed and removes it.
        QDir::setCurrent(previousDir);
        plat::setMessages(nullptr);
    }
    qint64 count(const QString& sql) {
        plat::DbQuery q(*db);
        EXPECT_TRUE(q.exec(sql, {})) << q.lastError().toStdString();
        // The query has to name its result n; -1 means that it gave no row.
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }
    QString points(qint64 countpoint) {
        plat::DbQuery q(*db);
        EXPECT_TRUE(q.exec("select POINTS from MeasurmentPoints where COUNTPOINT=?", {countpoint}));
        return q.next() ? q.text("POINTS") : QStringLiteral("<none>");
    }
    // A method row written directly; unnamed columns keep their defaults.
    void insertRow(const QString& columns, const QVariantList& values) {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i) marks << "?";
        plat::DbQuery q(*db);
        ASSERT_TRUE(q.exec(QString("insert into MeasurmentMenu (%1) values (%2)").arg(columns, marks.join(",")), values))
            << q.lastError().toStdString();
    }
};

}  // namespace lvtest
