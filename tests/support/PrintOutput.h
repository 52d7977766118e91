#pragma once
// What the print tests share: the run's printer choice put back after a test, the print dialog
// answered with a file as the operator would, and a look at what a print wrote (the files of a
// folder, the text and the pixels of a PDF through poppler's tools).
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

#include "report/PrinterChoice.h"

namespace lvtest {

// Puts the run's printer choice back as it was.
struct ChoiceGuard {
    lv::PrinterChoice saved = lv::lastPrinterChoice();
    ChoiceGuard() { lv::lastPrinterChoice() = lv::PrinterChoice{}; }
    ~ChoiceGuard() { lv::lastPrinterChoice() = saved; }
};

// The print dialog answered with "Print to File (PDF)" and a file, as the operator would.
inline std::function<int(QDialog&)> printToFile(const QString& path, int* asked = nullptr) {
    return [path, asked](QDialog& d) {
        auto* dialog = qobject_cast<QPrintDialog*>(&d);
        if (!dialog) return int(QDialog::Rejected);
        if (asked) ++*asked;
        QPrinter* p = dialog->printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(path);
        EXPECT_EQ(p->outputFileName(), path) << "the dialog's printer takes the file";
        return int(QDialog::Accepted);
    };
}

inline QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The text of a PDF, laid out by pdftotext; empty when poppler is not installed.
inline QString pdfText(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return QString();
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF within one area of every page, or of page `page` (from 1) only (device pixels
// at dpi), in reading order; empty when poppler is not installed.
inline QString pdfTextIn(const QString& path, int dpi, const QRect& area, int page = 0) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return QString();
    QStringList args = {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-x"), QString::number(area.x()),
                        QStringLiteral("-y"), QString::number(area.y()), QStringLiteral("-W"), QString::number(area.width()),
                        QStringLiteral("-H"), QString::number(area.height())};
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    QProcess p;
    p.start(tool, args << path << QStringLiteral("-"));
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every page of a PDF rendered in grey at dpi, so that one device pixel of a report printed at
// that resolution is one pixel of its image; empty when poppler is not installed. A copy of each
// page goes to keepPrefix-N.png when keepPrefix is given.
inline std::vector<QImage> renderedPages(const QString& pdf, int dpi, const QString& keepPrefix = QString()) {
    std::vector<QImage> pages;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) return pages;
    QTemporaryDir out;
    const QString prefix = out.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(tool, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"), pdf, prefix});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return pages;
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        pages.emplace_back(out.filePath(f));
        if (!keepPrefix.isEmpty()) {
            const QString kept = QStringLiteral("%1-%2.png").arg(keepPrefix).arg(pages.size());
            QFile::remove(kept);
            QFile::copy(out.filePath(f), kept);
        }
    }
    return pages;
}

// Dark pixels of an image within an area.
inline int darkPixelsIn(const QImage& img, const QRect& area) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// White pixels inside the outline of a point square (half side u, centred on centre in device
// pixels) on the first page, rendered by pdftoppm at the page's own resolution so that one device
// pixel of the report is one pixel of the image; -1 when poppler is not installed.
inline int whiteInsideSquare(const QString& pdf, int dpi, QPoint centre, int u) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) return -1;
    QTemporaryDir out;
    const QString prefix = out.filePath(QStringLiteral("crop"));
    const int half = u + 4;
    QProcess p;
    p.start(tool, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                   QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-x"), QString::number(centre.x() - half),
                   QStringLiteral("-y"), QString::number(centre.y() - half), QStringLiteral("-W"),
                   QString::number(2 * half + 1), QStringLiteral("-H"), QString::number(2 * half + 1),
                   QStringLiteral("-gray"), QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
                   QStringLiteral("no"), QStringLiteral("-singlefile"), pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
    const QImage img(prefix + QStringLiteral(".pgm"));
    if (img.isNull()) return -1;
    int n = 0;
    for (int y = half - u + 2; y <= half + u - 3; ++y)
        for (int x = half - u + 2; x <= half + u - 3; ++x) n += qGray(img.pixel(x, y)) > 128;
    return n;
}

}  // namespace lvtest
