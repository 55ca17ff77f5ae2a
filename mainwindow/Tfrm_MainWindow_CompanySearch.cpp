// The keyword search of the counterparty page: the list replaced by the counterparties
// the user may read whose chosen field holds the typed text, across all scopes, and the
// counterparties that match but are hidden from the user by the read rights.
#include "TDataModule1.h"
#include "Querytools.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// "contains" as the trigram indexes of the searched columns are built: the citext value
// as text, matched without regard to case (what LIKE on citext does)
QString like(const QString& column) { return QStringLiteral("CAST(") + column + QStringLiteral(" AS text) ILIKE :KEYWORD"); }

// the counterparties with a row of `table` whose column (one of the columns "A|B")
// contains the text
QString rowOf(const QString& table, const QString& columns)
{
    QStringList parts;
    for (const QString& c : columns.split(QLatin1Char('|')))
        parts << like(QStringLiteral("t.") + c);
    return QStringLiteral("SELECT t.ID_COMPANY FROM ") + table + QStringLiteral(" t WHERE ") + parts.join(QStringLiteral(" OR "));
}

// the counterparties whose own column contains the text, as a row source
QString ownRow(const QString& column) { return QStringLiteral("SELECT c.ID_COMPANY FROM COMPANY c WHERE ") + like(QStringLiteral("c.") + column); }

// the counterparty among those of the row sources: each source read from its own
// column's index, the union looked up by key (an OR of subqueries would read every
// counterparty)
QString anyOf(const QStringList& sources)
{
    return QStringLiteral("COMPANY.ID_COMPANY IN (") + sources.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')');
}

QString contains(const QString& column) { return like(QStringLiteral("COMPANY.") + column); }

} // namespace

QString Tfrm_MainWindow::KeywordPattern(const QString& Text)
{
    // the typed text matched literally: the wildcards and the escape character escaped
    return LiteralLikePattern(Text);
}

QString Tfrm_MainWindow::BuildCompanyKeywordFilter(int Field)
{
    const QString legal = QStringLiteral("LIST_REQUIS_COMPANY");
    const QString person = QStringLiteral("LIST_REQUIS_FIZ");
    QString c;
    switch (Field) {
    case 2: c = anyOf({ownRow(QStringLiteral("ADRES")),
                       rowOf(QStringLiteral("LIST_ADD_ADDRESS_COMPANY"), QStringLiteral("ADD_ADDRESS_COMPANY"))}); break;
    case 3: c = anyOf({rowOf(QStringLiteral("LIST_CONTACT_MAN"), QStringLiteral("CONTACT_MAN_NAME"))}); break;
    case 4: c = anyOf({rowOf(QStringLiteral("LIST_TELEPHONES"), QStringLiteral("TELEPHONE"))}); break;
    case 5: c = anyOf({rowOf(QStringLiteral("LIST_EMAIL_CLIENT"), QStringLiteral("email"))}); break;
    case 6: c = contains(QStringLiteral("FAM_FIZ")); break;
    case 7: c = contains(QStringLiteral("NAME_FIZ")); break;
    case 8: c = contains(QStringLiteral("ROD_DEYATEL")); break;
    case 9: c = anyOf({rowOf(QStringLiteral("LIST_CONTACT_COMPANY"), QStringLiteral("REZULTAT_CONTACT"))}); break;
    case 10: c = anyOf({rowOf(QStringLiteral("LIST_CONTACT_COMPANY"), QStringLiteral("PRIMECHANIE"))}); break;
    case 11: c = contains(QStringLiteral("DOP_INF")); break;
    case 12: c = contains(QStringLiteral("CITY")); break;
    case 13: c = contains(QStringLiteral("INFORM_IN_COMPANY")); break;
    case 14: c = contains(QStringLiteral("NAME_LAT_FIZ")); break;
    case 15: c = contains(QStringLiteral("FAM_LAT_FIZ")); break;
    case 16: c = anyOf({rowOf(legal, QStringLiteral("INN")), rowOf(person, QStringLiteral("INN_REQUIS_FIZ"))}); break;
    case 17: c = anyOf({rowOf(legal, QStringLiteral("KPP"))}); break;
    case 18: c = anyOf({rowOf(legal, QStringLiteral("RS")), rowOf(person, QStringLiteral("RS_REQUIS_FIZ"))}); break;
    case 19: c = anyOf({rowOf(legal, QStringLiteral("KS")), rowOf(person, QStringLiteral("KS_REQUIS_FIZ"))}); break;
    case 20: c = anyOf({rowOf(legal, QStringLiteral("FULL_NAME|KR_NAME")), rowOf(person, QStringLiteral("FIO_REQUIS_FIZ"))}); break;
    case 21: c = anyOf({rowOf(legal, QStringLiteral("ADRES_YUR")), rowOf(person, QStringLiteral("ADDRES_PROPIS"))}); break;
    case 22: c = anyOf({rowOf(legal, QStringLiteral("ADRES_FACT")), rowOf(person, QStringLiteral("ADDRES_FACT"))}); break;
    case 23: c = anyOf({rowOf(legal, QStringLiteral("DIR_NAME"))}); break;
    case 24: c = anyOf({ownRow(QStringLiteral("URL_COMPANY")),
                        rowOf(QStringLiteral("LIST_ADD_URL_ADDRESS_COMPANY"), QStringLiteral("ADD_URL_ADDRESS_COMPANY"))}); break;
    case 25:
        c = QStringLiteral("EXISTS (SELECT 1 FROM LIST_CURATOR_COMPANY t JOIN MANAGERS m ON m.ID_MANAGER = t.ID_MANAGER "
                           "WHERE t.ID_COMPANY = COMPANY.ID_COMPANY AND m.MANAGER_NAME LIKE :KEYWORD)");
        break;
    case 26:
        c = QStringLiteral("EXISTS (SELECT 1 FROM LIST_COMP_TO_HOLDING t JOIN LIST_HOLDING h ON h.ID_LIST_HOLDING = "
                           "t.ID_LIST_HOLDING WHERE t.ID_COMPANY = COMPANY.ID_COMPANY AND h.HOLDING_NAME LIKE :KEYWORD)");
        break;
    // the key written as text, equal to the text typed: "12" is not 112
    case 27: c = QStringLiteral("CAST(COMPANY.ID_COMPANY AS varchar) = :KEYWORD_EXACT"); break;
    case 28: c = contains(QStringLiteral("code_1c")); break;
    default: c = contains(QStringLiteral("COMPANY_NAME")); break;
    }
    return QLatin1Char('(') + c + QLatin1Char(')');
}

