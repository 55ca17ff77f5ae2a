// The document layer over real .docx files: templates made at test time by
// fixtures/docx_fixtures.py (python-docx), filled here, written as new files and read
// back by the same script (XML of every part and python-docx's own reading).
#include "TestEnv.h"
#include "office/DocumentOutput.h"
#include "office/DocxDocument.h"
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using office::DocxDocument;
using office::DocxError;
using office::DocxTable;

// Checks a document from outside the code that wrote it: each test opens a prepared file, changes
// it through DocxDocument, saves under a fresh name, and mostly compares a JSON dump of the saved
// file with the expected text, cells and formats. initTestCase builds the fixtures once and
// records their hashes; cleanup compares them again after every test, so a test that alters its
// source fails at once. The fixture path, output folder, hash table and serial number are shared
// by the tests. Qt runs the slots in the order they are declared, and outputFolderNamesAndOpens
// relies on no earlier test having set the output folder.
class TestDocx : public QObject {
    Q_OBJECT
private:
    // Holds the fixtures and nearly all that the tests write; QTemporaryDir deletes it with its
    // contents when the test object goes.
    QTemporaryDir m_dir;
    QString m_fixtures;
    QString m_out;
    // Absolute path of each fixture to its SHA-256, filled once by initTestCase and only read
    // afterwards.
    QHash<QString, QByteArray> m_hashes;
    int m_serial = 0;

    static QString python()
    {
        // python-docx comes with the system's interpreter
        return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
    }
    // Any failure ends the whole run through qFatal, because no test can say anything useful
    // without the script. waitForFinished also returns false when the interpreter cannot be
    // started, so that case lands here too, as does a run longer than three minutes.
    static QByteArray runScript(const QStringList& args)
    {
        QProcess p;
        // The macro must expand to a string literal, since QStringLiteral accepts nothing else; it
        // becomes the interpreter's first argument, so it has to be the path of the script.
        p.start(python(), QStringList{QStringLiteral(TAVRIN_DOCX_FIXTURES)} + args);
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            qFatal("docx_fixtures.py %s failed: %s", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
        // Only standard output is returned. Standard error stays in its own channel, so a warning
        // printed there cannot spoil the JSON that dump parses.
        return p.readAllStandardOutput();
    }
    QString fixture(const QString& name) const { return QDir(m_fixtures).filePath(name); }
    // The serial number is shared by all stems and grows with each call, so rows of one
    // data-driven test never write over each other: tags-1.docx, then tags-2.docx, and a later
    // stem goes on from there.
    QString outFile(const QString& stem) { return QDir(m_out).filePath(QStringLiteral("%1-%2.docx").arg(stem).arg(++m_serial)); }
    static QJsonObject dump(const QString& path)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(runScript({QStringLiteral("dump"), path}), &error);
        if (error.error != QJsonParseError::NoError)
            qFatal("dump of %s: %s", qPrintable(path), qPrintable(error.errorString()));
        return doc.object();
    }
    // the paragraph of a part (a part whose name starts with prefix) that begins with "[id]"
    static QJsonObject paragraph(const QJsonObject& dumped, const QString& prefix, const QString& id)
    {
        const QJsonObject parts = dumped.value(u"parts").toObject();
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            // The prefix lets a caller ask for "word/header" without knowing how the header part
            // is numbered.
            if (!it.key().startsWith(prefix))
                continue;
            // The closing bracket is part of the match, so "sp" finds "[sp]" and does not stop at
            // "[split]". The first match wins, so ids must be unique among the parts that share a
            // prefix.
            for (const QJsonValue& p : it.value().toArray())
                if (p.toObject().value(u"text").toString().startsWith(QStringLiteral("[%1]").arg(id)))
                    return p.toObject();
        }
        // An empty object reads back as empty text, so a paragraph that is not there fails the
        // caller's comparison instead of crashing.
        return {};
    }
    // Looks within single runs only: text spread over two runs is not found. A hit therefore also
    // shows that the whole text lies in one run and shares one format.
    static QJsonObject runWith(const QJsonObject& para, const QString& text)
    {
        for (const QJsonValue& r : para.value(u"runs").toArray())
            if (r.toObject().value(u"text").toString().contains(text))
                return r.toObject();
        return {};
    }
    // An index past the last table gives no rows, because QJsonArray::at yields an undefined value
    // that turns into an empty array; callers notice it through the row count or the contents.
    static QList<QStringList> tableRows(const QJsonObject& dumped, int index)
    {
        QList<QStringList> rows;
        for (const QJsonValue& row : dumped.value(u"tables").toArray().at(index).toArray()) {
            QStringList cells;
            for (const QJsonValue& c : row.toArray())
                cells << c.toString();
            rows << cells;
        }
        return rows;
    }
    // A file that cannot be opened gives an empty hash, which differs from the recorded one, so a
    // deleted fixture also fails in cleanup.
    static QByteArray sha256(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(&f);
        return h.result();
    }
    // the goods lines of a fill: the marker row takes the first, a row inserted right
    // after the previous one each next line
    static void fillGoods(DocxTable t, int markerRow, int lines)
    {
        // With the marker in row 1 and three lines, the calls insert after row 1 and then after
        // row 2, so the goods take rows 1 to 3. With 0 or 1 lines nothing is inserted. The table
        // comes in by value, yet the caller checks its own copy for the new rows, so copies of a
        // DocxTable must act on the same table.
        for (int i = 1; i < lines; ++i)
            t.insertRowAfter(markerRow + i - 1);
        // The first line overwrites the marker text itself; with 0 lines this loop does not run
        // and the marker stays.
        for (int r = 0; r < lines; ++r)
            for (int c = 0; c < t.cellCount(markerRow + r); ++c)
                t.setCellText(markerRow + r, c, QStringLiteral("т%1-%2").arg(r + 1).arg(c + 1));
    }

