#pragma once
// Where the report goes: a print document of one page at a time (and a continuation sheet when a
// page's text runs long) on the system's printer or into a PDF file. The device starts a document
// only when the first thing is drawn on it, so a report that refuses to print sends no empty sheet.
#include "platform/Canvas.h"
#include <QString>
#include <memory>
#include <stdexcept>

class QPageLayout;
class QPrinter;
class QPdfWriter;
class QSaveFile;

namespace lv {

// The device could not start a document (no printer, a file that cannot be created).
class PrintStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;

    // Opens a document; ends one that is still open first.
    virtual void beginJob() = 0;
    virtual bool jobOpen() const = 0;
    // Width and height of the printable page in device pixels.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    // The canvas of the document's current page. Throws PrintStartError when the device cannot
    // start printing. Pen, brush and font carry over from the previous document.
    virtual plat::Canvas& canvas() = 0;
    virtual void newPage() = 0;
    // Ends the open document, sending what was drawn; does nothing when none is open.
    virtual void endJob() = 0;
    // Ends the open document after a failure: a file keeps nothing of the whole report.
    virtual void abortJob() = 0;
    // Completes the output once the report is over; false when a file could not be written.
    virtual bool finish() { return true; }
    // The file the report goes to; empty for a printer.
    virtual QString outputFile() const { return QString(); }
    // The printer's name for messages; empty for a file.
    virtual QString printerName() const { return QString(); }
};

// The system's printer, as the print dialog set it up.
class SystemReportPrinter : public ReportPrinter {
public:
    explicit SystemReportPrinter(QPrinter& printer);
    // Owns a printer of its own for this one report.
    explicit SystemReportPrinter(std::unique_ptr<QPrinter> printer);
    ~SystemReportPrinter() override;

    QPrinter& printer() { return printer_; }

    void beginJob() override;
    bool jobOpen() const override { return open_; }
    int pageWidth() const override;
    int pageHeight() const override;
    plat::Canvas& canvas() override;
    void newPage() override;
    void endJob() override;
    // A sheet already drawn cannot be taken back: what was drawn goes out, as with endJob.
    void abortJob() override { endJob(); }
    QString printerName() const override;

private:
    std::unique_ptr<QPrinter> owned_;
    QPrinter& printer_;
    std::unique_ptr<plat::PainterCanvas> canvas_;
    plat::CanvasState carried_;
    bool open_ = false;
};

// A PDF file: every document of a report becomes the next page (or pages) of the same file. The
// pages go to a temporary file beside it, which takes the file's name only when the whole report
// is written (finish() or the printer's destruction); after abortJob() nothing is written.
class PdfReportPrinter : public ReportPrinter {
public:
    // A4 portrait without margins, or the page as the print dialog set it up.
    explicit PdfReportPrinter(const QString& path, int dpi = 600);
    PdfReportPrinter(const QString& path, int dpi, const QPageLayout& layout);
    ~PdfReportPrinter() override;

    void beginJob() override;
    bool jobOpen() const override { return open_; }
    int pageWidth() const override;
    int pageHeight() const override;
    plat::Canvas& canvas() override;
    void newPage() override;
    void endJob() override;
    void abortJob() override;
    // Closes the file; true when it was written. Later calls give the same answer.
    bool finish() override;
    QString outputFile() const override { return path_; }

    // Documents that had something drawn on them.
    int documents() const { return documents_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<plat::PainterCanvas> canvas_;
    bool open_ = false;
    bool drawnInJob_ = false;
    bool pagePending_ = false;
    bool failed_ = false;
    bool finished_ = false;
    bool written_ = false;
    int documents_ = 0;
};

}  // namespace lv
