// The duplicate check and the field searches of the new counterparty dialog. Both read
// COMPANY of every user (no read filter: only names and responsible users are shown)
// and leave out the recycle bin. Typed values travel as parameters; a typed "%" or "_"
// keeps its LIKE meaning. Each condition is written so that an index serves it: names
// by trigrams, phones by the reversed normalised number, e-mails, web addresses and
// INNs by equality when no wildcard was typed.
#include "Tfrm_InsertCompany.h"
#include "TDataModule1.h"
#include "ErrorText.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_InsertCompany.h"
#include <QComboBox>

namespace {

const QString NotTrashed = QStringLiteral("coalesce(c.TRASH, 0) = 0");

// a value compared by LIKE with no wildcard added: an equality when it holds no
// wildcard or escape character (the index serves it), else LIKE
QString likeAsTyped(const QString& column, const QString& param, const QString& value)
{
    const bool wildcard = value.contains(QLatin1Char('%')) || value.contains(QLatin1Char('_'))
        || value.contains(QLatin1Char('\\'));
    return wildcard ? QStringLiteral("%1 LIKE CAST(%2 AS citext)").arg(column, param)
                    : QStringLiteral("%1 = CAST(%2 AS citext)").arg(column, param);
}

// "contains", case-insensitive as citext compares (the trigram indexes serve ILIKE)
QString contains(const QString& column, const QString& param)
{
    return QStringLiteral("%1::text ILIKE '%' || CAST(%2 AS text) || '%'").arg(column, param);
}

// the stored number, normalised, ends with the typed one, normalised: a range over
// the reversed digits (digits only, so ':' bounds every continuation)
QString phoneEndsWith(const QString& alias, const QString& param)
{
    const QString typed = QStringLiteral("reverse(dbo.GetPhoneNumber(CAST(%1 AS text)))").arg(param);
    const QString stored = QStringLiteral("reverse(dbo.GetPhoneNumber(%1.TELEPHONE::text))").arg(alias);
    return QStringLiteral("%1 >= %2 AND %1 < %2 || ':'").arg(stored, typed);
}

// the requisites table of the kind chosen, and its INN column
QString requisitesTable(bool legal) { return legal ? QStringLiteral("LIST_REQUIS_COMPANY") : QStringLiteral("LIST_REQUIS_FIZ"); }
QString innColumn(bool legal) { return legal ? QStringLiteral("r.INN") : QStringLiteral("r.INN_REQUIS_FIZ"); }

} // namespace

bool Tfrm_InsertCompany::CountDuplicateCounterparties(const QString& Name, const QString& WebAddress,
                                                      const QString& Email, const QString& Phone, const QString& Inn)
{
    // One probe per condition, each one indexed lookup; the first row found ends the
    // count (one match is enough to call the newcomer a duplicate). A condition whose
    // value is empty is left out instead of matching every counterparty.
    QStringList probes;
    const QString email = Email.trimmed();
    if (!Name.trimmed().isEmpty())
        probes << QStringLiteral("SELECT 1 FROM COMPANY c WHERE ") + NotTrashed + QStringLiteral(" AND ")
                + contains(QStringLiteral("c.COMPANY_NAME"), QStringLiteral(":NAME"));
    if (!WebAddress.trimmed().isEmpty())
        probes << QStringLiteral("SELECT 1 FROM COMPANY c WHERE ") + NotTrashed
                + QStringLiteral(" AND c.URL_COMPANY = CAST(:URL AS citext)");
    if (!email.isEmpty())
        probes << QStringLiteral("SELECT 1 FROM LIST_EMAIL_CLIENT e JOIN COMPANY c ON c.ID_COMPANY = e.ID_COMPANY WHERE ")
                + NotTrashed + QStringLiteral(" AND ") + likeAsTyped(QStringLiteral("e.EMAIL"), QStringLiteral(":EMAIL"), email);
    if (!Inn.trimmed().isEmpty()) {
        const bool legal = LegalEntityChosen();
        probes << QStringLiteral("SELECT 1 FROM %1 r JOIN COMPANY c ON c.ID_COMPANY = r.ID_COMPANY WHERE ")
                          .arg(requisitesTable(legal))
                + NotTrashed + QStringLiteral(" AND ") + likeAsTyped(innColumn(legal), QStringLiteral(":INN"), Inn);
    }
    // the phone's guard is the server's normalisation: nothing left, no condition
    probes << QStringLiteral("SELECT 1 FROM LIST_TELEPHONES t JOIN COMPANY c ON c.ID_COMPANY = t.ID_COMPANY WHERE ")
            + NotTrashed + QStringLiteral(" AND dbo.GetPhoneNumber(CAST(:PHONE AS text)) <> '' AND ")
            + phoneEndsWith(QStringLiteral("t"), QStringLiteral(":PHONE"));

    // Each probe is a CTE of its own: planned for all its rows (so its index is chosen,
    // never a scan hoping for an early row) and read only as far as the LIMIT needs.
    QString with, from;
    for (int i = 0; i < probes.size(); ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        with += (i ? QStringLiteral(", ") : QStringLiteral("WITH ")) + name + QStringLiteral(" AS MATERIALIZED (")
            + probes[i] + QLatin1Char(')');
        from += (i ? QStringLiteral(" UNION ALL ") : QString()) + QStringLiteral("SELECT 1 FROM ") + name;
    }
    const QString sql = with + QStringLiteral(" SELECT count(*) AS count_sech FROM (") + from
        + QStringLiteral(" LIMIT 1) AS found");

    ADOQuery_sech->close();
    ADOQuery_sech->setSql(sql);
    ado::Parameters& params = ADOQuery_sech->parameters();
    const QPair<const char*, QString> values[] = {
        {"NAME", Name}, {"URL", WebAddress}, {"EMAIL", email}, {"INN", Inn}, {"PHONE", Phone}};
    for (const auto& [name, value] : values)
        if (ado::Parameter* p = params.findParam(QLatin1String(name)))
            p->setValue(value);
    ADOQuery_sech->open();
    const int found = ADOQuery_sech->fieldByName(QStringLiteral("count_sech")).asInteger();
    ADOQuery_sech->close();
    return found == 0;
}