private Q_SLOTS:
    void initTestCase();
    // Qt calls this after each test function, and for data-driven ones after each row.
    void cleanup();
    void replaceTags_data();
    void replaceTags();
    void firstRunFormatAndSeveralTags();
    void chainOfTagsOverLongTemplate();
    void goodsRowsAfterMarker_data();
    void goodsRowsAfterMarker();
    void appendedRows_data();
    void appendedRows();
    void mergedOneRowAndParagraphCells();
    void createFromTemplate_data();
    void createFromTemplate();
    void refusedFiles_data();
    void refusedFiles();
    void templateNeverOverwritten();
    void outputFolderNamesAndOpens();
    void rendersInWordProcessor();
    void outputNobodyOpensIt();
};

void TestDocx::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testenv::isolateConfig();
    m_fixtures = m_dir.filePath(QStringLiteral("templates"));
    m_out = m_dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_out));
    // Both script calls must come before the hashing below: a fixture made later would have no
    // hash and would upset the file count in cleanup.
    runScript({QStringLiteral("make"), m_fixtures});
    runScript({QStringLiteral("bench"), m_fixtures});
    for (const QFileInfo& f : QDir(m_fixtures).entryInfoList(QDir::Files))
        m_hashes.insert(f.absoluteFilePath(), sha256(f.absoluteFilePath()));
    // With an empty table the loop in cleanup would compare nothing and pass, so a minimum number
    // of fixtures is demanded.
    QVERIFY(m_hashes.size() >= 12);
}

void TestDocx::cleanup()
{
    // no test may change a template
    for (auto it = m_hashes.cbegin(); it != m_hashes.cend(); ++it)
        QVERIFY2(sha256(it.key()) == it.value(), qPrintable(it.key()));
    // The hashes cover known files only; the count also catches a new file left beside the
    // templates.
    QCOMPARE(QDir(m_fixtures).entryList(QDir::Files).size(), m_hashes.size());
}

