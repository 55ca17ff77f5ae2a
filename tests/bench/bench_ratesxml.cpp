// Reading a period document of the rates service: twenty years of daily records
// (7,300) parsed into (Date, Value) pairs must take at most twice a bare
// QXmlStreamReader pass over the same bytes, measured in the same run.
#include "BenchTiming.h"
#include "net/RatesXml.h"
#include <QCoreApplication>
#include <QDate>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // the service's form: windows-1251, one Record per day
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                                  "<ValCurs ID=\"R01235\" DateRange1=\"01.01.2004\" DateRange2=\"31.12.2023\" "
                                  "name=\"Foreign Currency Market Dynamic\">");
    const int records = 7300;
    QDate day(2004, 1, 1);
    for (int i = 0; i < records; ++i, day = day.addDays(1))
        text += QStringLiteral("<Record Date=\"%1\" Id=\"R01235\"><Nominal>1</Nominal><Value>%2,%3</Value>"
                               "<VunitRate>%2,%3</VunitRate></Record>")
                    .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(28 + i % 70)
                    .arg(i % 10000, 4, 10, QLatin1Char('0'));
    text += QStringLiteral("</ValCurs>");
    QStringEncoder to1251("windows-1251");
    const QByteArray bytes = to1251(text);
    std::printf("period document: %d records, %lld bytes\n", records, static_cast<long long>(bytes.size()));

    long long tokens = 0;
    qsizetype parsed = 0;
    const auto [bare, reader] = benchtiming::medianMsInTurns(
        // a bare pass: every token read, nothing kept
        [&] {
            QXmlStreamReader xml(bytes);
            while (!xml.atEnd()) {
                xml.readNext();
                ++tokens;
            }
            if (xml.hasError())
                std::printf("bare pass: %s\n", qPrintable(xml.errorString()));
        },
        [&] { parsed = net::RatesXml::parsePeriod(bytes).size(); });
    std::printf("records read: %lld\n", static_cast<long long>(parsed));
    std::printf("bare QXmlStreamReader pass: %.2f ms\n", bare);
    std::printf("RatesXml::parsePeriod:      %.2f ms (%.2fx the bare pass; the bound is 2x)\n", reader, reader / bare);
    return parsed == records && reader <= 2 * bare ? 0 : 1;
}
