/*
 * Switches the built-in texts of the widgets to Russian through Qt translators, without touching
 * the widgets. Constant tables pair an area and an English text with a Russian one.
 * LocalizeComponentStrings loads Qt's own translation, installs the general widget translation,
 * then copies the tables into one AreaTranslator and installs that last. Qt asks translators in
 * the reverse order of their installation, so the tables win over the other two layers. The work
 * is done once per process and needs the application object, which owns the translators created
 * here.
 */
#include "LocalizeComponentStrings.h"
#include "views/ViewTexts.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// One row of a table: three pointers to string literals, so the tables are constant data with
// nothing to free. Rows are filled by position, and since the three fields have the same type,
// swapping two of them in a row or here would still compile and just leave texts untranslated or
// wrong.
struct Assignment {
    // Part of the key together with the English text, so that one text can read differently by
    // place: "&OK" is "Принять" under editors and "Да" under scheduler. A row under the wrong area
    // does not reach the widget it was meant for.
    const char* area;      // translation context of the widgets that show the text
    // The whole text is the key, with its ampersands, dots and colons: "OK" and "&OK" are separate
    // rows under editors. If a widget's source text is changed, the row here has to change with
    // it; otherwise the lookup falls through to the other translators and, failing those, to the
    // English text.
    const char* english;   // the built-in text, as the widgets ask for it
    // Held as UTF-8 bytes and decoded when assigned, so the source has to stay in that encoding.
    // Placeholders must keep their number and order: "%s for %s is %s" has three, and so does "%s
    // для %s есть %s". The ampersands are not carried over, as "&Copy" becomes "Копировать", so
    // the Russian texts define no access keys.
    const char* russian;
};

