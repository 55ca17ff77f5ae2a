// The document card's printing: the report data sets every template sees, the one-row
// header built at print time, the report functions (amounts in words), the print
// command and the template design of the document types list's hidden card.
#include "Tfrm_InsertDoc.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "registry/Registry.h"
#include "report/Report.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Prepares the data a template reads and prints the document as a report or through a Word
// template. BuildPrinting creates the queries and registers them with the report under fixed
// names; it needs BuildLinks to have run, which creates ADOQuery_NA_OASNOV_DOC2. PrintDocument
// finds the type and the template path, opens the data sets with what the editors hold at that
// moment, then hands over to the report or to FillWordTemplate. DesignTemplate opens the same
// report object in the designer, with the same data set names and functions.
const QString ConstantKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");
const QString NoRegistryKeyText = QStringLiteral(
    "Не могу получить доступ к ветке в реестре Windows [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] ");
const QString NoPathText = QStringLiteral(
    "Путь к шаблону документа не найден, воспользуйтесь справочником типов документов, для того чтобы выбрать, либо "
    "создать шаблон для выбранного документа.");
// For a DIR_DOC that is filled but names no existing file; NoPathText covers an empty one.
const QString WrongPathText = QStringLiteral(
    "Путь к шаблону документа указан неверно. Проверьте существует ли шаблон на диске Вашего компьютера по указанному "
    "в справочнике [Типы документов] пути.");
const QString FunctionsCategory = QStringLiteral("Числа прописью");

// the fields a template may read of the own requisites, of the private-person
// requisites, of the web addresses, of the currency and of the two users
const QStringList RequisFields = {
    "ID_REQUIS", "FULL_NAME", "KR_NAME", "ADRES_FACT", "ADRES_YUR", "RS", "BANK_NAME", "KS", "INN_KPP", "BIK",
    "DIR_NAME", "DIR_STATUS", "REQUIS_PRIM", "GL_BUH", "DIR_NAME_1", "DIR_NAME_2", "DIR_NAME_3", "DIR_NAME_4",
    "TEL_REQUIS", "DIR_STATUS_1", "DIR_STATUS_2", "E_MAIL", "DEYSTV", "DEYSTV1", "USE_DEFAULT", "OGRN", "OKPO", "OKATO",
    "OKTMO", "OKOGU", "OKFS", "OKPF", "OKVED", "POCHT_ADR"};
const QStringList RequisFizFields = {
    "ID_LIST_REQUIS_FIZ", "FIO_REQUIS_FIZ", "ADDRES_PROPIS", "ADDRES_FACT", "ADDRES_POCHTA", "INN_REQUIS_FIZ",
    "RS_REQUIS_FIZ", "BANK_NAME_REQUIS_FIZ", "KS_REQUIS_FIZ", "BIK_BANK", "PASPORT_NUMBER", "PASPORT_VIDAN_DATA",
    "PASPORT_VIDAN_KEM", "DATE_HAPY", "KONT_TEL", "ID_COMPANY", "FIO_REQUIS_FIZ_1", "FIO_REQUIS_FIZ_2",
    "FIO_REQUIS_FIZ_3", "FIO_REQUIS_FIZ_4", "IMENUEM_FIZ", "PRIM_REQUIS_FIZ", "EMAIL_FIZ", "FAX_FIZ", "MESTO_R_FIZ",
    "DEYSTV_FIZ", "DEYSTV_FIZ1", "INN_BANKA_FIZ", "ADRES_BANK_FIZ", "GOROD_BANKA_FIZ", "Seria_pasp_FIZ", "N_PASP_FIZ",
    "KOD_PODRAZDELEN_FIZ", "GRAJDAN_FIZ", "KONTAKT_LISO_FIZ", "USE_DEFAULT", "KPP", "OGRN", "OKPO", "OKATO", "OKTMO",
    "OKOGU", "OKFS", "OKPF", "OKVED", "POCHT_ADR"};
const QStringList WebFields = {"ID_LIST_ADD_URL_ADDRESS_COMPANY", "ADD_URL_ADDRESS_COMPANY", "ID_COMPANY",
                               "PRIM_URL_ADDRESS_COMPANY"};
const QStringList CurrencyFields = {"ID_VALUTA", "CODE"};
// Names the same thirteen columns that ADOQuery_select_user selects, differing only in letter
// case; a column added to one has to be added to the other before a template can use it.
const QStringList UserFields = {"ID_MANAGER", "MANAGER_NAME", "DATA_INPUT", "DATA_HAPY", "TELEPHON_HOME",
                                "TELEPHON_JOB", "ADRES_HOME", "TIP", "e_maiL", "id_group", "DISCRIPT_GROUP1",
                                "DISCRIPT_GROUP2", "DISCRIPT_TIP_USERS"};
const QStringList ManagerFields = {"ID_MANAGER", "MANAGER_NAME", "DATA_INPUT", "DATA_HAPY", "TELEPHON_HOME",
                                   "TELEPHON_JOB", "ADRES_HOME", "TIP", "e_mail", "id_group", "SIP_LOGIN"};
// what the users' rows hold but no template may read
const QStringList UserHidden = {"PASWORD", "LOGIN"};
// Longer than UserHidden because ADOQuery_MANAGERS is not built here with a narrow column list, as
// ADOQuery_select_user is. A column of the users' rows that templates must not read belongs in
// this list.
const QStringList ManagerHidden = {"PASWORD", "LOGIN", "ONLINE", "REGONLINE", "EXCEL_SAVE_LIST_COMPANY",
                                   "EXCEL_SAVE_REPORT", "SAVE_REPORT_COMPANY", "VER", "ID_GROUP_COMPANY",
                                   "ID_LIST_SIP_CHANEL", "SIP_PASW", "SIP_USER"};