// Each row names the part to look in (a prefix of its name), the paragraph id, the tag and its
// value, how many matches are expected, and the paragraph's full text afterwards. A row with count
// 0 expects its paragraph unchanged.
void TestDocx::replaceTags_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    const QString doc = QStringLiteral("word/document.xml");
    auto row = [&](const char* name, const QString& part, const char* id, const QString& find, const QString& value,
                   int count, const QString& expected) {
        QTest::newRow(name) << part << QString::fromLatin1(id) << find << value << count << expected;
    };
    row("over three runs", doc, "split", u"<SPLIT3>"_qs, u"1 234,50"_qs, 1, u"[split] Итого: 1 234,50 руб."_qs);
    row("lower case", doc, "lower", u"<NDS>"_qs, u"20%"_qs, 1, u"[lower] сумма 20% здесь"_qs);
    row("inside a word", doc, "inword", u"<WORD>"_qs, u"X"_qs, 1, u"[inword] abcXdef"_qs);
    row("Cyrillic in another case", doc, "cyr", u"<ДАТА_ДОК>"_qs, u"1 января 2026 г."_qs, 1,
        u"[cyr] Дата: 1 января 2026 г."_qs);
    // One call must report and replace all three places in the same paragraph.
    row("repeated", doc, "rep", u"<REP>"_qs, u"ООО «Ромашка»"_qs, 3,
        u"[rep] ООО «Ромашка», ООО «Ромашка» и ООО «Ромашка»"_qs);
    row("absent", doc, "absent", u"<NONE>"_qs, u"x"_qs, 0, u"[absent] текст без тегов"_qs);
    row("hyperlink", doc, "link", u"<LINK>"_qs, u"https://example.org/?a=1&b=2"_qs, 1,
        u"[link] сайт: https://example.org/?a=1&b=2"_qs);
    row("content control", doc, "sdt", u"<SDT>"_qs, u"контрол"_qs, 1, u"[sdt] контрол"_qs);
    row("smart tag", doc, "smart", u"<SMART>"_qs, u"тег"_qs, 1, u"[smart] тег"_qs);
    row("tracked insertion", doc, "ins", u"<INS>"_qs, u"вставка"_qs, 1, u"[ins] вставка"_qs);
    row("around deleted text", doc, "del", u"<DEL>"_qs, u"удалено"_qs, 1, u"[del] удалено"_qs);
    row("field result", doc, "fld", u"<FLD>"_qs, u"поле"_qs, 1, u"[fld] поле"_qs);
    // The tag's beginning closes this paragraph, so joining the texts of neighbouring paragraphs
    // before searching would wrongly find it.
    row("never across paragraphs", doc, "para1", u"<CROSS>"_qs, u"x"_qs, 0, u"[para1] <CRO"_qs);
    row("text box", doc, "inbox", u"<BOX>"_qs, u"в рамке"_qs, 1, u"[inbox] в рамке"_qs);
    row("table cell", doc, "cell", u"<CELL>"_qs, u"ячейка"_qs, 1, u"[cell] ячейка"_qs);
    row("header", u"word/header"_qs, "hdr", u"<HDR>"_qs, u"ООО «Альфа»"_qs, 1, u"[hdr] Шапка ООО «Альфа»"_qs);
    row("footer", u"word/footer"_qs, "ftr", u"<FTR>"_qs, u"стр."_qs, 1, u"[ftr] Подвал стр."_qs);
    row("footnote", u"word/footnotes.xml"_qs, "fn", u"<FN>"_qs, u"внизу"_qs, 1, u"[fn] Сноска внизу"_qs);
    // The value must come back exactly as given. The literal "&amp;" shows that the ampersand is
    // escaped once more on writing; otherwise it would be read back as a bare "&".
    row("XML specials", doc, "amp", u"<AMP>"_qs, u"A & B <c> \"q\" 's' ]]> &amp;"_qs, 1,
        u"[amp] A & B <c> \"q\" 's' ]]> &amp;"_qs);
    // "\r\n" must become one break, not two: the value holds three lines, and two "\n" are
    // expected between them.
    row("line breaks and a tab", doc, "br", u"<BR>"_qs, u"строка1\nстрока2\r\nстрока3\tтаб"_qs, 1,
        u"[br] строка1\nстрока2\nстрока3\tтаб"_qs);
    // XML 1.0 cannot hold NUL, U+0001, U+FFFF or half of a surrogate pair. The D800 is followed by
    // "d" and the DC00 comes after U+FFFF, so neither has a partner and both are dropped, while
    // the emoji is a valid pair and stays: "abcd😀e".
    const QString control = u"a"_qs + QChar(0) + u"b"_qs + QChar(1) + u"c"_qs + QChar(0xD800) + u"d😀"_qs + QChar(0xFFFF)
        + QChar(0xDC00) + u"e"_qs;
    row("NUL, control characters, lone surrogates, emoji", doc, "ctl", u"<CTL>"_qs, control, 1, u"[ctl] abcd😀e"_qs);
    const QString longValue = QString(10000, u'я');
    row("10,000 characters", doc, "long", u"<LONG>"_qs, longValue, 1, u"[long] "_qs + longValue);
    // The blanks stand at both ends of the value, where WordprocessingML readers may trim them
    // unless the text element asks for them to be preserved.
    row("blanks kept", doc, "sp", u"<SP>"_qs, u"  two  "_qs, 1, u"[sp] x  two  y"_qs);
    // An empty search text matches at every position in an ordinary string search; here it has to
    // count as no match and leave the text alone.
    row("empty tag", doc, "absent", QString(), u"x"_qs, 0, u"[absent] текст без тегов"_qs);
}

