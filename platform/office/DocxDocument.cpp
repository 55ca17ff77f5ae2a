/*
 * Opens a Word package, replaces text in it, gives access to its tables and saves the result under
 * another name. open() loads the package entries and parses the main part, headers, footers and
 * notes into XML trees; createFromTemplate() also strips macros and makes the main part an
 * ordinary document. Replacements change the trees and mark their parts as modified, and save()
 * serialises just those parts over a copy of the entries. Each text part refers to its entry by
 * position, so whoever reorders the entries must renumber the parts. Paragraphs, the search index
 * and tables are read on first use and then cached.
 */
#include "DocxDocument.h"
#include "DocxDocument_p.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace office {

namespace {

// Given to the main part in createFromTemplate, where it replaces the type of a template or macro
// file.
const char* const kDocumentContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// the parts that carry text besides the main one, by the type of their relationship
bool isTextPartType(const QString& type)
{
    // Only the end is compared, because the strict and transitional forms of the format use
    // different address prefixes for the same relationship.
    return type.endsWith(QLatin1StringView("/header")) || type.endsWith(QLatin1StringView("/footer"))
        || type.endsWith(QLatin1StringView("/footnotes")) || type.endsWith(QLatin1StringView("/endnotes"));
}

// relationships that bring macros into a template
bool isMacroType(const QString& type)
{
    return type.endsWith(QLatin1StringView("/vbaProject")) || type.endsWith(QLatin1StringView("/keyMapCustomizations"))
        || type.endsWith(QLatin1StringView("/attachedToolbars"));
}

QByteArray dirOf(const QByteArray& part)
{
    const qsizetype slash = part.lastIndexOf('/');
    return slash < 0 ? QByteArray() : part.left(slash);
}

// "word/document.xml" gives "word/_rels/document.xml.rels"; a part at the package root gives
// "_rels/<name>.rels".
QByteArray relsOf(const QByteArray& part)
{
    const QByteArray dir = dirOf(part);
    const QByteArray file = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    return (dir.isEmpty() ? QByteArray() : dir + '/') + "_rels/" + file + ".rels";
}

// The result has the form of an entry name, without a leading slash. "/word/header1.xml" gives
// "word/header1.xml", and "../customXml/a.xml" seen from "word" gives "customXml/a.xml".
QByteArray resolveTarget(const QByteArray& baseDir, const char* target)
{
    const QString t = QString::fromUtf8(target);
    if (t.startsWith(u'/'))
        return QDir::cleanPath(t.mid(1)).toUtf8();
    const QString base = QString::fromUtf8(baseDir);
    return QDir::cleanPath(base.isEmpty() ? t : base + u'/' + t).toUtf8();
}

// one file under two names (a link included)
bool sameFile(const QString& a, const QString& b)
{
    // Device and inode identify the file behind any link. A path that does not exist yet cannot be
    // the same file, so a failed stat means false.
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

struct ByteWriter : pugi::xml_writer {
    QByteArray* out;
    explicit ByteWriter(QByteArray* o) : out(o) {}
    void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), qsizetype(size)); }
};

// Descends only into content controls and custom XML wrappers. A table inside a cell of another
// table is therefore not listed and takes no index.
void collectTables(pugi::xml_node n, std::vector<TableData>& out)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (text::isName(c, "w:tbl"))
            out.push_back({c, {}});
        else if (text::isName(c, "w:sdt") || text::isName(c, "w:sdtContent") || text::isName(c, "w:customXml"))
            collectTables(c, out);
    }
}

// Cells are not entered, so rows of a nested table do not mix with those of the outer one.
void collectRows(pugi::xml_node n, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (text::isName(c, "w:tr"))
            out.push_back(c);
        else if (text::isName(c, "w:sdt") || text::isName(c, "w:sdtContent") || text::isName(c, "w:customXml"))
            collectRows(c, out);
    }
}

} // namespace

