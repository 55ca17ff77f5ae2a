/*
 * Turns a prepared report into files of a chosen format, directly, through dialogs or for mailing.
 * exportPrepared() checks the target, lets one writer fill a temporary folder beside it, and then
 * moves the returned entries into place. exportWithDialogs() and sendByMail() both go through it
 * and show its Error as a message. Cancelling travels as an exception that ExportJob::step()
 * throws while a writer runs, before the targets are touched.
 */
#include "Export.h"
#include "Dialogs.h"
#include "ExportWriters.h"
#include "PreparedReport.h"
#include "ReportError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace report {

namespace {

// Row order is the order exportFormats() returns. A new format needs a row here and a case in
// exportPrepared(), or its texts come out empty and nothing is written.
const struct {
    ExportFormat format;
    const char* suffix;
    const char* caption;
    const char* menu;
    const char* filter;
} kFormats[] = {
    {ExportFormat::Pdf, "pdf", "Экспорт в PDF", "в Acrobat PDF", "Документ PDF (*.pdf)"},
    {ExportFormat::Rtf, "rtf", "Экспорт в RTF", "в MS Word", "Документ RTF (*.rtf)"},
    {ExportFormat::Html, "html", "Экспорт в HTML", "в HTML", "Страница HTML (*.html *.htm)"},
    {ExportFormat::Xlsx, "xlsx", "Экспорт в Excel", "в MS Excel", "Книга Excel (*.xlsx)"},
    {ExportFormat::Csv, "csv", "Экспорт в CSV", "в CSV", "Текст CSV (*.csv)"},
    {ExportFormat::Jpeg, "jpg", "Экспорт в JPEG", "в JPG", "Рисунок JPEG (*.jpg *.jpeg)"},
    {ExportFormat::Tiff, "tif", "Экспорт в TIFF", "в TIFF", "Рисунок TIFF (*.tif *.tiff)"},
    {ExportFormat::Text, "txt", "Экспорт в текст", "в Notepad", "Текст (*.txt)"},
    {ExportFormat::DotMatrix, "prn", "Текст для матричного принтера", "для матричного принтера",
     "Текст для принтера (*.prn *.txt)"},
};

// The caller's lambda picks the column, so one search serves all four text lookups; a format
// without a row gives an empty string.
template <typename F>
auto describe(ExportFormat format, F field)
{
    for (const auto& f : kFormats)
        if (f.format == format)
            return QString::fromUtf8(field(f));
    return QString();
}

// Made on first use and empty until setMailSender() fills it, which is what hasMailSender() tests.
MailSender& mailSender()
{
    static MailSender sender;
    return sender;
}

QString writeError(const QString& path, const QString& why)
{
    return QStringLiteral("Не удалось записать «%1»: %2").arg(QDir::toNativeSeparators(path), why);
}

} // namespace

QList<ExportFormat> exportFormats()
{
    QList<ExportFormat> out;
    for (const auto& f : kFormats)
        out << f.format;
    return out;
}

QString exportSuffix(ExportFormat format) { return describe(format, [](const auto& f) { return f.suffix; }); }
QString exportCaption(ExportFormat format) { return describe(format, [](const auto& f) { return f.caption; }); }
QString exportMenuText(ExportFormat format) { return describe(format, [](const auto& f) { return f.menu; }); }
QString exportFileFilter(ExportFormat format) { return describe(format, [](const auto& f) { return f.filter; }); }

ExportOptions defaultExportOptions(ExportFormat format)
{
    ExportOptions o;
    o.format = format;
    return o;
}

namespace detail {

// Without a progress callback nothing is cancelled here. The exception unwinds through the writer,
// and the QTemporaryDir in exportPrepared() then deletes what was written so far.
void ExportJob::step(int done) const
{
    if (progress && !progress(done, pages()))
        throw Cancelled();
}

// `name` is relative to the job's temporary folder. Errors name job.fileName, which the user
// knows, not the temporary file.
void writeFile(const ExportJob& job, const QString& name, const QByteArray& data)
{
    QFile f(job.path(name));
    // Comparing the size catches a short write, and flush() brings out an error such as a full
    // disk while it can still be reported.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.flush())
        throw Error(writeError(job.fileName, f.errorString()));
    f.close();
}

} // namespace detail