// The built-in texts in Russian, assigned in this order; a text assigned again
// takes its later value. Several places may share one English text (the "OK" and
// "Cancel" buttons, the areas of the pivot grid): each has its row.
const Assignment Assignments[] = {
    // navigation
    {"navigation", "Navigation Pane", "Панель навигации"},

    // editors
    {"editors", "&Cancel", "Отмена"},
    {"editors", "&Close", "Закрыть"},
    {"editors", "&OK", "Принять"},
    {"editors", "(PICTURE)", "(ИЗОБРАЖЕНИЕ)"},
    {"editors", "(picture)", "(изображение)"},
    {"editors", "Invalid Date", "Неверная дата"},
    {"editors", "Clear", "Отмена"},
    {"editors", "Now", "Текущее время"},
    {"editors", "OK", "Принять"},   // the date editor's
    {"editors", "OK", "Принять"},   // the dialogs'
    {"editors", "Today", "Сегодня"},
    {"editors", "Other color...", "Другой цвет..."},
    {"editors", "Cancel", "Отмена"},
    {"editors", "&Copy", "Копировать"},
    {"editors", "Cu&t", "Вырезать"},
    {"editors", "&Delete", "Удалить"},
    {"editors", "&Load...", "Загрузить..."},
    {"editors", "&Paste", "Вставить"},
    {"editors", "Save &As...", "Сохранить как..."},

    // pivot grid
    {"pivot", "Add To", "Добавить в"},
    {"pivot", "Areas Section Only (1 by 4)", "Только области (1 на 4)"},
    {"pivot", "Areas Section Only (2 by 2)", "Только области (2 на 2)"},
    {"pivot", "Column Area", "Область столбцов"},   // field list
    {"pivot", "Column Area", "Область столбцов"},   // customization form
    {"pivot", "Data Area", "Область данных"},
    {"pivot", "Data Area", "Область данных"},
    {"pivot", "Drag fields between areas below:", "Перетащите поля между областями ниже:"},
    {"pivot", "Filter Area", "Область фильтра"},
    {"pivot", "Filter Area", "Область фильтра"},
    {"pivot", "Drag fields to the pivot grid", "Перетащите поля в таблицу отчета"},
    {"pivot", "Row Area", "Область строк"},
    {"pivot", "Row Area", "Область строк"},
    {"pivot", "Fields Section and Areas Section Stacked", "Стековое положение полей и областей"},
    {"pivot", "Fields Section and Areas Section Side-By-Side", "Поля и области рядом"},
    {"pivot", "Fields Section Only", "Только поля"},
    {"pivot", "Analysis server", "Сервер анализа"},
    {"pivot", "Collapse", "Свернуть"},
    {"pivot", "Collapse All", "Свернуть все"},
    {"pivot", "Connect using", "Подключение через"},
    {"pivot", "Cube", "Куб"},
    {"pivot", "Cube file", "Файл куба"},
    {"pivot", "Database", "База данных"},
    {"pivot", "Data", "Данные"},
    {"pivot", "Defer Layout Update", "Отложить обновление"},
    {"pivot", "Drag Items to the PivotGrid", "Перетащите элементы в таблицу отчета"},
    {"pivot", "Drop Column Fields Here", "Перетащите сюда поля столбцов"},
    {"pivot", "Drop Data Fields Here", "Перетащите сюда поля данных"},
    {"pivot", "Drop Filter Fields Here", "Перетащите сюда поля фильтра"},
    {"pivot", "Drop Row Fields Here", "Перетащите сюда поля строк"},
    {"pivot", "Expand", "Развернуть"},
    {"pivot", "Expand All", "Развернуть все"},
    {"pivot", "PivotGrid Field List", "Список полей таблицы отчета"},
    {"pivot", "Field must be in data area!", "Поле должно быть в области данных!"},
    {"pivot", "File", "Файл"},
    {"pivot", "Grand Total", "Общий итог"},
    {"pivot", "%s Average", "%s Среднее"},
    {"pivot", "%s Count", "%s Кол-во"},
    {"pivot", "%s Custom", "%s Клиентская"},
    {"pivot", "%s Max", "%s Максимум"},
    {"pivot", "%s Min", "%s Минимум"},
    {"pivot", "%s Sum", "%s Сумма"},
    {"pivot", "%s Total", "%s Итог"},
    {"pivot", "Hide", "Скрыть"},
    {"pivot", "Hide Field List", "Скрыть список полей"},
    {"pivot", "Invalid %s cube name.", "Неверное имя куба %s."},
    {"pivot", "Invalid layout!", "Неверная конфигурация!"},
    {"pivot", "Provider version doesn't match the OLAP data source version",
     "Версия поставщика не соответствует версии источника данных OLAP "},
    {"pivot", "Measure Groups", "Группы мер"},
    {"pivot", "Measures", "Меры"},
    {"pivot", "Move to Beginning", "Переместить в начало"},
    {"pivot", "Move to End", "Переместить в конец"},
    {"pivot", "Move to Left", "Переместить влево"},
    {"pivot", "Move to Right", "Переместить вправо"},
    {"pivot", "<No data to display>", "<Нет данных>"},
    {"pivot", "Not implemented yet!", "Еще не реализовано!"},
    {"pivot", "Order", "Порядок"},
    {"pivot", "Others", "Прочие"},
    {"pivot", "Cancel", "Отмена"},
    {"pivot", "Ok", "ОК"},
    {"pivot", "(Show All)", "(Показать все)"},
    {"pivot", "Prefilter...", "Предварительный фильтр..."},
    {"pivot", "<Prefilter is Empty>", "<Предварительный фильтр пуст>"},
    {"pivot", "Server", "Сервер"},
    {"pivot", "Sets", "Сеты"},
    {"pivot", "Show Field List", "Показать список полей"},
    {"pivot", "Show Prefilter Dialog", "Показать предварительный фильтр"},
    {"pivot", "Unsupported data provider version:%d", "Не поддерживаемая версия поставщика данных:%d"},
    {"pivot", "Update", "Обновить"},

    // grid and chart views
    {"grid", "Alignment", "Выравнивание"},
    {"grid", "Center", "По центру"},
    {"grid", "Default", "По умолчанию"},
    {"grid", "Default", "По умолчанию"},
    {"grid", "End", "В конце"},
    {"grid", "Start", "В начале"},
    {"grid", "Area diagram", "Диаграмма с областями"},
    {"grid", "Bar diagram", "Линейчатая диаграмма"},
    {"grid", "Border", "Рамка"},
    {"grid", "Data", "Данные"},
    {"grid", "Column diagram", "Гистограмма"},
    {"grid", "Data Groups", "Группы данных"},
    {"grid", "<none series>", "<ряд не выбран>"},
    {"grid", "Options", "Параметры"},
    {"grid", "Series", "Ряды"},
    {"grid", "Sort by:", "Сортировать по:"},
    {"grid", "Diagram Selector", "Выбор диаграммы"},
    {"grid", "Legend", "Легенда"},
    {"grid", "Key Border", "Рамка ключа"},
    {"grid", "Line diagram", "График"},
    {"grid", "No diagram", "Нет диаграммы"},
    {"grid", "Orientation", "Ориентация"},
    {"grid", "Horizontal", "Горизонтально"},
    {"grid", "Vertical", "Вертикально"},
    {"grid", "Other", "Прочее"},
    {"grid", "Pie diagram", "Круговая диаграмма"},
    {"grid", "Position", "Положение"},
    {"grid", "Bottom", "Снизу"},
    {"grid", "Left", "Слева"},
    {"grid", "None", "Нету"},
    {"grid", "Right", "Справа"},
    {"grid", "Top", "Сверху"},
    {"grid", "Stacked Area diagram", "Диаграмма с областями с накоплением"},
    {"grid", "Stacked Bars diagram", "Линейчатая диаграмма с накоплением"},
    {"grid", "Stacked Columns diagram", "Гистограмма с накоплением"},
    {"grid", "Title", "Заголовок"},
    {"grid", "ToolBox", "Панель инструментов"},
    {"grid", "Customize Chart", "Настроить диаграмму"},
    {"grid", "Data Levels:", "Уровни данных:"},
    {"grid", "select value", "выберите значение"},
    {"grid", "%s for %s is %s", "%s для %s есть %s"},
    {"grid", "Value Hints", "Подсказки значений"},
    {"grid", "Customization", "Конфигурирование"},
    {"grid", "Drag a column header here to group by that column",
     "Панель группировки данных, перетащите заголовок столбца таблицы в эту область"},
    {"grid", "Delete record?", "Удалить запись из базы?"},
    {"grid", "Delete all selected records?", "Удалить все выделенные записи из базы?"},
    {"grid", "Customize...", "Настроить фильтр.."},
    {"grid", "Clear Filter", "Очистить фильтр"},   // our filter box's clear button

    // scheduler
    {"scheduler", "&Cancel", "Отмена"},
    {"scheduler", "&OK", "Да"},
    {"scheduler", "&Apply", "Принять"},
    {"scheduler", "Actual Finish", "Актуальная дата финиша"},
    {"scheduler", "Actual Start", "Актуальная дата старта"},
    {"scheduler", "&Add", "Добавить"},
    {"scheduler", "&Close", "Закрыть"},
    {"scheduler", "&Date:", "Дата:"},
    {"scheduler", "Day Calendar", "Календарь на день"},
    {"scheduler", "&Down", "Вниз"},
    {"scheduler", "Go To Date", "Перейти к дате"},
    {"scheduler", "Month Calendar", "Календарь на месяц"},
    {"scheduler", "10 &Minutes", "10 минут"},
    {"scheduler", "&15 Minutes", "15 минут"},
    {"scheduler", "&30 Minutes", "30 минут"},
    {"scheduler", "&5 Minutes", "5 минут"},
    {"scheduler", "6&0 Minutes", "60 минут"},
    {"scheduler", "&6 Minutes", "6 минут"},
    {"scheduler", "&Busy", "Занят"},
    {"scheduler", "&Delete", "Удалить"},
    {"scheduler", "Edit Se&ries", "Редактировать подписи"},
    {"scheduler", "&Free", "Свободен"},
    {"scheduler", "&Full Year", "Весь год"},
    {"scheduler", "Go &to Date...", "Перейти к дате..."},
    {"scheduler", "Go to This &Day", "Перейти к этому дню"},
    {"scheduler", "&Half-Year", "Полугодие"},
    {"scheduler", "&Label", "Метка"},
    {"scheduler", "New All Day &Event", "Новое событие на весь день"},
    {"scheduler", "&New Event", "Новое событие"},
    {"scheduler", "New &Recurring Event", "Новое повторяющееся событие"},
    {"scheduler", "&Open", "Открыть"},
    {"scheduler", "&Out of Office", "Нет на месте"},
    {"scheduler", "&Quarter", "Квартал"},
    {"scheduler", "Resources layout editor...", "Выбрать пользователей"},
    {"scheduler", "S&how Time As", "Показывать время как"},
    {"scheduler", "&Tentative", "Проба"},
    {"scheduler", "Chan&ge Time Zone", "Изменить часовой пояс"},
    {"scheduler", "T&oday", "Сегодня"},
    {"scheduler", "Resources layout editor", "Список пользователей"},
    {"scheduler", "Select &none", "Никого"},
    {"scheduler", "Select &all", "Выбрать всех"},
    {"scheduler", "&Show in:", "Показать в:"},
    {"scheduler", "&Up", "Вверх"},
    {"scheduler", "Week Calendar", "Календарь на неделю"},
    {"scheduler", "Work Week Calendar", "Календарь на рабочую неделю"},
    {"scheduler", "Subject", "Задача"},
    {"scheduler", "StartDate", "Дата начала"},
    {"scheduler", "StartTime", "Время начала"},
    {"scheduler", "EndDate", "Дата окончания"},
    {"scheduler", "EndTime", "Время окончания"},
    {"scheduler", "Alldayevent", "Событие на весь день"},
    {"scheduler", "Reminderonoff", "Напоминание вкл/выкл"},
    {"scheduler", "ReminderDate", "Дата напоминания"},
    {"scheduler", "ReminderTime", "Время напоминания"},
    {"scheduler", "Categories", "Категории"},
    {"scheduler", "Description", "Описание"},
    {"scheduler", "Location", "Контрагент"},
    {"scheduler", "Showtimeas", "Показывать время как"},
};

