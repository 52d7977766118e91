// The patient list window over a large archive, run by hand (not a test):
//   lorvane-archivelistbench sqlite [FILE]              FILE filled by lorvane-archivebench; none: an empty archive
//   lorvane-archivelistbench pg DATA_SOURCE [SCHEMA]    SCHEMA kept by lorvane-archivebench --keep; none: an empty one
// Options: --repeat N (5 showings), --shot DIR (the window as first shown and dragged to the
// middle, as PNG files there).
// The real window, offscreen: the time from showing it to its first rows drawn, each keystroke of a
// surname search until the grid is drawn again, the navigator's "last" and "first", and how much
// the program's memory (VmRSS) grows from just before the first showing.
#include "archive/ArchiveSchema.h"
#include "archive/windows/ArchiveWindows.h"
#include "archive/windows/PatientListModel.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace lv;

namespace {

// Finds the line by its prefix. The colon in the key keeps a field from matching a longer name
// that starts the same way. std::stol skips the blanks before the number and stops at the unit, so
// "VmRSS:   51200 kB" gives 51200. A field that isn't there, or a file that can't be opened, gives
// 0.
long statusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}

double mb(long kb) { return kb / 1024.0; }

struct Stats {
    double median = 0, max = 0;
};
// Takes a copy because it sorts, and the caller still needs the order of measuring (open.front()
// is the first showing). With an even count the median is the upper of the two middle values: 1,
// 2, 3, 4 gives v[2] = 3. No samples give zeros.
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.max = v.back();
    return s;
}

// Events until the grid has drawn what it shows now.
void drawn(TFormArc& arc) {
    // Pending events go first, so that the paint shows their effect. repaint() then paints before
    // it returns, where update() would only ask for a paint and the timers around this call would
    // stop too early.
    QCoreApplication::processEvents();
    arc.DBGrid1->viewport()->repaint();
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// sendEvent() calls the field's handlers directly, so the field needs no keyboard focus and the
// time covers whatever they do plus the drawing. Letters are carried by text, with Qt::Key_unknown
// as the code; Backspace goes by its code with an empty text.
double key(TFormArc& arc, int code, const QString& text) {
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text), release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(arc.FindFamily, &press);
    QApplication::sendEvent(arc.FindFamily, &release);
    drawn(arc);
    return ms(t);
}

