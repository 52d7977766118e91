// One workstation saving again and again: archive_save_worker DATA_SOURCE TAG COUNT [ROUNDS_DIR WORKERS].
// Save i of worker T is for patient "ПациентT" "N<i%5>", its eyes commented "T-i-OD"/"T-i-OS"
// and captioned "Ti", so the test can tell whose rows a record links.
// With ROUNDS_DIR every worker saves the same new patient "Общий" "N<i>" in round i, and the
// WORKERS workers start each round together (a file per worker and round in ROUNDS_DIR); a
// pause after the lookup keeps every save of a round open long enough to meet the others.
#include "tests/support/archive_env.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {

// Marks this worker's arrival at the round and waits for the others'.
bool meet(const QString& dir, int round, const QString& tag, int workers) {
    QFile mark(QStringLiteral("%1/%2.%3").arg(dir).arg(round).arg(tag));
    if (!mark.open(QIODevice::WriteOnly)) return false;
    mark.close();
    QElapsedTimer t;
    t.start();
    const QStringList pattern{QStringLiteral("%1.*").arg(round)};
    // The bound only ends a broken run.
    while (QDir(dir).entryList(pattern, QDir::Files).size() < workers) {
        if (t.elapsed() > 60000) return false;
        QThread::msleep(1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 6) return 2;
    plat::ScriptedMessages messages;
    plat::setMessages(&messages);
    const QString tag = args[2];
    const int count = args[3].toInt();
    const QString rounds = args.size() == 6 ? args[4] : QString();
    const int workers = args.size() == 6 ? args[5].toInt() : 1;
    lvtest::ExamFixture exam;
    lv::ArchiveSave save(exam.bindings(), args[1]);
    if (!rounds.isEmpty())
        save.beforeStep = [](lv::SaveStep s, plat::Db&) {
            if (s == lv::SaveStep::WriteOD) QThread::msleep(100);
        };
    for (int i = 0; i < count; ++i) {
        exam.fill(i);
        if (rounds.isEmpty())
            exam.setPatient(QStringLiteral("Пациент") + tag, QStringLiteral("N%1").arg(i % 5), 1960, QStringLiteral("Ж"));
        else
            exam.setPatient(QStringLiteral("Общий"), QStringLiteral("N%1").arg(i), 1960, QStringLiteral("Ж"));
        exam.boxes.conclusionOD = QStringLiteral("%1-%2-OD").arg(tag).arg(i);
        exam.boxes.conclusionOS = QStringLiteral("%1-%2-OS").arg(tag).arg(i);
        exam.state.currentMethodCaption = tag + QString::number(i);
        if (!rounds.isEmpty() && !meet(rounds, i, tag, workers)) {
            std::fprintf(stderr, "worker %s: the other workers did not come to round %d\n", qPrintable(tag), i);
            return 3;
        }
        if (save.SaveToArchive() != lv::SaveOutcome::Saved) {
            std::fprintf(stderr, "save %d failed: %s\n", i, qPrintable(messages.texts().join("; ")));
            return 1;
        }
    }
    return 0;
}