// The filter builder's texts. They are assigned in two passes, of which the later
// one stays; these are its texts (the first pass read "Мастер создания фильтров"
// and "Удалить строку" for the title and the remove command).
const Assignment FilterBuilderTexts[] = {
    {"filterbuilder", "Add &Condition", "Добавить условие"},
    {"filterbuilder", "Add &Group", "Добавить группу"},
    {"filterbuilder", "AND", "И"},
    {"filterbuilder", "AND", "И"},
    {"filterbuilder", "NOT AND", "ИСКЛЮЧАЮЩЕЕ И"},
    {"filterbuilder", "NOT OR", "ИСКЛЮЧАЮЩЕЕ ИЛИ"},
    {"filterbuilder", "OR", "ИЛИ"},
    {"filterbuilder", "OR", "ИЛИ"},
    {"filterbuilder", "Clear &All", "Очистить все"},
    {"filterbuilder", "&Apply", "Принять"},
    {"filterbuilder", "Cancel", "Отмена"},
    {"filterbuilder", "&Open...", "Открыть..."},
    {"filterbuilder", "Open|Opens an existing filter", "Открыть|Открыть существующий фильтр"},
    {"filterbuilder", "&Save As...", "Сохранить как..."},
    {"filterbuilder", "Save As|Saves the active filter with a new name",
     "Сохранить как|Сохранить текущий фильтр под новым именем"},
    {"filterbuilder", "Filter builder", "Конструктор фильтров"},
    {"filterbuilder", "Open an existing filter", "Открыть существующий фильтр"},
    {"filterbuilder", "Save the active filter to file", "Сохранить текущий фильтр в файл"},
    {"filterbuilder", "Custom Filter", "Новый фильтр"},
    {"filterbuilder", "to represent any series of characters", "для обозначения любой последовательности символов"},
    {"filterbuilder", "Invalid value", "Неверное значение"},
    {"filterbuilder", "Show rows where:", "Показать здесь ряды:"},
    {"filterbuilder", "to represent any single character", "для обозначения любого одного символа"},
    {"filterbuilder", "Use", "Используйте"},
    {"filterbuilder", "Can't build filter from source", "Невозможно построить фильтр из источника"},
    {"filterbuilder", "press the button to add a new condition", "нажмите кнопку, чтобы добавить новое условие"},
    {"filterbuilder", "applies to the following conditions", "принять следующие условия"},
    {"filterbuilder", "&Remove Row", "Удалить запись"},
    {"filterbuilder", "Filter", "Фильтр"},
    // our filter dialogs' own: OK apart from "Принять" (Apply), the file type
    {"filterbuilder", "OK", "ОК"},
    {"filterbuilder", "Filters (*.flt)", "Фильтры (*.flt)"},
};

