// The page grids of the main window and the layouts users give them: column
// order, widths, visibility, sorting and grouping of the nine list views, and the
// height of the task rows, kept per workstation user in the registry; and the
// layout of the analytics page's pivot grid, saved to an ini file on request.
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "views/pivot/PivotGrid.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include <QLayout>
#include <span>

namespace {

// What every restore of a stored layout puts back as the form has it.
enum class Kept { No, Width, Hidden };

// One row of the column tables below. Rows are plain string pointers and numbers so that the
// tables can be constexpr. addColumns turns a row into a grid column once, and ApplyColumnSettings
// reads the same row again after each layout restore, so a changed width here affects both the
// first look and what a restore puts back.
struct ColumnDef {
    // The key by which ApplyColumnSettings finds the column again, so it has to be unique within
    // its view. BuildPageGrids, ApplyProjectStepsRule and ApplyColumnSettings also repeat a few of
    // these names as literals. Rename a column there too: the two step text columns are used
    // straight after the lookup, with no null test.
    const char* name;
    // The data field behind the column. It need not be unique: a date column and a time column can
    // read the same field, and it is empty for a column tied to no field. It is read as Latin-1,
    // so keep it to plain ASCII.
    const char* field;
    // Header text in UTF-8, which addColumns decodes. The narrow icon columns carry a single space
    // and the colour columns mostly "::", so a caption cannot serve to identify a column.
    const char* caption;
    // The width at creation and, for a Kept::Width row, also the value each restore returns to.
    // For other rows a width from the user's stored layout stands.
    int width;
    // Visibility at creation only. After that the user's stored layout decides, except for
    // Kept::Hidden rows, which each restore hides again.
    bool visible;
    // Defaults to No, so a row written with five values leaves the column entirely to the user's
    // layout. Add the sixth value only where a restore must overrule what was stored.
    Kept kept = Kept::No;
};

// Row order is the order in which the columns are added. COLOR_STATUS shows that the two settings
// are independent: it starts hidden but is Kept::Width, so a user may show it and keep it shown,
// while each restore sets its width to 33 again. IsAny sits in a Kept::Hidden column, so showing
// that one does not outlast a restore.
constexpr ColumnDef CompanyColumns[] = {
    {"dxDBGrid1ID_CH", "ID_CH", " ", 40, true, Kept::Width},
    {"dxDBGrid1DBBandedTableView1IS_FAVORITES", "", " ", 35, true, Kept::Width},
    {"dxDBGrid1DBBandedTableView1FavoritesHidden", "IsAny", " ", 35, false, Kept::Hidden},
    {"dxDBGrid1ID_COMPANY", "ID_COMPANY", "Код", 60, false},
    {"dxDBGrid1COMPANY_NAME", "COMPANY_NAME", "Наименование", 250, true},
    {"dxDBGrid1FAM_FIZ", "FAM_FIZ", "Фамилия", 120, false},
    {"dxDBGrid1NAME_FIZ", "NAME_FIZ", "Имя", 100, false},
    {"dxDBGrid1OTCH_FIZ", "OTCH_FIZ", "Отчество", 120, false},
    {"dxDBGrid1FAM_LAT_FIZ", "FAM_LAT_FIZ", "Фамилия лат.", 120, false},
    {"dxDBGrid1NAME_LAT_FIZ", "NAME_LAT_FIZ", "Имя лат.", 100, false},
    {"dxDBGrid1HOLDING_NAME", "HOLDING_NAME", "Холдинг", 120, false},
    {"dxDBGrid1FORM_SOBST_COMPANY", "FORM_SOBST_COMPANY", "Форма собственности", 100, false},
    {"dxDBGrid1MANAGER_NAME", "MANAGER_NAME", "Ответственный", 130, true},
    {"dxDBGrid1COUNTRY_COMPANY", "COUNTRY_COMPANY", "Страна", 100, false},
    {"dxDBGrid1REGION", "REGION", "Регион", 100, false},
    {"dxDBGrid1CITY", "CITY", "Город", 100, false},
    {"dxDBGrid1ADRES", "ADRES", "Адрес", 180, false},
    {"dxDBGrid1ID_VID_COMPANY", "ID_VID_COMPANY", "Тип", 110, true},
    {"dxDBGrid1ID_CATEGORY", "ID_CATEGORY", "Категория", 110, true},
    {"dxDBGrid1ID_LIST_STATUS_COMPANY", "ID_LIST_STATUS_COMPANY", "Статус", 110, true},
    {"dxDBGrid1DBBandedTableView1COLOR_STATUS", "COLOR_STATUS", "::", 33, false, Kept::Width},
    {"dxDBGrid1DISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Клиент отдела", 120, false},
    {"dxDBGrid1ROD_DEYATEL", "ROD_DEYATEL", "Вид деятельности", 130, false},
    {"dxDBGrid1URL_COMPANY", "URL_COMPANY", "URL", 140, true},
    {"dxDBGrid1INFORM_IN_COMPANY", "INFORM_IN_COMPANY", "Источник", 120, false},
    {"dxDBGrid1MANAGER_NAME_CREATER_COMPANY", "MANAGER_NAME_CREATER_COMPANY", "Добавил", 120, false},
    {"dxDBGrid1DATA_INPUT", "DATA_INPUT", "Дата внесения", 110, false},
    {"dxDBGrid1DOP_INF", "DOP_INF", "Примечание", 180, false},
    {"dxDBGrid1YUR_FIZ", "YUR_FIZ", "Признак ЮР/ФИЗ", 100, false},
    {"dxDBGrid1DBBandedTableView1PUBLIC_COMPANY", "PUBLIC_COMPANY", "Общий доступ", 80, false},
    {"dxDBGrid1LAST_FINAL", "LAST_FINAL", "Дата последней выполненной задачи", 130, false},
    {"dxDBGrid1LAST_PLAN", "LAST_PLAN", "Дата последней запланированной задачи", 130, false},
    {"dxDBGrid1BETWEEN_DAY", "BETWEEN_DAY", "Разница дней между задачами", 100, false},
    {"dxDBGrid1DR_COMPANY", "DR_COMPANY", "Дата рождения (физ.лицо)", 110, false},
    {"dxDBGrid1MESTO_RABOT_FIZ", "MESTO_RABOT_FIZ", "Место работы (физ.лицо)", 140, false},
    {"dxDBGrid1DOLGNOST_RABOT_FIZ", "DOLGNOST_RABOT_FIZ", "Должность (физ.лицо)", 120, false},
    {"dxDBGrid1ADDRESS_RABOT_FIZ", "ADDRESS_RABOT_FIZ", "Адрес работы (физ.лицо)", 160, false},
    {"dxDBGrid1POL_ANKT", "POL_ANKT", "Пол (физ.лицо)", 80, false},
    {"dxDBGrid1SEM_POLOJ_ANKT", "SEM_POLOJ_ANKT", "Семейное положение (физ.лицо)", 120, false},
    {"dxDBGrid1M_RJD_ANKT", "M_RJD_ANKT", "Место рождения (физ.лицо)", 140, false},
    {"dxDBGrid1COUNTRY_RJD_ANKT", "COUNTRY_RJD_ANKT", "Страна рождения (физ.лицо)", 120, false},
    {"dxDBGrid1GRAJD_ANKT", "GRAJD_ANKT", "Гражданство (физ.лицо)", 120, false},
    {"dxDBGrid1PASPORT_LOCAL_SER", "PASPORT_LOCAL_SER", "Паспорт внутренний серия (физ.лицо)", 100, false},
    {"dxDBGrid1PASPORT_LOCAL_NUMBER", "PASPORT_LOCAL_NUMBER", "Паспорт внутренний номер (физ.лицо)", 100, false},
    {"dxDBGrid1PASPORT_LOCAL_DATE", "PASPORT_LOCAL_DATE", "Паспорт внутренний дата выдачи (физ.лицо)", 110, false},
    {"dxDBGrid1PASPORT_LOCAL_KEM", "PASPORT_LOCAL_KEM", "Паспорт внутренний кем выдан (физ.лицо)", 160, false},
    {"dxDBGrid1PASPORT_LOCAL_NUMB_PODRAZDEL", "PASPORT_LOCAL_NUMB_PODRAZDEL",
     "Паспорт внутренний код подразделения (физ.лицо)", 100, false},
    {"dxDBGrid1PASPORT_ZAGRAN_TIP", "PASPORT_ZAGRAN_TIP", "Паспорт заграничный тип (физ.лицо)", 100, false},
    {"dxDBGrid1PASPORT_ZAGRAN_SER", "PASPORT_ZAGRAN_SER", "Паспорт заграничный серия (физ.лицо)", 100, false},
    {"dxDBGrid1PASPORT_ZAGRAN_NUMBER", "PASPORT_ZAGRAN_NUMBER", "Паспорт заграничный номер (физ.лицо)", 100, false},
    {"dxDBGrid1PASPORT_ZAGRAN_DATE", "PASPORT_ZAGRAN_DATE", "Паспорт заграничный дата выдачи (физ.лицо)", 110, false},
    {"dxDBGrid1PASPORT_ZAGRAN_FINAL", "PASPORT_ZAGRAN_FINAL", "Паспорт заграничный действителен до (физ.лицо)", 110,
     false},
    {"dxDBGrid1PASPORT_ZAGRAN_KEM", "PASPORT_ZAGRAN_KEM", "Паспорт заграничный кем выдан (физ.лицо)", 160, false},
    {"dxDBGrid1ID_CH_VID", "ID_CH_VID", "Автомаркер по типу", 80, false},
    {"dxDBGrid1CODE_1C", "CODE_1C", "Код 1С", 90, false},
    {"dxDBGrid1AGENT", "AGENT", "Агент", 140, false},
    {"dxDBGrid1MAIN_PHONE", "MAIN_PHONE", "Телефон", 120, false}};
// Start date and start time are two columns over DATA_CONTACT, and the finish pair shares
// DATA_CONTACT_FINAL. IS_HOT is doubled as well, once as a visible 35 wide column and once as a
// Kept::Hidden one. A lookup by field name is therefore ambiguous for these; use the column name.
constexpr ColumnDef TaskColumns[] = {
    {"dxDBGrid2ID_CH", "ID_CH", " ", 40, true, Kept::Width},
    {"dxDBGrid2DBBandedTableView1MARKER", "IS_HOT", " ", 35, true, Kept::Width},
    {"dxDBGrid2DBBandedTableView1MARKERHidden", "IS_HOT", " ", 35, false, Kept::Hidden},
    {"dxDBGrid2DBBandedTableView1COLOR_SCHLURER_MARKER", "COLOR_SCHLURER_MARKER", "::", 33, true, Kept::Width},
    {"dxDBGrid2DBBandedTableView1ID_CONTACT", "ID_CONTACT", "ID", 60, true},
    {"dxDBGrid2ID_VID_CONTACT", "ID_VID_CONTACT", "Задача", 90, true},
    {"dxDBGrid2data_contact", "DATA_CONTACT", "Начало", 80, true},
    {"dxDBGrid2TIME_CONTACT", "DATA_CONTACT", "Время начала", 60, true},
    {"dxDBGrid2DATA_CONTACT_FINAL", "DATA_CONTACT_FINAL", "Завершение", 80, false},
    {"dxDBGrid2TIME_CONTACT_FINAL", "DATA_CONTACT_FINAL", "Время завершения", 60, false},
    {"dxDBGrid2id_company", "ID_COMPANY", "ID Контрагента", 60, false},
    {"dxDBGrid2company_name", "COMPANY_NAME", "Контрагент", 180, true},
    {"dxDBGrid2id_vid_company", "ID_VID_COMPANY", "Тип контрагента", 100, false},
    {"dxDBGrid2id_list_status_company", "ID_LIST_STATUS_COMPANY", "Статус контрагента", 100, false},
    {"dxDBGrid2ID_CATEGORY", "ID_CATEGORY", "Категория контрагента", 100, false},
    {"dxDBGrid2adres", "ADRES", "Адрес контрагента", 150, false},
    {"dxDBGrid2CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо", 120, false},
    {"dxDBGrid2ID_PRIZNAK_CONTACT", "ID_PRIZNAK_CONTACT", "Статус", 90, true},
    {"dxDBGrid2PRIMECHANIE", "PRIMECHANIE", "Цель", 180, true},
    {"dxDBGrid2REZULTAT_CONTACT", "REZULTAT_CONTACT", "Результат", 180, true},
    {"dxDBGrid2MANAGER_NAME_EXE", "MANAGER_NAME_EXE", "Назначил", 110, false},
    {"dxDBGrid2MANAGER_NAME", "MANAGER_NAME", "Исполнитель", 110, true},
    {"dxDBGrid2MANAGER_NAME_COMP", "MANAGER_NAME_COMP", "Ответственный за контрагента", 110, false},
    {"dxDBGrid2DISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Клиент отдела", 100, false},
    {"dxDBGrid2CITY", "CITY", "Город", 90, false},
    {"dxDBGrid2DATA_END_CONTACT", "DATA_END_CONTACT", "Дата сохранения", 110, false},
    {"dxDBGrid2DBBandedTableView1Column1", "COUNT_RE_TIME", "Переносы", 60, true},
    {"dxDBGrid2ID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "№ Проекта", 70, false},
    {"dxDBGrid2DBBandedTableView1NAME_PROJECT", "NAME_PROJECT", "Проект", 120, true},
    {"dxDBGrid2STEPS_N_PP", "STEPS_N_PP", "№п.п этапа", 60, false},
    {"dxDBGrid2STEPS_PROGECT", "STEPS_PROGECT", "Этап проекта", 120, false},
    {"dxDBGrid2AGENT", "AGENT", "Агент", 110, false},
    {"dxDBGrid2DATE_EXECUTION", "DATE_EXECUTION", "Дата выполнения задачи", 110, false},
    {"dxDBGrid2DATE_CREATED", "DATE_CREATED", "Дата создания задачи", 110, false},
    {"dxDBGrid2IS_EXISTS_FILE", "IS_EXISTS_FILE", "Файлы есть", 60, false}};
// Here COLOR_SCHLURER_MARKER is Kept::Hidden and carries its full caption, unlike in the other
// lists where it shows as "::". That is why BuildPageGrids leaves this view out when it sets the
// alternate captions. The CHANCE column gets its editor and alignment in ApplyColumnSettings,
// which finds it by the name given here.
constexpr ColumnDef DealColumns[] = {
    {"cxGridDBBandedTableViewDealColumn_ID_CH", "ID_CH", " ", 35, true, Kept::Width},
    {"cxGridDBBandedTableViewDealColumn_MARKER_ON", "MARKER_ON", " ", 35, true, Kept::Width},
    {"cxGridDBBandedTableViewDealColumn_ID_DEAL", "ID_DEAL", "Код сделки", 60, false},
    {"cxGridDBBandedTableViewDealColumn_ID_TYPE_DEAL", "ID_TYPE_DEAL", "Сделка", 130, true},
    {"cxGridDBBandedTableViewDealColumn_DATE_START", "DATE_START", "Начало", 85, true},
    {"cxGridDBBandedTableViewDealColumn_DATE_FINISH", "DATE_FINISH", "Завершение", 85, true},
    {"cxGridDBBandedTableViewDealColumn_CHANCE", "CHANCE", "Вероятность %", 120, true},
    {"cxGridDBBandedTableViewDealColumn_SUMMA", "SUMMA", "Сумма", 100, true},
    {"cxGridDBBandedTableViewDealColumn_COMPANY_NAME", "COMPANY_NAME", "Контрагент", 180, true},
    {"cxGridDBBandedTableViewDealColumn_ID_STATUS_DEAL", "ID_STATUS_DEAL", "Статус", 90, true},
    {"cxGridDBBandedTableViewDealColumn_MANAGER_NAME", "MANAGER_NAME", "Ответственный", 120, true},
    {"cxGridDBBandedTableViewDealColumn_MANAGER_NAME_ADD", "MANAGER_NAME_ADD", "Добавил", 120, false},
    {"cxGridDBBandedTableViewDealColumn_ID_COMPANY", "ID_COMPANY", "Код контрагента", 60, false},
    {"cxGridDBBandedTableViewDealColumn_NOTE", "NOTE", "Примечания", 180, false},
    {"cxGridDBBandedTableViewDealColumn_COLOR_SCHLURER_MARKER", "COLOR_SCHLURER_MARKER", "Цвет маркера пользователя", 33, false, Kept::Hidden},
    {"cxGridDBBandedTableViewDealMARKERHidden", "MARKER_ON", " ", 35, false, Kept::Hidden}};
// ID_PRIZNAK_PROJECT feeds two columns, a hidden "::" one and the visible "Статус", and the start
// and final dates each feed a date and a time column. COLOR_SCHLURER_MARKER has no Kept value in
// this list, so a width the user gives it survives a restore, while color_status goes back to 33.
constexpr ColumnDef ProjectColumns[] = {
    {"DBGrid_PROGECTSDBBandedTableView1ID_CH", "ID_CH", " ", 35, true, Kept::Width},
    {"DBGrid_PROGECTSDBBandedTableView1MARKER", "MARKER_ON", " ", 40, true, Kept::Width},
    {"DBGrid_PROGECTSDBBandedTableView1ID_LIST_PROJECT_COMPANY1", "ID_LIST_PROJECT_COMPANY", "№", 60, false},
    {"DBGrid_PROGECTSDBBandedTableView1NAME_PROJECT", "NAME_PROJECT", "Тип процесса", 150, true},
    {"DBGrid_PROGECTSDBBandedTableView1DATE_START_PROJECT", "DATE_START_PROJECT", "Начало", 80, true},
    {"DBGrid_PROGECTSDBBandedTableView1TIME_START_PROJECT", "DATE_START_PROJECT", "Время начала", 60, false},
    {"DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT", "DATE_FINAL_PROJECT", "Завершение", 80, true},
    {"DBGrid_PROGECTSDBBandedTableView1TIME_FINAL_PROJECT", "DATE_FINAL_PROJECT", "Время завершения", 60, false},
    {"DBGrid_PROGECTSDBBandedTableView1ID_COMPANY1", "ID_COMPANY", "ID контрагента", 60, false},
    {"DBGrid_PROGECTSDBBandedTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 180, true},
    {"DBGrid_PROGECTSDBBandedTableView1CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо", 120, false},
    {"DBGrid_PROGECTSDBBandedTableView1DATE_CREATE_PROGECT", "DATE_CREATE_PROGECT", "Дата создания", 90, false},
    {"DBGrid_PROGECTSDBBandedTableView1SUM_PR", "SUM_PR", "Выполнено %", 80, true},
    {"DBGrid_PROGECTSDBBandedTableView1MANAGER_NAME_VED", "MANAGER_NAME_VED", "Ответственный", 120, true},
    {"DBGrid_PROGECTSDBBandedTableView1MANAGER_NAME_CREATOR", "MANAGER_NAME_CREATOR", "Добавил", 120, false},
    {"DBGrid_PROGECTSDBBandedTableView1DATE_CHANCH", "DATE_CHANCH", "Дата изменения", 90, false},
    {"DBGrid_PROGECTSDBBandedTableView1MANAGER_NAME", "MANAGER_NAME", "Ответственный за контрагента", 120, false},
    {"DBGrid_PROGECTSDBBandedTableView1S_PR", "S_PR", "Стоимость", 100, true},
    {"DBGrid_PROGECTSDBBandedTableView1Column3", "SS_PR", "С.Стоимость", 100, false},
    {"DBGrid_PROGECTSDBBandedTableView1Column4", "MARGIN", "Доход", 100, false},
    {"DBGrid_PROGECTSDBBandedTableView1SUMM_PRIHOD", "SUMM_PRIHOD", "Оплачено", 100, false},
    {"DBGrid_PROGECTSDBBandedTableView1SALDO_RUR", "SALDO_RUR", "Остаток", 100, false},
    {"DBGrid_PROGECTSDBBandedTableView1SUMM_PRIHOD_VAL", "SUMM_PRIHOD_VAL", "Оплачено валюта", 100, false},
    {"DBGrid_PROGECTSDBBandedTableView1SALDO_VAL", "SALDO_VAL", "Остаток валюта", 100, false},
    {"DBGrid_PROGECTSDBBandedTableView1SUMM_RASHOD", "SUMM_RASHOD", "Зафиксировано расходов", 100, false},
    {"DBGrid_PROGECTSDBBandedTableView1SUMM_RASHOD_VAL", "SUMM_RASHOD_VAL", "Зафиксировано расходов валюта", 100,
     false},
    {"DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT_CODE", "ID_PRIZNAK_PROJECT", "::", 40, false},
    {"DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT", "ID_PRIZNAK_PROJECT", "Статус", 120, true},
    {"DBGrid_PROGECTSDBBandedTableView1color_status", "color_status", "::", 33, true, Kept::Width},
    {"DBGrid_PROGECTSDBBandedTableView1COLOR_SCHLURER_MARKER", "COLOR_SCHLURER_MARKER", "::", 33, false},
    {"DBGrid_PROGECTSDBBandedTableView1ID_VID_COMPANY", "ID_VID_COMPANY", "Тип контрагента", 110, false},
    {"DBGrid_PROGECTSDBBandedTableView1ID_LIST_STATUS_COMPANY", "ID_LIST_STATUS_COMPANY", "Статус контрагента", 110,
     false},
    {"DBGrid_PROGECTSDBBandedTableView1ID_CATEGORY", "ID_CATEGORY", "Категория контрагента", 110, false},
    {"DBGrid_PROGECTSDBBandedTableView1TOTAL_COMMISSION", "TOTAL_COMMISSION", "Комиссионные", 100, false},
    {"DBGrid_PROGECTSDBBandedTableView1AGENT", "AGENT", "Агент", 110, false},
    {"DBGrid_PROGECTSDBBandedTableView1PRIM_PROJECT_COMPANY", "PRIM_PROJECT_COMPANY", "Примечание", 180, false},
    {"DBGrid_PROGECTSDBBandedTableView1Hidden", "MARKER_ON", " ", 40, false, Kept::Hidden}};
// the step text as a one-line and as a multi-line column (see ApplyProjectStepsRule)
constexpr ColumnDef ProjectStepColumns[] = {
    {"cxGridDBBandedTableView1MARKER", "MARKER_ON", " ", 35, true, Kept::Width},
    {"cxGridDBBandedTableView1ID_LIST_STEP_PROGECT_COMPANY", "ID_LIST_STEP_PROGECT_COMPANY", "Код", 60, false},
    {"cxGridDBBandedTableView1ID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "№ проекта", 60, false},
    {"cxGridDBBandedTableView1NAME_PROJECT", "NAME_PROJECT", "Тип заказа", 130, true},
    {"cxGridDBBandedTableView1STEPS_PROGECT", "STEPS_PROGECT", "Этап выполнения", 200, true},
    {"cxGridDBBandedTableView1STEPS_PROGECT_MEMO", "STEPS_PROGECT", "Этап выполнения", 200, false},
    {"cxGridDBBandedTableView1N_PP", "N_PP", "№ ПП Выполнения", 60, false},
    {"cxGridDBBandedTableView1DATE_START_STEP", "DATE_START_STEP", "Дата начала", 90, true},
    {"cxGridDBBandedTableView1DATE_END_STEP", "DATE_END_STEP", "Дата завершения", 90, true},
    {"cxGridDBBandedTableView1MANAGER_NAME", "MANAGER_NAME", "Отвественный", 120, true},
    {"cxGridDBBandedTableView1MESSAGE", "", "", 35, true, Kept::Width},
    {"cxGridDBBandedTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 160, true},
    {"cxGridDBBandedTableView1SUM_PR", "SUM_PR", "[%] cостояние заказа", 80, true},
    {"cxGridDBBandedTableView1ID_LIST_PRIZNAK_STEP_PROGECT", "ID_LIST_PRIZNAK_STEP_PROGECT", "Статус", 120, true},
    {"cxGridDBBandedTableView1color_status", "color_status", "::", 33, true, Kept::Width},
    {"cxGridDBBandedTableView1ID_COMPANY", "ID_COMPANY", "ID Контрагента", 60, false},
    {"cxGridDBBandedTableView1MANAGER_NAME_CHANCH_VALUE", "MANAGER_NAME_CHANCH_VALUE", "Изменил состояние этапа", 120,
     false},
    {"cxGridDBBandedTableView1MANAGER_NAME_CREATOR", "MANAGER_NAME_CREATOR", "Создал", 120, false},
    {"cxGridDBBandedTableView1ID_MANAGER", "ID_MANAGER", "Код отвественного ", 60, false, Kept::Hidden},
    {"cxGridDBBandedTableView1COLOR_SCHLURER_MARKER", "COLOR_SCHLURER_MARKER", "::", 33, false, Kept::Width}};
// The ID_CH row has no Kept value here, nor in the attachment, money and stock document tables, so
// 35 is just its starting width and the user's own is kept. In the company, task, deal and project
// tables the same column is reset on each restore.
constexpr ColumnDef DocColumns[] = {
    {"GridDBBandedTableView_DOCSColumn1", "ID_CH", " ", 35, true},
    {"GridDBBandedTableView_DOCSMARKER", "MARKER_ON", " ", 40, true, Kept::Width},
    {"GridDBBandedTableView_DOCSMARKERHidden", "MARKER_ON", " ", 40, false, Kept::Hidden},
    {"GridDBBandedTableView_DOCSCOLOR_SCHLURER_MARKER", "COLOR_SCHLURER_MARKER", "::", 33, true, Kept::Width},
    {"GridDBBandedTableView_DOCSCOLOR_SCHLURER", "COLOR_SCHLURER", "::", 33, true, Kept::Width},
    {"GridDBBandedTableView_DOCSID_DOC", "ID_DOC", "ID", 60, true},
    {"GridDBBandedTableView_DOCSID_COMPANY", "ID_COMPANY", "ID контрагента", 60, false},
    {"GridDBBandedTableView_DOCSTIP_DOCUMENT", "TIP_DOCUMENT", "Документ", 120, true},
    {"GridDBBandedTableView_DOCSNUMBER_DOC", "NUMBER_DOC", "№ док.", 70, true},
    {"GridDBBandedTableView_DOCSDATA_DOC", "DATA_DOC", "Дата", 110, true},
    {"GridDBBandedTableView_DOCSDATE_CLOSING", "DATE_CLOSING", "Действ. до", 80, false},
    {"GridDBBandedTableView_DOCSSUMMA", "SUMMA", "Сумма", 90, true},
    {"GridDBBandedTableView_DOCSSUMM_PRIHOD", "SUMM_PRIHOD", "Оплачено", 90, true},
    {"GridDBBandedTableView_DOCSSALDO_RUR", "SALDO_RUR", "Остаток", 90, true},
    {"GridDBBandedTableView_DOCSSUMM_PRIHOD_VAL", "SUMM_PRIHOD_VAL", "Оплачено валюта", 90, false},
    {"GridDBBandedTableView_DOCSSUMM_RASHOD", "SUMM_RASHOD", "Расход", 90, false},
    {"GridDBBandedTableView_DOCSPROFIT_RUR", "PROFIT_RUR", "Прибыль по документу", 90, false},
    {"GridDBBandedTableView_DOCSSALDO_VAL", "SALDO_VAL", "Остаток валюта", 90, false},
    {"GridDBBandedTableView_DOCSNAME_VALUTA", "NAME_VALUTA", "Валюта", 70, false},
    {"GridDBBandedTableView_DOCSTIP_DOCUMENT2", "TIP_DOCUMENT_NA_OSNOV", "На основании", 120, true},
    {"GridDBBandedTableView_DOCSCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 180, true},
    {"GridDBBandedTableView_DOCSHOLDING_NAME", "HOLDING_NAME", "Холдинг", 120, false},
    {"GridDBBandedTableView_DOCSID_VID_COMPANY", "ID_VID_COMPANY", "Тип контрагента", 90, false},
    {"GridDBBandedTableView_DOCSID_LIST_STATUS_COMPANY", "ID_LIST_STATUS_COMPANY", "Статус контрагента", 90, false},
    {"GridDBBandedTableView_DOCSCONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо контрагента", 140, false},
    {"GridDBBandedTableView_DOCSID_PRIZNZK_DOC", "ID_PRIZNZK_DOC", "Статус док.", 110, true},
    {"GridDBBandedTableView_DOCSPRIM_DOC", "PRIM_DOC", "Примечание", 150, true},
    {"GridDBBandedTableView_DOCSMANAGER_NAME", "MANAGER_NAME", "Выписал", 110, true},
    {"GridDBBandedTableView_DOCSMANAGER_NAME_EXE", "MANAGER_NAME_EXE", "Ответственный", 110, true},
    {"GridDBBandedTableView_DOCSDISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Отдел", 100, false},
    {"GridDBBandedTableView_DOCSKR_NAME", "KR_NAME", "Выписан от реквизитов", 120, false},
    {"GridDBBandedTableView_DOCSAGENT", "AGENT", "Агент", 120, false},
    {"GridDBBandedTableView_DOCSREQUIZ_FIZ_NAME", "REQUIZ_FIZ_NAME", "Выписан на реквизиты физ", 120, false},
    {"GridDBBandedTableView_DOCSREQUIZ_YUR_NAME", "REQUIZ_YUR_NAME", "Выписан на реквизиты Юр", 120, false},
    {"GridDBBandedTableView_DOCSID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "№ Проекта", 70, false},
    {"GridDBBandedTableView_DOCSNAME_PROJECT", "NAME_PROJECT", "Проект", 120, true},
    {"GridDBBandedTableView_DOCSID_CATEGORY", "ID_CATEGORY", "Категория контрагента", 90, false}};
// The COLOR_SCHLURER_MARKER row must stay in this table and in the task, document, money and stock
// document ones: BuildPageGrids looks that field up in these five views and uses the column it
// gets without testing it.
constexpr ColumnDef AttachColumns[] = {
    {"GridDBBandedTableView_attach_docID_CH", "ID_CH", " ", 35, true},
    {"GridDBBandedTableView_attach_docMARKER", "MARKER_ON", " ", 35, true, Kept::Width},
    {"GridDBBandedTableView_attach_docCOLOR_SCHLURER_MARKER", "COLOR_SCHLURER_MARKER", "::", 33, true, Kept::Width},
    {"GridDBBandedTableView_attach_docID_LIST_ATACH_DOC", "ID_LIST_ATACH_DOC", "ID", 60, true},
    {"GridDBBandedTableView_attach_docFILE_NAME_ATACH", "FILE_NAME_ATACH", "Имя файла", 160, true},
    {"GridDBBandedTableView_attach_docDATA_ATACH_DOC", "DATA_ATACH_DOC", "Прикреплен", 110, true},
    {"GridDBBandedTableView_attach_docDIR_DOC", "DIR_DOC", "Путь к файлу", 220, true},
    {"GridDBBandedTableView_attach_docCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 180, true},
    {"GridDBBandedTableView_attach_docID_COMPANY", "ID_COMPANY", "ID контрагента", 60, false},
    {"GridDBBandedTableView_attach_docDOC", "DOC", "Присвоен к документу", 150, true},
    {"GridDBBandedTableView_attach_docMANAGER_NAME", "MANAGER_NAME", "Прикрепил", 110, true},
    {"GridDBBandedTableView_attach_docPRIM_ATTACH_DOC", "PRIM_ATTACH_DOC", "Примечание", 150, true},
    {"GridDBBandedTableView_attach_docID_PRIZNAK_DOCUMENT", "ID_PRIZNAK_DOCUMENT", "Статус", 110, true},
    {"GridDBBandedTableView_attach_docCOLOR_SCHLURER", "COLOR_SCHLURER", "::", 33, true, Kept::Width}};
// Column names do not always follow their fields: the column ending in SUM_RUB reads
// SUMM_RESULT_RUB, and the one ending in SUM_VALUTA reads SUMM_RESULT_VALUTA. Neither string can
// be derived from the other, so both have to be written out in each row.
constexpr ColumnDef MoneyColumns[] = {
    {"GridDBBandedTableViewMONYID_CH", "ID_CH", " ", 35, true},
    {"GridDBBandedTableViewMONYMARKER", "MARKER_ON", " ", 40, true, Kept::Width},
    {"GridDBBandedTableViewMONYMARKERHidden", "MARKER_ON", " ", 40, false, Kept::Hidden},
    {"GridDBBandedTableViewMONYCOLOR_SCHLURER_MARKER", "COLOR_SCHLURER_MARKER", "::", 33, true, Kept::Width},
    {"GridDBBandedTableViewMONYcolor_status", "color_status", "::", 33, true, Kept::Width},
    {"GridDBBandedTableViewMONYID_MANY", "ID_MANY", "ID", 60, true},
    {"GridDBBandedTableViewMONYNAPR_MONY", "NAPR_MONY", "Направление", 90, true},
    {"GridDBBandedTableViewMONYDATE_MANY", "DATE_MANY", "Дата", 85, true},
    {"GridDBBandedTableViewMONYTIME_MONY", "TIME_MONY", "Время", 60, false},
    {"GridDBBandedTableViewMONYNAME_SCHET", "NAME_SCHET", "Счет", 110, true},
    {"GridDBBandedTableViewMONYSUM_VALUTA", "SUMM_RESULT_VALUTA", "Сумма валюта", 100, true},
    {"GridDBBandedTableViewMONYNAME_VALUTA", "NAME_VALUTA", "Валюта", 60, true},
    {"GridDBBandedTableViewMONYKURS_RUR", "KURS_RUR", "Курс", 60, false},
    {"GridDBBandedTableViewMONYSUM_RUB", "SUMM_RESULT_RUB", "Сумма", 100, true},
    {"GridDBBandedTableViewMONYID_COMPANY", "ID_COMPANY", "ID Контрагента", 60, false},
    {"GridDBBandedTableViewMONYCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 180, true},
    {"GridDBBandedTableViewMONYHOLDING_NAME", "HOLDING_NAME", "Холдинг", 120, false},
    {"GridDBBandedTableViewMONYID_VID_COMPANY", "ID_VID_COMPANY", "Тип контрагента", 100, false},
    {"GridDBBandedTableViewMONYID_LIST_STATUS_COMPANY", "ID_LIST_STATUS_COMPANY", "Статус контрагента", 100, false},
    {"GridDBBandedTableViewMONYTIP_DOCUMENT", "TIP_DOCUMENT", "Документ", 110, true},
    {"GridDBBandedTableViewMONYNUMBER_DOCUMENT", "NUMBER_DOCUMENT", "№ Док.", 70, true},
    {"GridDBBandedTableViewMONYDATA_DOCUMENT", "DATA_DOCUMENT", "Дата док.", 85, false},
    {"GridDBBandedTableViewMONYSUMMA", "SUMMA", "Сумма док.", 90, false},
    {"GridDBBandedTableViewMONYID_PRIZNAK_MANY", "ID_PRIZNAK_MANY", "Форма оплаты", 100, true},
    {"GridDBBandedTableViewMONYID_SUB_PRIZNAK_MANY", "ID_SUB_PRIZNAK_MANY", "Признак оплаты", 110, true},
    {"GridDBBandedTableViewMONYDOC_COMPANY_NAME", "DOC_COMPANY_NAME", "Контрагент связанного документа", 160, false},
    {"GridDBBandedTableViewMONYSTAT_NAME_MONY", "STAT_NAME_MONY", "Статья", 120, true},
    {"GridDBBandedTableViewMONYAGENT", "AGENT", "Агент", 110, false},
    {"GridDBBandedTableViewMONYMANAGER_NAME", "MANAGER_NAME", "Ответственный", 110, true},
    {"GridDBBandedTableViewMONYMANAGER_NAME_COMPANY", "MANAGER_NAME_COMPANY", "Ответственный за контрагента", 120, false},
    {"GridDBBandedTableViewMONYMANAGER_NAME_CREATOR", "MANAGER_NAME_CREATOR", "Добавил", 110, false},
    {"GridDBBandedTableViewMONYDISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Отдел", 100, false},
    {"GridDBBandedTableViewMONYID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "№ Проекта", 70, false},
    {"GridDBBandedTableViewMONYNAME_PROJECT", "NAME_PROJECT", "Проект", 120, true},
    {"GridDBBandedTableViewMONYmonth", "month", "Месяц", 80, false},
    {"GridDBBandedTableViewMONYDOP_PRIM", "DOP_PRIM", "Примечание", 150, true},
    {"GridDBBandedTableViewMONYDATE_ADD", "DATE_ADD", "Дата добавления", 110, false},
    {"GridDBBandedTableViewMONYKR_NAME", "KR_NAME", "Выписан от реквизитов", 120, false},
    {"GridDBBandedTableViewMONYMANAGER_NAME_UPD", "MANAGER_NAME_UPD", "Изменил", 110, false},
    {"GridDBBandedTableViewMONYDATE_UPD", "DATE_UPD", "Дата изменения", 110, false},
    {"GridDBBandedTableViewMONYID_CATEGORY", "ID_CATEGORY", "Категория контрагента", 100, false},
    {"GridDBBandedTableViewMONYDEAL_NAME", "DEAL_NAME", "Сделка", 120, false}};
// NUM_DOC and DATE_DOC belong to the stock document itself, while NUMBER_DOC and DATA_DOC are
// captioned as those of the document it is based on; the spellings are close, so check the caption
// before changing a row. The discount column likewise spells its name and its field differently,
// and it is the field string that goes to setFieldName.
constexpr ColumnDef StockDocColumns[] = {
    {"GridDBBandedTableViewStockDocID_CH", "ID_CH", " ", 35, true},
    {"GridDBBandedTableViewStockDocMARKER", "MARKER_ON", " ", 35, true, Kept::Width},
    {"GridDBBandedTableViewStockDocCOLOR_SCHLURER_MARKER", "COLOR_SCHLURER_MARKER", "::", 33, true, Kept::Width},
    {"GridDBBandedTableViewStockDocCOLOR_SCHLURER", "COLOR_SCHLURER", "::", 33, true, Kept::Width},
    {"GridDBBandedTableViewStockDocID_LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", "Код", 60, true},
    {"GridDBBandedTableViewStockDocID_STOCK_DOC_TYPE", "ID_STOCK_DOC_TYPE", "Тип", 110, true},
    {"GridDBBandedTableViewStockDocNUM_DOC", "NUM_DOC", "№ складского документа", 90, true},
    {"GridDBBandedTableViewStockDocDOC_ENTITY_NAME", "DOC_ENTITY_NAME", "Движение", 100, true},
    {"GridDBBandedTableViewStockDocDATE_DOC", "DATE_DOC", "Дата", 85, true},
    {"GridDBBandedTableViewStockDocID_COMPANY", "ID_COMPANY", "ID контрагента", 60, false},
    {"GridDBBandedTableViewStockDocCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 180, true},
    {"GridDBBandedTableViewStockDocID_VID_COMPANY", "ID_VID_COMPANY", "Тип контрагента", 100, false},
    {"GridDBBandedTableViewStockDocID_LIST_STATUS_COMPANY", "ID_LIST_STATUS_COMPANY", "Статус контрагента", 100, false},
    {"GridDBBandedTableViewStockDocSTOCK_NAME", "STOCK_NAME", "Склад", 110, true},
    {"GridDBBandedTableViewStockDocSTOCK_NAME2", "STOCK_NAME2", "Склад-приемник", 110, false},
    {"GridDBBandedTableViewStockDocSUMM_FULL", "SUMM_FULL", "Сумма", 100, true},
    {"GridDBBandedTableViewStockDocSUMM_DISCOUNT", "SUMM_DISCAUNT", "Сумма скидки", 100, false},
    {"GridDBBandedTableViewStockDocCOMMENT", "COMMENT", "Примечание", 150, true},
    {"GridDBBandedTableViewStockDocID_STOCK_DOC_STATE", "ID_STOCK_DOC_STATE", "Статус", 110, true},
    {"GridDBBandedTableViewStockDocMANAGER_NAME", "MANAGER_NAME", "Ответственный", 110, true},
    {"GridDBBandedTableViewStockDocMANAGER_NAME_ADD", "MANAGER_NAME_ADD", "Добавил", 110, false},
    {"GridDBBandedTableViewStockDocDATE_CREATED", "DATE_CREATED", "Дата добавления", 110, false},
    {"GridDBBandedTableViewStockDocTIP_DOCUMENT", "TIP_DOCUMENT", "На основании документа", 120, false},
    {"GridDBBandedTableViewStockDocNUMBER_DOC", "NUMBER_DOC", "№ документа", 80, false},
    {"GridDBBandedTableViewStockDocDATA_DOC", "DATA_DOC", "Дата документа", 85, false},
    {"GridDBBandedTableViewStockDocSUMMA", "SUMMA", "Сумма документа", 90, false},
    {"GridDBBandedTableViewStockDocCURRENCY_NAME", "CURRENCY_NAME", "Валюта", 60, false},
    {"GridDBBandedTableViewStockDocMANAGERS_COMPANY_NAME", "MANAGERS_COMPANY_NAME", "Ответственный за контрагента", 120, false},
    {"GridDBBandedTableViewStockDocCOMPANY_CITY", "COMPANY_CITY", "Город контрагента", 100, false},
    {"GridDBBandedTableViewStockDocCOMPANY_REGION", "COMPANY_REGION", "Регион контрагента", 100, false},
    {"GridDBBandedTableViewStockDocID_CATEGORY", "ID_CATEGORY", "Категория контрагента", 100, false}};
// the detail views: project parameters (shown under each project, and the steps
// grid's unshown twin) and the goods lines of the stock documents
constexpr ColumnDef ProjectParameterColumns[] = {
    {"DBGrid_PROGECTSDBTableView1ID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "ID", 60, false},
    {"DBGrid_PROGECTSDBTableView1PROPERTIES_PROGECT", "PROPERTIES_PROGECT", "Параметр", 150, true},
    {"DBGrid_PROGECTSDBTableView1VALUES_PROPERTIES_PROGECT", "VALUES_PROPERTIES_PROGECT", "Значение", 200, true}};
// The same three fields, captions and widths as in ProjectParameterColumns. A table of its own is
// needed because the column names carry the name of their view as a prefix. A change to one table
// normally belongs in the other too.
constexpr ColumnDef StepParameterColumns[] = {
    {"cxGridDBTableView1ID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "ID", 60, false},
    {"cxGridDBTableView1PROPERTIES_PROGECT", "PROPERTIES_PROGECT", "Параметр", 150, true},
    {"cxGridDBTableView1VALUES_PROPERTIES_PROGECT", "VALUES_PROPERTIES_PROGECT", "Значение", 200, true}};
// No row has a Kept value, and none is needed: this view is not listed in PageGridLayouts, so the
// layout save and restore pass it by. The same holds for the two parameter views and the stock
// goods lines.
constexpr ColumnDef DocGoodsColumns[] = {
    {"Grid_DOCSDBTableView1ID_TOVAR_DOC", "ID_TOVAR_DOC", "ID", 60, false},
    {"Grid_DOCSDBTableView1TOVAR_DOC", "TOVAR_DOC", "Наименование", 250, true},
    {"Grid_DOCSDBTableView1ED_IZM_TOVAR", "ED_IZM_TOVAR", "Ед.изм.", 60, true},
    {"Grid_DOCSDBTableView1KOL_VO", "KOL_VO", "Кол-во", 70, true},
    {"Grid_DOCSDBTableView1PRICE", "PRICE", "Цена", 90, true},
    {"Grid_DOCSDBTableView1SUMMA", "SUMMA", "Сумма", 90, true}};
// Two columns are captioned "Цена": PRICE1_NOT_D, which is shown, and PRICE2_DISCOUNT, which
// starts hidden. Tell the price columns apart by name or field. ID_LIST_STOCK_DOC and the row's
// own ID_LIST_STOCK_DOC_TOVAR are added but start hidden.
constexpr ColumnDef StockGoodsColumns[] = {
    {"GridStockDocDBTableViewTovarPRIM_TOVAR", "PRIM_TOVAR", "Наименование", 250, true},
    {"GridStockDocDBTableViewTovarQNT", "QNT", "Кол-во", 70, true},
    {"GridStockDocDBTableViewTovarMEASURE_NAME", "MEASURE_NAME", "Ед.изм.", 60, true},
    {"GridStockDocDBTableViewTovarPRICE1_NOT_D", "PRICE1_NOT_D", "Цена", 90, true},
    {"GridStockDocDBTableViewTovarPRICE1_DISCOUNT", "PRICE1_DISCOUNT", "Цена ПС", 90, false},
    {"GridStockDocDBTableViewTovarDISCOUNT_NAME", "DISCOUNT_NAME", "Тип скидки", 120, true},
    {"GridStockDocDBTableViewTovarPRICE2_DISCOUNT", "PRICE2_DISCOUNT", "Цена", 90, false},
    {"GridStockDocDBTableViewTovarDISCOUNT", "DISCOUNT", "[%]", 60, true},
    {"GridStockDocDBTableViewTovarITOG_PRICE", "ITOG_PRICE", "Цена п.с.", 90, true},
    {"GridStockDocDBTableViewTovarITOG_DISCOUNT", "ITOG_DISCOUNT", "Скидка", 90, true},
    {"GridStockDocDBTableViewTovarSUMMA", "SUMMA", "Сумма", 100, true},
    {"GridStockDocDBTableViewTovarNUMBER_DOC", "NUMBER_DOC", "Документ", 110, true},
    {"GridStockDocDBTableViewTovarCOMMENT", "COMMENT", "Коментарий", 150, true},
    {"GridStockDocDBTableViewTovarID_LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", "ID", 60, false},
    {"GridStockDocDBTableViewTovarID_LIST_STOCK_DOC_TOVAR", "ID_LIST_STOCK_DOC_TOVAR", "ID строки", 60, false}};

// The columns of each page grid view, by the view's name.
struct ViewColumns {
    // Compared exactly, case included, with the view's objectName(). It must be the same string
    // that BuildPageGrids passes to makeGrid or addDetailView for that view.
    const char* view;
    // A span does not own its rows. That is fine here because it points into the constexpr arrays
    // above, which live as long as the program does.
    std::span<const ColumnDef> columns;
};
// Nine page lists followed by four detail views. A new view needs an entry here besides its call
// in BuildPageGrids, since otherwise it is built without columns and nothing reports it. The order
// of the entries has no effect, because the names are distinct and the search stops at the match.
constexpr ViewColumns PageGridColumns[] = {
    {"dxDBGrid1DBBandedTableView1", CompanyColumns},
    {"dxDBGrid2DBBandedTableView1", TaskColumns},
    {"cxGridDBBandedTableViewDeal", DealColumns},
    {"DBGrid_PROGECTSDBBandedTableView1", ProjectColumns},
    {"cxGridDBBandedTableView1", ProjectStepColumns},
    {"GridDBBandedTableView_DOCS", DocColumns},
    {"GridDBBandedTableView_attach_doc", AttachColumns},
    {"GridDBBandedTableViewMONY", MoneyColumns},
    {"GridDBBandedTableViewStockDoc", StockDocColumns},
    {"DBGrid_PROGECTSDBTableView1", ProjectParameterColumns},
    {"cxGridDBTableView1", StepParameterColumns},
    {"GridStockDocDBTableViewTovar", StockGoodsColumns},
    {"Grid_DOCSDBTableView1", DocGoodsColumns},
};

// Finds the column table of a view by a linear search, which is cheap for thirteen entries. It
// serves both addColumns, when the view is built, and ApplyColumnSettings, after a restore, so the
// two always work from the same rows.
std::span<const ColumnDef> columnsOf(const QString& viewName)
{
    // Each entry is one pointer and one span, and returning v.columns copies the span and not the
    // rows behind it.
    for (const ViewColumns& v : PageGridColumns)
        if (viewName == QLatin1String(v.view))
            return v.columns;
    // An unknown name gives an empty span and no error. The callers' loops then run zero times: no
    // column is added and none is reset.
    return {};
}

// the columns of the view's table above (band -1: a view without bands)
void addColumns(grid::TableView* view, int b)
{
    // The table is chosen by the view's object name, so the view must already have it when this
    // runs. Columns are added in table order. The check box test in the loop compares the whole
    // field name: "ID_CH" matches, while "ID_CH_VID" in the company list does not and stays an
    // ordinary column.
    for (const ColumnDef& def : columnsOf(view->objectName())) {
        // The name has to be given at creation, since later code reaches the column through
        // columnByName with this same string.
        grid::Column* c = view->addColumn(QLatin1String(def.name));
        // For a row without a field this passes an empty name, as with the favourites icon of the
        // company list.
        c->setFieldName(QLatin1String(def.field));
        // The captions are Cyrillic UTF-8 and must be decoded as such. Read as Latin-1 like the
        // name and the field, "Код" would come out as six wrong characters, because each of its
        // three letters takes two bytes.
        c->setCaption(QString::fromUtf8(def.caption));
        // For Kept::Width rows ApplyColumnSettings sets this same number again after a restore.
        c->setWidth(def.width);
        // The column object exists even when hidden, so a stored layout can show it later and the
        // code can still find it by name.
        c->setVisible(def.visible);
        // The same band goes to all columns of the view: the index that addBand returned in
        // makeGrid, or -1 from addDetailView.
        c->setBand(b);
        // the mark column of a list is a check box
        if (qstrcmp(def.field, "ID_CH") == 0)
            c->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    }
}

// Builds one page list inside its panel: the grid, one banded view, one band and the columns from
// the tables. It hands back two pointers, the view as the result and the grid through gridOut,
// because BuildPageGrids stores both in members. The panel must already have a layout, which is
// used without a test.
grid::BandedTableView* makeGrid(QWidget* host, const char* gridName, const char* viewName, const char* band,
                                grid::Grid*& gridOut)
{
    // The panel is passed as the grid's parent, so no smart pointer holds it here and the members
    // filled from this function are plain observers.
    auto* g = new grid::Grid(host);
    g->setObjectName(QLatin1String(gridName));
    // Adding to the layout puts the grid after whatever the panel already holds. BuildPageGrids
    // relies on this where two grids share one panel.
    host->layout()->addWidget(g);
    // The view gets its name at creation, and this has to come before addColumns, which uses the
    // object name to choose the column table.
    auto* view = g->addView<grid::BandedTableView>(QLatin1String(viewName));
    view->setColumnAutoWidth(true);
    // Set for the page lists only; addDetailView leaves it out for the detail views.
    view->setCellAutoHeight(true);
    // The band is created while the arguments are being evaluated, so it exists before the first
    // column is assigned to it. All columns of a list sit in this single band, and its caption is
    // the title of the list.
    addColumns(view, view->addBand(QString::fromUtf8(band)));
    // gridOut is a reference to the caller's member pointer, so the member is set before the
    // function returns.
    gridOut = g;
    return view;
}

// a second view of a grid (a detail level, or a view no level shows)
grid::TableView* addDetailView(grid::Grid* g, const char* viewName)
{
    // A plain TableView instead of a banded one, hence the -1 for the band. It can be the second
    // view of a list's grid, as for the project parameters, or the only view of a grid of its own,
    // as for the goods lines.
    auto* view = g->addView<grid::TableView>(QLatin1String(viewName));
    view->setColumnAutoWidth(true);
    // The view already has its name from addView, so its table is found in the same way as for the
    // page lists.
    addColumns(view, -1);
    return view;
}

} // namespace

// Creates the grids, views and columns and fills the member pointers that the rest of this code
// uses. It has to run once, before any save, restore or group box call, because PageGridLayouts
// reads these members. A second run would add another set of grids to the same panels and leave
// the members pointing at the new ones.
void Tfrm_MainWindow::BuildPageGrids()
{
    // The pattern for all the lists: the result goes to the view member and the last argument
    // fills the grid member. The second name must match an entry of PageGridColumns.
    dxDBGrid1DBBandedTableView1 = makeGrid(ui->PanelGridCompany, "dxDBGrid1", "dxDBGrid1DBBandedTableView1",
                                           "Список контрагентов", dxDBGrid1);
    dxDBGrid2DBBandedTableView1 = makeGrid(ui->PanelGridTask, "dxDBGrid2", "dxDBGrid2DBBandedTableView1",
                                           "Список задач", dxDBGrid2);
    cxGridDBBandedTableViewDeal = makeGrid(ui->PanelGridDeal, "dxDBGridDeal", "cxGridDBBandedTableViewDeal", "Сделки",
                                           dxDBGridDeal);
    // DBGrid_PROGECTS must be filled here before the parameters view is added to it further down.
    DBGrid_PROGECTSDBBandedTableView1 = makeGrid(ui->PanelGridProject, "DBGrid_PROGECTS",
                                                 "DBGrid_PROGECTSDBBandedTableView1", "Список процессов",
                                                 DBGrid_PROGECTS);
    // The view name cxGridDBBandedTableView1 is also the prefix of the step column names that
    // ApplyProjectStepsRule looks up. The names of the deal view and its columns start almost
    // alike, so take care with a search and replace.
    cxGridDBBandedTableView1 = makeGrid(ui->PanelGridProjectStep, "GridProjectStep", "cxGridDBBandedTableView1",
                                        "Список этапов выполнения", GridProjectStep);
    // The document list must enter the panel before the goods grid, since the order of the
    // addWidget calls is the order on the page.
    GridDBBandedTableView_DOCS = makeGrid(ui->PanelGridDocs, "Grid_DOCS", "GridDBBandedTableView_DOCS",
                                          "Список документов", Grid_DOCS);
    // the goods lines of the focused document, in a grid of their own under the documents
    Grid_DOCS_TOVAR = new grid::Grid(ui->PanelGridDocs);
    Grid_DOCS_TOVAR->setObjectName(QStringLiteral("Grid_DOCS_TOVAR"));
    // This grid is made by hand and not by makeGrid, because it needs no banded view. It therefore
    // has to be added to the panel's layout here.
    ui->PanelGridDocs->layout()->addWidget(Grid_DOCS_TOVAR);
    // The only view of that grid, so it is its main view although the helper is named for details.
    Grid_DOCSDBTableView1 = addDetailView(Grid_DOCS_TOVAR, "Grid_DOCSDBTableView1");
    // the parameters of each project, and the steps grid's parameters view that no level shows
    DBGrid_PROGECTSDBTableView1 = addDetailView(DBGrid_PROGECTS, "DBGrid_PROGECTSDBTableView1");
    // Needs the GridProjectStep pointer that makeGrid set above. The view has its columns from
    // StepParameterColumns all the same.
    cxGridDBTableView1 = addDetailView(GridProjectStep, "cxGridDBTableView1");
    // The names differ in style here: the grid is cxGrid_ATTACH_FILE and the view
    // GridDBBandedTableView_attach_doc. Only the view's name takes part in the column lookup.
    GridDBBandedTableView_attach_doc = makeGrid(ui->PanelGridAttach, "cxGrid_ATTACH_FILE",
                                                "GridDBBandedTableView_attach_doc", "Список прикреплений",
                                                cxGrid_ATTACH_FILE);
    GridDBBandedTableViewMONY = makeGrid(ui->PanelGridMoney, "cxGrid5", "GridDBBandedTableViewMONY", "Основное",
                                         cxGrid5);
    // Comes before the goods grid below for the same reason as with the documents: both share one
    // panel, and the first one added stands first.
    GridDBBandedTableViewStockDoc = makeGrid(ui->PanelGridStockDoc, "GridStockDoc", "GridDBBandedTableViewStockDoc",
                                             "Складские документы", GridStockDoc);
    // the goods lines of the focused stock document, in a grid of their own under the documents
    auto* goods = new grid::Grid(ui->PanelGridStockDoc);
    // The object name is the only handle this grid gets, since the pointer is a local variable.
    // The view inside it is kept in a member.
    goods->setObjectName(QStringLiteral("GridStockDocTovar"));
    ui->PanelGridStockDoc->layout()->addWidget(goods);
    // Caps the goods lines at 180 pixels, so that the stock document list gets the remaining
    // height of the panel. The goods grid of the ordinary documents has no such cap.
    goods->setMaximumHeight(180);
    // This member is the way to reach the goods lines later on, as the grid itself has no member.
    GridStockDocDBTableViewTovar = addDetailView(goods, "GridStockDocDBTableViewTovar");
    BuildMailingsPageGrids();

    // the multi-line twin of the step column is not offered until it is shown
    grid::Column* memo = cxGridDBBandedTableView1->columnByName(QStringLiteral("cxGridDBBandedTableView1STEPS_PROGECT_MEMO"));
    // The column starts hidden by its table row, and this also keeps it out of the column chooser.
    // From then on ApplyProjectStepsRule sets the flag, after each restore of the steps layout.
    // The lookup must succeed, so the name here has to match the row in ProjectStepColumns.
    memo->setCustomizable(false);
    // The editor is what makes the two step text columns differ: both read STEPS_PROGECT, and this
    // one shows it in a multi-line Memo.
    memo->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    // the colour of the user who marked the row, under "::" (the documents spell it their own way)
    for (grid::TableView* view : {dxDBGrid2DBBandedTableView1, GridDBBandedTableView_DOCS, GridDBBandedTableView_attach_doc,
                                  GridDBBandedTableViewMONY, GridDBBandedTableViewStockDoc})
        view->columnByFieldName(QStringLiteral("COLOR_SCHLURER_MARKER"))
            ->setAlternateCaption(view == GridDBBandedTableView_DOCS ? QStringLiteral("Цвет маркета пользователя")
                                                                     : QStringLiteral("Цвет маркера пользователя"));
}

// The list of the nine views whose layout is stored, each with its registry key and the name it is
// stored under. It is built anew on each call from the current member pointers, so call it after
// BuildPageGrids. Saving, restoring and the group box switch all go through it, so a view added
// here takes part in all three.
std::array<Tfrm_MainWindow::TPageGridLayout, 9> Tfrm_MainWindow::PageGridLayouts() const
{
    // The common start of the keys; each entry appends its own suffix. The steps, for example, end
    // in DBGridFields\3_1 and use the name MainGrid3_1_ver53.
    const QString base = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\");
    // The key and the name are where users' existing layouts are found. Changing either string
    // points both save and restore at another place, so layouts stored before are no longer picked
    // up and the list opens as the tables above define it. The suffixes do not follow the order of
    // the pages: deals use 20, and steps and attachments use 3_1 and 4_1.
    return {{
        {dxDBGrid1DBBandedTableView1, base + QStringLiteral("1"), QStringLiteral("MainGrid1_ver53")},
        {dxDBGrid2DBBandedTableView1, base + QStringLiteral("2"), QStringLiteral("MainGrid2_ver53")},
        {DBGrid_PROGECTSDBBandedTableView1, base + QStringLiteral("3"), QStringLiteral("MainGrid3_ver53")},
        {cxGridDBBandedTableView1, base + QStringLiteral("3_1"), QStringLiteral("MainGrid3_1_ver53")},
        {GridDBBandedTableView_DOCS, base + QStringLiteral("4"), QStringLiteral("MainGrid4_ver53")},
        {GridDBBandedTableView_attach_doc, base + QStringLiteral("4_1"), QStringLiteral("MainGrid4_1_ver53")},
        {GridDBBandedTableViewMONY, base + QStringLiteral("5"), QStringLiteral("MainGrid5_ver53")},
        {GridDBBandedTableViewStockDoc, base + QStringLiteral("6"), QStringLiteral("MainGrid6_ver53")},
        {cxGridDBBandedTableViewDeal, base + QStringLiteral("20"), QStringLiteral("MainGrid20_ver53")},
    }};
}

// Stores the nine layouts one after another. Nothing is caught here, so an exception from one view
// would end the loop, leave the views after it unsaved and pass on to the caller.
void Tfrm_MainWindow::SaveGridLayouts()
{
    // The array is a temporary, but the range-for keeps it alive until the loop ends, so the
    // references to its entries stay valid.
    for (const TPageGridLayout& g : PageGridLayouts())
        SaveGridLayout(g.view, g.registryKey, g.viewName);
}

// Counterpart of SaveGridLayouts: it takes the same list and thus the same keys and names, which
// is what makes a saved layout found again.
void Tfrm_MainWindow::RestoreGridLayouts()
{
    // Each view is restored and corrected before the next one is touched, so a failure part way
    // leaves the earlier views complete.
    for (const TPageGridLayout& g : PageGridLayouts()) {
        // The stored layout is applied first, because it may bring back widths and visibility that
        // the next step has to overrule.
        RestoreGridLayout(g.view, g.registryKey, g.viewName);
        // Must follow the restore. If an icon column of 35 had been stored with a width of 90,
        // this sets it to 35 again; in the reverse order the stored 90 would win.
        ApplyColumnSettings(g.view);
    }
}

// The columns every restore puts right again: the narrow icon and mark columns get
// their widths back and the technical ones are hidden again, plus the rules of the
// project steps and of the deals' chance column.
void Tfrm_MainWindow::ApplyColumnSettings(grid::BandedTableView* view)
{
    // Walks the same table the view was built from. Rows marked Kept::No match neither test below
    // and keep what the user's layout gave them.
    for (const ColumnDef& def : columnsOf(view->objectName())) {
        // The result may be null when the view has no column of that name, and both tests below
        // then skip the row.
        grid::Column* c = view->columnByName(QLatin1String(def.name));
        // Resets the width only. A column the user has hidden stays hidden, and a shown one stays
        // shown.
        if (c && def.kept == Kept::Width)
            c->setWidth(def.width);
        // Takes back a technical column that a stored layout had made visible, such as the second
        // marker column of the deals.
        if (c && def.kept == Kept::Hidden)
            c->setVisible(false);
    }
    // Runs after the loop, as the rule judges by the visibility the restored layout has left
    // behind.
    if (view == cxGridDBBandedTableView1)
        ApplyProjectStepsRule();
    // The view is compared by pointer with the member, so this part runs for the deals alone.
    if (view == cxGridDBBandedTableViewDeal) {
        // Unlike the two step columns, this one is tested for null, so a missing chance column
        // just skips the block.
        if (grid::Column* chance = view->columnByName(QStringLiteral("cxGridDBBandedTableViewDealColumn_CHANCE"))) {
            // The column tables have no place for an editor or an alignment, and addColumns sets
            // neither for this column. The chance column gets both here, so it has them only once
            // this function has run for the deals.
            chance->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Text));
            chance->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}

// The step text exists as a one-line and as a multi-line column; at most one of
// them is shown, and the column chooser offers exactly the shown one.
void Tfrm_MainWindow::ApplyProjectStepsRule()
{
    // Settles which step text column is shown and which one the chooser offers. With both visible,
    // the one-line column wins. With one visible, that one is offered and the other is not. With
    // neither visible, nothing is changed. Both columns must exist, since they are used without a
    // test.
    grid::Column* memo = cxGridDBBandedTableView1->columnByName(QStringLiteral("cxGridDBBandedTableView1STEPS_PROGECT_MEMO"));
    grid::Column* plain = cxGridDBBandedTableView1->columnByName(QStringLiteral("cxGridDBBandedTableView1STEPS_PROGECT"));
    // A restored layout can have both columns visible, and then the same STEPS_PROGECT text would
    // stand twice in each row.
    if (memo->visible() && plain->visible()) {
        // Hiding the column here matters for the next test, which asks visible() again and must
        // see the new state.
        memo->setVisible(false);
        memo->setCustomizable(false);
    }
    // At most one column is visible by now, so the two flags come out opposite. If only the
    // multi-line column is shown, it gets true and the one-line column false. If neither is shown,
    // the flags are left alone: setting both to false would leave the user no step text column to
    // choose.
    if (memo->visible() || plain->visible()) {
        memo->setCustomizable(memo->visible());
        plain->setCustomizable(plain->visible());
    }
}

// Stores the row height of the task list for the current user. On failure it tells the user and
// then passes the exception on, so callers have to expect one. RestoreTaskRowHeight, by contrast,
// keeps its failures to itself.
void Tfrm_MainWindow::SaveTaskRowHeight()
{
    try {
        // Declared inside the try block, so a failure while creating the registry object is
        // handled like a failed write.
        reg::Registry r(reg::Root::CurrentUser);
        // The same SettingsKey that RestoreTaskRowHeight reads, here with true as the second
        // argument where the reading side passes false.
        r.openKey(SettingsKey, true);
        // The value name has to stay the same as in RestoreTaskRowHeight, and the message below
        // quotes it to the user as well.
        r.writeInteger(QStringLiteral("TASK_ROW"), dxDBGrid2DBBandedTableView1->dataRowHeight());
        r.closeKey();
    } catch (...) {
        // The message needs the data module, which may not exist. Without it the failure is not
        // shown, but the exception still goes to the caller.
        if (DataModule1)
            DataModule1->ShowInfoMessage(QStringLiteral(
                "ВНИМАНИЕ не удалось сохранить высоту строки списка задач. Ключ настроек "
                "[HKEY_CURRENT_USER\\Software\\Quillary CRM\\SETTINGS\\TASK_ROW]"));
        throw;   // not stored: the next disconnect or the close tries again
    }
}

// Puts the stored row height back into the task list. The height is applied as the very last step,
// so a missing key or a failed read leaves the rows as they were. Failures stay silent, since
// having no stored height is a normal case.
void Tfrm_MainWindow::RestoreTaskRowHeight()
{
    try {
        reg::Registry r(reg::Root::CurrentUser);
        // Before a height has been stored the key may not exist. Leaving here treats that as an
        // ordinary case, without going through an exception.
        if (!r.keyExists(SettingsKey))
            return;
        // The key was just found to exist, so it is opened with false as the second argument.
        r.openKey(SettingsKey, false);
        // Read into a local variable first. If the read throws, control goes to the catch block
        // and the view has not been touched.
        const int height = r.readInteger(QStringLiteral("TASK_ROW"));
        // The registry work is finished before the grid is changed, so the key is not held open
        // while the rows are laid out again.
        r.closeKey();
        // Gives back the number that SaveTaskRowHeight took from dataRowHeight(), so a height
        // saved as 40 returns as 40 with no conversion between.
        dxDBGrid2DBBandedTableView1->setDataRowHeight(height);
    } catch (...) {
        // no stored height: the rows keep the height of the form
    }
}

// Shows or hides the group-by box on the nine page lists together. The parameter and goods views
// are not in PageGridLayouts, so they are left as they are.
void Tfrm_MainWindow::SetPageGridsGroupByBox(bool visible)
{
    for (const TPageGridLayout& g : PageGridLayouts())
        g.view->setGroupByBox(visible);
}

// Writes the layout of the analytics pivot to the file the caller names. It is separate from the
// registry layouts: SaveGridLayouts does not cover the pivot, so its layout reaches a file through
// a call like this one.
void Tfrm_MainWindow::SavePivotLayoutToIni(const QString& fileName)
{
    // The layout is held by the pivot's engine and not by the widget, hence the step through
    // engine(). Nothing is caught or checked here, so an exception raised while writing would
    // reach the caller.
    ui->OLAPGrid->engine()->saveLayoutToIni(fileName);
}