void TestDocx::replaceTags()
{
    QFETCH(QString, part);
    QFETCH(QString, id);
    QFETCH(QString, find);
    QFETCH(QString, value);
    QFETCH(int, count);
    QFETCH(QString, expected);
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("tags.docx")));
    // The count is checked on the open document, and the text further down on the saved file. No
    // non-empty tag here occurs in its own value, so the second call finds 0 and thereby shows
    // that the first one left no match behind.
    QCOMPARE(doc.replaceAll(find, value), count);
    // the value is not searched again: the tag replaced by itself survives
    QCOMPARE(doc.replaceAll(find, value), value.contains(find, Qt::CaseInsensitive) ? count : 0);
    const QString out = outFile(QStringLiteral("tags"));
    doc.save(out);
    const QJsonObject dumped = dump(out);
    QCOMPARE(paragraph(dumped, part, id).value(u"text").toString(), expected);
}

void TestDocx::firstRunFormatAndSeveralTags()
{
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("tags.docx")));
    QCOMPARE(doc.replaceAll(QStringLiteral("<SPLIT3>"), QStringLiteral("1 234,50")), 1);
    // The tag's letter case does not matter to the search, in the text given as well as in the
    // document.
    QCOMPARE(doc.replaceAll(QStringLiteral("<link>"), QStringLiteral("ссылка")), 1);
    // The tag does not occur in this template, so the count is 0 even though tag and value differ
    // only in case.
    QCOMPARE(doc.replaceAll(QStringLiteral("<list_tovar>"), QStringLiteral("<LIST_TOVAR>")), 0);
    // Replacing a tag by itself must end after three matches, though each written value matches
    // again; the next call then still finds all three.
    QCOMPARE(doc.replaceAll(QStringLiteral("<REP>"), QStringLiteral("<REP>")), 3);
    // An empty value removes the tag and leaves the surrounding text, which is why the paragraph
    // later reads "[rep] ,  и " with both blanks kept.
    QCOMPARE(doc.replaceAll(QStringLiteral("<REP>"), QString()), 3);
    const QString out = outFile(QStringLiteral("format"));
    doc.save(out);
    const QJsonObject dumped = dump(out);

    // python-docx reads the body: the value has the first matched run's format (bold),
    // the other runs lost only their matched characters
    QJsonObject split;
    for (const QJsonValue& p : dumped.value(u"docx").toArray())
        if (p.toObject().value(u"text").toString().startsWith(u"[split]"))
            split = p.toObject();
    QCOMPARE(split.value(u"text").toString(), u"[split] Итого: 1 234,50 руб."_qs);
    // The search finds a run holding the value; the exact comparison after it shows that no
    // neighbouring text shares that run.
    const QJsonObject value = runWith(split, QStringLiteral("1 234,50"));
    QCOMPARE(value.value(u"text").toString(), u"1 234,50"_qs);
    QVERIFY(value.value(u"b").toBool());
    QVERIFY(!value.value(u"i").toBool());
    const QJsonObject rest = runWith(split, QStringLiteral("руб."));
    // The blank before the word must survive at the start of its run, after the end of the tag was
    // cut from it.
    QCOMPARE(rest.value(u"text").toString(), u" руб."_qs);
    QVERIFY(rest.value(u"u").toBool());
    QVERIFY(!rest.value(u"b").toBool());
    // inside the hyperlink the first run was plain, its second bold
    const QJsonObject link = paragraph(dumped, QStringLiteral("word/document.xml"), QStringLiteral("link"));
    QCOMPARE(link.value(u"text").toString(), u"[link] сайт: ссылка"_qs);
    QVERIFY(!runWith(link, QStringLiteral("ссылка")).value(u"b").toBool());
    QCOMPARE(paragraph(dumped, QStringLiteral("word/document.xml"), QStringLiteral("rep")).value(u"text").toString(),
             u"[rep] ,  и "_qs);
    // unchanged parts are copied byte for byte
    QVERIFY(dumped.value(u"entries").toArray().contains(u"word/styles.xml"_qs));
}

void TestDocx::chainOfTagsOverLongTemplate()
{
    // 50 pages with a tag on every line: each tag's value holds the next tag, so every
    // one of the 1,800 places ends as "[131]" only if text written by one replacement is
    // found by the next (the search index of changed paragraphs kept current)
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("bench_dense.docx")));
    int total = 0;
    for (int i = 1; i <= 131; ++i) {
        // The numbers are padded to three digits, so pass 1 writes "[1]<tag002>", which pass 2
        // looks for as "<TAG002>". Written in lower case and searched in upper case, the chain
        // also needs the search to ignore case in new text.
        const QString value = i < 131 ? QStringLiteral("[%1]<tag%2>").arg(i).arg(i + 1, 3, 10, QLatin1Char('0'))
                                      : QStringLiteral("[131]");
        const int n = doc.replaceAll(QStringLiteral("<TAG%1>").arg(i, 3, 10, QLatin1Char('0')), value);
        QVERIFY(n > 0);
        // Only the last pass's count is kept. A place that begins at tag 40 is first matched in
        // pass 40 and then in each later one, so by pass 131 all the places are matched together.
        total = n;
    }
    QCOMPARE(total, 1800);
    const QString out = outFile(QStringLiteral("chain"));
    doc.save(out);
    int ends = 0;
    for (const QJsonValue& p : dump(out).value(u"parts").toObject().value(u"word/document.xml").toArray()) {
        const QString text = p.toObject().value(u"text").toString();
        QVERIFY2(!text.contains(u"<tag", Qt::CaseInsensitive), qPrintable(text));
        // Counts occurrences, not paragraphs, since one paragraph may hold several places.
        ends += text.count(u"[131]");
    }
    QCOMPARE(ends, 1800);
}