// The words of filter conditions have an area of their own, apart from the builder's rows: "and"
// is "и" here, while the builder's "AND" is "И". No English text occurs twice in this table, so
// its rows can be reordered freely. Two keys may share a Russian text, as "blank" and "is blank"
// do.
const Assignment FilterOperators[] = {
    {"filter", "and", "и"},
    {"filter", "blank", "пусто"},
    {"filter", "(All)", "(Все)"},
    {"filter", "(Blanks)", "(Пустые)"},
    {"filter", "(Custom...)", "(Пользовательский...)"},
    {"filter", "(NonBlanks)", "(Непустые)"},
    {"filter", "not", "не"},
    {"filter", "begins with", "начинается с"},
    {"filter", "between", "между"},
    {"filter", "contains", "содержит"},
    {"filter", "does not begin with", "не начинается с"},
    {"filter", "does not contain", "не содержит"},
    {"filter", "does not end with", "не заканчивается на"},
    {"filter", "ends with", "заканчивается на"},
    {"filter", "equals", "равно"},
    {"filter", "is future", "в будущем"},
    {"filter", "is greater than", "более чем"},
    {"filter", "is greater than or equal to", "больше или равно"},
    {"filter", "in", "в списке"},
    {"filter", "is not blank", "не пусто"},
    {"filter", "is blank", "пусто"},
    {"filter", "is last 14 days", "за последние 14 дней"},
    {"filter", "is last 30 days", "за последние 30 дней"},
    {"filter", "is last 7 days", "за последние 7 дней"},
    {"filter", "is last month", "за прошлый месяц"},
    {"filter", "is last two weeks", "за прошлые две недели"},
    {"filter", "is last week", "за прошлую неделю"},
    {"filter", "is last year", "за прошлый год"},
    {"filter", "is less than", "менее чем"},
    {"filter", "is less than or equal to", "меньше или равно"},
    {"filter", "like", "текст равен значению"},
    {"filter", "is next 14 days", "за следующие 14 дней"},
    {"filter", "is next 30 days", "за следующие 30 дней"},
    {"filter", "is next 7 days", "за следующие 7 дней"},
    {"filter", "is next month", "за будующий месяц"},
    {"filter", "is next two weeks", "за следующие две недели"},
    {"filter", "is next week", "за следующую неделю"},
    {"filter", "is next year", "за следующий год"},
    {"filter", "not between", "не между"},
    {"filter", "does not equal", "не равно"},
    {"filter", "not in", "не в списке"},
    {"filter", "not like", "текст не равен значению"},
    {"filter", "is past", "в прошлом"},
    {"filter", "is this month", "в этом месяце"},
    {"filter", "is this week", "на этой неделе"},
    {"filter", "is this year", "в этом году"},
    {"filter", "is today", "сегодня"},
    {"filter", "is tomorrow", "завтра"},
    {"filter", "is yesterday", "вчера"},
    {"filter", "or", "или"},
};

} // namespace

