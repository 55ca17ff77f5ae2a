/*
 * Holds a report's template text, its linked data sets and host functions, and turns them into
 * prepared pages for the preview, the printer or an export. The text is compiled on load or at the
 * first request, and the result or its TemplateError is kept until the text changes. showReport()
 * prepares at once, or leaves that to preparePending() while the embedded preview is not visible.
 * Both go through prepareReport(), which clears the old pages, and prepareTemplate(), where an
 * Engine does the work, one run at a time. Printing and exporting use the pages already kept and
 * prepare nothing.
 */
#include "Report.h"
#include "Dialogs.h"
#include "Engine.h"
#include "PreparedReport.h"
#include "ReportPreviewDialog.h"
#include "PreviewWidget.h"
#include "ReportDesigner.h"
#include "Template.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

namespace report {

// ---------------------------------------------------------------- errors

TemplateError::TemplateError(const QString& file, int line, const QString& marker, const QString& reason)
    : Error(QStringLiteral("Шаблон «%1», строка %2%3: %4")
                .arg(file.isEmpty() ? QStringLiteral("без имени") : file)
                .arg(line)
                .arg(marker.isEmpty() ? QString() : QStringLiteral(", ") + marker)
                .arg(reason)),
      m_file(file), m_line(line), m_marker(marker), m_reason(reason)
{
}

RuntimeError::RuntimeError(const QString& expression, int line, const QString& rows, const QString& reason)
    : Error(QStringLiteral("Ошибка в выражении %1 (строка шаблона %2)%3: %4")
                .arg(expression)
                .arg(line)
                .arg(rows.isEmpty() ? QString() : QStringLiteral(", ") + rows)
                .arg(reason)),
      m_expression(expression), m_line(line), m_rows(rows), m_reason(reason)
{
}

// ---------------------------------------------------------------- reading templates

namespace {

// the line of the first byte that is not UTF-8, 0 when the text is UTF-8
int firstInvalidUtf8Line(const QByteArray& data)
{
    int line = 1;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '\n')
            ++line;
        // The number of bytes that must follow the lead byte. 80 to BF cannot start a character,
        // C0 and C1 could only begin an overlong form, and F5 and above would exceed U+10FFFF, so
        // these end in the error branch.
        int extra;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return line;
        // A sequence cut off by the end of the data; checking here keeps the reads of p[i + k]
        // below within the buffer.
        if (i + extra >= n && extra > 0)
            return line;
        for (int k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return line;
        // E0 followed by less than A0 is an overlong form of a shorter character, and ED followed
        // by more than 9F encodes a surrogate.
        if (extra == 2 && ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] > 0x9F)))
            return line;
        // F0 followed by less than 90 is overlong, and F4 followed by more than 8F lies beyond
        // U+10FFFF.
        if (extra == 3 && ((c == 0xF0 && p[i + 1] < 0x90) || (c == 0xF4 && p[i + 1] > 0x8F)))
            return line;
        i += 1 + extra;
    }
    return 0;
}

// the templates of the Windows version are XML documents; ours are HTML
bool looksLikeWindowsTemplate(const QByteArray& data)
{
    QByteArray head = data.left(200).trimmed();
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3).trimmed();
    return head.startsWith("<?xml");
}

} // namespace

