#pragma once
// What a DocxDocument holds: the package's entries, the parsed text parts with their
// paragraphs' joined texts, and the body's tables with their rows.
#include "DocxPackage.h"
#include "DocxText.h"
#include <QHash>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace office {

struct XmlPart {
    int entry = -1;                // index into DocxData::entries
    pugi::xml_document xml;
    bool modified = false;
    bool paragraphsRead = false;   // paragraphs below is current
    std::vector<text::Paragraph> paragraphs;
    // the paragraphs' folded texts one after another, each followed by a NUL, so that a
    // search runs over the part in one go; starts[i] is where paragraph i begins.
    // Paragraphs changed since (and those whose folding changes their length) are
    // searched one by one until there are many of them.
    bool joinedRead = false;
    QString joined;
    std::vector<qsizetype> starts;
    std::vector<size_t> apart;
    std::vector<bool> isApart;
    // where each character stands in joined: the positions of character c are
    // positions[firstOf[c] .. firstOf[c + 1]), in order
    std::vector<quint32> firstOf;
    std::vector<quint32> positions;

    void readParagraphs();
    void readJoined();
    int replaceAll(const text::Needle& needle, const QString& value);
};

struct TableData {
    pugi::xml_node node;
    std::vector<pugi::xml_node> rows;
};

struct DocxData {
    QString sourcePath;
    std::vector<PackageEntry> entries;
    QHash<QByteArray, int> entryIndex;
    std::vector<std::unique_ptr<XmlPart>> textParts;   // the main part first
    bool tablesRead = false;
    std::vector<TableData> tables;

    XmlPart& mainPart() { return *textParts.front(); }
    void readTables();
    // the main part's structure changed: its paragraphs are read again before a search
    void bodyChanged()
    {
        mainPart().modified = true;
        mainPart().paragraphsRead = false;
        mainPart().joinedRead = false;
        mainPart().paragraphs.clear();
    }
};

void parseXml(pugi::xml_document& xml, const QByteArray& data, const QString& path, const QByteArray& part);
QByteArray serializeXml(const pugi::xml_document& xml);

} // namespace office
