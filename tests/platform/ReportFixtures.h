#pragma once
// What the report-layer tests share: the fixture tables on PostgreSQL, scripted
// dialogs, and reading back what the engine made (page texts, PDF text).
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "report/Dialogs.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>

namespace reportfx {

// a plain picture of one colour, as PNG
inline QByteArray pngOf(int width, int height, const QColor& color)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

// a picture embedded in a template, as the editor embeds it
inline QString embeddedPicture(int width, int height, const QColor& color)
{
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" />")
        .arg(QString::fromLatin1(pngOf(width, height, color).toBase64()))
        .arg(width)
        .arg(height);
}

// Three clients with orders in two groups, one client without orders; Cyrillic
// names, money, a photo and a password column no report may read.
inline void createTables(const ado::ConnectionSettings& db)
{
    const QByteArray png = pngOf(24, 24, QColor(30, 110, 200));
    testdb::execAsOwner(db.database, QStringLiteral(R"sql(
        CREATE TABLE dbo.R_CLIENT (ID int PRIMARY KEY, NAME citext, CODE citext, PHOTO bytea, PASWORD citext, BALANCE numeric(14,2));
        CREATE TABLE dbo.R_ORDER (ID int PRIMARY KEY, CLIENT_ID int, GRP citext, ITEM citext, QTY int,
                                  PRICE numeric(12,2), SUMMA numeric(14,2), DISCOUNT numeric(5,2), NOTE citext, MADE timestamp);
        INSERT INTO dbo.R_CLIENT VALUES
            (1, 'ООО «Ромашка»', 'RM-0001', decode('%1', 'hex'), 'secret1', 1500.50),
            (2, 'ИП Петров', 'PT-0002', NULL, 'secret2', 0),
            (3, 'АО «Вектор»', 'VK-0003', decode('%1', 'hex'), 'secret3', -20.05);
        INSERT INTO dbo.R_ORDER VALUES
            (1, 1, 'Бумага', 'Бумага А4', 10, 250.00, 2500.00, 5, 'срочно', '2024-03-05 10:30:00'),
            (2, 1, 'Бумага', 'Бумага А3', 2, 420.50, 841.00, NULL, NULL, '2024-03-05 00:00:00'),
            (3, 1, 'Ручки', 'Ручка синяя', 100, 12.35, 1235.00, 0, NULL, NULL),
            (4, 3, 'Ручки', 'Ручка красная', 3, 0.10, 0.30, 10, 'остаток', '2024-03-06 12:00:00'),
            (5, 3, 'Ручки', 'Карандаш', 7, 5.00, 35.00, NULL, NULL, NULL);
    )sql").arg(QString::fromLatin1(png.toHex())));
}

// Dialogs answered by the test: each kind takes the next scripted answer (or the
// default) and records what it was asked.
class ScriptedDialogs : public report::Dialogs {
public:
    std::deque<QString> saveNames;
    std::deque<QString> openNames;
    std::deque<Answer> answers;
    std::function<bool(report::ExportOptions&)> onOptions;      // default: accept as given
    std::function<bool(QPrinter&)> onPrint;                     // default: cancel
    std::function<bool(report::PageSetup&)> onPageSetup;        // default: cancel
    int cancelProgressAfter = -1;                               // wasCanceled() true after this many checks
    QStringList messages;
    QStringList questions;
    QStringList captions;

    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        captions << caption;
        return take(saveNames);
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        captions << caption;
        return take(openNames);
    }
    bool exportOptions(QWidget*, report::ExportOptions& options, int) override
    {
        return onOptions ? onOptions(options) : true;
    }
    bool print(QWidget*, QPrinter& printer, int) override { return onPrint ? onPrint(printer) : false; }
    bool pageSetup(QWidget*, report::PageSetup& page) override { return onPageSetup ? onPageSetup(page) : false; }
    std::unique_ptr<report::Progress> progress(QWidget*, const QString&) override
    {
        struct P : report::Progress {
            ScriptedDialogs* d;
            explicit P(ScriptedDialogs* dialogs) : d(dialogs) {}
            void setMaximum(int) override {}
            void setValue(int) override {}
            bool wasCanceled() override { return d->cancelProgressAfter >= 0 && d->checks++ >= d->cancelProgressAfter; }
        };
        return std::make_unique<P>(this);
    }
    void message(QWidget*, const QString& text) override { messages << text; }
    Answer question(QWidget*, const QString& text, bool) override
    {
        questions << text;
        if (answers.empty())
            return Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    int checks = 0;

private:
    static QString take(std::deque<QString>& q)
    {
        if (q.empty())
            return {};
        QString s = q.front();
        q.pop_front();
        return s;
    }
};

// installs scripted dialogs for the life of the object
struct ScopedDialogs {
    ScriptedDialogs* d;
    ScopedDialogs() : d(new ScriptedDialogs)
    {
        report::setDialogs(std::unique_ptr<report::Dialogs>(d));
    }
    ~ScopedDialogs() { report::setDialogs(nullptr); }
    ScriptedDialogs* operator->() const { return d; }
};

// a template: the page set-up paragraph, then `body` (HTML)
inline QString tdr(const QString& body, const QString& page = QStringLiteral("[#report 1 A4 portrait 10 10 10 10]"))
{
    return QStringLiteral("<html><body><p>%1</p>%2</body></html>").arg(page, body);
}

// the texts of every page: header, body and footer pieces, a line per paragraph or
// table row (cells joined by " | ")
inline QList<QStringList> pageTexts(const report::PreparedReport& p)
{
    QList<QStringList> out;
    auto add = [](QStringList& lines, const QList<report::Piece>& pieces) {
        for (const report::Piece& piece : pieces) {
            if (piece.kind == report::Piece::Kind::Paragraph) {
                const QString t = piece.paragraph.text().trimmed();
                if (!t.isEmpty())
                    lines << t;
                continue;
            }
            for (const report::TableRow& row : piece.rows) {
                QStringList cells;
                for (const report::Cell& c : row.cells)
                    cells << c.text().trimmed();
                lines << cells.join(QStringLiteral(" | "));
            }
        }
    };
    for (const report::PageContents& page : p.contents()) {
        QStringList lines;
        add(lines, page.header);
        add(lines, page.body);
        add(lines, page.footer);
        out << lines;
    }
    return out;
}

// what pdftotext reads from each page of a PDF, lines trimmed, empty lines dropped
inline QList<QStringList> pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    QList<QStringList> pages;
    for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'))) {
        QStringList lines;
        for (const QString& l : page.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l.trimmed();
        if (!lines.isEmpty())
            pages << lines;
    }
    return pages;
}