void parseXml(pugi::xml_document& xml, const QByteArray& data, const QString& path, const QByteArray& part)
{
    // parse_ws_pcdata keeps text nodes made only of blanks; without it a run holding a single
    // space would lose it. parse_full keeps the declaration, comments and processing instructions
    // for writing back.
    const pugi::xml_parse_result r = xml.load_buffer(data.constData(), size_t(data.size()),
                                                     pugi::parse_full | pugi::parse_ws_pcdata, pugi::encoding_auto);
    if (!r || !xml.document_element())
        throw DocxError(QStringLiteral("Документ «%1» повреждён: часть %2 не читается как XML (%3, позиция %4).")
                            .arg(path, QString::fromUtf8(part), QString::fromUtf8(r ? "нет корневого элемента" : r.description()))
                            .arg(qlonglong(r.offset)));
    // written back as UTF-8 whatever it was read as
    for (pugi::xml_node n = xml.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_declaration && n.attribute("encoding"))
            n.attribute("encoding").set_value("UTF-8");
}

QByteArray serializeXml(const pugi::xml_document& xml)
{
    QByteArray out;
    ByteWriter writer(&out);
    // Raw format adds no indentation, which would put extra blanks into the part. The
    // no-declaration flag only stops a default declaration from being added; one already in the
    // tree is still written.
    xml.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out;
}

void XmlPart::readParagraphs()
{
    if (paragraphsRead)
        return;
    paragraphs.clear();
    text::collectParagraphs(xml.document_element(), paragraphs);
    paragraphsRead = true;
    // The joined text is built from the paragraph list and is stale once that list is read anew.
    joinedRead = false;
}

// Builds one string of all folded paragraph texts and an index from each character to its places,
// so that replaceAll need not scan every paragraph for every needle.
void XmlPart::readJoined()
{
    readParagraphs();
    if (joinedRead)
        return;
    joined.clear();
    starts.clear();
    apart.clear();
    isApart.assign(paragraphs.size(), false);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // Each paragraph ends in a NUL, so no match can run across two of them. Folded texts "ab"
        // and "c" give "ab\0c\0" with starts 0 and 3.
        starts.push_back(joined.size());
        // Has text but no folded form, so the joined string cannot represent it; replaceAll
        // searches it on its own.
        if (paragraphs[i].folded.isEmpty() && !paragraphs[i].text.isEmpty()) {
            apart.push_back(i);
            isApart[i] = true;
        } else {
            joined += paragraphs[i].folded;
        }
        joined += QChar(0);
    }
    // A counting sort over all 65536 UTF-16 units, with one slot more for the end. After the
    // summing, the places of character c lie in positions from firstOf[c] up to, but not
    // including, firstOf[c + 1]. For "ab\0c\0" the NULs take slots 0 and 1, holding 2 and 4, and
    // "a" takes slot 2.
    firstOf.assign(0x10001, 0);
    for (const QChar c : std::as_const(joined))
        ++firstOf[c.unicode() + 1];
    for (size_t c = 1; c < firstOf.size(); ++c)
        firstOf[c] += firstOf[c - 1];
    positions.resize(size_t(joined.size()));
    // A moving write cursor for each character; firstOf itself must stay intact for lookups.
    // Filling from left to right keeps each character's places in rising order, which replaceAll
    // relies on.
    std::vector<quint32> next(firstOf.begin(), firstOf.end() - 1);
    for (qsizetype i = 0; i < joined.size(); ++i)
        positions[next[joined.at(i).unicode()]++] = quint32(i);
    joinedRead = true;
}