// The order is tied to both value lists in SetHeaderRow, which are matched by index: NUMBER_DOC is
// at index 4, and so are Edit_numb and its placeholder. A new column has to go into the same
// position in all three.
const QString HeaderColumns[] = {QStringLiteral("SUMMA_DOC"),  QStringLiteral("VALUTA_DOC"),
                                 QStringLiteral("DATA_DOC"),   QStringLiteral("KONTAKT_DOC"),
                                 QStringLiteral("NUMBER_DOC"), QStringLiteral("SUMMA_PROPIS"),
                                 QStringLiteral("NA_OSNOV"),   QStringLiteral("NA_OSNOV_CLIENT"),
                                 QStringLiteral("PRIM_TXT")};

// Fixes the type before any value is bound. A combo with no selection gives an invalid QVariant,
// which by itself would not tell the database that the parameter is an integer.
void intParam(ado::Query* q, const char* name) { q->paramByName(QLatin1String(name)).setDataType(QMetaType::Int); }

// The parameters are bound between the close and the open, so the rows read belong to the new
// values and not to the previous print. A parameter left out of the list keeps its old value, and
// errors go to the caller.
void reopen(ado::Query* q, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    q->close();
    for (const auto& [name, value] : params)
        q->paramByName(QLatin1String(name)).setValue(value);
    q->open();
}

