// "Отчет по клиенту": the counterparty's row under two names, its contact persons,
// the tasks the user may read, phones and e-mails.
#include "Tfrm_ReportCompanyDiscript.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "report/Report.h"
#include "ui_Tfrm_ReportCompanyDiscript.h"
#include <QShowEvent>

// The destructor clears this pointer when it refers to the window being destroyed, so code that
// finds it non-null must still not keep its own copy beyond the window's life.
Tfrm_ReportCompanyDiscript* frm_ReportCompanyDiscript = nullptr;

namespace {

// the fixed field list of the counterparty's row that templates rely on, in its order
const QStringList MainFields = {
    "ID_COMPANY", "OKPO", "INN", "COMPANY_NAME", "ADRES", "CITY", "ID_MANAGER", "ID_OFFICE", "DATA_INPUT",
    "ID_VID_COMPANY", "ROD_DEYATEL", "id_group_company", "URL_COMPANY", "ID_CH", "PUBLIC_COMPANY", "DOP_INF",
    "YUR_FIZ", "ID_LIST_STATUS_COMPANY", "INFORM_IN_COMPANY", "DR_COMPANY", "PROF_HOLIDAY",
    "MANAGER_NAME_CREATER_COMPANY", "COUNTRY_COMPANY", "FORM_SOBST_COMPANY", "TRASH", "FAM_FIZ", "NAME_FIZ",
    "OTCH_FIZ", "FAM_LAT_FIZ", "NAME_LAT_FIZ", "REGION", "MESTO_RABOT_FIZ", "DOLGNOST_RABOT_FIZ",
    "ADDRESS_RABOT_FIZ", "POL_ANKT", "SEM_POLOJ_ANKT", "M_RJD_ANKT", "COUNTRY_RJD_ANKT", "GRAJD_ANKT",
    "PASPORT_LOCAL_NUMBER", "PASPORT_LOCAL_SER", "PASPORT_LOCAL_DATE", "PASPORT_LOCAL_KEM",
    "PASPORT_LOCAL_NUMB_PODRAZDEL", "PASPORT_ZAGRAN_TIP", "PASPORT_ZAGRAN_NUMBER", "PASPORT_ZAGRAN_SER",
    "PASPORT_ZAGRAN_DATE", "PASPORT_ZAGRAN_FINAL", "PASPORT_ZAGRAN_KEM", "MANAGER_TRASH", "DATE_TRASH",
    "DISCRIPTION", "MANAGER_NAME", "CITY_1", "DISCRIPT_GROUP_COMPANY", "PRIZNAK_YUR_FIZ", "STATUS_COMPANY",
    "HOLDING_NAME", "MG"};

} // namespace

