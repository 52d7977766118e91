#include "report/ReportPrinter.h"

#include "platform/Dialogs.h"

#include <QDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <stdexcept>

namespace lv {

// ---- SystemReportPrinter ----

SystemReportPrinter::SystemReportPrinter(QPrinter& printer) : printer_(printer) {}

SystemReportPrinter::~SystemReportPrinter() { endJob(); }

void SystemReportPrinter::beginJob() {
    endJob();
    open_ = true;
}

int SystemReportPrinter::pageWidth() const { return printer_.width(); }

plat::Canvas& SystemReportPrinter::canvas() {
    if (!open_) throw std::runtime_error("no print document is open");
    if (!canvas_) {
        canvas_ = std::make_unique<plat::PainterCanvas>(&printer_);
        if (!canvas_->painter().isActive()) {
            canvas_.reset();
            throw std::runtime_error("the printer did not start a document");
        }
        canvas_->setState(carried_);
    }
    return *canvas_;
}

void SystemReportPrinter::newPage() {
    if (canvas_) printer_.newPage();
}

void SystemReportPrinter::endJob() {
    if (canvas_) {
        carried_ = canvas_->state();
        canvas_.reset();  // ends the painter: the document goes to the printer
    }
    open_ = false;
}

// ---- PdfReportPrinter ----

PdfReportPrinter::PdfReportPrinter(const QString& path, int dpi)
    : PdfReportPrinter(path, dpi, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))) {}

PdfReportPrinter::PdfReportPrinter(const QString& path, int dpi, const QPageLayout& layout)
    : path_(path), writer_(std::make_unique<QPdfWriter>(path)) {
    writer_->setResolution(dpi);
    writer_->setPageLayout(layout);
    writer_->setCreator(QStringLiteral("Lorvane"));
}

PdfReportPrinter::~PdfReportPrinter() { finish(); }

void PdfReportPrinter::beginJob() {
    endJob();
    open_ = true;
    drawnInJob_ = false;
    pagePending_ = documents_ > 0;
}

int PdfReportPrinter::pageWidth() const { return writer_->width(); }

plat::Canvas& PdfReportPrinter::canvas() {
    if (!open_) throw std::runtime_error("no print document is open");
    if (!writer_) throw std::runtime_error("the file is already closed");
    if (!canvas_) {
        canvas_ = std::make_unique<plat::PainterCanvas>(writer_.get());
        if (!canvas_->painter().isActive()) {
            canvas_.reset();
            throw std::runtime_error("the file could not be started");
        }
    } else if (pagePending_) {
        writer_->newPage();
    }
    pagePending_ = false;
    drawnInJob_ = true;
    return *canvas_;
}

void PdfReportPrinter::newPage() {
    if (canvas_ && drawnInJob_) writer_->newPage();
}

void PdfReportPrinter::endJob() {
    if (open_ && drawnInJob_) ++documents_;
    open_ = false;
    drawnInJob_ = false;
}

bool PdfReportPrinter::finish() {
    endJob();
    const bool drew = canvas_ != nullptr;
    canvas_.reset();
    writer_.reset();
    return drew && QFileInfo(path_).size() > 0;
}

// ---- Print dialog ----

QPrinter& reportQPrinter() {
    // Lives until the process ends, like the window library's global printer.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

std::unique_ptr<ReportPrinter> ReportPrinterAsChosen() {
    QPrinter& printer = reportQPrinter();
    // Paper, orientation and margins stay as the dialog left them, so the file's page width is the
    // one the printer reports.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return std::make_unique<PdfReportPrinter>(printer.outputFileName(), printer.resolution(),
                                                  printer.pageLayout());
    return std::make_unique<SystemReportPrinter>(printer);
}

std::unique_ptr<ReportPrinter> ChooseReportPrinter(QWidget* parent) {
    QPrintDialog dialog(&reportQPrinter(), parent);
    if (plat::execModal(dialog) != QDialog::Accepted) return nullptr;
    return ReportPrinterAsChosen();
}

}  // namespace lv