int XmlPart::replaceAll(const text::Needle& needle, const QString& value)
{
    constexpr size_t kRejoinAfter = 256;   // changed paragraphs searched one by one at most
    int count = 0;
    auto replaceIn = [&](size_t i) {
        const int n = text::replaceInParagraph(paragraphs[i], needle, value);
        if (n <= 0)
            return;
        count += n;
        modified = true;
        // The joined string still holds the old text of this paragraph, so from now on the
        // paragraph is searched separately. Once more than 256 are set apart, the index is dropped
        // and the next indexed search rebuilds it.
        if (joinedRead && !isApart[i]) {
            isApart[i] = true;
            apart.push_back(i);
            if (apart.size() > kRejoinAfter)
                joinedRead = false;
        }
    };
    // An empty folded needle has no character to look up, and one with a NUL could match the
    // paragraph ends. Both go through the paragraphs one by one.
    if (needle.folded.isEmpty() || needle.folded.contains(QChar(0))) {
        readParagraphs();
        for (size_t i = 0; i < paragraphs.size(); ++i)
            replaceIn(i);
        return count;
    }
    readJoined();
    // A copy, because replaceIn appends to apart. Looping over the live list would search fresh
    // hits a second time, replacing again inside a value that contains the tag, and the growth
    // could invalidate the iteration.
    const std::vector<size_t> searchedApart = apart;
    std::vector<size_t> hits;
    // the needle's rarest character tells where it may stand
    const QString& f = needle.folded;
    qsizetype pivot = 0;
    // The number of places of the needle's k-th character, read from neighbouring slots. A
    // character that does not occur gives 0, and the loop below then does not run.
    auto countOf = [&](qsizetype k) { return firstOf[f.at(k).unicode() + 1] - firstOf[f.at(k).unicode()]; };
    for (qsizetype k = 1; k < f.size(); ++k)
        if (countOf(k) < countOf(pivot))
            pivot = k;
    const char16_t c = f.at(pivot).unicode();
    for (quint32 n = firstOf[c]; n < firstOf[c + 1]; ++n) {
        // Steps back from the pivot to where the needle would begin: with pivot 2 and a place of
        // 12, the comparison starts at 10. The bounds are tested before memory is compared.
        const qsizetype at = qsizetype(positions[n]) - pivot;
        if (at < 0 || at + f.size() > joined.size()
            || std::memcmp(joined.constData() + at, f.constData(), size_t(f.size()) * sizeof(QChar)) != 0)
            continue;
        // Finds the last paragraph starting at or before the match. With starts 0 and 3, a match
        // at 3 has its upper bound at 2, and minus one that is paragraph 1.
        const size_t i = size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        // Matches come in rising order, so repeats within a paragraph are neighbours and comparing
        // with the last hit is enough. Paragraphs set apart are skipped, as their joined text may
        // be outdated.
        if (!isApart[i] && (hits.empty() || hits.back() != i))
            hits.push_back(i);
    }
    // Replacing waits until the scan is over, since replaceIn changes isApart and may drop the
    // index.
    for (size_t i : hits)
        replaceIn(i);
    for (size_t i : searchedApart)
        replaceIn(i);
    return count;
}

void DocxData::readTables()
{
    if (tablesRead)
        return;
    tables.clear();
    // Tables are kept in document order, and that order is the index table() takes.
    collectTables(mainPart().xml.document_element().child("w:body"), tables);
    for (TableData& t : tables)
        collectRows(t.node, t.rows);
    tablesRead = true;
}

DocxDocument::DocxDocument() : d(std::make_unique<DocxData>()) {}
// Defined where DocxData is a complete type, which destroying the owned data requires.
DocxDocument::~DocxDocument() = default;
DocxDocument::DocxDocument(DocxDocument&&) noexcept = default;
DocxDocument& DocxDocument::operator=(DocxDocument&&) noexcept = default;

