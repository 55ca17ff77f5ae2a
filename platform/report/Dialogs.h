#pragma once
// The dialogs the report layer shows: files, export options, printing, page set-up,
// progress, messages and questions. They all go through one object, so tests install
// their own (setDialogs) and script the answers.
#include "Export.h"
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace report {

struct PageSetup;

class Progress {
public:
    virtual ~Progress() = default;
    virtual void setMaximum(int maximum) = 0;     // 0: no known end
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() = 0;               // also keeps the window alive
};

class Dialogs {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~Dialogs() = default;
    // empty when the user cancels
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
    // the export filter's options; false when cancelled
    virtual bool exportOptions(QWidget* parent, ExportOptions& options, int pageCount);
    // the print dialog on `printer`; false when cancelled
    virtual bool print(QWidget* parent, QPrinter& printer, int pageCount);
    // paper, orientation and margins of a template; false when cancelled
    virtual bool pageSetup(QWidget* parent, PageSetup& page);
    virtual std::unique_ptr<Progress> progress(QWidget* parent, const QString& text);
    virtual void message(QWidget* parent, const QString& text);
    virtual Answer question(QWidget* parent, const QString& text, bool withCancel);
};

Dialogs& dialogs();
// installs `d` (nullptr: the standard dialogs again)
void setDialogs(std::unique_ptr<Dialogs> d);

} // namespace report
