#include "report/PrinterChoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <functional>
#include <unistd.h>

namespace lv {

PrinterChoice& lastPrinterChoice() {
    static PrinterChoice choice;
    return choice;
}

void RememberPrinterChoice(const QPrinter& p) {
    PrinterChoice& c = lastPrinterChoice();
    c.made = true;
    c.toFile = p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty();
    c.printerName = c.toFile ? QString() : p.printerName();
    c.outputFile = c.toFile ? QFileInfo(p.outputFileName()).absoluteFilePath() : QString();
    c.layout = p.pageLayout();
    c.resolution = p.resolution();
    c.colorMode = p.colorMode();
    c.copyCount = p.copyCount();
    c.collateCopies = p.collateCopies();
    c.duplex = p.duplex();
    c.pageOrder = p.pageOrder();
    c.paperSource = p.paperSource();
    c.fullPage = p.fullPage();
}

std::unique_ptr<QPrinter> NewPrinterAsChosen() {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const PrinterChoice& c = lastPrinterChoice();
    if (!c.made) return p;
    if (c.toFile) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(c.outputFile);
    } else {
        p->setOutputFormat(QPrinter::NativeFormat);
        if (!c.printerName.isEmpty()) p->setPrinterName(c.printerName);
    }
    p->setFullPage(c.fullPage);
    p->setPageLayout(c.layout);
    if (c.resolution > 0) p->setResolution(c.resolution);
    p->setColorMode(c.colorMode);
    p->setCopyCount(c.copyCount);
    p->setCollateCopies(c.collateCopies);
    p->setDuplex(c.duplex);
    p->setPageOrder(c.pageOrder);
    p->setPaperSource(c.paperSource);
    return p;
}

std::unique_ptr<ReportPrinter> ReportPrinterFor(std::unique_ptr<QPrinter> printer) {
    // Paper, orientation and margins stay as the dialog left them, so the file's page width is the
    // one the printer reports.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return std::make_unique<PdfReportPrinter>(printer->outputFileName(), printer->resolution(),
                                                  printer->pageLayout());
    return std::make_unique<SystemReportPrinter>(std::move(printer));
}

namespace {

// The longest file name the folder's file system takes, in bytes of the encoded name.
int nameLimit(const QDir& dir) {
    const long n = ::pathconf(QFile::encodeName(dir.absolutePath()).constData(), _PC_NAME_MAX);
    return n > 0 && n < 4096 ? int(n) : 255;
}

// The report is written to a temporary file named after it with ".XXXXXX" added (QSaveFile).
constexpr int kTemporarySuffix = 7;

// Drops characters from the end of text until fits() holds, never splitting a surrogate pair.
QString shortenedUntil(QString text, const std::function<bool(const QString&)>& fits) {
    while (!text.isEmpty() && !fits(text)) {
        text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
        text = text.trimmed();
    }
    return text;
}

}  // namespace

QString ReportFileBeside(const QString& lastFile, const PatientRecord& patient) {
    static const QRegularExpression kNotInNames(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    auto clean = [](QString s) { return s.replace(kNotInNames, QStringLiteral("-")).simplified(); };
    QStringList names;
    for (const QString& s : {patient.surname, patient.firstName, patient.patronymic})
        if (!clean(s).isEmpty()) names << clean(s);
    const QString name = names.join(QLatin1Char(' '));
    const QString date = clean(patient.dateText);
    const QDir dir = QFileInfo(lastFile).absoluteDir();
    const int limit = nameLimit(dir) - kTemporarySuffix;
    auto taken = [](const QString& path) {
        const QFileInfo f(path);
        return f.exists() || f.isSymLink();
    };
    // A name too long for the file system loses the end of the patient's name first, then of the
    // date; the number that keeps it new always stays.
    for (int n = 1;; ++n) {
        const QString tail = (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".pdf");
        auto fits = [&](const QString& base) { return QFile::encodeName(base + tail).size() <= limit; };
        const QString datePart = shortenedUntil(date, fits);
        const QString namePart = shortenedUntil(name, [&](const QString& s) {
            return fits(datePart.isEmpty() ? s : s + QLatin1Char(' ') + datePart);
        });
        QStringList parts;
        for (const QString& s : {namePart, datePart})
            if (!s.isEmpty()) parts << s;
        QString base = parts.join(QLatin1Char(' '));
        if (base.isEmpty()) base = QStringLiteral("Отчёт");
        const QString path = dir.filePath(base + tail);
        if (!taken(path)) return path;
    }
}

namespace {

// The print dialog's own first proposal: the working folder, or the home folder when the working
// folder lies outside it.
QString dialogDefaultFolder() {
    const QString home = QDir::homePath();
    const QString cur = QDir::currentPath();
    return cur == home || cur.startsWith(home + QLatin1Char('/')) ? cur : home;
}

}  // namespace

void ProposeReportFile(QPrinter& printer, const PatientRecord& patient) {
    const PrinterChoice& c = lastPrinterChoice();
    QString last;
    if (c.made) {
        if (!c.toFile) return;
        last = c.outputFile;
    } else {
        if (!QPrinterInfo::availablePrinters().isEmpty()) return;
        last = QDir(dialogDefaultFolder()).filePath(QStringLiteral("print.pdf"));
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ReportFileBeside(last, patient));
}

}  // namespace lv
