/*
 * Describes the requisites of legal entities and private persons as two constant tables and
 * applies shared rules to them. RequisitesInputError walks a table's lines to check a row and turn
 * typed dates into date values before the row is written. StoreRequisitesDefault uses the same
 * table's name and key to build its updates, so one function serves both kinds.
 * CounterpartyEditAllowed is separate from the tables and answers from the current user and group.
 */
#include "RequisitesRules.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Connection.h"
#include "ado/DataSet.h"
#include "ado/Query.h"
#include <QDate>
#include <QDateTime>

namespace counterparties {

const QString NoEditRightText = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");
// The caller has to ask this before StoreRequisitesDefault with Marking set; that function puts no
// question itself.
const QString SetDefaultQuestion = QStringLiteral(
    "Установка данной отметки, означает, что реквизиты будут использоваться по умолчанию, установить отметку ?");

namespace {
using K = RequisitesLineKind;

// The values are matched to RequisitesTable by position, so a change in the order of its members
// must be repeated here and in makePrivate. Widths limit what RequisitesInputError lets through:
// INN takes 20 characters, and a text of 21 is refused. A true at the end of a line takes it out
// of the category above, as with GL_BUH, which follows the "Руководитель" lines without belonging
// to them.
RequisitesTable makeLegal()
{
    return {true, QStringLiteral("LIST_REQUIS_COMPANY"), QStringLiteral("ID_REQUIS"), 17,
            QStringLiteral("[Список реквизитов юр. лиц]"),
            {{K::CopyName, "FULL_NAME", "Полное наименование", 255, false},
             {K::CopyName, "KR_NAME", "Краткое наименование", 255, false},
             {K::CopyAddress, "ADRES_FACT", "Адрес фактический", 255, false},
             {K::CopyAddress, "ADRES_YUR", "Адрес юридический", 255, false},
             {K::CopyAddress, "POCHT_ADR", "Адрес почтовый", 100, false},
             {K::Text, "INN", "ИНН", 20, false},
             {K::Text, "KPP", "КПП", 20, false},
             {K::Category, nullptr, "Банковские реквизиты", 0, false},
             {K::Bank, "BANK_NAME", "Наименование банка", 255, false},
             {K::Text, "RS", "РС", 100, false},
             {K::Text, "KS", "КС", 100, false},
             {K::Text, "BIK", "БИК", 100, false},
             {K::Text, "GOROD_BANKA", "Город банка", 200, false},
             {K::Text, "ADRES_BANK", "Адрес банка", 200, false},
             {K::Text, "INN_BANKA", "ИНН Банка", 50, false},
             {K::Category, nullptr, "Руководитель", 0, false},
             {K::Text, "DIR_NAME", "Ф.И.О. Руководитель", 100, false},
             {K::Text, "DIR_NAME_1", "Ф.И.О. [Падеж][Родительный]", 255, false},
             {K::Text, "DIR_NAME_2", "Ф.И.О. [Падеж][Дательный]", 255, false},
             {K::Text, "DIR_NAME_3", "Фамилия [И].[О].", 255, false},
             {K::Position, "DIR_STATUS", "Должность руководитель", 100, false},
             {K::Position, "DIR_STATUS_1", "Должность [Падеж][Родительный]", 100, false},
             {K::Position, "DIR_STATUS_2", "Должность [Падеж][Дательный]", 100, false},
             {K::Text, "DEYSTV_CLIENT", "Окончания действующ[ий][ая]", 10, false},
             {K::Text, "DEYSTV_CLIENT1", "Окончания действующ[его][ая]", 10, false},
             {K::Text, "GL_BUH", "Главный бухгалтер", 255, true},
             {K::Category, nullptr, "Контакты", 0, false},
             {K::ContactPerson, "KONT_LISO_COMPANI", "Контактное лицо", 200, false},
             {K::Phone, "KONT_TEL", "Контактный телефон", 100, false},
             {K::Email, "EMAIL", "E@mail", 100, false},
             {K::Phone, "FAX", "Факс", 100, false},
             {K::Text, "OKPO", "ОКПО", 20, true},
             {K::Text, "OGRN_CLIENT", "ОГРН", 20, true},
             {K::Text, "DATA_KEM_OGRN", "Дата и кем выдан ОГРН", 200, true},
             {K::Text, "OKONH", "ОКОНХ", 20, true},
             {K::Text, "OKATO", "ОКАТО", 100, true},
             {K::Text, "OKTMO", "ОКТОМО", 100, true},
             {K::Text, "OKOGU", "ОКОГУ", 100, true},
             {K::Text, "OKFS", "ОКФС", 100, true},
             {K::Text, "OKPF", "ОКПФ", 100, true},
             {K::Text, "OKVED", "ОКВЭД", 100, true},
             {K::Memo, "REQUIS_PRIM", "Примечание", 255, true},
             {K::Hidden, "DIR_NAME_4", "Ф.И.О. (другая форма)", 255, false},
             {K::Hidden, "USE_DEFAULT", "По умолчанию", 10, false}}};
}

// Column names and widths differ from the legal table even for like captions: the postal address
// takes 255 characters here and 100 there. Lines with width 0, such as KPP and OKPO, get no length
// check. DATE_HAPY has the kind Text but is still checked as a date, because isDateColumn goes by
// the column name.
RequisitesTable makePrivate()
{
    return {false, QStringLiteral("LIST_REQUIS_FIZ"), QStringLiteral("ID_LIST_REQUIS_FIZ"), 18,
            QStringLiteral("[Список реквизитов физ. лиц]"),
            {{K::ReadOnly, "FIO_REQUIS_FIZ", "Ф.И.О.", 255, false},
             {K::ContactPerson, "KONTAKT_LISO_FIZ", "Контактное лицо", 200, false},
             {K::Text, "FIO_REQUIS_FIZ_1", "Ф.И.О. [Падеж][Родительный]", 255, false},
             {K::Text, "FIO_REQUIS_FIZ_2", "Ф.И.О. [Падеж][Дательный]", 255, false},
             {K::Text, "FIO_REQUIS_FIZ_3", "Фамилия [И].[О].", 255, false},
             {K::Text, "DEYSTV_FIZ", "Окончания действующ[ий][ая]", 10, false},
             {K::Text, "DEYSTV_FIZ1", "Окончания действующ[его][ая]", 10, false},
             {K::Text, "IMENUEM_FIZ", "Именуем[ый][ая]", 10, false},
             {K::CopyAddress, "ADDRES_FACT", "Адрес фактический", 255, false},
             {K::CopyAddress, "ADDRES_PROPIS", "Адрес регистрации", 255, false},
             {K::CopyAddress, "ADDRES_POCHTA", "Адрес почтовый", 255, false},
             {K::Text, "INN_REQUIS_FIZ", "ИНН", 50, false},
             {K::Text, "KPP", "КПП", 0, false},
             {K::Category, nullptr, "Банковские реквизиты", 0, false},
             {K::Bank, "BANK_NAME_REQUIS_FIZ", "Наименование банка", 255, false},
             {K::Text, "RS_REQUIS_FIZ", "РС", 50, false},
             {K::Text, "KS_REQUIS_FIZ", "КС", 50, false},
             {K::Text, "BIK_BANK", "БИК", 50, false},
             {K::Text, "GOROD_BANKA_FIZ", "Город банка", 200, false},
             {K::Text, "ADRES_BANK_FIZ", "Адрес банка", 200, false},
             {K::Text, "INN_BANKA_FIZ", "ИНН Банка", 50, false},
             {K::Category, nullptr, "Паспорт", 0, false},
             {K::Text, "Seria_pasp_FIZ", "Серия паспорта", 20, false},
             {K::Text, "PASPORT_NUMBER", "№ Паспорта", 50, false},
             {K::Date, "PASPORT_VIDAN_DATA", "Дата выдачи", 0, false},
             {K::Text, "PASPORT_VIDAN_KEM", "Кем выдан", 255, false},
             {K::Text, "KOD_PODRAZDELEN_FIZ", "Код подразделения", 20, false},
             {K::Text, "GRAJDAN_FIZ", "Гражданство", 200, true},
             {K::Text, "DATE_HAPY", "Дата рождения", 0, true},
             {K::Text, "MESTO_R_FIZ", "Место рождения", 200, true},
             {K::Phone, "KONT_TEL", "Контактный телефон", 100, true},
             {K::Email, "EMAIL_FIZ", "E-mail", 100, true},
             {K::Phone, "FAX_FIZ", "Факс", 100, true},
             {K::Text, "OKPO", "ОКПО", 0, true},
             {K::Text, "OGRN", "ОГРН", 0, true},
             {K::Text, "OKATO", "ОКАТО", 0, true},
             {K::Text, "OKTMO", "ОКТМО", 0, true},
             {K::Text, "OKOGU", "ОКОГУ", 0, true},
             {K::Text, "OKFS", "ОКФС", 0, true},
             {K::Text, "OKPF", "ОКПФ", 0, true},
             {K::Text, "OKVED", "ОКВЕД", 0, true},
             {K::Memo, "PRIM_REQUIS_FIZ", "Примечание", 255, true},
             {K::Hidden, "FIO_REQUIS_FIZ_4", "Ф.И.О. (другая форма)", 255, false},
             {K::Hidden, "N_PASP_FIZ", "№ Паспорта (второй)", 20, false},
             {K::Hidden, "USE_DEFAULT", "По умолчанию", 10, false}}};
}

// Compares without regard to case, so the spelling a dataset reports for its columns does not
// matter. A new date column must be added here too; the kind Date alone does not bring it the date
// check.
bool isDateColumn(const QString& field)
{
    return field.compare(QLatin1String("PASPORT_VIDAN_DATA"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("DATE_HAPY"), Qt::CaseInsensitive) == 0;
}

// a date typed as text: "31.12.1980" (or with the time), or ISO
QDate dateOfText(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in order and the first valid one wins. "31.12.1980 9:05" fails the
    // first two because of the trailing time, matches "dd.MM.yyyy H:mm" and gives 31 December
    // 1980; the time is dropped.
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yyyy H:mm", "dd.MM.yyyy H:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime at = QDateTime::fromString(t, QLatin1String(format));
        if (at.isValid())
            return at.date();
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    // Last try, for ISO text with a time part. An invalid QDate tells the caller that nothing
    // matched.
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    return iso.isValid() ? iso.date() : QDate();
}
} // namespace

const RequisitesTable& LegalRequisites()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const RequisitesTable table = makeLegal();
    return table;
}

const RequisitesTable& PrivateRequisites()
{
    static const RequisitesTable table = makePrivate();
    return table;
}

// Stops at the first bad line, in the order of the table. Row can be changed on the way: dates
// converted before a later line fails stay converted. Hidden lines are checked like the others, so
// an error may name a caption the window does not show.
QString RequisitesInputError(ado::DataSet& Row, const RequisitesTable& Table)
{
    for (const RequisitesLine& line : Table.Lines) {
        // Categories are headings without a column.
        if (!line.Field)
            continue;
        const QString field = QLatin1String(line.Field);
        // A dataset that selects fewer columns is accepted; lines it lacks are passed over.
        if (Row.fieldIndex(field) < 0)
            continue;
        const QVariant value = Row.fieldByName(field).value();
        if (value.isNull() || !value.isValid())
            continue;
        const QString caption = QString::fromUtf8(line.Caption);
        if (isDateColumn(field)) {
            // Values that already are dates need no parsing.
            const int type = value.metaType().id();
            if (type == QMetaType::QDate || type == QMetaType::QDateTime)
                continue;
            const QString text = value.toString();
            // ".  ." is what trimming leaves of a date mask with nothing typed between the dots.
            // It is stored as null, like blank text, and not reported as a wrong date.
            if (text.trimmed().isEmpty() || text.trimmed() == QLatin1String(".  ."))
                Row.fieldByName(field).setValue(QVariant());
            else if (const QDate d = dateOfText(text); d.isValid())
                Row.fieldByName(field).setValue(d.startOfDay());
            else
                return QStringLiteral("Строка «%1»: «%2» не является датой.").arg(caption, text);
            // Date columns skip the length check below.
            continue;
        }
        // Counts the characters of the text as it stands, surrounding blanks included; a text
        // exactly as long as Width passes.
        if (line.Width > 0 && value.toString().size() > line.Width)
            return QStringLiteral("Строка «%1»: значение длиннее %2 знаков.").arg(caption).arg(line.Width);
    }
    return {};
}

bool CounterpartyEditAllowed(int CompanyId)
{
    // Without the connection window the user and group are 0, and the question is still put to
    // CanEditRecord with those values.
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    try {
        // A CompanyId of 0 or less gives false at once, without a query or a message.
        return CompanyId > 0 && DataModule1->CanEditRecord(1, user, group, CompanyId, CompanyId);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return false;
    }
}

// Key is the row's value in Table.KeyField. CompanyId matters only when Marking is true, since
// clearing a mark leaves the counterparty's other rows as they are.
void StoreRequisitesDefault(const RequisitesTable& Table, int Key, int CompanyId, bool Marking)
{
    ado::Connection& connection = *DataModule1->ADOConnection1;
    // Opened before the first update so that both updates fall under one commit.
    ado::Transaction transaction(connection);
    ado::Command mark(&connection);
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // constant tables; the values are bound. For the legal table this gives "UPDATE
    // LIST_REQUIS_COMPANY SET USE_DEFAULT = :USE_DEFAULT WHERE ID_REQUIS = :KEY".
    mark.setCommandText(QStringLiteral("UPDATE %1 SET USE_DEFAULT = :USE_DEFAULT WHERE %2 = :KEY").arg(Table.Table, Table.KeyField));
    // The mark is stored as the words True and False, not as a number; the second update writes
    // the same spelling.
    mark.paramByName(QStringLiteral("USE_DEFAULT")).setValue(Marking ? QStringLiteral("True") : QStringLiteral("False"));
    mark.paramByName(QStringLiteral("KEY")).setValue(Key);
    mark.execute();
    if (Marking) {
        ado::Command others(&connection);
        // The <> :KEY condition spares the row just marked, and ID_COMPANY keeps other
        // counterparties' defaults untouched.
        others.setCommandText(QStringLiteral("UPDATE %1 SET USE_DEFAULT = 'False' WHERE %1.%2 <> :KEY AND %1.ID_COMPANY =:ID_COMPANY ")
                                  .arg(Table.Table, Table.KeyField));
        others.paramByName(QStringLiteral("KEY")).setValue(Key);
        others.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        others.execute();
    }
    // An exception from either update leaves the function before this line, so nothing is
    // committed.
    transaction.commit();
}

} // namespace counterparties