DocxDocument DocxDocument::open(const QString& path)
{
    DocxDocument doc;
    DocxData& d = *doc.d;
    d.sourcePath = path;
    d.entries = readPackage(path);
    // Maps each name to its position in entries; if a name occurs twice, the later entry is the
    // one found.
    for (int i = 0; i < int(d.entries.size()); ++i)
        d.entryIndex.insert(d.entries[size_t(i)].name, i);

    const auto noMain = [&] {
        return DocxError(QStringLiteral("В файле «%1» нет основной части документа Word: это не документ .docx.").arg(path));
    };
    if (!d.entryIndex.contains("[Content_Types].xml") || !d.entryIndex.contains("_rels/.rels"))
        throw noMain();
    pugi::xml_document rootRels;
    parseXml(rootRels, d.entries[size_t(d.entryIndex.value("_rels/.rels"))].data, path, "_rels/.rels");
    QByteArray mainName;
    // The main part is found through its relationship, not by a fixed name, so it may lie anywhere
    // in the package.
    for (pugi::xml_node r : rootRels.document_element().children("Relationship")) {
        if (QString::fromUtf8(r.attribute("Type").value()).endsWith(QLatin1StringView("/officeDocument"))) {
            mainName = resolveTarget({}, r.attribute("Target").value());
            break;
        }
    }
    if (mainName.isEmpty() || !d.entryIndex.contains(mainName))
        throw noMain();

    auto addPart = [&](const QByteArray& name) {
        auto part = std::make_unique<XmlPart>();
        part->entry = d.entryIndex.value(name);
        parseXml(part->xml, d.entries[size_t(part->entry)].data, path, name);
        d.textParts.push_back(std::move(part));
    };
    // Must be the first part added: the body check right after it goes through mainPart().
    addPart(mainName);
    if (!d.mainPart().xml.document_element().child("w:body"))
        throw noMain();

    const QByteArray mainRels = relsOf(mainName);
    if (d.entryIndex.contains(mainRels)) {
        pugi::xml_document rels;
        parseXml(rels, d.entries[size_t(d.entryIndex.value(mainRels))].data, path, mainRels);
        QList<QByteArray> seen;
        for (pugi::xml_node r : rels.document_element().children("Relationship")) {
            // An external target lies outside the package and has no entry to parse.
            if (QString::fromUtf8(r.attribute("TargetMode").value()).compare(u"External", Qt::CaseInsensitive) == 0
                || !isTextPartType(QString::fromUtf8(r.attribute("Type").value())))
                continue;
            const QByteArray name = resolveTarget(dirOf(mainName), r.attribute("Target").value());
            // Several relationships may name one part. Parsed twice, it would have two trees for
            // one entry, and on saving the second would overwrite the changes of the first.
            if (d.entryIndex.contains(name) && !seen.contains(name)) {
                seen.append(name);
                addPart(name);
            }
        }
    }
    return doc;
}