// QAbstractButton::click() runs the connected slots before it returns, unless they are queued. On
// a disabled button it does nothing, and the time is then that of the drawing alone.
double click(TFormArc& arc, QAbstractButton* b) {
    QElapsedTimer t;
    t.start();
    b->click();
    drawn(arc);
    return ms(t);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is made, because that picks the platform plugin. A value
    // already in the environment is kept, so the window can also be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    int repeat = 5;
    QString shots;
    // The option is taken out together with its value, so that the checks below count the plain
    // arguments alone. toInt() gives 0 for text that is no number, and max() raises that to 1: at
    // least one showing runs, which open.front() relies on.
    if (const int i = int(args.indexOf(QStringLiteral("--repeat"))); i > 0 && i + 1 < args.size()) {
        repeat = std::max(1, args[i + 1].toInt());
        args.remove(i, 2);
    }
    if (const int i = int(args.indexOf(QStringLiteral("--shot"))); i > 0 && i + 1 < args.size()) {
        shots = args[i + 1];
        args.remove(i, 2);
    }
    // The length is tested first, so args[1] is read only when it exists. "sqlite" alone is
    // enough, while "pg" needs a data source as well.
    if (args.size() < 2 || (args[1] != u"sqlite" && args[1] != u"pg") || (args[1] == u"pg" && args.size() < 3)) {
        std::fprintf(stderr, "usage: lorvane-archivelistbench sqlite [FILE] | pg DATA_SOURCE [SCHEMA] [--repeat N] "
                             "[--shot DIR]\n");
        return 2;
    }
    // Declared before the window, so it is destroyed after it and the pointer handed to
    // setMessages() stays valid for as long as the window lives.
    plat::ScriptedMessages messages;
    plat::setMessages(&messages);

    QTemporaryDir tmp;
    QString source, dropSchema;
    bool fresh = false;
    if (args[1] == u"sqlite") {
        // Without FILE an empty archive is made in the temporary directory, which QTemporaryDir
        // removes when main returns.
        fresh = args.size() < 3;
        const QString file = fresh ? tmp.filePath(QStringLiteral("empty.db")) : args[2];
        source = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=10000").arg(file);
    } else {
        fresh = args.size() < 4;
        // The process id keeps runs at the same time apart: process 4711 gets the schema
        // listbench4711.
        QString schema = fresh ? QStringLiteral("listbench%1").arg(QCoreApplication::applicationPid()) : args[3];
        if (fresh) {
            // This connection uses the data source as given, without the search path added below,
            // since the schema doesn't exist yet.
            plat::Db root(args[2]);
            if (!root.open() || !root.exec(QStringLiteral("create schema ") + schema)) {
                std::fprintf(stderr, "cannot create schema: %s\n", qPrintable(root.lastError()));
                return 1;
            }
            // Set only once the schema has been created here. A schema named on the command line
            // leaves it empty, and so is not dropped at the end.
            dropSchema = schema;
        }
        // psqlODBC runs ConnSettings on each new connection, so table names without a schema lead
        // to this one, both in the check below and in the window.
        source = QStringLiteral("%1;ConnSettings={set search_path to %2}").arg(args[2], schema);
    }
    {
        // The inner block ends the check's query and connection before the window is made. The
        // tables are created only in a fresh archive; one named by the user is just counted.
        plat::Db db(source);
        QString error;
        if (!db.open() || (fresh && !createArchiveSchema(db, &error))) {
            std::fprintf(stderr, "cannot open the archive: %s %s\n", qPrintable(db.lastError()), qPrintable(error));
            return 1;
        }
        plat::DbQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) as n from LorvaneName"), {}) || !q.next()) {
            std::fprintf(stderr, "not an archive: %s\n", qPrintable(q.lastError()));
            return 1;
        }
        std::printf("engine: %s, %lld patients\n", args[1] == u"sqlite" ? "SQLite (SQLite3 ODBC)" : "PostgreSQL (psqlODBC)",
                    q.integer(QStringLiteral("n")));
    }

    TFormArc arc;
    arc.setDataSource(source);
    // The cast is unchecked: it holds while the grid's model is a PatientListModel itself. With a
    // proxy model in between it would still compile, but rowsHeld() would be called on the wrong
    // object.
    auto* model = static_cast<PatientListModel*>(arc.DBGrid1->model());
    // Read after the window is built and before it is shown, so that the growth printed later
    // leaves out Qt's start and the building of the window.
    const long base = statusKb("VmRSS");
    std::printf("memory before the first showing: %.1f MB\n", mb(base));

    const QString surname = QStringLiteral("Смирнов-5");
    // Samples of all runs in milliseconds. A run adds one value to most of these but one per key
    // to typing, wildcard and erase: the nine characters of the surname make 45 typing samples in
    // five runs.
    std::vector<double> open, typing, miss, wildcard, erase, last, first, middle;
    long afterOpen = 0, afterAll = 0;
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer t;
        t.start();
        arc.show();
        drawn(arc);
        // The time is taken before the picture is grabbed, so --shot adds nothing to it.
        open.push_back(ms(t));
        if (run == 0 && !shots.isEmpty()) arc.grab().save(shots + QStringLiteral("/list-first.png"));
        if (run == 0) {
            afterOpen = statusKb("VmRSS");
            std::printf("first showing: %d rows listed, %d read, first \"%s\": %.1f ms, memory +%.1f MB\n",
                        arc.rowCount(), model->rowsHeld(), qPrintable(arc.row(0).family.toString()), open.back(),
                        mb(afterOpen - base));
        }
        // Each character is a keystroke of its own with its own redraw, so the samples cover the
        // search from one letter up to the whole surname.
        for (QChar c : surname) typing.push_back(key(arc, Qt::Key_unknown, QString(c)));
        const int found = arc.rowCount();
        miss.push_back(key(arc, Qt::Key_unknown, QStringLiteral("щ")));
        const int none = arc.rowCount();
        // One more Backspace than the surname has characters: nine for the surname and one for the
        // "щ" typed after it. The field has to end up empty, or the next search would be added to
        // what is left.
        for (int k = 0; k <= surname.size(); ++k) erase.push_back(key(arc, Qt::Key_Backspace, QString()));
        for (QChar c : QStringLiteral("%ов")) wildcard.push_back(key(arc, Qt::Key_unknown, QString(c)));
        const int wild = arc.rowCount();
        // Three keys take back the three characters of the pattern, so that the navigator is timed
        // on the whole list.
        for (int k = 0; k < 3; ++k) erase.push_back(key(arc, Qt::Key_Backspace, QString()));
        last.push_back(click(arc, arc.DBNavigator1[3]));
        // Read before the next click, which moves the current row away again.
        const int lastRow = arc.currentRow();
        first.push_back(click(arc, arc.DBNavigator1[0]));
        {
            QElapsedTimer m;
            m.start();
            QScrollBar* bar = arc.DBGrid1->verticalScrollBar();
            // A maximum of 1001 goes to 500. When all rows fit in the grid the maximum is 0, the
            // bar doesn't move and only the redraw is timed.
            bar->setValue(bar->maximum() / 2);
            drawn(arc);
            middle.push_back(ms(m));
            if (run == 0 && !shots.isEmpty()) arc.grab().save(shots + QStringLiteral("/list-middle.png"));
        }
        // Taken after the first round alone, so that the growth from one use of the window can be
        // told from the growth over all the showings, read at the end.
        if (run == 0) {
            afterAll = statusKb("VmRSS");
            std::printf("search \"%s\": %d rows listed; with \"щ\" after it: %d; \"%%ов\": %d; last row %d\n",
                        qPrintable(surname), found, none, wild, lastRow);
        }
        // show() does nothing on a visible window, so without this the later rounds would not time
        // a showing.
        arc.hide();
    }
    const Stats o = stats(open), ty = stats(typing), mi = stats(miss), w = stats(wildcard), e = stats(erase),
                l = stats(last), f = stats(first), mid = stats(middle);
    std::printf("showing to first rows drawn, %d showings: first %.1f ms, median %.1f ms, max %.1f ms\n", repeat,
                open.front(), o.median, o.max);
    std::printf("keystroke to list drawn: typing a surname median %.1f ms, max %.1f ms; a letter that matches nothing "
                "median %.1f ms, max %.1f ms;\n  \"%%ов\" median %.1f ms, max %.1f ms; backspace to the whole list median "
                "%.1f ms, max %.1f ms\n",
                ty.median, ty.max, mi.median, mi.max, w.median, w.max, e.median, e.max);
    std::printf("navigator: \"last\" median %.1f ms, max %.1f ms; \"first\" median %.1f ms; grid dragged to the middle "
                "median %.1f ms, max %.1f ms\n",
                l.median, l.max, f.median, mid.median, mid.max);
    // The first three figures are growth over base. VmHWM is the highest resident size of the
    // whole process, so the peak is not relative to base.
    std::printf("memory: +%.1f MB after the first rows, +%.1f MB after the searches and the navigator, +%.1f MB after "
                "%d showings (peak %.1f MB)\n",
                mb(afterOpen - base), mb(afterAll - base), mb(statusKb("VmRSS") - base), repeat, mb(statusKb("VmHWM")));
    if (!messages.texts().isEmpty()) std::printf("messages: %s\n", qPrintable(messages.texts().join(QStringLiteral("; "))));

    if (!dropSchema.isEmpty()) {
        plat::Db root(args[2]);
        if (root.open()) root.exec(QStringLiteral("drop schema %1 cascade").arg(dropSchema));
    }
    return 0;
}