QStringList exportPrepared(const PreparedReport& report, const QString& path, const ExportOptions& options,
                           const ExportProgress& progress)
{
    // Must come before the page range is clamped: with no pages the upper bound would be -1, below
    // the lower bound 0.
    if (report.pageCount() == 0)
        throw Error(QStringLiteral("Отчет не содержит страниц."));
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    if (target.fileName().isEmpty())
        throw Error(writeError(path, QStringLiteral("не указано имя файла")));
    if (!dir.exists())
        throw Error(writeError(path, QStringLiteral("папка не существует")));
    // The folder lies beside the target so that the final moves are renames within one file
    // system, not copies.
    QTemporaryDir temp(dir.filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
    if (!temp.isValid())
        throw Error(writeError(path, temp.errorString()));

    detail::ExportJob job{report, options, temp.path(), target.fileName(), 0, report.pageCount() - 1, progress};
    // Pages become zero-based and are clamped into the report. Of 10 pages, fromPage 3 and toPage
    // 5 give 2 to 4; fromPage 8 and toPage 3 give 7 to 7, as the end never precedes the start;
    // toPage 0 ends at 9.
    job.from = qBound(0, options.fromPage - 1, report.pageCount() - 1);
    job.to = options.toPage > 0 ? qBound(job.from, options.toPage - 1, report.pageCount() - 1) : report.pageCount() - 1;

    QStringList entries;
    switch (options.format) {
    case ExportFormat::Pdf: entries = detail::writePdf(job); break;
    case ExportFormat::Jpeg:
    case ExportFormat::Tiff: entries = detail::writeImages(job); break;
    case ExportFormat::Text:
    case ExportFormat::DotMatrix: entries = detail::writeText(job); break;
    case ExportFormat::Csv: entries = detail::writeCsv(job); break;
    case ExportFormat::Xlsx: entries = detail::writeXlsx(job); break;
    case ExportFormat::Html: entries = detail::writeHtml(job); break;
    case ExportFormat::Rtf: entries = detail::writeRtf(job); break;
    }

    // everything is written: the entries replace what the targets held (checked first,
    // so that nothing is replaced when one of them cannot be)
    for (const QString& entry : entries) {
        const QFileInfo existing(dir.filePath(entry));
        // A real folder gives way only to a new folder. A symbolic link to a folder passes,
        // because just the link is to be removed.
        if (existing.isDir() && !existing.isSymLink() && !QFileInfo(temp.filePath(entry)).isDir())
            throw Error(writeError(existing.filePath(), QStringLiteral("на этом месте папка")));
        // On Unix deleting a file takes write permission on its folder, not on the file, so this
        // refuses only when neither is writable.
        if (existing.exists() && !existing.isDir() && !existing.isWritable() && !QFileInfo(dir.path()).isWritable())
            throw Error(writeError(existing.filePath(), QStringLiteral("нет права заменить файл")));
    }
    QStringList written;
    for (const QString& entry : entries) {
        const QString from = temp.filePath(entry);
        const QString to = dir.filePath(entry);
        const QFileInfo existing(to);
        const bool folder = QFileInfo(from).isDir();   // the pictures of an HTML page
        // exists() follows links and is false for a dangling one, so the link itself is tested as
        // well.
        if (existing.exists() || existing.isSymLink()) {
            if (existing.isDir() && !existing.isSymLink() && !folder)
                throw Error(writeError(to, QStringLiteral("на этом месте папка")));
            // An old picture folder goes as a whole, so pictures of an earlier export do not stay
            // among the new ones.
            const bool removed = folder && existing.isDir() && !existing.isSymLink() ? QDir(to).removeRecursively() : QFile::remove(to);
            if (!removed)
                throw Error(writeError(to, QStringLiteral("существующий файл не удаляется")));
        }
        if (!QFile::rename(from, to) && !QDir().rename(from, to))
            throw Error(writeError(to, QStringLiteral("файл не переносится из временной папки")));
        written << to;
    }
    return written;
}

bool exportWithDialogs(const PreparedReport& report, const ExportOptions& preset, QWidget* parent, QStringList* written)
{
    if (report.pageCount() == 0) {
        dialogs().message(parent, QStringLiteral("Отчет не содержит страниц."));
        return false;
    }
    ExportOptions options = preset;
    if (!dialogs().exportOptions(parent, options, report.pageCount()))
        return false;
    const QString suffix = exportSuffix(options.format);
    QString path = dialogs().saveFileName(parent, exportCaption(options.format), QStringLiteral("Отчет.") + suffix,
                                          exportFileFilter(options.format));
    if (path.isEmpty())
        return false;
    // A name typed without an extension gets the format's own, "Отчет" becoming "Отчет.pdf"; an
    // extension already there is kept, even another format's.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    std::unique_ptr<Progress> progress = dialogs().progress(parent, exportCaption(options.format) + QStringLiteral("..."));
    try {
        const QStringList files = exportPrepared(report, path, options, [&](int done, int total) {
            // Set on each call because the page range is settled only inside exportPrepared(),
            // after the progress was created.
            progress->setMaximum(total);
            progress->setValue(done);
            return !progress->wasCanceled();
        });
        if (written)
            *written = files;
    } catch (const Cancelled&) {
        return false;
    } catch (const Error& e) {
        // The progress goes away before the message is shown, not at the end of the function.
        progress.reset();
        dialogs().message(parent, e.message());
        return false;
    }
    return true;
}

void setMailSender(MailSender sender)
{
    mailSender() = std::move(sender);
}

bool hasMailSender()
{
    return bool(mailSender());
}

bool sendByMail(const PreparedReport& report, const QString& subject, QWidget* parent)
{
    if (!mailSender()) {
        dialogs().message(parent, QStringLiteral("Отправка отчетов по электронной почте еще не настроена в этой программе."));
        return false;
    }
    QTemporaryDir temp;
    if (!temp.isValid()) {
        dialogs().message(parent, writeError(temp.path(), temp.errorString()));
        return false;
    }
    temp.setAutoRemove(false);   // the mail layer takes the file
    const QString path = temp.filePath(QStringLiteral("Отчет.pdf"));
    try {
        // No progress is passed, so step() cannot throw Cancelled and catching Error is enough.
        exportPrepared(report, path, defaultExportOptions(ExportFormat::Pdf));
    } catch (const Error& e) {
        dialogs().message(parent, e.message());
        return false;
    }
    mailSender()(path, subject, parent);
    return true;
}

} // namespace report
