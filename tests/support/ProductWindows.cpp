/*
 * Finds where product sources spell a window class name as a string literal, by scanning the .cpp
 * and .h files in the source tree's subfolders; files lying directly in its root are not read.
 * Comments are cut out first, then a regular expression picks the literals, and line breaks before
 * each match give its line number. The scan runs once and its result is kept.
 */
#include "ProductWindows.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace testwin {

namespace {

// the text with its comments blanked (line breaks kept, so lines still count)
QString withoutComments(const QString& text)
{
    QString out;
    out.reserve(text.size());
    enum { Code, String, Char, Line, Block } state = Code;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/') {
                state = Line;
                continue;
            }
            if (c == u'/' && next == u'*') {
                state = Block;
                ++i;
                continue;
            }
            if (c == u'"')
                state = String;
            else if (c == u'\'')
                state = Char;
            out += c;
            break;
        case String:
        case Char:
            out += c;
            // An escaped character is copied together with its backslash, so \" does not end the
            // string.
            if (c == u'\\' && i + 1 < text.size()) {
                out += next;
                ++i;
            } else if ((state == String && c == u'"') || (state == Char && c == u'\'')) {
                state = Code;
            }
            break;
        case Line:
            if (c == u'\n') {
                out += c;
                state = Code;
            }
            break;
        case Block:
            if (c == u'\n')
                out += c;
            else if (c == u'*' && next == u'/') {
                state = Code;
                ++i;
            }
            break;
        }
    }
    return out;
}

QMap<QString, QStringList> scan()
{
    QMap<QString, QStringList> names;
    const QDir root(QStringLiteral(TAVRIN_SOURCE_DIR));
    // The closing quote must follow the name directly, so a longer text that merely starts with a
    // class name is not matched.
    static const QRegularExpression literal(QStringLiteral("\"(Tfrm_[A-Za-z0-9_]+)\""));
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // the tests' own stand-ins, build trees and hidden folders are not product code
        if (folder == QLatin1String("tests") || folder.startsWith(QLatin1String("build"))
            || folder.startsWith(QLatin1Char('.')))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString code = withoutComments(QString::fromUtf8(file.readAll()));
            for (const QRegularExpressionMatch& m : literal.globalMatch(code)) {
                const int line = int(code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
                // A name used twice in a file is listed twice, once for each place.
                names[m.captured(1)] << root.relativeFilePath(path) + QLatin1Char(':') + QString::number(line);
            }
        }
    }
    return names;
}

} // namespace

const QMap<QString, QStringList>& productWindowNames()
{
    // Initialised at the first call only, so the reference stays valid and later changes to the
    // sources are not seen.
    static const QMap<QString, QStringList> names = scan();
    return names;
}

} // namespace testwin