// Call it on the GUI thread after the application object exists and, best, before the first window
// is built: a text that a widget has already fetched stays in English until the widget fetches it
// again. Further calls do nothing. Nothing is returned, and a missing Qt translation is passed
// over silently.
void LocalizeComponentStrings()
{
    // Lasts as long as the process. Without it a second call would install a second set of
    // translators, and lookups would go through both. It is a plain bool with no locking, so calls
    // from several threads at once are not provided for.
    static bool installed = false;
    // Null until the application object has been created. It is also the parent of the translators
    // made below, so they live as long as it does and need no other owner.
    QCoreApplication* app = QCoreApplication::instance();
    // A call that comes too early is not counted as done: the flag stays false, and a later call
    // can still do the work.
    if (installed || !app)
        return;
    // Set before the loading, so a missing Qt translation file is not looked for again by later
    // calls.
    installed = true;

    // Qt's own dialogs and context menus (Debian's Qt translations)
    auto* qt = new QTranslator(app);
    // Looks in the translations directory of the Qt in use for a file named from the prefix, the
    // underscore and the locale, such as qtbase_ru.qm. If none can be loaded, the unused
    // translator is deleted at once and Qt's own dialogs keep their English texts, while the two
    // layers below are installed all the same.
    if (qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;

    // our widgets' own Russian texts for what the table below does not name; the table,
    // installed after it, is asked first
    views::installWidgetTranslation();

    // One translator takes all three tables, because each row brings its own area. The parent
    // matters: installTranslator does not take ownership.
    auto* ours = new views::AreaTranslator(app);
    // Rows go in from top to bottom. Repeated pairs, such as "OK" under editors or "Row Area"
    // under pivot, carry equal Russian texts, so their order has no effect at present. Changing
    // one of such a pair has an effect only if it is the lower one.
    for (const Assignment& a : Assignments)
        ours->assign(a.area, a.english, QString::fromUtf8(a.russian));
    // The three loops could run in any order, because the tables have no area in common: this one
    // uses "filter", the next "filterbuilder", and the first table neither of them.
    for (const Assignment& a : FilterOperators)
        ours->assign(a.area, a.english, QString::fromUtf8(a.russian));
    // Texts with a bar, such as "Открыть|Открыть существующий фильтр", are assigned whole, and the
    // Russian keeps the same two parts in the same order as the English key.
    for (const Assignment& a : FilterBuilderTexts)
        ours->assign(a.area, a.english, QString::fromUtf8(a.russian));
    // Comes after the last row is assigned, because installing a translator sends a LanguageChange
    // event, and a widget that fetches its texts again at that moment should find the tables
    // complete. Rows assigned later would be missed by such a widget.
    QCoreApplication::installTranslator(ours);
}