// Prepares the queries and registers them with the report, but opens none of them. The opener has
// to set :ID_COMPANY and open ADOQuery1 before the window is shown, because FormShow reads the
// counterparty's key from its current row.
Tfrm_ReportCompanyDiscript::Tfrm_ReportCompanyDiscript(QWidget* Owner)
    : TReportViewer(Owner), ui(std::make_unique<Ui::Tfrm_ReportCompanyDiscript>())
{
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    // This must follow setupUi, which creates the preview and the buttons passed here.
    SetUpViewer(ui->frxPreview1, ui->ToolButtonPrint, ui->ToolButtonDesign, ui->ToolButtonSave,
                {report::ExportFormat::Rtf, report::ExportFormat::Text, report::ExportFormat::Pdf,
                 report::ExportFormat::Jpeg});

    // The lookups are left joins, so a counterparty with no manager, group, status or holding
    // still yields its row, with nulls in those columns. CITY_1 repeats CITY under the second name
    // that MainFields lists. concat_ws skips nulls: manager "A" with group "B" gives MG "A, B",
    // and manager "A" without a group gives just "A", with no stray comma.
    ADOQuery1 = NewCardQuery(this, "ADOQuery1", QStringLiteral(
        "SELECT COMPANY.*, VID_COMPANY.DISCRIPTION, MANAGERS.MANAGER_NAME, COMPANY.CITY AS CITY_1,\n"
        " GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, LIST_SPR_YUR_FIZ.PRIZNAK_YUR_FIZ, LIST_STATUS_COMPANY.STATUS_COMPANY,\n"
        " LIST_HOLDING.HOLDING_NAME, concat_ws(', ', MANAGERS.MANAGER_NAME, GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY) AS MG\n"
        "FROM COMPANY\n"
        " LEFT JOIN VID_COMPANY ON VID_COMPANY.ID_VID_COMPANY = COMPANY.ID_VID_COMPANY\n"
        " LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = COMPANY.ID_MANAGER\n"
        " LEFT JOIN GROUPS_COMPANY ON GROUPS_COMPANY.id_group_company = COMPANY.id_group_company\n"
        " LEFT JOIN LIST_SPR_YUR_FIZ ON LIST_SPR_YUR_FIZ.ID_PRIZNAK_YUR_FIZ = COMPANY.YUR_FIZ\n"
        " LEFT JOIN LIST_STATUS_COMPANY ON LIST_STATUS_COMPANY.ID_LIST_STATUS_COMPANY = COMPANY.ID_LIST_STATUS_COMPANY\n"
        " LEFT JOIN LIST_COMP_TO_HOLDING ON LIST_COMP_TO_HOLDING.ID_COMPANY = COMPANY.ID_COMPANY\n"
        " LEFT JOIN LIST_HOLDING ON LIST_HOLDING.ID_LIST_HOLDING = LIST_COMP_TO_HOLDING.ID_LIST_HOLDING\n"
        "WHERE COMPANY.ID_COMPANY = :ID_COMPANY"));
    // The type is declared while the value is still unset, so the parameter is known to be an
    // integer before the opener fills it.
    ADOQuery1->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    // coalesce makes a null trash flag count as 0, so persons never marked at all are listed too.
    // Ordering by ID_CONTACT_MAN after the name keeps namesakes in the same order on each run.
    ADOQuery2 = NewCardQuery(this, "ADOQuery2", QStringLiteral(
        "SELECT id_company, contact_man_name, discription_contact_man, discription_contact_man2, ID_CONTACT_MAN,\n"
        " DATA_HAPY, id_list_status_contact_man\n"
        "FROM LIST_CONTACT_MAN\n"
        "WHERE id_company = :id_company AND coalesce(trash, 0) = 0\n"
        "ORDER BY contact_man_name, ID_CONTACT_MAN"));
    // Created without text because the statement depends on the user's read filter; FormShow
    // supplies it through TasksSql.
    ADOQuery3 = NewCardQuery(this, "ADOQuery3", QString());
    // The left join keeps phones that belong to the counterparty itself and not to a contact
    // person; CONTACT_MAN_NAME is null for them. The e-mail query below follows the same pattern.
    ADOQuery4 = NewCardQuery(this, "ADOQuery4", QStringLiteral(
        "SELECT t.id_company, t.telephone, t.fax, t.ID_TELPHONE, t.ID_CONTACT_MAN, c.CONTACT_MAN_NAME\n"
        "FROM LIST_TELEPHONES t\n"
        " LEFT JOIN LIST_CONTACT_MAN c ON c.ID_CONTACT_MAN = t.ID_CONTACT_MAN\n"
        "WHERE t.id_company = :id_company\n"
        "ORDER BY t.ID_TELPHONE"));
    ADOQuery5 = NewCardQuery(this, "ADOQuery5", QStringLiteral(
        "SELECT e.id_email, e.email, e.ID_COMPANY, e.ID_CONTACT_MAN, c.CONTACT_MAN_NAME\n"
        "FROM LIST_EMAIL_CLIENT e\n"
        " LEFT JOIN LIST_CONTACT_MAN c ON c.ID_CONTACT_MAN = e.ID_CONTACT_MAN\n"
        "WHERE e.id_company = :id_company\n"
        "ORDER BY e.id_email"));

    report::Report* r = frxReport1;
    // The same query is registered twice. The first data set leaves its field list unset, while
    // the second is held to MainFields, so a column added to the SELECT must also go into that
    // list to be offered under the second name.
    r->addDataSet(QStringLiteral("frxDBDataset_main"), ADOQuery1, QStringLiteral("Контрагент"));
    r->addDataSet(QStringLiteral("frxDBDataset1"), ADOQuery1, QStringLiteral("Контрагент (поля карточки)"))
        ->setFields(MainFields);
    // Contact persons, phones and e-mails take ADOQuery1 as master, and no code here sets their
    // :id_company by hand.
    r->addDataSet(QStringLiteral("frxDBDataset_contact_man"), ADOQuery2, QStringLiteral("Контактные лица"))
        ->setMaster(ADOQuery1);
    // Tasks have no master: FormShow binds their :id_company itself, so moving ADOQuery1 to
    // another row later does not by itself rebind them.
    r->addDataSet(QStringLiteral("frxDBDataset_contact"), ADOQuery3, QStringLiteral("Задачи"));
    r->addDataSet(QStringLiteral("frxDBDataset_tel"), ADOQuery4, QStringLiteral("Телефоны"))->setMaster(ADOQuery1);
    r->addDataSet(QStringLiteral("frxDBDataset_emails"), ADOQuery5, QStringLiteral("Адреса e-mail"))->setMaster(ADOQuery1);
}

