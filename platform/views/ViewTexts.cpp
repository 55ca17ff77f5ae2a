/*
 * Looks up the texts of the view widgets through Qt's translators and supplies a Russian table as
 * one of them. text() and plainText() ask QCoreApplication, which goes through the installed
 * translators; installWidgetTranslation() copies OwnTexts into an AreaTranslator and installs
 * that. widgetTranslation() reads the same table directly, so it answers whether or not the
 * translator is installed.
 */
#include "ViewTexts.h"
#include <QCoreApplication>

namespace views {

QString text(const char* area, const char* englishKey)
{
    return QCoreApplication::translate(area, englishKey);
}

QString plainText(const char* area, const char* englishKey)
{
    QString t = text(area, englishKey);
    // "&&" stands for a literal ampersand; a single "&" marks the mnemonic
    t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // Must run between the two replacements: literal ampersands are parked as \x01 by now, so only
    // mnemonic marks are removed. "Save && &Close" becomes "Save \x01 &Close", then "Save \x01
    // Close", and ends as "Save & Close".
    t.remove(QLatin1Char('&'));
    t.replace(QChar(1), QLatin1Char('&'));
    return t;
}

namespace {

struct OwnText {
    const char* area;
    const char* english;
    const char* russian;
};

// Texts of our widgets that the main window's table does not name.
const OwnText OwnTexts[] = {
    // the grid's header menu and group-by box
    {area::Grid, "Sort Ascending", "Сортировать по возрастанию"},
    {area::Grid, "Sort Descending", "Сортировать по убыванию"},
    {area::Grid, "Clear Sorting", "Отменить сортировку"},
    {area::Grid, "Group By This Field", "Группировать по этому столбцу"},
    {area::Grid, "Ungroup", "Отменить группировку по столбцу"},
    {area::Grid, "Group By Box", "Показать панель группировки"},
    {area::Grid, "Hide Group By Box", "Скрыть панель группировки"},
    {area::Grid, "Remove This Column", "Скрыть этот столбец"},
    {area::Grid, "Best Fit", "Подобрать ширину"},
    {area::Grid, "Best Fit (all columns)", "Подобрать ширину (все столбцы)"},
    {area::Grid, "Full Expand", "Развернуть все группы"},
    {area::Grid, "Full Collapse", "Свернуть все группы"},
    {area::Grid, "Clear Grouping", "Отменить группировку"},
    // the export of a grid to a workbook
    {area::Grid, "Export to Excel", "Экспорт в Excel"},
    {area::Grid, "Rows written: %1 of %2", "Записано строк: %1 из %2"},
    {area::Grid, "Rows written: %1", "Записано строк: %1"},
    {area::Grid, "Cancel", "Отмена"},
    // the colour chooser
    {area::Editors, "Choose a colour", "Выбрать цвет"},
    {area::Editors, "(none)", "(нет)"},
};

} // namespace

void AreaTranslator::assign(const char* area, const char* englishKey, const QString& text)
{
    m_texts.insert(key(area, englishKey), text);
}

QString AreaTranslator::translate(const char* context, const char* sourceText, const char*, int) const
{
    // null: not ours, the other translators go on
    return context && sourceText ? m_texts.value(key(context, sourceText)) : QString();
}

QString AreaTranslator::key(const char* area, const char* englishKey)
{
    // The separator keeps area and key from running together: without it, "filter" with "builderX"
    // and "filterbuilder" with "X" would share one entry.
    return QLatin1String(area) + QChar(u'\x04') + QString::fromUtf8(englishKey);
}

void installWidgetTranslation()
{
    static bool installed = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app)
        return;
    // Set only once an application exists, so a call made too early does nothing and a later one
    // can still install.
    installed = true;
    auto* own = new AreaTranslator(app);
    // Filled before it is installed: installing sends LanguageChange, and widgets that ask for
    // their texts again at that moment need the complete table.
    for (const OwnText& t : OwnTexts)
        own->assign(t.area, t.english, QString::fromUtf8(t.russian));
    QCoreApplication::installTranslator(own);
}

QString widgetTranslation(const char* area, const char* englishKey)
{
    for (const OwnText& t : OwnTexts)
        if (qstrcmp(t.area, area) == 0 && qstrcmp(t.english, englishKey) == 0)
            return QString::fromUtf8(t.russian);
    return {};
}

} // namespace views