void TestDocx::goodsRowsAfterMarker_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("no lines: the marker row stays") << 0;
    QTest::newRow("one line: no row added") << 1;
    QTest::newRow("three lines: two rows after the marker") << 3;
}

void TestDocx::goodsRowsAfterMarker()
{
    QFETCH(int, lines);
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("tables.docx")));
    // The table tests use indexes 0 to 5 of this fixture, so a table added or removed there shifts
    // what they read.
    QCOMPARE(doc.tableCount(), 6);
    DocxTable t = doc.table(0);
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(t.cellText(1, 0).trimmed(), u"<LIST_TOVAR>"_qs);
    fillGoods(t, 1, lines);
    // The heading, the marker and the total make 3 rows, and only lines beyond the first add one:
    // 0 and 1 lines give 3 rows, 3 lines give 5.
    const int rows = 3 + std::max(0, lines - 1);
    QCOMPARE(t.rowCount(), rows);
    // The total row must be pushed down and stay last, with its own tag untouched.
    QCOMPARE(t.cellText(rows - 1, 0), u"Итого"_qs);
    QCOMPARE(t.cellText(rows - 1, 4), u"<ИТОГО>"_qs);
    const QString out = outFile(QStringLiteral("goods"));
    doc.save(out);
    const QJsonObject dumped = dump(out);
    const QList<QStringList> read = tableRows(dumped, 0);
    QCOMPARE(read.size(), rows);
    QCOMPARE(read.first().first(), u"Колонка 1"_qs);
    QCOMPARE(read.last(), (QStringList{u"Итого"_qs, {}, {}, {}, u"<ИТОГО>"_qs}));
    if (lines == 0)
        QCOMPARE(read.at(1).first(), u"<LIST_TOVAR>"_qs);
    for (int r = 0; r < lines; ++r) {
        QCOMPARE(read.at(1 + r).size(), 5);
        for (int c = 0; c < 5; ++c)
            QCOMPARE(read.at(1 + r).at(c), QStringLiteral("т%1-%2").arg(r + 1).arg(c + 1));
    }
    // Row "т3" is the second one inserted, made after a row that was itself inserted, so the
    // formats must survive copying twice.
    if (lines == 3) {
        // inserted rows keep the marker row's formats: bold first column, italic others
        const QJsonObject body = dumped.value(u"parts").toObject();
        QJsonObject first, second;
        for (const QJsonValue& p : body.value(u"word/document.xml").toArray()) {
            if (p.toObject().value(u"text").toString() == u"т3-1")
                first = p.toObject();
            if (p.toObject().value(u"text").toString() == u"т3-2")
                second = p.toObject();
        }
        QVERIFY(runWith(first, QStringLiteral("т3-1")).value(u"b").toBool());
        QVERIFY(runWith(second, QStringLiteral("т3-2")).value(u"i").toBool());
    }
}

void TestDocx::appendedRows_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("columns");
    QTest::newRow("7 columns") << 1 << 7;
    QTest::newRow("3 columns") << 2 << 3;
}

void TestDocx::appendedRows()
{
    QFETCH(int, table);
    QFETCH(int, columns);
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("tables.docx")));
    DocxTable t = doc.table(table);
    QCOMPARE(t.cellCount(1), columns);
    // appendRow returns the index of the new row: the table starts with 3 rows, so the first one
    // is 3 and the next 4.
    QCOMPARE(t.appendRow(), 3);
    QCOMPARE(t.appendRow(), 4);
    QCOMPARE(t.rowCount(), 5);
    for (int c = 0; c < columns; ++c) {
        // The fixture's last row has text ("Итого"), and an appended row must not carry it over.
        QCOMPARE(t.cellText(4, c), QString());
        t.setCellText(4, c, QStringLiteral("к%1").arg(c + 1));
    }
    const QString out = outFile(QStringLiteral("append"));
    doc.save(out);
    const QList<QStringList> read = tableRows(dump(out), table);
    QCOMPARE(read.size(), 5);
    QCOMPARE(read.at(2).first(), u"Итого"_qs);
    // The first appended row was never filled, so it reads as one empty string for each column;
    // this also shows that writing to row 4 did not touch row 3.
    QCOMPARE(read.at(3), QStringList(QList<QString>(columns)));
    QStringList last;
    for (int c = 0; c < columns; ++c)
        last << QStringLiteral("к%1").arg(c + 1);
    QCOMPARE(read.at(4), last);
}

