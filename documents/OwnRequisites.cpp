/*
 * Describes the own requisites as a table of column, caption and width, checks a dataset row
 * against those widths, and sets or counts the default records. The check returns a message and
 * leaves showing it to the caller. The database functions each run a query of their own on
 * DataModule1's connection, so DataModule1 must exist before they are called.
 */
#include "OwnRequisites.h"
#include "TDataModule1.h"
#include "ado/Query.h"

namespace documents {

const QString OwnDefaultQuestion = QStringLiteral(
    "Установка данной отметки означает, что реквизиты будут использоваться по умолчанию, установить отметку ?");
const QString NoOwnDefaultText =
    QStringLiteral("Не найдены реквизиты по умолчанию, выберите реквизиты по умолчанию.");

const std::vector<OwnRequisitesLine>& OwnRequisitesLines()
{
    // Built on the first call and then shared. The number is the longest text allowed; 0, as for
    // NDS_DIRECTION, leaves the line out of the length check.
    static const std::vector<OwnRequisitesLine> lines = {
        {"FULL_NAME", "Полное наименование", 255},
        {"KR_NAME", "Краткое наименование", 255},
        {"ADRES_FACT", "Адрес фактический", 255},
        {"ADRES_YUR", "Адрес юридический", 255},
        {"POCHT_ADR", "Адрес почтовый", 100},
        {"INN_KPP", "ИНН/КПП", 100},
        {"BANK_NAME", "Наименование банка", 255},
        {"RS", "РС", 100},
        {"KS", "КС", 100},
        {"BIK", "БИК", 100},
        {"DIR_NAME", "Ф.И.О. Руководитель", 100},
        {"DIR_NAME_1", "Ф.И.О. [Падеж][Родительный]", 255},
        {"DIR_NAME_2", "Ф.И.О. [Падеж][Дательный]", 255},
        {"DIR_NAME_3", "Фамилия [И].[О].", 255},
        {"DIR_STATUS", "Должность руководитель", 100},
        {"DIR_STATUS_1", "Должность [Падеж][Родительный]", 100},
        {"DIR_STATUS_2", "Должность [Падеж][Дательный]", 100},
        {"DEYSTV", "Окончания дествущ[ий][ая]", 10},
        {"DEYSTV1", "Окончания дествущ[его][ая]", 10},
        {"GL_BUH", "Главный бухгалтер", 255},
        {"TEL_REQUIS", "Контактный телефон", 50},
        {"E_MAIL", "E@mail", 100},
        {"OKPO", "ОКПО", 100},
        {"OGRN", "ОГРН", 100},
        {"OKATO", "ОКАТО", 100},
        {"OKTMO", "ОКТМО", 100},
        {"OKOGU", "ОКОГУ", 100},
        {"OKFS", "ОКФС", 100},
        {"OKPF", "ОКОПФ", 100},
        {"OKVED", "ОКВЭД", 100},
        {"REQUIS_PRIM", "Примечание", 255},
        {"NDS_DIRECTION", "НДС начислять", 0},
    };
    return lines;
}

QString OwnRequisitesInputError(ado::DataSet& Row)
{
    for (const OwnRequisitesLine& line : OwnRequisitesLines()) {
        // Width 0 gives -1 without looking the field up, and a negative index skips the line.
        const int i = line.Width > 0 ? Row.fieldIndex(QLatin1String(line.Field)) : -1;
        if (i < 0)
            continue;
        const QString text = Row.field(i).asString();
        // The limit itself is allowed: for INN_KPP 100 characters pass, while 101 return a message
        // naming the caption, 100 and 101. Checking stops at the first line that is too long, in
        // table order; an empty string means that none was.
        if (text.size() > line.Width)
            return QStringLiteral("Строка «%1»: значение длиннее %2 знаков (%3).")
                .arg(QString::fromUtf8(line.Caption))
                .arg(line.Width)
                .arg(text.size());
    }
    return {};
}

void SetOwnRequisitesDefault(int RequisId)
{
    ado::Query mark(DataModule1->ADOConnection1);
    // The SELECT is run for what the server function does, and no result is read. This code does
    // not touch a former default itself.
    mark.setSql(QStringLiteral("SELECT dbo.SET_SPR_REQUIS_DEFAULT(:ID_REQUIS)"));
    mark.paramByName(QStringLiteral("ID_REQUIS")).setValue(RequisId);
    mark.execSql();
}

int OwnRequisitesDefaultCount()
{
    ado::Query count(DataModule1->ADOConnection1);
    // Rows where USE_DEFAULT is NULL are not counted. An aggregate without grouping returns one
    // row even for an empty table, so the field can be read without a check and gives 0.
    count.setSql(QStringLiteral("select count(*) as c from LIST_SPR_REQUIS where USE_DEFAULT = 'True'"));
    count.setReadOnly(true);
    count.open();
    return count.fieldByName(QStringLiteral("c")).asInteger();
}

int OwnRequisitesCount()
{
    ado::Query count(DataModule1->ADOConnection1);
    // Counts every record, default or not, so a caller can tell an empty list from one with no
    // default chosen.
    count.setSql(QStringLiteral("select count(*) as c from LIST_SPR_REQUIS"));
    count.setReadOnly(true);
    count.open();
    return count.fieldByName(QStringLiteral("c")).asInteger();
}

} // namespace documents
