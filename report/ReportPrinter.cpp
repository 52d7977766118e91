/*
 * Runs print documents on the system's printer or into one PDF file. The device is started late:
 * beginJob() only opens the document, and the first canvas() call creates the painter. On the
 * printer each document has its own painter, which endJob() destroys after saving its state for
 * the next one. In the PDF one painter lives on until finish(), so a later document is only a page
 * break.
 */
#include "report/ReportPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace lv {

// ---- SystemReportPrinter ----

SystemReportPrinter::SystemReportPrinter(QPrinter& printer) : printer_(printer) {}

// owned_ is declared before printer_ in the class, so the reference binds to a printer that
// already exists.
SystemReportPrinter::SystemReportPrinter(std::unique_ptr<QPrinter> printer)
    : owned_(std::move(printer)), printer_(*owned_) {}

SystemReportPrinter::~SystemReportPrinter() { endJob(); }

void SystemReportPrinter::beginJob() {
    endJob();
    open_ = true;
}

int SystemReportPrinter::pageWidth() const { return printer_.width(); }
int SystemReportPrinter::pageHeight() const { return printer_.height(); }

QString SystemReportPrinter::printerName() const { return printer_.printerName(); }

plat::Canvas& SystemReportPrinter::canvas() {
    if (!open_) throw std::runtime_error("no print document is open");
    if (!canvas_) {
        canvas_ = std::make_unique<plat::PainterCanvas>(&printer_);
        if (!canvas_->painter().isActive()) {
            canvas_.reset();
            throw PrintStartError("the printer did not start a document");
        }
        // A new painter starts with default settings, so the state saved by endJob() is put back
        // here.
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
    : path_(path), file_(std::make_unique<QSaveFile>(path)), writer_(std::make_unique<QPdfWriter>(file_.get())) {
    writer_->setResolution(dpi);
    writer_->setPageLayout(layout);
    writer_->setCreator(QStringLiteral("Lorvane"));
}

PdfReportPrinter::~PdfReportPrinter() { finish(); }

void PdfReportPrinter::beginJob() {
    endJob();
    open_ = true;
    drawnInJob_ = false;
    // endJob() above has to count the previous document first. The first drawn document uses the
    // page the PDF starts with; the next finds documents_ at 1 and breaks the page when it is
    // first drawn on.
    pagePending_ = documents_ > 0;
}

int PdfReportPrinter::pageWidth() const { return writer_ ? writer_->width() : 0; }
int PdfReportPrinter::pageHeight() const { return writer_ ? writer_->height() : 0; }

plat::Canvas& PdfReportPrinter::canvas() {
    if (!open_) throw std::runtime_error("no print document is open");
    if (!writer_) throw std::runtime_error("the file is already closed");
    if (!canvas_) {
        // The temporary file is made only now, so a refused report leaves no trace.
        if (!file_->isOpen() && !file_->open(QIODevice::WriteOnly))
            throw PrintStartError("the file could not be created");
        canvas_ = std::make_unique<plat::PainterCanvas>(writer_.get());
        if (!canvas_->painter().isActive()) {
            canvas_.reset();
            failed_ = true;
            throw PrintStartError("the file could not be started");
        }
    } else if (pagePending_) {
        writer_->newPage();
    }
    pagePending_ = false;
    drawnInJob_ = true;
    return *canvas_;
}

void PdfReportPrinter::newPage() {
    // The canvas outlives a document here, so drawnInJob_ is tested too: before the first drawing
    // the pending break is enough, and another would add an empty page.
    if (canvas_ && drawnInJob_) writer_->newPage();
}

void PdfReportPrinter::endJob() {
    if (open_ && drawnInJob_) ++documents_;
    open_ = false;
    drawnInJob_ = false;
}

void PdfReportPrinter::abortJob() {
    open_ = false;
    drawnInJob_ = false;
    failed_ = true;
}

bool PdfReportPrinter::finish() {
    if (finished_) return written_;
    endJob();
    finished_ = true;
    // Read before the canvas goes, because it decides between keeping and dropping the file. The
    // painter, the writer and the file are then closed in that order, each still needing the next.
    const bool drew = canvas_ != nullptr;
    canvas_.reset();  // the painter writes the end of the document
    writer_.reset();
    if (drew && !failed_) {
        written_ = file_->commit();
    } else if (file_->isOpen()) {
        file_->cancelWriting();
    }
    file_.reset();  // an uncommitted temporary file goes with it
    return written_;
}

}  // namespace lv
