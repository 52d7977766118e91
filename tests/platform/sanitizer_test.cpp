// The sanitizer build's reports land in the files their options name, also those of a program
// whose output and exit code nobody judges, and the workstation's leaks are checked at its end.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
struct Probe {
    const char* mode;
    QString file;  // the report file's prefix; empty: none may be written
    QByteArray report;
};

void runProbe(const Probe& c) {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=1:log_exe_name=1:log_path=" + dir.filePath("asan"));
    env.insert("UBSAN_OPTIONS", "halt_on_error=1:log_exe_name=1:log_path=" + dir.filePath("ubsan"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(LORVANE_SANITIZER_PROBE, {c.mode});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    if (c.file.isEmpty()) {
        EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), 7) << "the exit code of exitNow stays";
        return;
    }
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString() << "\n" << err.toStdString();
    EXPECT_TRUE(files[0].startsWith(c.file)) << files[0].toStdString();
    QFile f(dir.filePath(files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(c.report));
    EXPECT_FALSE(err.contains(c.report)) << "the report goes to its file only";
    EXPECT_NE(p.exitCode(), 7) << "the process stops at the report";
}
#endif

TEST(SanitizerReports, OverflowAndLeakAtExitNowEachWriteTheirFile) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build only";
#else
    for (const Probe& c : {Probe{"overflow", "ubsan.sanitizer_probe.", "runtime error: signed integer overflow"},
                           Probe{"leak", "asan.sanitizer_probe.", "ERROR: LeakSanitizer: detected memory leaks"},
                           Probe{"clean", {}, {}}}) {
        SCOPED_TRACE(c.mode);
        runProbe(c);
    }
#endif
}

}  // namespace
