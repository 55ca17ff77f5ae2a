#pragma once
// The writers behind the export filters (Export.cpp runs them). Each writes into a
// temporary folder beside the target and returns the entries it made there (files,
// or a folder of pictures); the caller moves them into place once all is written.
#include "Export.h"
#include "PreparedReport.h"
#include <QString>
#include <QStringList>

namespace report::detail {

struct ExportJob {
    const PreparedReport& report;
    const ExportOptions& options;
    QString folder;        // the temporary folder
    QString fileName;      // the target's file name ("report.pdf")
    int from = 0;          // pages, 0-based, inclusive
    int to = -1;
    const ExportProgress& progress;

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // reports page `done` (of the range); throws Cancelled when the user cancels
    void step(int done) const;
    int pages() const { return to - from + 1; }
};

QStringList writePdf(const ExportJob& job);
QStringList writeImages(const ExportJob& job);
QStringList writeText(const ExportJob& job);
QStringList writeCsv(const ExportJob& job);
QStringList writeXlsx(const ExportJob& job);
QStringList writeHtml(const ExportJob& job);
QStringList writeRtf(const ExportJob& job);

// writes `data` to the job's folder under `name`; throws report::Error
void writeFile(const ExportJob& job, const QString& name, const QByteArray& data);

} // namespace report::detail
