#pragma once
// Texts of the view widgets. Every text a view widget shows is asked for with its
// English key in an area: QCoreApplication::translate(area, key). The main window
// installs, once at start, a translator that answers the keys of each area in
// Russian; a key it does not know stays English. One English key may read
// differently in two areas ("Cancel" of the pivot grid and of the filter builder).
//
// Areas: "grid" (grid and chart views), "editors", "pivot", "scheduler",
// "filterbuilder" (the filter builder window), "filter" (filter operators),
// "navigation".
//
// Two tables answer the keys in Russian. The main window's table (its
// LocalizeComponentStrings) holds the texts the program's own localisation names, and
// wins. The widgets' own translation (installWidgetTranslation, ViewTexts.cpp) holds
// every other text our widgets show, so that none of them is left in English: a
// widget that needs a new text adds its row there, under its area, with the same
// English key it passes here.
#include <QHash>
#include <QString>
#include <QTranslator>

namespace views {

namespace area {
inline constexpr const char* Grid = "grid";           // grid views and chart views
inline constexpr const char* Editors = "editors";
inline constexpr const char* Pivot = "pivot";
inline constexpr const char* Scheduler = "scheduler";
inline constexpr const char* FilterBuilder = "filterbuilder";
inline constexpr const char* Filter = "filter";
inline constexpr const char* Navigation = "navigation";
} // namespace area

// The text of `englishKey` in `area` as the installed translators give it (the key
// itself when none knows it).
QString text(const char* area, const char* englishKey);

// The same without accelerator marks ("&Close" -> "Close"), for tool tips and
// captions that take no mnemonic.
QString plainText(const char* area, const char* englishKey);

// A translator that answers English keys by area from a table it is given; a key it
// does not hold is left to the other translators.
class AreaTranslator : public QTranslator {
public:
    explicit AreaTranslator(QObject* parent = nullptr) : QTranslator(parent) {}
    void assign(const char* area, const char* englishKey, const QString& text);
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    static QString key(const char* area, const char* englishKey);
    QHash<QString, QString> m_texts;
};

// Installs the widgets' own Russian translation (the texts the main window's table
// does not hold); once per application. Install it before the main window's table,
// which then takes precedence.
void installWidgetTranslation();

// The widgets' own Russian text of a key, empty when it has none (tests).
QString widgetTranslation(const char* area, const char* englishKey);

} // namespace views