void Tfrm_InsertCompany::SearchCounterparties(int SearchKind, const QString& Text)
{
    const QString t = QStringLiteral(":TEXT");
    QString condition;
    switch (SearchKind) {
    case 2: condition = contains(QStringLiteral("c.ADRES"), t); break;
    case 3:
        condition = QStringLiteral("EXISTS (SELECT 1 FROM LIST_TELEPHONES t WHERE t.ID_COMPANY = c.ID_COMPANY AND ")
            + phoneEndsWith(QStringLiteral("t"), t) + QLatin1Char(')');
        break;
    case 4:
        condition = QStringLiteral("EXISTS (SELECT 1 FROM LIST_EMAIL_CLIENT e WHERE e.ID_COMPANY = c.ID_COMPANY AND ")
            + likeAsTyped(QStringLiteral("e.EMAIL"), t, Text) + QLatin1Char(')');
        break;
    case 5:
        condition = QStringLiteral("EXISTS (SELECT 1 FROM LIST_CONTACT_MAN m WHERE m.ID_COMPANY = c.ID_COMPANY AND ")
            + contains(QStringLiteral("m.CONTACT_MAN_NAME"), t) + QLatin1Char(')');
        break;
    case 6: condition = contains(QStringLiteral("c.FAM_FIZ"), t); break;
    case 7: condition = contains(QStringLiteral("c.NAME_FIZ"), t); break;
    case 8: condition = contains(QStringLiteral("c.FAM_LAT_FIZ"), t); break;
    case 9: condition = contains(QStringLiteral("c.NAME_LAT_FIZ"), t); break;
    case 10: condition = contains(QStringLiteral("c.URL_COMPANY"), t); break;
    case 11:
        condition = QStringLiteral("EXISTS (SELECT 1 FROM %1 r WHERE r.ID_COMPANY = c.ID_COMPANY AND ")
                        .arg(requisitesTable(LegalEntityChosen()))
            + likeAsTyped(innColumn(LegalEntityChosen()), t, Text) + QLatin1Char(')');
        break;
    default: condition = contains(QStringLiteral("c.COMPANY_NAME"), t); break;
    }
    const QString where = QStringLiteral(" WHERE ") + NotTrashed + QStringLiteral(" AND ") + condition;

    ADOQuery_sech->close();
    ADOQuery_sech->setSql(QStringLiteral("SELECT count(*) AS count_sech FROM COMPANY c") + where);
    ADOQuery_sech->paramByName(QStringLiteral("TEXT")).setValue(Text);
    ADOQuery_sech->open();
    const int found = ADOQuery_sech->fieldByName(QStringLiteral("count_sech")).asInteger();
    ADOQuery_sech->close();
    if (found <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Компания не найдена в списке занесенных клиентов."));
        return;
    }
    // named columns only: the responsible user's name, never the rest of MANAGERS
    ADOQuery_sech->setSql(QStringLiteral("SELECT c.id_company, c.id_manager, c.company_name, m.MANAGER_NAME AS manager_name, "
                                         "c.PUBLIC_COMPANY FROM COMPANY c LEFT OUTER JOIN MANAGERS m "
                                         "ON m.ID_MANAGER = c.ID_MANAGER")
                          + where + QStringLiteral(" ORDER BY c.company_name, c.id_company"));
    ADOQuery_sech->paramByName(QStringLiteral("TEXT")).setValue(Text);
    ADOQuery_sech->open();
    try {
        TModalWindow window(QStringLiteral("Tfrm_Sech_company"), true);
        window.SetObject("FoundQuery", ADOQuery_sech);
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}