// true when `wanted` appear in `lines` in this order (each line containing the text)
inline bool inOrder(const QStringList& lines, const QStringList& wanted, QString* missing = nullptr)
{
    int at = 0;
    for (const QString& w : wanted) {
        while (at < lines.size() && !lines[at].contains(w))
            ++at;
        if (at >= lines.size()) {
            if (missing)
                *missing = w;
            return false;
        }
        ++at;
    }
    return true;
}

// keeps a page as PNG in TAVRIN_GRAB_DIR (when set), to be looked at
inline void keepPage(const report::PreparedReport& p, int page, const QString& fileName)
{
    testenv::keepPicture(p.renderPage(page, 110), fileName);
}

// the fixture tables in a database of the test's own, a connection to it, and the
// clients and their orders (a detail by the client's ID)
struct Fixture {
    ado::ConnectionSettings settings;
    std::unique_ptr<ado::Connection> connection;
    std::unique_ptr<ado::Query> clients;
    std::unique_ptr<ado::Query> orders;

    void create(const QString& clientColumns)
    {
        settings = testdb::freshDatabase();
        createTables(settings);
        connection = std::make_unique<ado::Connection>();
        connection->setSettings(settings);
        connection->open();
        clients = query(QStringLiteral("SELECT %1 FROM R_CLIENT ORDER BY ID").arg(clientColumns));
        orders = query(QStringLiteral("SELECT * FROM R_ORDER WHERE CLIENT_ID = :ID ORDER BY ID"));
    }
    std::unique_ptr<ado::Query> query(const QString& sql) const
    {
        auto q = std::make_unique<ado::Query>(connection.get());
        q->setSql(sql);
        return q;
    }
};

} // namespace reportfx