void TestDocx::mergedOneRowAndParagraphCells()
{
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("tables.docx")));
    // merged cells: a cell spanning two columns is one cell; vertically merged ones
    // are cells of their own rows
    DocxTable merged = doc.table(3);
    QCOMPARE(merged.rowCount(), 3);
    // Cell indexes count the cells present in the row, not grid columns: the first row has 2 cells
    // over 3 columns, so index 1 below is the rightmost column.
    QCOMPARE(merged.cellCount(0), 2);
    QCOMPARE(merged.cellCount(1), 3);
    QCOMPARE(merged.cellCount(2), 3);
    QCOMPARE(merged.cellText(0, 0), u"слитая"_qs);
    merged.setCellText(0, 1, QStringLiteral("правая"));
    // a one-row table
    DocxTable single = doc.table(4);
    QCOMPARE(single.rowCount(), 1);
    QCOMPARE(single.cellText(0, 0), u"<LIST_TOVAR>"_qs);
    QCOMPARE(single.insertRowAfter(0), 1);
    // The inserted row copies the row's shape but not its text; a second marker here would be
    // taken for another goods row.
    QCOMPARE(single.cellText(1, 0), QString());
    // a cell of three paragraphs
    DocxTable paragraphs = doc.table(5);
    // Paragraph ends read as "\r" and line breaks as "\n". After setCellText the same cell reads
    // "один\nдва", so the three paragraphs have become one with a break inside.
    QCOMPARE(paragraphs.cellText(0, 0), u"первый\rвторой\rтретий\tс табуляцией"_qs);
    paragraphs.setCellText(0, 0, QStringLiteral("один\nдва"));
    QCOMPARE(paragraphs.cellText(0, 0), u"один\nдва"_qs);
    // cells outside the table are an error, not a silent nothing
    for (auto bad : {std::pair{5, 0}, std::pair{0, 9}, std::pair{-1, 0}}) {
        try {
            (void)merged.cellText(bad.first, bad.second);
            QFAIL("a cell outside the table was read");
        } catch (const DocxError& e) {
            QVERIFY(e.message().contains(u"нет"));
        }
    }
    // Valid indexes end at 5, so 6 is the first one past the end.
    QVERIFY_THROWS_EXCEPTION(DocxError, doc.table(6));

    const QString out = outFile(QStringLiteral("cells"));
    doc.save(out);
    const QJsonObject dumped = dump(out);
    // python-docx reports a merged cell once for each grid column it covers, so the text appears
    // twice here while cellCount gives 2 for the row.
    QCOMPARE(tableRows(dumped, 3).at(0), (QStringList{u"слитая"_qs, u"слитая"_qs, u"правая"_qs}));
    QCOMPARE(tableRows(dumped, 4).size(), 2);
    QCOMPARE(tableRows(dumped, 5).at(0).at(0), u"один\nдва"_qs);
}

void TestDocx::createFromTemplate_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow(".dotx") << u"template.dotx"_qs;
    QTest::newRow(".dotm with macros") << u"macros.dotm"_qs;
}

void TestDocx::createFromTemplate()
{
    QFETCH(QString, file);
    const QString docType = u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"_qs;
    // Makes sure the fixture really starts with another content type; without this the comparison
    // after saving would pass even if nothing had been converted.
    QVERIFY(dump(fixture(file)).value(u"types").toObject().value(u"/word/document.xml").toString() != docType);
    DocxDocument doc = DocxDocument::createFromTemplate(fixture(file));
    QCOMPARE(doc.replaceAll(QStringLiteral("<client>"), QStringLiteral("ИП Иванов")), 1);
    const QString out = outFile(QStringLiteral("fromtemplate"));
    doc.save(out);
    const QJsonObject dumped = dump(out);   // python-docx opens it: no relationship points nowhere
    QCOMPARE(dumped.value(u"types").toObject().value(u"/word/document.xml").toString(), docType);
    const QJsonArray entries = dumped.value(u"entries").toArray();
    // The macro parts must go from the package and also from its list of content types. The rows
    // share these checks, which carry weight for the .dotm one.
    QVERIFY(!entries.contains(u"word/vbaProject.bin"_qs));
    QVERIFY(!entries.contains(u"word/vbaData.xml"_qs));
    QVERIFY(!dumped.value(u"types").toObject().contains(u"/word/vbaData.xml"));
    QCOMPARE(dumped.value(u"docx").toArray().at(0).toObject().value(u"text").toString(), u"Шаблон: ИП Иванов"_qs);
}