// the editor's text as a key (0 when it holds no number)
int intOf(const QVariant& v)
{
    // The whole trimmed text must be an integer: " 12 " gives 12, while "12.5", "abc" and a number
    // beyond the range of int give 0.
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Creates the queries and declares the types of their keys, but opens none itself; most are opened
// by OpenPrintDataSets. The registrations at the end need every query to exist, including those
// made outside this method, so the creation has to come first.
void Tfrm_InsertDoc::BuildPrinting()
{
    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
    // Gives the functions named in RegisterReportFunctions their bodies. The report is created
    // with the card as its parent, so the captured pointer stays valid for as long as the report
    // can call it.
    frxReport1->OnUserFunction = [this](const QString& Name, const QVariantList& Args) {
        return frxReport1UserFunction(Name, Args);
    };

    ADOQuery_requis_yur = NewCardQuery(this, "ADOQuery_requis_yur",
                                       QStringLiteral("SELECT * FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = :ID_REQUIS"));
    intParam(ADOQuery_requis_yur, "ID_REQUIS");
    ADOQuery_requis_fiz = NewCardQuery(this, "ADOQuery_requis_fiz", QStringLiteral(
        "SELECT * FROM LIST_REQUIS_FIZ WHERE ID_LIST_REQUIS_FIZ = :ID_LIST_REQUIS_FIZ"));
    intParam(ADOQuery_requis_fiz, "ID_LIST_REQUIS_FIZ");
    // Starts without SQL. SetHeaderRow writes both the statement and its parameters, so it has to
    // run before the data set is first opened.
    ADOQuery_select_data_suma_valuta = NewCardQuery(this, "ADOQuery_select_data_suma_valuta", QString());
    SetHeaderRow(true);
    // the logged-in user: only what templates may read is selected
    ADOQuery_select_user = NewCardQuery(this, "ADOQuery_select_user", QStringLiteral(
        "SELECT MANAGERS.ID_MANAGER, MANAGERS.MANAGER_NAME, MANAGERS.DATA_INPUT, MANAGERS.DATA_HAPY,\n"
        " MANAGERS.TELEPHON_HOME, MANAGERS.TELEPHON_JOB, MANAGERS.ADRES_HOME, MANAGERS.TIP, MANAGERS.E_MAIL,\n"
        " MANAGERS.ID_GROUP, GROUPS.DISCRIPT_GROUP1, GROUPS.DISCRIPT_GROUP2, TIP_USERS.DISCRIPT_TIP_USERS\n"
        "FROM MANAGERS\n"
        " LEFT JOIN GROUPS ON GROUPS.ID_GROUP = MANAGERS.ID_GROUP\n"
        " LEFT JOIN TIP_USERS ON TIP_USERS.ID_TIP = GROUPS.ID_TIP\n"
        "WHERE MANAGERS.ID_MANAGER = :ID_MANAGER"));
    intParam(ADOQuery_select_user, "ID_MANAGER");
    // Bound once here, as it does not depend on the editors; keys that do are bound again at each
    // print.
    ADOQuery_select_user->paramByName(QStringLiteral("ID_MANAGER")).setValue(m_userId);
    ADOQuery_PRODUCT_PROJECT = NewCardQuery(this, "ADOQuery_PRODUCT_PROJECT", QStringLiteral(
        "SELECT * FROM LIST_TOVAR_PROJECT WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
    intParam(ADOQuery_PRODUCT_PROJECT, "ID_LIST_PROJECT_COMPANY");
    ADOQuery_WEBS = NewCardQuery(this, "ADOQuery_WEBS", QStringLiteral(
        "SELECT ID_LIST_ADD_URL_ADDRESS_COMPANY, ADD_URL_ADDRESS_COMPANY, ID_COMPANY, PRIM_URL_ADDRESS_COMPANY\n"
        "FROM LIST_ADD_URL_ADDRESS_COMPANY WHERE ID_COMPANY = :ID_COMPANY ORDER BY ID_LIST_ADD_URL_ADDRESS_COMPANY"));
    intParam(ADOQuery_WEBS, "ID_COMPANY");
    // The left join keeps an address whose type is not set or not found; TIP_ADDRESS is then null.
    ADOQuery_ADDRESSES = NewCardQuery(this, "ADOQuery_ADDRESSES", QStringLiteral(
        "SELECT a.*, t.TIP_ADDRESS FROM LIST_ADD_ADDRESS_COMPANY a\n"
        " LEFT JOIN LIST_SPR_TIP_ADDRESS t ON t.ID_TIP_ADDRESS = a.ID_TIP_ADDRESS\n"
        "WHERE a.ID_COMPANY = :ID_COMPANY ORDER BY a.ID_LIST_ADD_ADDRESS_COMPANY"));
    intParam(ADOQuery_ADDRESSES, "ID_COMPANY");
    // The left joins keep a person who has no phone or e-mail, and repeat one who has several: two
    // phones and three e-mails give six rows, one for each combination. The coalesce lets a null
    // TRASH count as not deleted.
    qALL_CONTACT_MEN = NewCardQuery(this, "qALL_CONTACT_MEN", QStringLiteral(
        "SELECT c.*, s.STATUS_CONTACT_MAN, tel.TELEPHONE, tel.FAX, tel.ADD_TEL_NUMBER, sk.SKYPE_NAME, em.EMAIL,\n"
        " icq.ICQ_NUMBER, com.COMMUNICATION, com.PRIM AS COMMUNICATION_PRIM\n"
        "FROM LIST_CONTACT_MAN c\n"
        " LEFT JOIN LIST_STATUS_CONTACT_MAN s ON s.ID_LIST_STATUS_CONTACT_MAN = c.ID_LIST_STATUS_CONTACT_MAN\n"
        " LEFT JOIN LIST_TELEPHONES tel ON tel.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        " LEFT JOIN LIST_SKYPE_NUMBERS sk ON sk.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        " LEFT JOIN LIST_EMAIL_CLIENT em ON em.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        " LEFT JOIN LIST_ICQ_NUMBERS icq ON icq.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        " LEFT JOIN LIST_ADD_COMMUNICATION com ON com.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        "WHERE c.ID_COMPANY = :ID_COMPANY AND coalesce(c.TRASH, 0) = 0\n"
        "ORDER BY c.CONTACT_MAN_NAME, c.ID_CONTACT_MAN"));
    intParam(qALL_CONTACT_MEN, "ID_COMPANY");
    // The card holds the addressee as text, so the key has to be found by name within the
    // counterparty. The ordering makes the lowest key win among persons of the same name.
    ADOQuery_wvere_contact_man = NewCardQuery(this, "ADOQuery_wvere_contact_man", QStringLiteral(
        "SELECT ID_CONTACT_MAN FROM LIST_CONTACT_MAN WHERE id_company = :id_company AND contact_man_name = :contact_man_name\n"
        "ORDER BY ID_CONTACT_MAN"));
    intParam(ADOQuery_wvere_contact_man, "id_company");
    ADOQuery_CONTACT_MAN = NewCardQuery(this, "ADOQuery_CONTACT_MAN", QStringLiteral(
        "SELECT * FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN"));
    intParam(ADOQuery_CONTACT_MAN, "ID_CONTACT_MAN");
    ADOQuery_SELECT_KURS = NewCardQuery(this, "ADOQuery_SELECT_KURS", QStringLiteral(
        "SELECT r.EXCHANGEID AS ID_KURS, r.CURRENCYID AS ID_VALUTA, r.EXCHANGEDate, r.EXCHANGERate,\n"
        " c.CURRENCYNomSg AS NAME_VALUTA\n"
        "FROM LIST_EXCHANGE_RATES r JOIN LIST_CURRENCY c ON c.CURRENCYID = r.CURRENCYID\n"
        "WHERE r.CURRENCYID = :ID_VALUTA AND r.EXCHANGEDate = :DATA"));
    intParam(ADOQuery_SELECT_KURS, "ID_VALUTA");
    // The rate's date is tested for equality, so the value bound must have the time of day that
    // the stored dates have; OpenPrintDataSets passes midnight. A date without a rate gives no
    // row.
    ADOQuery_SELECT_KURS->paramByName(QStringLiteral("DATA")).setDataType(QMetaType::QDateTime);
    // The base is found by its full text, because the combo holds text that may also be typed by
    // hand; a text missing from the directory gives no row.
    ADOQuery_DIR_DOVER = NewCardQuery(this, "ADOQuery_DIR_DOVER", QStringLiteral(
        "SELECT * FROM LIST_SPR_OSNOV_DOC WHERE LIST_OSNOV = :LIST_OSNOV ORDER BY ID_LIST_SPR_OSNOV_DOC"));
    ADOQuery_DIR_DOVER_CLIENT = NewCardQuery(this, "ADOQuery_DIR_DOVER_CLIENT", QStringLiteral(
        "SELECT * FROM LIST_SPR_OSNOV_DOC_COMPANY WHERE ID_COMPANY = :ID_COMPANY AND LIST_OSNOV = :LIST_OSNOV\n"
        "ORDER BY ID_LIST_SPR_OSNOV_DOC_COMPANY"));
    intParam(ADOQuery_DIR_DOVER_CLIENT, "ID_COMPANY");
    // Reads the stored document with the names behind its keys. The joins are left joins, so a
    // document without a contact person, a currency or a sign still gives its row. MANAGERS is
    // joined three times, for ID_MANAGER, ID_MANAGER_EXE and ID_MANAGER_MARKER, which is why two
    // of them carry aliases.
    ADOQuery_SELECT_ALL_DOC_FIELDS = NewCardQuery(this, "ADOQuery_SELECT_ALL_DOC_FIELDS", QStringLiteral(
        "SELECT LIST_DOCUMENTS.*, COMPANY.COMPANY_NAME, GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY,\n"
        " LIST_CURRENCY.CURRENCYNomSg AS NAME_VALUTA, TIP_DOCUMENTS.TIP_DOCUMENT, LIST_CONTACT_MAN.CONTACT_MAN_NAME,\n"
        " MANAGERS.MANAGER_NAME, M2.MANAGER_NAME AS MANAGER_NAME_EXE, PRIZNAK_DOCUMENTS.COLOR_SCHLURER,\n"
        " PRIZNAK_DOCUMENTS.PRIZNAK_DOCUMENT, dbo.GET_TIP_DOC_NA_OSNOV(LIST_DOCUMENTS.ID_DOC_OSNOV) AS TIP_DOCUMENT_NA_OSNOV,\n"
        " dbo.GET_SUM_ITOG_PR_DOC(LIST_DOCUMENTS.ID_DOC) AS SUMM_PRIHOD,\n"
        " dbo.GET_SUM_VAL_ITOG_PR_DOC(LIST_DOCUMENTS.ID_DOC) AS SUMM_PRIHOD_VAL,\n"
        " dbo.GET_SALDO_DOC(LIST_DOCUMENTS.SUMMA, dbo.GET_SUM_ITOG_PR_DOC(LIST_DOCUMENTS.ID_DOC)) AS SALDO_RUR,\n"
        " dbo.GET_SALDO_DOC(LIST_DOCUMENTS.SUMMA, dbo.GET_SUM_VAL_ITOG_PR_DOC(LIST_DOCUMENTS.ID_DOC)) AS SALDO_VAL,\n"
        " (SELECT sp.NAME_PROJECT FROM LIST_PROJECT_COMPANY p\n"
        "    JOIN LIST_SPR_PROJECT sp ON sp.ID_LIST_SPR_PROJECT = p.ID_LIST_SPR_PROJECT\n"
        "   WHERE p.ID_LIST_PROJECT_COMPANY = LIST_DOCUMENTS.ID_LIST_PROJECT_COMPANY) AS NAME_PROJECT,\n"
        " LIST_SPR_REQUIS.KR_NAME, MANAGERS_MARKER.COLOR_SCHLURER_MARKER\n"
        "FROM LIST_DOCUMENTS\n"
        " LEFT JOIN COMPANY ON LIST_DOCUMENTS.ID_COMPANY = COMPANY.ID_COMPANY\n"
        " LEFT JOIN GROUPS_COMPANY ON COMPANY.id_group_company = GROUPS_COMPANY.id_group_company\n"
        " LEFT JOIN LIST_CURRENCY ON LIST_CURRENCY.CURRENCYID = LIST_DOCUMENTS.ID_VALUTA\n"
        " LEFT JOIN TIP_DOCUMENTS ON LIST_DOCUMENTS.ID_TIP_DOC = TIP_DOCUMENTS.ID_TIP_DOCUMENT\n"
        " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_DOCUMENTS.ID_CONTACT_MAN\n"
        " LEFT JOIN MANAGERS ON LIST_DOCUMENTS.ID_MANAGER = MANAGERS.ID_MANAGER\n"
        " LEFT JOIN MANAGERS M2 ON LIST_DOCUMENTS.ID_MANAGER_EXE = M2.ID_MANAGER\n"
        " LEFT JOIN PRIZNAK_DOCUMENTS ON LIST_DOCUMENTS.ID_PRIZNZK_DOC = PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT\n"
        " LEFT JOIN LIST_SPR_REQUIS ON LIST_SPR_REQUIS.ID_REQUIS = LIST_DOCUMENTS.ID_SPR_REQUIS\n"
        " LEFT JOIN MANAGERS MANAGERS_MARKER ON MANAGERS_MARKER.ID_MANAGER = LIST_DOCUMENTS.ID_MANAGER_MARKER\n"
        "WHERE LIST_DOCUMENTS.ID_DOC = :ID"));
    intParam(ADOQuery_SELECT_ALL_DOC_FIELDS, "ID");
    // LIST_UNITCODES is joined three times under its own aliases, for the goods' unit, the
    // weight's unit and the volume's unit; a unit that is not set leaves its name null.
    ADOQueryListTovar = NewCardQuery(this, "ADOQueryListTovar", QStringLiteral(
        "SELECT t.*, g.TOVAR_GROUP_NAME, c.CURRENCYNomSg AS CURRENCY_NAME, b.NAME AS BARCODE_TYPE_NAME,\n"
        " gt.NAME AS GOOD_TYPE_NAME, u.UNITDecl AS MEASURE_NAME, u.UNITCode AS code_ed_izm,\n"
        " uw.UNITDecl AS MEASURE_WEIGHT_NAME, uv.UNITDecl AS MEASURE_VOLUME_NAME\n"
        "FROM LIST_TOVAR t\n"
        " LEFT JOIN LIST_TOVAR_GROUPS g ON g.ID_LIST_TOVAR_GROUPS = t.ID_LIST_TOVAR_GROUPS\n"
        " LEFT JOIN LIST_CURRENCY c ON c.CURRENCYID = t.CURRENCYID\n"
        " LEFT JOIN LIST_SPR_BARCODE_TYPE b ON b.ID_BARCODE_TYPE = t.ID_BARCODE_TYPE\n"
        " LEFT JOIN LIST_SPR_GOOD_TYPE gt ON gt.ID_GOOD_TYPE = t.ID_GOOD_TYPE\n"
        " LEFT JOIN LIST_UNITCODES u ON u.UNITID = t.UNITID\n"
        " LEFT JOIN LIST_UNITCODES uw ON uw.UNITID = t.ID_MEASURE_WEIGHT\n"
        " LEFT JOIN LIST_UNITCODES uv ON uv.UNITID = t.ID_MEASURE_VOLUME\n"
        "WHERE t.ID_TOVAR = :ID_TOVAR"));
    intParam(ADOQueryListTovar, "ID_TOVAR");
    // The kit's key is renamed because t.* brings an ID_TOVAR of its own, that of the component.
    // For kit 10 with component 25 a row has ID_TOVAR_KIT 10, and both ID_TOVAR_CHILD and ID_TOVAR
    // are 25.
    ADOQueryComposition = NewCardQuery(this, "ADOQueryComposition", QStringLiteral(
        "SELECT c.ID_LIST_TOVAR_COMPOSITION, c.ID_TOVAR AS ID_TOVAR_KIT, c.ID_TOVAR_CHILD, c.QNT, t.*\n"
        "FROM LIST_TOVAR_COMPOSITION c JOIN LIST_TOVAR t ON t.ID_TOVAR = c.ID_TOVAR_CHILD\n"
        "WHERE c.ID_TOVAR = :ID_TOVAR ORDER BY c.ID_LIST_TOVAR_COMPOSITION"));
    intParam(ADOQueryComposition, "ID_TOVAR");
    // Takes no parameters and is not registered with the report below, so report templates do not
    // see it.
    ADOQuery_tegs_to_doc = NewCardQuery(this, "ADOQuery_tegs_to_doc", QStringLiteral(
        "SELECT * FROM LIST_TEG_MSWORD ORDER BY ID_LIST_TEG_MSWORD"));

    // the data sets by the names templates use
    report::Report* r = frxReport1;
    // The first argument of each call is what template files refer to. The query behind a name may
    // be replaced, but renaming it breaks the templates that use it.
    r->addDataSet(QStringLiteral("DBDataset_list_tovar"), ADOQuery_select_tovar_temp, QStringLiteral("Товары и услуги документа"));
    r->addDataSet(QStringLiteral("DBDataset_requis"), ADOQuery_requis, QStringLiteral("Реквизиты Вашей компании"))
        ->setFields(RequisFields);
    r->addDataSet(QStringLiteral("DBDataset_requis_client"), ADOQuery_requis_yur,
                  QStringLiteral("Реквизиты контрагента (юр. лицо)"));
    r->addDataSet(QStringLiteral("DBDataset_requis_client_fiz"), ADOQuery_requis_fiz,
                  QStringLiteral("Реквизиты контрагента (физ. лицо)"))
        ->setFields(RequisFizFields);
    r->addDataSet(QStringLiteral("DBDataset_summa_valuta_data_number_kontakt"), ADOQuery_select_data_suma_valuta,
                  QStringLiteral("Сумма, валюта, дата, номер и адресат документа"));
    r->addDataSet(QStringLiteral("DBDataset_COMPANY"), ADOQuery_SELECT_COMPANY, QStringLiteral("Контрагент"));
    r->addDataSet(QStringLiteral("DBDataset_NA_OASNOV_DOC"), ADOQuery_NA_OASNOV_DOC, QStringLiteral("Документ-основание"));
    r->addDataSet(QStringLiteral("DBDataset_NA_OASNOV_DOC2"), ADOQuery_NA_OASNOV_DOC2,
                  QStringLiteral("Основание документа-основания"));
    // The returned link is kept because two limits are set on it: the fields a template may read
    // and the fields that must stay hidden.
    report::DataLink* manager = r->addDataSet(QStringLiteral("DBDataset_MANAGER_OTVET"), ADOQuery_MANAGERS,
                                              QStringLiteral("Ответственный"));
    manager->setFields(ManagerFields);
    manager->setHiddenFields(ManagerHidden);
    report::DataLink* user = r->addDataSet(QStringLiteral("DBDataset_user"), ADOQuery_select_user,
                                           QStringLiteral("Пользователь, печатающий документ"));
    user->setFields(UserFields);
    user->setHiddenFields(UserHidden);
    r->addDataSet(QStringLiteral("DBDataset_PROCESS"), ADOQuery_select_project, QStringLiteral("Проект документа"));
    r->addDataSet(QStringLiteral("DBDataset_PROCESS_PROPERTIES"), ADOQuery_SELECT_PROPERTIES,
                  QStringLiteral("Параметры проекта"));
    r->addDataSet(QStringLiteral("DBDatasetProductProject"), ADOQuery_PRODUCT_PROJECT, QStringLiteral("Товары проекта"));
    r->addDataSet(QStringLiteral("DBDataset_ADOQuery_WEBS"), ADOQuery_WEBS, QStringLiteral("Сайты контрагента"))
        ->setFields(WebFields);
    r->addDataSet(QStringLiteral("DBDataset_ADDRESSES"), ADOQuery_ADDRESSES, QStringLiteral("Адреса контрагента"));
    r->addDataSet(QStringLiteral("DBDataset_ALL_CONTACT_MEN"), qALL_CONTACT_MEN,
                  QStringLiteral("Контактные лица контрагента"));
    r->addDataSet(QStringLiteral("DBDataset_CONTACT_MAN"), ADOQuery_CONTACT_MAN, QStringLiteral("Адресат документа"));
    r->addDataSet(QStringLiteral("DBDataset_SELECT_KURS"), ADOQuery_SELECT_KURS,
                  QStringLiteral("Курс валюты на дату документа"));
    r->addDataSet(QStringLiteral("DBDataset_VALUTA_CODE"), ADOQuery_where_valuta, QStringLiteral("Валюта документа"))
        ->setFields(CurrencyFields);
    r->addDataSet(QStringLiteral("DBDataset_LIST_DOVER"), ADOQuery_DIR_DOVER, QStringLiteral("Довереность Вашей компании"));
    r->addDataSet(QStringLiteral("DBDataset_LIST_DOVER_CLIENT"), ADOQuery_DIR_DOVER_CLIENT,
                  QStringLiteral("Довериность клиента"));
    r->addDataSet(QStringLiteral("DBDataset_ALL_DOC_FIELDS"), ADOQuery_SELECT_ALL_DOC_FIELDS,
                  QStringLiteral("Документ со всеми полями"));
    // ID_TOVAR is not bound in OpenPrintDataSets for this data set or for the composition after
    // it; the master link to the document's lines is what ties both to the line being printed.
    r->addDataSet(QStringLiteral("DatasetListTovarDirectory"), ADOQueryListTovar,
                  QStringLiteral("Товар строки в справочнике"))
        ->setMaster(ADOQuery_select_tovar_temp);
    r->addDataSet(QStringLiteral("DatasetTovarComposition"), ADOQueryComposition,
                  QStringLiteral("Состав товара строки"))
        ->setMaster(ADOQuery_select_tovar_temp);
}

// The header data set: the nine texts of the editors as they stand, each a parameter;
// before the first print a placeholder row that the designer shows.
void Tfrm_InsertDoc::SetHeaderRow(bool Placeholder)
{
    QStringList columns;
    // Parameter and column share a name, for example CAST(:SUMMA_DOC AS text) AS SUMMA_DOC. The
    // cast gives the parameter a type, which a select without a table could not supply.
    for (const QString& c : HeaderColumns)
        columns << QStringLiteral("CAST(:%1 AS text) AS %1").arg(c);
    // The data set stays closed when this method ends; the new values take effect when it is next
    // opened.
    ADOQuery_select_data_suma_valuta->close();
    ADOQuery_select_data_suma_valuta->setSql(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
    QStringList values;
    if (Placeholder) {
        values = {QStringLiteral("00,00"), QStringLiteral("Валюта"), QStringLiteral("01.01.01"),
                  QStringLiteral("Адресовано"), QStringLiteral("Номер"), QString(), QString(), QString(), QString()};
    } else {
        // Takes the texts from the editors and not from the stored document, so unsaved changes
        // are printed too. The sum goes in as typed, the date in the short format of the default
        // locale.
        values = {ui->Edit_summa->text(),
                  ui->cxLookupComboBoxCurrency->currentText(),
                  QLocale().toString(ui->dxDateEdit_date->date(), QLocale::ShortFormat),
                  ui->ComboBox_contact_man->currentText(),
                  ui->Edit_numb->text(),
                  ui->Edit_summa_propis->text(),
                  ui->ComboBox_osnovanie->currentText(),
                  ui->ComboBox_osnovanie_client->currentText(),
                  ui->dxMemo_prim->toPlainText()};
    }
    for (int i = 0; i < values.size(); ++i) {
        ado::Parameter& p = ADOQuery_select_data_suma_valuta->paramByName(HeaderColumns[i]);
        p.setDataType(QMetaType::QString);
        // A null string, such as the last four placeholders, is replaced by an empty one, so that
        // a column with nothing to show is still bound as text and not as a null.
        p.setValue(values[i].isNull() ? QStringLiteral("") : values[i]);
    }
}

// --- report functions ---

void Tfrm_InsertDoc::RegisterReportFunctions()
{
    // Printing and designing both call this on the same report object, so the flag keeps the
    // functions from being added a second time.
    if (ReportFunctionsRegistered)
        return;
    try {
        frxReport1->addFunction(QStringLiteral("function PROPIS(Nubber:sring):string"), FunctionsCategory,
                                QStringLiteral("Выводит число прописью"));
        frxReport1->addFunction(QStringLiteral("function PROPIS_PAGE(Nubber:sring):string"), FunctionsCategory,
                                QStringLiteral("Выводит номер страницы прописью"));
        frxReport1->addFunction(QStringLiteral("function PROPIS_SUMM(Nubber:sring,Currency:Integer):string"),
                                FunctionsCategory, QStringLiteral("Выводит сумму прописью с указанием валюты"));
    } catch (const std::exception&) {
        // not tried again on this card
    }
    ReportFunctionsRegistered = true;
}

namespace {

// a function argument as text: exact numbers without a trailing scale, texts as given
QString argText(const QVariant& v)
{
    // Tested first because QVariant turns a custom type into text only through a registered
    // converter; the number's own toString does not depend on one.
    if (v.metaType() == QMetaType::fromType<ado::Decimal>())
        return v.value<ado::Decimal>().toString();
    return v.toString();
}

// whether an argument differs from the number 0 (a text that is no number is not 0)
bool nonZero(const QVariant& v)
{
    // Null counts as zero. "0,00" is read as 0.00 and gives false, "12,50" gives true, and a text
    // that is no number, such as "abc", gives true as well, so it goes on to be worded.
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType() == QMetaType::fromType<ado::Decimal>())
        return !v.value<ado::Decimal>().isZero();
    // The point replaces a decimal comma before parsing, because sums may arrive in the form the
    // editors show.
    const std::optional<ado::Decimal> d = ado::Decimal::fromString(v.toString().trimmed().replace(u',', u'.'));
    return !d || !d->isZero();
}

} // namespace

// Answers the three registered functions by name. A zero or null amount gives an empty text
// instead of the word for zero, and so does PROPIS_SUMM without a currency: a missing second
// argument reads as an invalid value, which nonZero treats as zero. Unknown names also give an
// empty text.
QVariant Tfrm_InsertDoc::frxReport1UserFunction(const QString& Name, const QVariantList& Args)
{
    if (Args.isEmpty())
        return QString();
    if (Name == QLatin1String("PROPIS") && nonZero(Args.value(0)))
        return DataModule1->NumberTextToWords(argText(Args.value(0)));
    if (Name == QLatin1String("PROPIS_SUMM") && nonZero(Args.value(0)) && nonZero(Args.value(1)))
        return DataModule1->AmountInWords(argText(Args.value(0)), intOf(argText(Args.value(1))));
    // The number comes from the count of pages prepared so far, not from the argument. An argument
    // must still be passed, since an empty list has already returned above.
    if (Name == QLatin1String("PROPIS_PAGE"))
        return DataModule1->NumberTextToWords(QString::number(frxReport1->preparedPageCount()));
    return QString();
}

// --- the print command ---

// The template's path: KEY_DOC (trimmed) names a machine-wide value, else DIR_DOC; every
// refusal is said and sets Stop.
QString Tfrm_InsertDoc::TemplatePath(int TypeId, bool& Stop)
{
    // Refusal is the starting state, so an early return or an exception leaves Stop set; only the
    // two exits that have a path to give clear it.
    Stop = true;
    ado::Query type(DataModule1->ADOConnection1);
    type.setSql(QStringLiteral("SELECT KEY_DOC, DIR_DOC FROM TIP_DOCUMENTS WHERE ID_TIP_DOCUMENT = :ID_TIP_DOCUMENT"));
    type.paramByName(QStringLiteral("ID_TIP_DOCUMENT")).setValue(TypeId);
    type.open();
    // The row is read without a test for an empty result, because PrintDocument passes a key it
    // has just read from the same table.
    const QString key = type.fieldByName(QStringLiteral("KEY_DOC")).asString();
    const QString dir = type.fieldByName(QStringLiteral("DIR_DOC")).asString();
    if (!key.trimmed().isEmpty()) {
        reg::Registry r(reg::Root::LocalMachine);
        // Opened for reading only, as writing to the machine-wide branch normally takes
        // administrator rights that a user who prints may not have.
        if (!r.keyExists(ConstantKey) || !r.openKeyReadOnly(ConstantKey)) {
            DataModule1->ShowPlainMessage(NoRegistryKeyText);
            return {};
        }
        Stop = false;
        return r.readString(key);
    }
    if (dir.trimmed().isEmpty()) {
        DataModule1->ShowPlainMessage(NoPathText);
        return {};
    }
    // Also false for a folder, so a path that exists but is not a file is refused too.
    if (!QFileInfo(dir).isFile()) {
        DataModule1->ShowPlainMessage(WrongPathText);
        return {};
    }
    Stop = false;
    return dir;
}

// The data sets the print command opens, each closed first, in this order.
void Tfrm_InsertDoc::OpenPrintDataSets()
{
    // The counterparty and the keys below come from the card as it stands now, so the print
    // follows choices not yet saved. The stored document row at the end is the exception.
    const int company = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
    reopen(ADOQuery_requis, {{"ID_REQUIS", ui->DBLookupComboBox_requis->currentData()}});
    // With nothing chosen in the combo the key is invalid and the comparison finds no row, so the
    // template meets an empty data set and not the requisites of an earlier print.
    reopen(ADOQuery_requis_fiz, {{"ID_LIST_REQUIS_FIZ", ui->DBLookupComboBox_requis_client_fiz->currentData()}});
    reopen(ADOQuery_requis_yur, {{"ID_REQUIS", ui->DBLookupComboBox_requis_client->currentData()}});
    // An exception to closing first: a base document already open is kept. When it is opened here,
    // its AfterOpen hook fills the editor and opens ADOQuery_NA_OASNOV_DOC2 as well.
    if (!ADOQuery_NA_OASNOV_DOC->active())
        ADOQuery_NA_OASNOV_DOC->open();
    reopen(ADOQuery_DIR_DOVER, {{"LIST_OSNOV", ui->ComboBox_osnovanie->currentText()}});
    // Needs the counterparty besides the text, since two counterparties may have bases worded
    // alike.
    reopen(ADOQuery_DIR_DOVER_CLIENT, {{"ID_COMPANY", company}, {"LIST_OSNOV", ui->ComboBox_osnovanie_client->currentText()}});
    reopen(ADOQuery_WEBS, {{"ID_COMPANY", company}});
    // the currency's code as the editor shows it
    reopen(ADOQuery_where_valuta, {{"CURRENCYID", ui->cxLookupComboBoxCurrency->currentData()}});
    // the addressee by its name among the counterparty's contact persons
    reopen(ADOQuery_wvere_contact_man, {{"id_company", company}, {"contact_man_name", ui->ComboBox_contact_man->currentText()}});
    // A name typed by hand that matches no contact person gives key 0, and the addressee data set
    // is opened with that instead of keeping the last person printed.
    const int contact = ADOQuery_wvere_contact_man->isEmpty()
        ? 0 : ADOQuery_wvere_contact_man->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger();
    reopen(ADOQuery_CONTACT_MAN, {{"ID_CONTACT_MAN", contact}});
    // Serves only to find the key and is not registered with the report, so it is closed as soon
    // as the key is read.
    ADOQuery_wvere_contact_man->close();
    // Midnight is passed because the query tests for an equal date and time; any other time of day
    // would miss a rate stored for the bare date.
    reopen(ADOQuery_SELECT_KURS, {{"ID_VALUTA", ui->cxLookupComboBoxCurrency->currentData()},
                                  {"DATA", QDateTime(ui->dxDateEdit_date->date(), QTime(0, 0))}});
    reopen(ADOQuery_PRODUCT_PROJECT, {{"ID_LIST_PROJECT_COMPANY", ProjectId}});
    reopen(ADOQuery_ADDRESSES, {{"ID_COMPANY", company}});
    reopen(qALL_CONTACT_MEN, {{"ID_COMPANY", company}});
    // the stored document row: this card's own document, none while it is unsaved
    try {
        // Closed even when nothing is opened afterwards, otherwise a new document could print with
        // the row of an earlier one.
        ADOQuery_SELECT_ALL_DOC_FIELDS->close();
        if (!IsNew && m_documentId > 0)
            reopen(ADOQuery_SELECT_ALL_DOC_FIELDS, {{"ID", m_documentId}});
    } catch (const std::exception&) {
        // A failure here only warns, and printing goes on without these extra fields; an error in
        // one of the data sets above leaves the method and stops the print.
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при загрузке в шаблон дополнительных полей документа!"));
    }
}

// The first four steps may refuse with a message, and they leave the data sets and DocumentFormed
// as they were. The order matters: the path is settled before the data sets are opened, so a
// missing template costs no queries on them.
void Tfrm_InsertDoc::PrintDocument()
{
    // 1. the counterparty
    if (ChosenCompanyKey(ADOQuery_SELECT_COMPANY) <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    // 2, 3. the type by the name shown; the first row wins
    int typeId = 0;
    bool word = false;
    bool fast = false;
    {
        ado::Query type(DataModule1->ADOConnection1);
        type.setSql(QStringLiteral("SELECT ID_TIP_DOCUMENT, use_word, use_fast FROM TIP_DOCUMENTS\n"
                                   "WHERE TIP_DOCUMENT = :TIP_DOCUMENT ORDER BY ID_TIP_DOCUMENT"));
        type.paramByName(QStringLiteral("TIP_DOCUMENT")).setValue(TypeEditor->text());
        type.open();
        if (!type.isEmpty()) {
            typeId = type.fieldByName(QStringLiteral("ID_TIP_DOCUMENT")).asInteger();
            // Only the exact text "True" turns a flag on; "true", "1" or an empty value leaves it
            // off.
            word = type.fieldByName(QStringLiteral("use_word")).asString() == QLatin1String("True");
            fast = type.fieldByName(QStringLiteral("use_fast")).asString() == QLatin1String("True");
        }
    }
    // An unknown or empty type name finds no row, which leaves typeId at 0.
    if (typeId <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не выбран тип документа."));
        return;
    }
    // 4. the template's path
    bool stop = false;
    const QString path = TemplatePath(typeId, stop);
    if (stop)
        return;
    // 5, 6. the data sets, then the document counts as formed
    OpenPrintDataSets();
    // Set before any output, so it stays set when the template then fails to load or when the type
    // has neither flag.
    DocumentFormed = true;
    // The report takes precedence: a type with both flags on is not passed to the Word template.
    if (fast) {
        // 8. the report over the data sets
        try {
            // Replaces the placeholder row or the values of the last print, and must come before
            // showReport, which reads the header.
            SetHeaderRow(false);
            frxReport1->loadFromFile(path);
            RegisterReportFunctions();
            // Drops the pages of an earlier print, so the page count that PROPIS_PAGE puts into
            // words does not include them.
            frxReport1->clearPrepared();
            // a card set up without being shown previews over the window that printed
            frxReport1->showReport(isVisible() ? this : QApplication::activeWindow());
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Внимание, произошла ошибка при загрузке шаблона.\n")
                                          + ExceptionText(e));
        }
    } else if (word) {
        // 7. the .docx filled by its tags
        FillWordTemplate(path);
    }
    // 9. neither: nothing further
}

// --- template design ---

void Tfrm_InsertDoc::DesignTemplate(ado::DataSet& Types, QWidget* Parent)
{
    // Types must stand on the row of the type to design, as the fields are read from its current
    // record. As in TemplatePath, a filled KEY_DOC goes before DIR_DOC.
    const QString key = Types.fieldByName(QStringLiteral("KEY_DOC")).asString();
    QString path;
    if (key.isEmpty()) {
        path = Types.fieldByName(QStringLiteral("DIR_DOC")).asString();
    } else {
        reg::Registry r(reg::Root::LocalMachine);
        if (!r.keyExists(ConstantKey) || !r.openKeyReadOnly(ConstantKey))
            DataModule1->ShowPlainMessage(NoRegistryKeyText);
        else
            path = r.readString(key);
        r.closeKey();
    }
    // There is no try block here, unlike in PrintDocument: an error while loading or designing
    // goes to the caller.
    frxReport1->loadFromFile(path);
    // The designer may be the first use of the report on this card, so the functions are
    // registered here too; after a print the flag turns the call into a no-op.
    RegisterReportFunctions();
    // Without a parent widget the designer opens over the card itself.
    frxReport1->design(Parent ? Parent : this);
}