void Tfrm_MainWindow::suiEdit1PropertiesButtonClick(int /*ButtonIndex*/)
{
    if (dxBarLargeButton14 && dxBarLargeButton14->isEnabled())
        dxBarLargeButton14Click();
    const QString text = ui->suiEdit1->text();
    if (text.isEmpty()) {
        // an empty editor ends any search
        if (ui->CheckBox_filtr->isChecked()) {
            ui->CheckBox_filtr->setChecked(false);
            CheckBox_filtrClick();
        }
        return;
    }
    if (ui->suiComboBox1->currentIndex() < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указана область поиска, укажите и повторите поиск."));
        return;
    }
    const int field = ui->suiComboBox1->currentIndex() + 1;
    const QString condition = BuildCompanyKeywordFilter(field);
    const int key = CurrentCompanyId();
    ReloadCompanyList(ADOQuery1, -1);
    ADOQuery1->SQL() << QStringLiteral(" AND ") << condition;
    SetKeywordParameters(ADOQuery1->parameters(), text);
    OpenCompanyListOn(key);
    ShowRestrictedSearchHits(DataModule1->ListCompaniesOutsideQuery(ADOQuery1, condition));
    ui->CheckBox_filtr->setText(QStringLiteral(" Активирован поиск по ключевому слову"));
    ui->CheckBox_filtr->setChecked(true);
    ui->Panel_filtr->show();
}

void Tfrm_MainWindow::SetKeywordParameters(ado::Parameters& Params, const QString& Text)
{
    if (ado::Parameter* p = Params.findParam(QStringLiteral("KEYWORD")))
        p->setValue(KeywordPattern(Text));
    if (ado::Parameter* p = Params.findParam(QStringLiteral("KEYWORD_EXACT")))
        p->setValue(Text);
}

// the box "По заданному критерию поиска найдены контрагенты, ..." shown exactly when
// the search found counterparties hidden from the user ("ПОКАЗАТЬ" lists them)
void Tfrm_MainWindow::ShowRestrictedSearchHits(const QString& Ids)
{
    HiddenCompanyIds = Ids;
    ui->cxGroupBox4->setVisible(!Ids.isEmpty());
}

void Tfrm_MainWindow::HideRestrictedSearchHits()
{
    HiddenCompanyIds.clear();
    ui->cxGroupBox4->hide();
}