// The reason is a fragment of the message, so the wording around it may change, but these words
// must stay in the error text.
void TestDocx::refusedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << u"nothing.docx"_qs << u"не найден"_qs;
    QTest::newRow("binary .doc") << u"old.doc"_qs << u"старого формата (.doc или .dot)"_qs;
    QTest::newRow("encrypted") << u"encrypted.docx"_qs << u"зашифрован"_qs;
    QTest::newRow("not a zip") << u"text.docx"_qs << u"не является документом .docx"_qs;
    QTest::newRow("zip without the document") << u"nomain.docx"_qs << u"нет основной части"_qs;
    QTest::newRow("damaged zip") << u"truncated.docx"_qs << u"повреждён"_qs;
    QTest::newRow("damaged XML") << u"badxml.docx"_qs << u"не читается как XML"_qs;
    QTest::newRow("too many parts") << u"manyparts.docx"_qs << u"слишком велик"_qs;
    QTest::newRow("too large unpacked") << u"huge.docx"_qs << u"слишком велик"_qs;
    QTest::newRow("a folder") << u"."_qs << u"не файл"_qs;
}

void TestDocx::refusedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    // "." stands for the fixture folder itself. Its plain path is used because the error must
    // contain the path exactly as it was passed.
    const QString path = file == u"." ? m_fixtures : fixture(file);
    const QStringList before = QDir(m_out).entryList(QDir::Files);
    // Pass 0 opens the file as a document and pass 1 as a template; both ways must refuse it with
    // the same reason.
    for (int how = 0; how < 2; ++how) {
        try {
            DocxDocument doc = how == 0 ? DocxDocument::open(path) : DocxDocument::createFromTemplate(path);
            QFAIL("the file was taken");
        } catch (const DocxError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
    }
    // A refused file must not leave anything behind in the output folder.
    QCOMPARE(QDir(m_out).entryList(QDir::Files), before);
}

void TestDocx::templateNeverOverwritten()
{
    const QString path = fixture(QStringLiteral("tags.docx"));
    DocxDocument doc = DocxDocument::open(path);
    QCOMPARE(doc.replaceAll(QStringLiteral("<NDS>"), QStringLiteral("20%")), 1);
    const QString link = QDir(m_out).filePath(QStringLiteral("link-to-template.docx"));
    QVERIFY(QFile::link(path, link));
    // The same file under three names: its own path, a symbolic link and a path with "..".
    // Comparing path strings would catch only the first, so the target has to be resolved before
    // the check. The third name relies on initTestCase calling the folder "templates".
    for (const QString& target : {path, link, QDir(m_fixtures).filePath(QStringLiteral("../templates/tags.docx"))}) {
        try {
            doc.save(target);
            QFAIL("the template was written");
        } catch (const DocxError& e) {
            QVERIFY2(e.message().contains(u"не перезаписывается"), qPrintable(e.message()));
        }
    }
    // Removes the link, not the template it points to.
    QFile::remove(link);
    // a folder that cannot be written: the error names the file
    try {
        // save does not create missing folders; it reports an error instead.
        doc.save(QDir(m_dir.path()).filePath(QStringLiteral("no/such/folder/x.docx")));
        QFAIL("saved into a missing folder");
    } catch (const DocxError& e) {
        QVERIFY(e.message().contains(u"x.docx"));
    }
}

