#include "report/PrinterChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

QString ReportFileBeside(const QString& lastFile, const PatientRecord& patient) {
    QStringList parts;
    for (const QString& s : {patient.surname, patient.firstName, patient.patronymic, patient.dateText})
        if (!s.trimmed().isEmpty()) parts << s.trimmed();
    QString base = parts.join(QLatin1Char(' '));
    static const QRegularExpression kNotInNames(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    base.replace(kNotInNames, QStringLiteral("-"));
    base = base.simplified();
    if (base.isEmpty()) base = QStringLiteral("Отчёт");
    const QDir dir = QFileInfo(lastFile).absoluteDir();
    auto taken = [](const QString& path) {
        const QFileInfo f(path);
        return f.exists() || f.isSymLink();
    };
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; taken(path); ++n) path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

}  // namespace lv