DocxDocument DocxDocument::createFromTemplate(const QString& path)
{
    DocxDocument doc = open(path);
    DocxData& d = *doc.d;
    const QByteArray mainName = d.entries[size_t(d.mainPart().entry)].name;

    // the macros and what belongs to them
    QList<QByteArray> dropped;
    const QByteArray mainRels = relsOf(mainName);
    if (d.entryIndex.contains(mainRels)) {
        PackageEntry& entry = d.entries[size_t(d.entryIndex.value(mainRels))];
        pugi::xml_document rels;
        parseXml(rels, entry.data, path, mainRels);
        bool changed = false;
        for (pugi::xml_node r = rels.document_element().first_child(); r;) {
            // Fetched before the node may be removed, since a removed node no longer leads to its
            // sibling.
            const pugi::xml_node next = r.next_sibling();
            if (isMacroType(QString::fromUtf8(r.attribute("Type").value()))) {
                const QByteArray target = resolveTarget(dirOf(mainName), r.attribute("Target").value());
                dropped.append(target);
                // A macro part can have relationships of its own. For "word/vbaProject.bin" both
                // "word/_rels/vbaProject.bin.rels" and the parts it names are dropped.
                const QByteArray targetRels = relsOf(target);
                if (d.entryIndex.contains(targetRels)) {
                    dropped.append(targetRels);
                    pugi::xml_document inner;
                    parseXml(inner, d.entries[size_t(d.entryIndex.value(targetRels))].data, path, targetRels);
                    for (pugi::xml_node ir : inner.document_element().children("Relationship"))
                        dropped.append(resolveTarget(dirOf(target), ir.attribute("Target").value()));
                }
                rels.document_element().remove_child(r);
                changed = true;
            }
            r = next;
        }
        // Without a macro relationship the entry keeps its original bytes.
        if (changed)
            entry.data = serializeXml(rels);
    }

    PackageEntry& types = d.entries[size_t(d.entryIndex.value("[Content_Types].xml"))];
    pugi::xml_document ct;
    parseXml(ct, types.data, path, "[Content_Types].xml");
    // The default type for macro binaries may go only when no other .bin part stays, because such
    // a part may depend on that default.
    bool binLeft = false;
    for (const PackageEntry& e : d.entries)
        if (e.name.endsWith(".bin") && !dropped.contains(e.name))
            binLeft = true;
    for (pugi::xml_node n = ct.document_element().first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (text::isName(n, "Override")) {
            // PartName begins with a slash; resolving it gives the form used by the entry names
            // and the dropped list.
            const QByteArray part = resolveTarget({}, n.attribute("PartName").value());
            if (dropped.contains(part))
                ct.document_element().remove_child(n);
            else if (part == mainName)
                n.attribute("ContentType").set_value(kDocumentContentType);
        } else if (text::isName(n, "Default") && !binLeft
                   && QByteArray(n.attribute("ContentType").value()) == "application/vnd.ms-office.vbaProject") {
            ct.document_element().remove_child(n);
        }
        n = next;
    }
    types.data = serializeXml(ct);

    if (!dropped.isEmpty()) {
        // The names are noted before the entries are moved, while the old positions still hold. If
        // the second of three entries is dropped, a part at position 2 moves to 1.
        std::vector<QByteArray> partNames;
        for (const auto& part : d.textParts)
            partNames.push_back(d.entries[size_t(part->entry)].name);
        std::vector<PackageEntry> kept;
        for (PackageEntry& e : d.entries)
            if (!dropped.contains(e.name))
                kept.push_back(std::move(e));
        QHash<QByteArray, int> index;
        for (int i = 0; i < int(kept.size()); ++i)
            index.insert(kept[size_t(i)].name, i);
        // A text part whose entry was dropped gets -1, which save() skips.
        for (size_t i = 0; i < d.textParts.size(); ++i)
            d.textParts[i]->entry = index.value(partNames[i], -1);
        // References into the old entries, such as types above, must not be used after this.
        d.entries = std::move(kept);
        d.entryIndex = std::move(index);
    }
    return doc;
}

QString DocxDocument::sourcePath() const
{
    return d->sourcePath;
}

int DocxDocument::replaceAll(const QString& find, const QString& text)
{
    // an object in the document is never part of a tag
    if (find.isEmpty() || find.contains(QChar::ObjectReplacementCharacter))
        return 0;
    int count = 0;
    // Prepared once and shared by all parts; the returned count is the sum over the main part,
    // headers, footers and notes.
    const text::Needle needle(find);
    for (auto& part : d->textParts)
        count += part->replaceAll(needle, text);
    return count;
}

int DocxDocument::tableCount() const
{
    d->readTables();
    return int(d->tables.size());
}

DocxTable DocxDocument::table(int index) const
{
    d->readTables();
    // Indexes start at 0, but the message counts from 1: index 2 is reported as table 3.
    if (index < 0 || index >= int(d->tables.size()))
        throw DocxError(QStringLiteral("В документе нет таблицы № %1 (таблиц: %2).").arg(index + 1).arg(d->tables.size()));
    // Passes a plain pointer to data this document owns, without a share in the ownership.
    return DocxTable(d.get(), index);
}

void DocxDocument::save(const QString& path) const
{
    // Comes before any writing, and sees through links, so the template cannot be overwritten
    // under another name.
    if (sameFile(path, d->sourcePath))
        throw DocxError(QStringLiteral("Шаблон «%1» не перезаписывается: заполненный документ сохраняется в новый файл.")
                            .arg(d->sourcePath));
    std::vector<PackageEntry> out = d->entries;   // shares the bytes of unchanged parts
    // Unmodified parts go out with the bytes they hold in entries. The modified mark is not
    // cleared, so a further save to another path writes the same changes again.
    for (const auto& part : d->textParts)
        if (part->modified && part->entry >= 0)
            out[size_t(part->entry)].data = serializeXml(part->xml);
    writeFileAtomically(path, buildPackage(out, path));
}

} // namespace office