void TestDocx::outputFolderNamesAndOpens()
{
    // The default folder can be seen only until the first setFolder call, so this check has to
    // come before it.
    QVERIFY(office::DocumentOutput::folder().endsWith(u"/TavrinDesk"));
    // Nothing in the test creates this folder, so the first write must do it, blanks and Cyrillic
    // letters included.
    const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("Мои документы/вывод"));
    office::DocumentOutput::setFolder(folder);
    QCOMPARE(office::DocumentOutput::folder(), folder);

    testenv::UrlCatcher catcher;
    // Sends file URLs to the catcher instead of a desktop program. The handler is removed before
    // the first comparison of results, because a failed comparison leaves the function and would
    // destroy the catcher while Qt still pointed to it.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("tags.docx")));
    doc.replaceAll(QStringLiteral("<NDS>"), QStringLiteral("20%"));
    const QString first = office::DocumentOutput::writeAndOpen(doc, QStringLiteral("Счёт №1/2026: «Альфа»"));
    // The same title again must not overwrite the first document; it gets " (2)" before the
    // extension.
    const QString second = office::DocumentOutput::writeAndOpen(doc, QStringLiteral("Счёт №1/2026: «Альфа»"));
    // write saves without opening, so the catcher must end up with two URLs for three files. The
    // name equals the template's, which is allowed in another folder.
    const QString fromTemplateName = office::DocumentOutput::write(doc, QStringLiteral("tags"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(first, QDir(folder).filePath(u"Счёт №1_2026_ «Альфа».docx"_qs));
    QCOMPARE(second, QDir(folder).filePath(u"Счёт №1_2026_ «Альфа» (2).docx"_qs));
    QCOMPARE(fromTemplateName, QDir(folder).filePath(u"tags.docx"_qs));
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    QCOMPARE(paragraph(dump(second), QStringLiteral("word/document.xml"), QStringLiteral("lower")).value(u"text").toString(),
             u"[lower] сумма 20% здесь"_qs);
    // A title of blanks only leaves nothing to name the file by, so a default name is used.
    QCOMPARE(office::DocumentOutput::uniquePath(folder, QStringLiteral("  ")), QDir(folder).filePath(u"Документ.docx"_qs));
}

void TestDocx::outputNobodyOpensIt()
{
    const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("nobody"));
    office::DocumentOutput::setFolder(folder);
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("tags.docx")));
    // no desktop program to open documents
    const QByteArray path = qgetenv("PATH");
    // The output folder holds no programs, so a search through PATH finds nothing to open the file
    // with. The variable belongs to the whole process, so both outcomes restore it before a macro
    // that may leave the function; later tests need it to find their programs.
    qputenv("PATH", QFile::encodeName(m_out));
    try {
        office::DocumentOutput::writeAndOpen(doc, QStringLiteral("Акт"));
        qputenv("PATH", path);
        QFAIL("nothing opened the document, yet nothing was said");
    } catch (const DocxError& e) {
        qputenv("PATH", path);
        QVERIFY2(e.message().contains(QDir(folder).filePath(u"Акт.docx"_qs)), qPrintable(e.message()));
    }
    // A failed opening must not cost the user the document: it stays on disk, and the error gives
    // its full path.
    QVERIFY(QFile::exists(QDir(folder).filePath(u"Акт.docx"_qs)));
}

void TestDocx::rendersInWordProcessor()
{
    // a word processor lays the filled document out: texts in the body, header, footer and
    // goods table as written (the set-up does not install one; the check runs where it is)
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("no word processor (soffice) on this machine");
    DocxDocument doc = DocxDocument::open(fixture(QStringLiteral("tags.docx")));
    doc.replaceAll(QStringLiteral("<SPLIT3>"), QStringLiteral("1 234,50"));
    doc.replaceAll(QStringLiteral("<HDR>"), QStringLiteral("ООО «Альфа»"));
    doc.replaceAll(QStringLiteral("<FTR>"), QStringLiteral("стр. 1"));
    doc.replaceAll(QStringLiteral("<AMP>"), QStringLiteral("A & B <c>"));
    // A fixed name instead of outFile, because the converter names its result after the input and
    // render.pdf is read below.
    const QString out = QDir(m_out).filePath(QStringLiteral("render.docx"));
    doc.save(out);
    QProcess convert;
    convert.setWorkingDirectory(m_out);
    // A separate profile inside the temporary folder keeps the conversion apart from the user's
    // own settings and from an office program that is already running.
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("office-profile")),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                            QStringLiteral("--outdir"), m_out, out});
    QVERIFY(convert.waitForFinished(180000));
    QProcess text;
    // The final "-" makes pdftotext write to standard output, which is read below, instead of to a
    // file.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(m_out).filePath(QStringLiteral("render.pdf")),
                                             QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    // The footnote's tag was not replaced in this test, so "<FN>" must show up in print as
    // ordinary text; the other expected strings contain filled values.
    for (const QString& expected : {u"[split] Итого: 1 234,50 руб."_qs, u"[hdr] Шапка ООО «Альфа»"_qs,
                                    u"[ftr] Подвал стр. 1"_qs, u"[amp] A & B <c>"_qs, u"[fn] Сноска <FN>"_qs})
        QVERIFY2(pdf.contains(expected), qPrintable(pdf));
}

// Supplies main with an application object. The Q_OBJECT class is defined in a .cpp file, so its
// moc code has to be included after it, or the program would not link.
QTEST_MAIN(TestDocx)
#include "tst_docx.moc"
