// One workstation saving again and again: archive_save_worker DATA_SOURCE TAG COUNT.
// Save i of worker T is for patient "ПациентT" "N<i%5>", its eyes commented "T-i-OD"/"T-i-OS"
// and captioned "Ti", so the test can tell whose rows a record links.
#include "tests/support/archive_env.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    plat::ScriptedMessages messages;
    plat::setMessages(&messages);
    const QString tag = args[2];
    const int count = args[3].toInt();
    lvtest::ExamFixture exam;
    lv::ArchiveSave save(exam.bindings(), args[1]);
    for (int i = 0; i < count; ++i) {
        exam.fill(i);
        exam.setPatient(QStringLiteral("Пациент") + tag, QStringLiteral("N%1").arg(i % 5), 1960, QStringLiteral("Ж"));
        exam.boxes.conclusionOD = QStringLiteral("%1-%2-OD").arg(tag).arg(i);
        exam.boxes.conclusionOS = QStringLiteral("%1-%2-OS").arg(tag).arg(i);
        exam.state.currentMethodCaption = tag + QString::number(i);
        if (save.SaveToArchive() != lv::SaveOutcome::Saved) {
            std::fprintf(stderr, "save %d failed: %s\n", i, qPrintable(messages.texts().join("; ")));
            return 1;
        }
    }
    return 0;
}