Tfrm_ReportCompanyDiscript::~Tfrm_ReportCompanyDiscript()
{
    // The comparison matters when a second window exists: destroying one that is not the
    // registered window must leave the pointer alone.
    if (frm_ReportCompanyDiscript == this)
        frm_ReportCompanyDiscript = nullptr;
}

// ReadFilter is placed right after the joins and the counterparty condition is appended with AND,
// so it must be a complete WHERE clause, and a top-level OR in it needs brackets because AND binds
// tighter. It may refer to the tables and aliases joined here. For example, " WHERE 1 = 1 " ends
// the text with "WHERE 1 = 1  AND list_contact_company.id_company =:id_company".
QString Tfrm_ReportCompanyDiscript::TasksSql(const QString& ReadFilter)
{
    // The time comes first as text, such as 09:05, and the asterisk then brings the stored column
    // of the same name, so the order of the two matters to a lookup by name. MANAGERS is joined
    // twice: once for the task's manager and once, as MANAGERS_COMP, for the counterparty's.
    return QStringLiteral(
               "SELECT to_char(list_contact_company.TIME_CONTACT, 'HH24:MI') AS time_contact, list_contact_company.*,\n"
               " COMPANY.company_name, VID_CONTACT.DISCRIPTION_VID_CONTCT, VID_CONTACT.IMAGE_VID_CONTCT,\n"
               " PRIZNAK_CONTACT.DISCRIPTION_PRIZNAK_CONTACT,\n"
               // task states carry no picture of their own
               " CAST(NULL AS integer) AS IMAGE_PRIZNAK_CONTACT,\n"
               " MANAGERS.MANAGER_NAME, MANAGERS_COMP.MANAGER_NAME AS MANAGER_NAME_COMP,\n"
               " GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, LIST_CONTACT_MAN.CONTACT_MAN_NAME,\n"
               " LIST_STATUS_CONTACT.IMAGE_STATUS_CONTACT, LIST_STATUS_CONTACT.STATUS_CONTACT\n"
               "FROM list_contact_company\n"
               " INNER JOIN COMPANY ON COMPANY.ID_COMPANY = list_contact_company.ID_COMPANY\n"
               " LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = list_contact_company.ID_MANAGER\n"
               " LEFT JOIN MANAGERS MANAGERS_COMP ON MANAGERS_COMP.ID_MANAGER = COMPANY.ID_MANAGER\n"
               " LEFT JOIN VID_CONTACT ON VID_CONTACT.ID_VID_CONTACT = list_contact_company.ID_VID_CONTACT\n"
               " LEFT JOIN PRIZNAK_CONTACT ON PRIZNAK_CONTACT.ID_PRIZNAK_CONTACT = list_contact_company.ID_PRIZNAK_CONTACT\n"
               " LEFT JOIN GROUPS_COMPANY ON GROUPS_COMPANY.id_group_company = COMPANY.id_group_company\n"
               " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = list_contact_company.ID_CONTACT_MAN\n"
               " LEFT JOIN LIST_STATUS_CONTACT\n"
               "   ON LIST_STATUS_CONTACT.ID_LIST_STATUS_CONTACT = list_contact_company.ID_LIST_STATUS_CONTACT\n")
        + ReadFilter + QStringLiteral(" AND list_contact_company.id_company =:id_company ");
}

// Show events also arrive when a hidden window is shown again; the flag limits FormShow to the
// first one, so the tasks are not queried again.
void Tfrm_ReportCompanyDiscript::showEvent(QShowEvent* event)
{
    TReportViewer::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Builds and opens the tasks query for the counterparty already loaded in ADOQuery1. A standard
// exception on the way is reported in a message and goes no further, so the window stays open
// without the tasks.
void Tfrm_ReportCompanyDiscript::FormShow()
{
    ApplyExportRight(ui->ToolButtonSave);
    try {
        ADOQuery3->close();
        QString filter = DataModule1->ReadFilterOf(2);
        // A blank filter is replaced by a condition that is always true, since TasksSql appends "
        // AND ..." and the statement would be invalid without a WHERE before it.
        if (filter.trimmed().isEmpty())
            filter = QStringLiteral(" WHERE 1 = 1 ");
        ADOQuery3->setSql(TasksSql(filter));
        // When the counterparty query is closed or empty the parameter becomes null. In SQL an
        // equality with null matches no row, so the tasks come back empty instead of belonging to
        // some other counterparty.
        ADOQuery3->paramByName(QStringLiteral("id_company"))
            .setValue(ADOQuery1->active() && !ADOQuery1->isEmpty() ? ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).value()
                                                                   : QVariant());
        ADOQuery3->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова отчета ") + ExceptionText(e));
    }
}