FunctionInfo parseFunctionDeclaration(const QString& declaration)
{
    // Groups 1 and 3 are the name and the argument list; the brackets, the result type and the
    // final semicolon may be missing. Type names are not checked, so a misspelt one passes.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*function\\s+([\\p{L}_][\\p{L}\\p{N}_]*)\\s*(\\((.*)\\))?\\s*(:\\s*[\\p{L}\\p{N}_]+)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(declaration);
    if (!m.hasMatch())
        throw Error(QStringLiteral("Объявление функции «%1» не распознано: ожидается «function ИМЯ(Арг: тип, ...): тип».").arg(declaration));
    FunctionInfo f;
    f.name = m.captured(1);
    f.declaration = declaration;
    const QString args = m.captured(3).trimmed();
    if (!args.isEmpty()) {
        // "A, B: integer; C: string" -> three arguments; so is "A:integer,B:integer,C:string"
        for (const QString& group : args.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            for (const QString& piece : group.split(QLatin1Char(',')))
                if (!piece.section(QLatin1Char(':'), 0, 0).trimmed().isEmpty())
                    ++f.arity;
    }
    return f;
}

// ---------------------------------------------------------------- Report

Report::Report(QObject* parent) : QObject(parent)
{
    ado::registerDecimalType();
}

Report::~Report() = default;

QString readTemplateFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw Error(QStringLiteral("Файл шаблона «%1» не найден.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Файл шаблона «%1» не открывается: %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    // Tested before the encoding, so that an XML template in another encoding gets this
    // explanation and not the UTF-8 error.
    if (looksLikeWindowsTemplate(data))
        throw TemplateError(path, 1, QString(),
                            QStringLiteral("это шаблон Windows-версии программы; его формат не поддерживается, "
                                           "шаблоны этой версии — файлы .tdr (создайте шаблон заново в редакторе)"));
    // fromUtf8() replaces invalid bytes without reporting them, so they have to be found first.
    if (const int line = firstInvalidUtf8Line(data))
        throw TemplateError(path, line, QString(), QStringLiteral("файл не в кодировке UTF-8"));
    QString html = QString::fromUtf8(data);
    if (html.startsWith(QChar(0xFEFF)))
        html.remove(0, 1);
    return html;
}

bool Report::loadFromFile(const QString& path, Missing missing)
{
    clear();
    // LeaveEmpty excuses only a path that names no file; a file that exists but cannot be read or
    // compiled still throws.
    if (missing == Missing::LeaveEmpty && (path.isEmpty() || !QFileInfo(path).isFile()))
        return false;
    loadFromText(readTemplateFile(path), path);
    return true;
}

void Report::checkNames(const Template& t)
{
    Engine::checkNames(*this, t);
}

void Report::loadFromText(const QString& html, const QString& name)
{
    clear();
    auto t = Template::compile(html, name);   // throws before anything is kept
    m_source = html;
    m_fileName = name;
    m_template = t;
}

void Report::clear()
{
    m_source.clear();
    m_fileName.clear();
    m_template.reset();
    m_templateError.reset();
    clearPrepared();
}

void Report::setTemplateText(const QString& html, const QString& fileName)
{
    m_source = html;
    m_fileName = fileName;
    m_template.reset();
    m_templateError.reset();
}

// Compiles on first use and remembers the outcome, good or bad, so a broken text is compiled once
// and later calls throw a copy of the same TemplateError. Other exceptions are not remembered. The
// two members are mutable because this happens in a const method.
std::shared_ptr<const Template> Report::compiledTemplate() const
{
    if (m_source.isEmpty())
        return nullptr;
    if (!m_template && !m_templateError) {
        try {
            m_template = Template::compile(m_source, m_fileName);
        } catch (const TemplateError& e) {
            m_templateError = std::make_unique<TemplateError>(e);
        }
    }
    if (m_templateError)
        throw *m_templateError;
    return m_template;
}

DataLink* Report::addDataSet(const QString& userName, ado::DataSet* dataSet, const QString& description)
{
    for (auto& l : m_links)
        if (l->userName().compare(userName, Qt::CaseInsensitive) == 0) {
            // Replacing destroys the old DataLink, so pointers to it from earlier calls become
            // invalid. The report owns the links; callers only borrow them.
            l = std::make_unique<DataLink>(userName, dataSet, description);
            return l.get();
        }
    m_links.push_back(std::make_unique<DataLink>(userName, dataSet, description));
    return m_links.back().get();
}

DataLink* Report::dataSet(const QString& userName) const
{
    for (const auto& l : m_links)
        if (l->userName().compare(userName, Qt::CaseInsensitive) == 0)
            return l.get();
    return nullptr;
}

QList<DataLink*> Report::dataSets() const
{
    QList<DataLink*> out;
    for (const auto& l : m_links)
        out << l.get();
    return out;
}

void Report::addFunction(const QString& declaration, const QString& category, const QString& description)
{
    FunctionInfo f = parseFunctionDeclaration(declaration);
    f.category = category;
    f.description = description;
    for (FunctionInfo& existing : m_functions)
        if (existing.name.compare(f.name, Qt::CaseInsensitive) == 0) {
            // The entry is overwritten in place, so the function keeps its index in the list.
            existing = f;
            return;
        }
    m_functions << f;
}

QList<FunctionInfo> Report::functions() const
{
    return m_functions;
}

int Report::preparedPageCount() const
{
    // Called during a run, this notes that the count was wanted and returns m_passPageCount, which
    // starts at 0 in prepareTemplate().
    if (m_preparing) {
        m_pageCountAsked = true;
        return m_passPageCount;
    }
    return m_prepared ? m_prepared->pageCount() : 0;
}

void Report::clearPrepared()
{
    m_prepared.reset();
    if (m_preview)
        m_preview->setReport(nullptr);
}

std::shared_ptr<const PreparedReport> Report::prepareTemplate(const Template& t, QWidget* progressParent)
{
    if (m_preparing)
        throw Error(QStringLiteral("Отчет уже формируется."));
    std::unique_ptr<Progress> progress = dialogs().progress(progressParent, QStringLiteral("Формирование отчета..."));
    progress->setMaximum(0);
    m_preparing = true;
    m_passPageCount = 0;
    // Clears m_preparing on every way out, including cancellation and errors; a flag left set
    // would refuse all later runs.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_preparing};
    Engine engine(*this, t, [&](int rows) {
        progress->setValue(rows);
        return !progress->wasCanceled();
    });
    return engine.run();
}

// The old pages go first, so a cancel or an exception leaves none behind. The preview is only
// emptied here; callers hand it the new pages.
bool Report::prepareReport(QWidget* progressParent)
{
    clearPrepared();
    // Holding a share keeps the compiled template alive for the whole run, even if the report's
    // text is replaced meanwhile.
    std::shared_ptr<const Template> t = compiledTemplate();
    if (!t) {   // an empty report: no pages
        m_prepared = std::make_shared<PreparedReport>();
        Q_EMIT reportPrepared();
        return true;
    }
    try {
        m_prepared = prepareTemplate(*t, progressParent);
    } catch (const Cancelled&) {
        m_prepared.reset();
        return false;
    }
    Q_EMIT reportPrepared();
    return true;
}

void Report::setPreview(PreviewWidget* preview)
{
    // Without this, the destroyed signal of a former preview would later reset m_preview although
    // it already points to the new one, and setting the same preview twice would connect it twice.
    if (m_preview)
        disconnect(m_preview, nullptr, this, nullptr);
    m_preview = preview;
    if (preview) {
        connect(preview, &PreviewWidget::firstShown, this, &Report::preparePending);
        connect(preview, &QObject::destroyed, this, [this] { m_preview = nullptr; });
    }
}

PreviewWidget* Report::preview() const
{
    return m_preview;
}

void Report::preparePending()
{
    if (!m_preview || !m_preview->isPending())
        return;
    m_preview->setPending(false);
    // This runs from a signal, with no caller to catch anything, so failures end here: as text in
    // the preview and as prepareFailed.
    try {
        if (prepareReport(m_preview))
            m_preview->setReport(m_prepared);
        else
            m_preview->setReport(nullptr);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        m_preview->showError(text);
        Q_EMIT prepareFailed(text);
    }
}

bool Report::showReport(QWidget* parent)
{
    clearPrepared();
    if (m_preview) {
        if (!m_preview->isVisible()) {   // prepared once the host has shown it
            m_preview->setPending(true);
            // Here true means only that preparation is put off; a later failure arrives through
            // prepareFailed, while the paths below let exceptions reach the caller.
            return true;
        }
        if (!prepareReport(m_preview)) {
            m_preview->setReport(nullptr);
            return false;
        }
        m_preview->setReport(m_prepared);
        return true;
    }
    if (!prepareReport(parent))
        return false;
    ReportPreviewDialog dialog(this, m_prepared, parent);
    dialog.exec();
    return true;
}

bool printPrepared(const PreparedReport& prepared, QWidget* parent)
{
    if (prepared.pageCount() == 0) {
        dialogs().message(parent, QStringLiteral("Отчет не содержит страниц."));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(prepared.page.paper));
    printer.setPageOrientation(prepared.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setFromTo(1, prepared.pageCount());
    printer.setPrintRange(QPrinter::AllPages);
    if (!dialogs().print(parent, printer, prepared.pageCount()))
        return false;
    int from = 1, to = prepared.pageCount();
    // A range counts only if the printer is left on PageRange, and it is cut to the existing
    // pages: 3 to 9 out of 5 pages prints 3 to 5. A last page of 0 means up to the end.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(prepared.pageCount(), printer.toPage() > 0 ? printer.toPage() : prepared.pageCount());
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Принтер не начал печать."));
    const double scale = printer.resolution() / kDpi;
    for (int p = from; p <= to; ++p) {
        // begin() has already opened the first sheet, so a new page is asked for only from the
        // second one on.
        if (p > from && !printer.newPage())
            throw Error(QStringLiteral("Принтер не начал новую страницу."));
        painter.save();
        // the printable area may not start at the paper's corner
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF pageRect = printer.pageRect(QPrinter::DevicePixel);
        // The offset is in device pixels and so must come before scale(), which would multiply it.
        // save() and restore() keep both from adding up over the pages.
        painter.translate(paper.left() - pageRect.left(), paper.top() - pageRect.top());
        painter.scale(scale, scale);
        prepared.paintPage(&painter, p - 1);
        painter.restore();
    }
    painter.end();
    return true;
}

bool Report::print(QWidget* parent)
{
    if (!m_prepared) {
        dialogs().message(parent, QStringLiteral("Отчет еще не сформирован."));
        return false;
    }
    return printPrepared(*m_prepared, parent);
}

bool Report::exportReport(ExportFormat format, QWidget* parent, const ExportOptions* preset)
{
    if (!m_prepared) {
        dialogs().message(parent, QStringLiteral("Отчет еще не сформирован."));
        return false;
    }
    ExportOptions options = preset ? *preset : defaultExportOptions(format);
    // The format argument wins over the one in the preset.
    options.format = format;
    return exportWithDialogs(*m_prepared, options, parent);
}

void Report::design(QWidget* parent)
{
    ReportDesigner designer(this, parent);
    designer.exec();
    // Without text from the designer the current template stays. New text is taken over
    // uncompiled, so an error in it comes up when compiledTemplate() is next called.
    if (designer.hasText())
        setTemplateText(designer.text(), designer.fileName());
}

} // namespace report
