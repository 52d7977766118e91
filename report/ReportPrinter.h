#pragma once
// Where the report goes: a print document of one page at a time on the system's printer or into
// a PDF file. The device starts a document only when the first thing is drawn on it, so a report
// that refuses to print sends no empty sheet.
#include "platform/Canvas.h"
#include <QString>
#include <memory>

class QPageLayout;
class QPrinter;
class QPdfWriter;
class QWidget;

namespace lv {

class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;

    // Opens a document; ends one that is still open first.
    virtual void beginJob() = 0;
    virtual bool jobOpen() const = 0;
    // Width of the printable page in device pixels.
    virtual int pageWidth() const = 0;
    // The canvas of the document's current page. Throws std::runtime_error when the device
    // cannot start printing. Pen, brush and font carry over from the previous document.
    virtual plat::Canvas& canvas() = 0;
    virtual void newPage() = 0;
    // Ends the open document, sending what was drawn; does nothing when none is open.
    virtual void endJob() = 0;
};

// The system's printer, as the print dialog set it up.
class SystemReportPrinter : public ReportPrinter {
public:
    explicit SystemReportPrinter(QPrinter& printer);
    ~SystemReportPrinter() override;

    QPrinter& printer() { return printer_; }

    void beginJob() override;
    bool jobOpen() const override { return open_; }
    int pageWidth() const override;
    plat::Canvas& canvas() override;
    void newPage() override;
    void endJob() override;

private:
    QPrinter& printer_;
    std::unique_ptr<plat::PainterCanvas> canvas_;
    plat::CanvasState carried_;
    bool open_ = false;
};

// A PDF file: every document of a report becomes one page of the same file, in order. The file
// is written by finish() or when the printer is destroyed.
class PdfReportPrinter : public ReportPrinter {
public:
    // A4 portrait without margins, or the page as the print dialog set it up.
    explicit PdfReportPrinter(const QString& path, int dpi = 600);
    PdfReportPrinter(const QString& path, int dpi, const QPageLayout& layout);
    ~PdfReportPrinter() override;

    void beginJob() override;
    bool jobOpen() const override { return open_; }
    int pageWidth() const override;
    plat::Canvas& canvas() override;
    void newPage() override;
    void endJob() override;

    // Documents that had something drawn on them.
    int documents() const { return documents_; }
    // Closes the file; true when it was written.
    bool finish();
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<plat::PainterCanvas> canvas_;
    bool open_ = false;
    bool drawnInJob_ = false;
    bool pagePending_ = false;
    int documents_ = 0;
};

// The program's printer: one for the whole run, set up by the print dialog and kept as last chosen.
QPrinter& reportQPrinter();

// The printer as last chosen, for a print without a dialog (the stored-examination window). Output
// to a file goes to a PdfReportPrinter, so that the second document of a report does not
// overwrite the first.
std::unique_ptr<ReportPrinter> ReportPrinterAsChosen();

// Shows the print dialog on reportQPrinter() (through plat::execModal) and returns the printer
// as chosen, or nullptr when the operator cancels.
std::unique_ptr<ReportPrinter> ChooseReportPrinter(QWidget* parent);

}  // namespace lv
