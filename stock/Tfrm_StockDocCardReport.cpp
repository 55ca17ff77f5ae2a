// The print of a stock document: the template named by the document's type, the data
// sets under the names templates use, and the numbers and amounts in words.
#include "Tfrm_StockDocCardReport.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_StockDocCard.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include "report/Report.h"
#include "ui_Tfrm_StockDocCard.h"
#include "ui_Tfrm_StockDocCardReport.h"
#include <QFileInfo>
#include <QLineEdit>
#include <optional>

// Builds and prints a stock document from a template file. The constructor creates the report and
// has BuildDataSets register the queries under the names templates use, with the detail queries
// tied to a master. PrintStockDoc drives a print: LoadStockDocReportData takes the document and
// type keys from the card, LoadStockDocTemplate finds and loads the file, the remaining queries
// get their parameters, and the report is shown. While pages are built, the report calls back into
// frxReportStockDocUserFunction for text in words.
Tfrm_StockDocCardReport* frm_StockDocCardReport = nullptr;

namespace {

const QString ConstantKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");
const QString FunctionsCategory = QStringLiteral("Числа прописью");

// the columns of a user row that templates may read
const QStringList ManagerFields = {"ID_MANAGER", "MANAGER_NAME", "DATA_INPUT", "DATA_HAPY", "TELEPHON_HOME",
                                   "TELEPHON_JOB", "ADRES_HOME", "TIP", "e_mail", "id_group", "SIP_LOGIN"};
const QStringList UserFields = {"ID_MANAGER", "MANAGER_NAME", "DATA_INPUT", "DATA_HAPY", "TELEPHON_HOME",
                                "TELEPHON_JOB", "ADRES_HOME", "TIP", "e_maiL", "id_group", "DISCRIPT_GROUP1",
                                "DISCRIPT_GROUP2", "DISCRIPT_TIP_USERS"};

// Gives the same query as NewCardQuery; the separate name marks the ones BuildDataSets links to a
// master, whose parameters are not filled by hand in this class.
ado::Query* detailOf(QObject* owner, const char* name, const QString& sql)
{
    return NewCardQuery(owner, name, sql);
}

// a function argument as text: exact numbers without a trailing scale, texts as given
QString argText(const QVariant& v)
{
    // The exact number is unpacked by hand because QVariant::toString gives an empty text for a
    // class of the program's own unless a converter has been registered for it.
    if (v.metaType() == QMetaType::fromType<ado::Decimal>())
        return v.value<ado::Decimal>().toString();
    return v.toString();
}

// whether an argument differs from the number 0 (a text that is no number is not 0)
bool nonZero(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType() == QMetaType::fromType<ado::Decimal>())
        return !v.value<ado::Decimal>().isZero();
    // Accepts amounts formatted for reading: plain and no-break spaces are dropped and the comma
    // becomes a point, so "1 250,50" is tested as 1250.50 and "0,00" as 0.00, which is zero.
    const std::optional<ado::Decimal> d =
        ado::Decimal::fromString(v.toString().trimmed().remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.'));
    return !d || !d->isZero();
}

} // namespace

// The report has to exist before BuildDataSets runs, because that method registers the queries on
// it. With a card given, the window is the card's child and Qt deletes it together with the card.
Tfrm_StockDocCardReport::Tfrm_StockDocCardReport(Tfrm_StockDocCard* Card)
    : QDialog(Card), ui(std::make_unique<Ui::Tfrm_StockDocCardReport>())
{
    ui->setupUi(this);
    if (Card) {
        StockDocCard = Card;
    } else {
        // a card of the window's own: never shown, deleted with the window
        m_ownCard = new Tfrm_StockDocCard(nullptr);
        // The two-argument setParent is used because the one-argument form resets the window
        // flags; with its flags kept, the card stays a separate window instead of being embedded
        // in this dialog, and is still deleted as its child.
        m_ownCard->setParent(this, m_ownCard->windowFlags());
        StockDocCard = m_ownCard;
    }
    frxReportStockDoc = new report::Report(this);
    frxReportStockDoc->setObjectName(QStringLiteral("frxReportStockDoc"));
    frxReportStockDoc->OnUserFunction = [this](const QString& Name, const QVariantList& Args) {
        return frxReportStockDocUserFunction(Name, Args);
    };
    BuildDataSets();
}

// Defined here, where the generated ui header is included, because the unique_ptr needs the
// complete Ui class to delete it. The global pointer is cleared only when it refers to this
// window, so destroying another instance leaves it valid.
Tfrm_StockDocCardReport::~Tfrm_StockDocCardReport()
{
    if (frm_StockDocCardReport == this)
        frm_StockDocCardReport = nullptr;
}

QObject* Tfrm_StockDocCardReport::stockDocCard() const { return StockDocCard.data(); }

// Null or an object of another class leaves StockDocCard empty, and LoadStockDocReportData then
// refuses with a message. A card made by the constructor stays owned by this window after the
// switch.
void Tfrm_StockDocCardReport::setStockDocCard(QObject* Card) { StockDocCard = qobject_cast<Tfrm_StockDocCard*>(Card); }

// The first half creates the queries, the second registers them on the report and links the
// masters. The parameters of a linked query carry the names of its master's columns, as
// :ID_SPR_REQUIS does for the header, so renaming such a column means renaming the parameter too.
void Tfrm_StockDocCardReport::BuildDataSets()
{
    ADOQueryStockDocType = NewCardQuery(this, "ADOQueryStockDocType", QStringLiteral(
        "SELECT * FROM LIST_SPR_STOCK_DOC_TYPE WHERE ID_STOCK_DOC_TYPE = :ID_STOCK_DOC_TYPE"));
    ADOQueryStockDocType->paramByName(QStringLiteral("ID_STOCK_DOC_TYPE")).setDataType(QMetaType::Int);

    // The outer joins keep the header row when a reference is empty, so a document without a
    // target warehouse or base document still prints. LIST_SPR_STOCK is joined twice and MANAGERS
    // three times because the document points at them through different columns. NUMBER_DOC_FULL
    // turns type "A" and number "15" into "A 15", and is null when either part is null.
    ADOQueryStockDoc = NewCardQuery(this, "ADOQueryStockDoc", QStringLiteral(
        "SELECT doc.*, c.COMPANY_NAME, c.ID_CATEGORY, c.ID_VID_COMPANY, c.ID_LIST_STATUS_COMPANY,\n"
        " g.DISCRIPT_GROUP_COMPANY, s1.NAME AS STOCK_NAME, s2.NAME AS STOCK2_NAME, t.NAME AS DOC_TYPE_NAME,\n"
        " e.NAME AS ENTITY_NAME, e.STOCK1_FACTORY, e.STOCK2_FACTORY,\n"
        " st.NAME AS DOC_STATE_NAME, st.IS_FINAL, st.COLOR_SCHLURER,\n"
        " m.MANAGER_NAME, ma.MANAGER_NAME AS MANAGER_NAME_ADD, mm.COLOR_SCHLURER_MARKER,\n"
        " td.TIP_DOCUMENT, d.NUMBER_DOC AS DOCUMENT_NUM, d.DATA_DOC, d.SUMMA,\n"
        " td.TIP_DOCUMENT || ' ' || d.NUMBER_DOC AS NUMBER_DOC_FULL,\n"
        " dbo.GET_SUM_LIST_STOCK(doc.ID_LIST_STOCK_DOC) AS SUMM_FULL,\n"
        " dbo.GET_SUM_DISCAUT_LIST_STOCK(doc.ID_LIST_STOCK_DOC) AS SUMM_DISCOUNT,\n"
        " cur.CURRENCYNomSg AS CURRENCY_NAME\n"
        "FROM LIST_STOCK_DOC doc\n"
        " LEFT JOIN COMPANY c ON c.ID_COMPANY = doc.ID_COMPANY\n"
        " LEFT JOIN GROUPS_COMPANY g ON g.id_group_company = c.id_group_company\n"
        " LEFT JOIN LIST_SPR_STOCK s1 ON s1.ID_STOCK = doc.ID_STOCK\n"
        " LEFT JOIN LIST_SPR_STOCK s2 ON s2.ID_STOCK = doc.ID_STOCK_TARGET\n"
        " LEFT JOIN LIST_SPR_STOCK_DOC_TYPE t ON t.ID_STOCK_DOC_TYPE = doc.ID_STOCK_DOC_TYPE\n"
        " LEFT JOIN LIST_SPR_STOCK_DOC_ENTITY e ON e.ID_STOCK_DOC_ENTITY = t.ID_STOCK_DOC_ENTITY\n"
        " LEFT JOIN LIST_SPR_STOCK_DOC_STATE st ON st.ID_STOCK_DOC_STATE = doc.ID_STOCK_DOC_STATE\n"
        " LEFT JOIN MANAGERS m ON m.ID_MANAGER = doc.ID_MANAGER\n"
        " LEFT JOIN MANAGERS ma ON ma.ID_MANAGER = doc.ID_MANAGER_ADD\n"
        " LEFT JOIN MANAGERS mm ON mm.ID_MANAGER = doc.ID_MANAGER_MARKER\n"
        " LEFT JOIN LIST_DOCUMENTS d ON d.ID_DOC = doc.ID_DOC\n"
        " LEFT JOIN TIP_DOCUMENTS td ON td.ID_TIP_DOCUMENT = d.ID_TIP_DOC\n"
        " LEFT JOIN LIST_CURRENCY cur ON cur.CURRENCYID = doc.ID_CURRENCY\n"
        "WHERE doc.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"));
    ADOQueryStockDoc->paramByName(QStringLiteral("ID_LIST_STOCK_DOC")).setDataType(QMetaType::Int);

    ADOQueryListTovarDoc = detailOf(this, "ADOQueryListTovarDoc", QStringLiteral(
        "SELECT l.*, u.UNITSmbNat AS ED_IZM_TOVAR, u.UNITCode\n"
        "FROM LIST_STOCK_DOC_TOVAR l\n"
        " LEFT JOIN LIST_UNITCODES u ON u.UNITID = l.UNITID\n"
        "WHERE l.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC\n"
        "ORDER BY l.ID_LIST_STOCK_DOC_TOVAR"));
    // Follows the goods line, not the header: for each line it gives the directory row of that
    // line's ID_TOVAR. LIST_UNITCODES is joined three times, for the goods unit and for the weight
    // and volume measures.
    ADOQueryListTovarDirectory = detailOf(this, "ADOQueryListTovarDirectory", QStringLiteral(
        "SELECT t.*, g.TOVAR_GROUP_NAME, c.CURRENCYNomSg AS CURRENCY_NAME, b.NAME AS BARCODE_TYPE_NAME,\n"
        " gt.NAME AS GOOD_TYPE_NAME, u.UNITSmbNat AS MEASURE_NAME, uw.UNITSmbNat AS MEASURE_WEIGHT_NAME,\n"
        " uv.UNITSmbNat AS MEASURE_VOLUME_NAME\n"
        "FROM LIST_TOVAR t\n"
        " LEFT JOIN LIST_TOVAR_GROUPS g ON g.ID_LIST_TOVAR_GROUPS = t.ID_LIST_TOVAR_GROUPS\n"
        " LEFT JOIN LIST_CURRENCY c ON c.CURRENCYID = t.CURRENCYID\n"
        " LEFT JOIN LIST_SPR_BARCODE_TYPE b ON b.ID_BARCODE_TYPE = t.ID_BARCODE_TYPE\n"
        " LEFT JOIN LIST_SPR_GOOD_TYPE gt ON gt.ID_GOOD_TYPE = t.ID_GOOD_TYPE\n"
        " LEFT JOIN LIST_UNITCODES u ON u.UNITID = t.UNITID\n"
        " LEFT JOIN LIST_UNITCODES uw ON uw.UNITID = t.ID_MEASURE_WEIGHT\n"
        " LEFT JOIN LIST_UNITCODES uv ON uv.UNITID = t.ID_MEASURE_VOLUME\n"
        "WHERE t.ID_TOVAR = :ID_TOVAR"));
    // The inner join makes this set empty when the document has no base document, where an outer
    // join would give one row of nulls.
    ADOQueryNaOsnovDoc = detailOf(this, "ADOQueryNaOsnovDoc", QStringLiteral(
        "SELECT d.*, td.TIP_DOCUMENT, td.IS_ROUND4\n"
        "FROM LIST_STOCK_DOC s\n"
        " INNER JOIN LIST_DOCUMENTS d ON d.ID_DOC = s.ID_DOC\n"
        " LEFT JOIN TIP_DOCUMENTS td ON td.ID_TIP_DOCUMENT = d.ID_TIP_DOC\n"
        "WHERE s.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"));
    // The amount in words goes in as a parameter and comes back as the SUMMA_PROPIS column, so a
    // template reads it like the other fields. The cast gives the bare parameter a type in the
    // select list and cuts text longer than 1024 characters.
    ADOQueryDataSummaValuta = NewCardQuery(this, "ADOQueryDataSummaValuta", QStringLiteral(
        "SELECT dbo.GET_SUM_LIST_STOCK(doc.ID_LIST_STOCK_DOC) AS SUMMA_DOC, cur.CURRENCYNomSg AS CURRENCY_NAME,\n"
        " cur.CURRENCYCode AS CURRENCY_CODE, doc.DATE_DOC, cm.CONTACT_MAN_NAME, doc.NUM_DOC,\n"
        " CAST(:SUMMA_PROPIS AS varchar(1024)) AS SUMMA_PROPIS, doc.NA_OSNOV_COMPANY AS NA_OSNOV, doc.NA_OSNOV_CLIENT,\n"
        " doc.COMMENT\n"
        "FROM LIST_STOCK_DOC doc\n"
        " LEFT JOIN LIST_CURRENCY cur ON cur.CURRENCYID = doc.ID_CURRENCY\n"
        " LEFT JOIN LIST_CONTACT_MAN cm ON cm.ID_CONTACT_MAN = doc.ID_CONTACT_MAN\n"
        "WHERE doc.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"));
    ADOQueryDataSummaValuta->paramByName(QStringLiteral("SUMMA_PROPIS")).setDataType(QMetaType::QString);
    ADOQueryDataSummaValuta->paramByName(QStringLiteral("ID_LIST_STOCK_DOC")).setDataType(QMetaType::Int);
    ADOQueryCompany = detailOf(this, "ADOQueryCompany", QStringLiteral("SELECT * FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQueryAddresses = detailOf(this, "ADOQueryAddresses", QStringLiteral(
        "SELECT a.*, t.TIP_ADDRESS FROM LIST_ADD_ADDRESS_COMPANY a\n"
        " LEFT JOIN LIST_SPR_TIP_ADDRESS t ON t.ID_TIP_ADDRESS = a.ID_TIP_ADDRESS\n"
        "WHERE a.ID_COMPANY = :ID_COMPANY ORDER BY a.ID_LIST_ADD_ADDRESS_COMPANY"));
    // one row per combination of a person's phones, Skype names, e-mails, ICQ numbers
    // and other communications; persons in the recycle bin are left out
    ADOQueryAllContactMen = detailOf(this, "ADOQueryAllContactMen", QStringLiteral(
        "SELECT c.*, s.STATUS_CONTACT_MAN,\n"
        " tel.ID_TELPHONE, tel.TELEPHONE, tel.FAX, tel.ADD_TEL_NUMBER, tel.ISMAIN,\n"
        " sk.ID_LIST_SKYPE, sk.SKYPE_NAME, em.ID_EMAIL, em.EMAIL, icq.ID_LIST_ICQ, icq.ICQ_NUMBER,\n"
        " com.ID_ADD_COMMUNICATION, com.COMMUNICATION, com.PRIM\n"
        "FROM LIST_CONTACT_MAN c\n"
        " LEFT JOIN LIST_STATUS_CONTACT_MAN s ON s.ID_LIST_STATUS_CONTACT_MAN = c.ID_LIST_STATUS_CONTACT_MAN\n"
        " LEFT JOIN LIST_TELEPHONES tel ON tel.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        " LEFT JOIN LIST_SKYPE_NUMBERS sk ON sk.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        " LEFT JOIN LIST_EMAIL_CLIENT em ON em.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        " LEFT JOIN LIST_ICQ_NUMBERS icq ON icq.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        " LEFT JOIN LIST_ADD_COMMUNICATION com ON com.ID_CONTACT_MAN = c.ID_CONTACT_MAN\n"
        "WHERE c.ID_COMPANY = :ID_COMPANY AND coalesce(c.TRASH, 0) = 0\n"
        "ORDER BY c.CONTACT_MAN_NAME, c.ID_CONTACT_MAN, tel.ID_TELPHONE, sk.ID_LIST_SKYPE, em.ID_EMAIL, icq.ID_LIST_ICQ,\n"
        " com.ID_ADD_COMMUNICATION"));
    // Unlike the list of contact persons above, this one does not filter on TRASH, so the
    // document's person still prints after being moved to the recycle bin.
    ADOQueryContactMan = detailOf(this, "ADOQueryContactMan", QStringLiteral(
        "SELECT * FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN"));
    ADOQueryRequisiteYur = detailOf(this, "ADOQueryRequisiteYur", QStringLiteral(
        "SELECT * FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = :ID_REQUIS_COMPANY"));
    ADOQueryRequisiteFiz = detailOf(this, "ADOQueryRequisiteFiz", QStringLiteral(
        "SELECT * FROM LIST_REQUIS_FIZ WHERE ID_LIST_REQUIS_FIZ = :ID_LIST_REQUIS_FIZ"));
    ADOQueryRequisite = detailOf(this, "ADOQueryRequisite", QStringLiteral(
        "SELECT * FROM LIST_SPR_REQUIS WHERE ID_REQUIS = :ID_SPR_REQUIS"));
    // The basis is looked up by its whole text, not by a key. Wording that differs from the
    // directory finds nothing; if several rows share the text, ordering by key keeps their order
    // steady.
    ADOQueryDover = detailOf(this, "ADOQueryDover", QStringLiteral(
        "SELECT * FROM LIST_SPR_OSNOV_DOC WHERE LIST_OSNOV = CAST(:NA_OSNOV_COMPANY AS text) ORDER BY ID_LIST_SPR_OSNOV_DOC"));
    ADOQueryDoverClient = detailOf(this, "ADOQueryDoverClient", QStringLiteral(
        "SELECT * FROM LIST_SPR_OSNOV_DOC_COMPANY\n"
        "WHERE ID_COMPANY = :ID_COMPANY AND LIST_OSNOV = CAST(:NA_OSNOV_CLIENT AS text)\n"
        "ORDER BY ID_LIST_SPR_OSNOV_DOC_COMPANY"));
    // the users' rows: only what templates may read is selected
    ADOQueryManagerOtvet = detailOf(this, "ADOQueryManagerOtvet", QStringLiteral(
        "SELECT ID_MANAGER, MANAGER_NAME, DATA_INPUT, DATA_HAPY, TELEPHON_HOME, TELEPHON_JOB, ADRES_HOME, TIP,\n"
        " E_MAIL, ID_GROUP, SIP_LOGIN\n"
        "FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));
    ADOQueryUser = NewCardQuery(this, "ADOQueryUser", QStringLiteral(
        "SELECT MANAGERS.ID_MANAGER, MANAGERS.MANAGER_NAME, MANAGERS.DATA_INPUT, MANAGERS.DATA_HAPY,\n"
        " MANAGERS.TELEPHON_HOME, MANAGERS.TELEPHON_JOB, MANAGERS.ADRES_HOME, MANAGERS.TIP, MANAGERS.E_MAIL,\n"
        " MANAGERS.ID_GROUP, GROUPS.DISCRIPT_GROUP1, GROUPS.DISCRIPT_GROUP2, TIP_USERS.DISCRIPT_TIP_USERS\n"
        "FROM MANAGERS\n"
        " LEFT JOIN GROUPS ON GROUPS.ID_GROUP = MANAGERS.ID_GROUP\n"
        " LEFT JOIN TIP_USERS ON TIP_USERS.ID_TIP = MANAGERS.TIP\n"
        "WHERE MANAGERS.ID_MANAGER = :ID_MANAGER"));
    ADOQueryUser->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);

    report::Report* r = frxReportStockDoc;
    ado::DataSet* header = ADOQueryStockDoc;
    r->addDataSet(QStringLiteral("DataSet_StockDoc"), ADOQueryStockDoc, QStringLiteral("Складской документ"));
    r->addDataSet(QStringLiteral("DatasetListTovarDoc"), ADOQueryListTovarDoc, QStringLiteral("Товары документа"))
        ->setMaster(header);
    r->addDataSet(QStringLiteral("DatasetListTovarDirectory"), ADOQueryListTovarDirectory,
                  QStringLiteral("Товар строки в справочнике"))
        ->setMaster(ADOQueryListTovarDoc);
    r->addDataSet(QStringLiteral("Dataset_NA_OASNOV_DOC"), ADOQueryNaOsnovDoc, QStringLiteral("Документ-основание"))
        ->setMaster(header);
    // Left without a master because one of its parameters comes from an edit field of the card;
    // LoadStockDocReportData fills both.
    r->addDataSet(QStringLiteral("DataSetDataSummaValuta"), ADOQueryDataSummaValuta,
                  QStringLiteral("Сумма, валюта, дата и номер документа"));
    r->addDataSet(QStringLiteral("DataSetCompany"), ADOQueryCompany, QStringLiteral("Контрагент"))->setMaster(header);
    r->addDataSet(QStringLiteral("Dataset_ADDRESSES"), ADOQueryAddresses, QStringLiteral("Адреса контрагента"))
        ->setMaster(header);
    r->addDataSet(QStringLiteral("DataSet_AllContactMen"), ADOQueryAllContactMen,
                  QStringLiteral("Контактные лица контрагента"))
        ->setMaster(header);
    r->addDataSet(QStringLiteral("DatasetContactMan"), ADOQueryContactMan, QStringLiteral("Контактное лицо документа"))
        ->setMaster(header);
    r->addDataSet(QStringLiteral("DataSetRequisiteYur"), ADOQueryRequisiteYur,
                  QStringLiteral("Реквизиты контрагента (юр. лицо)"))
        ->setMaster(header);
    r->addDataSet(QStringLiteral("DataSetRequisiteFiz"), ADOQueryRequisiteFiz,
                  QStringLiteral("Реквизиты контрагента (физ. лицо)"))
        ->setMaster(header);
    r->addDataSet(QStringLiteral("DataSetRequisite"), ADOQueryRequisite, QStringLiteral("Реквизиты Вашей компании"))
        ->setMaster(header);
    r->addDataSet(QStringLiteral("DataSetDover"), ADOQueryDover, QStringLiteral("Довереность Вашей компании"))
        ->setMaster(header);
    r->addDataSet(QStringLiteral("DataSetDoverClient"), ADOQueryDoverClient, QStringLiteral("Довереность контрагента"))
        ->setMaster(header);
    report::DataLink* manager =
        r->addDataSet(QStringLiteral("Dataset_MANAGER_OTVET"), ADOQueryManagerOtvet, QStringLiteral("Ответственный"));
    manager->setMaster(header);
    manager->setFields(ManagerFields);
    r->addDataSet(QStringLiteral("Dataset_user"), ADOQueryUser, QStringLiteral("Пользователь, печатающий документ"))
        ->setFields(UserFields);
}

// --- printing ---

void Tfrm_StockDocCardReport::PrintStockDoc()
{
    // Each way of getting false has already shown its own message, so nothing more is said here.
    if (!LoadStockDocReportData())
        return;
    try {
        // Earlier prepared pages are dropped first; PROPIS_PAGE works from the count of prepared
        // pages, so leftovers would be counted in.
        frxReportStockDoc->clearPrepared();
        frxReportStockDoc->showReport(StockDocCard && StockDocCard->isVisible() ? StockDocCard.data() : nullptr);
    } catch (const std::exception& e) {
        // the engine's text names the template, the line and the expression
        DataModule1->ShowPlainMessage(QStringLiteral("Внимание, произошла ошибка при загрузке шаблона.\n")
                                      + ExceptionText(e));
    }
}

// Works in a fixed order: type row, template, then data, so a missing or broken template ends the
// run before the document queries are opened. The header is read again from the database by its
// key, so edits not yet stored do not print; the amount in words is the exception, taken from the
// edit field as it stands.
bool Tfrm_StockDocCardReport::LoadStockDocReportData()
{
    if (!StockDocCard) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не определена переменная формы складского документа."));
        return false;
    }
    try {
        QVariant docId;
        QVariant typeId;
        ado::Query* doc = StockDocCard->ADOQueryStockDoc;
        // Without a current row both keys stay empty; comparing the type key with null matches no
        // row, so LoadStockDocTemplate ends with its message about no type chosen.
        if (doc && doc->active() && !doc->isEmpty()) {
            docId = doc->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC")).value();
            typeId = doc->fieldByName(QStringLiteral("ID_STOCK_DOC_TYPE")).value();
        }
        ADOQueryStockDocType->close();
        ADOQueryStockDocType->paramByName(QStringLiteral("ID_STOCK_DOC_TYPE")).setValue(typeId);
        ADOQueryStockDocType->open();
        if (!LoadStockDocTemplate(ADOQueryStockDocType))
            return false;
        ADOQueryStockDoc->close();
        ADOQueryStockDoc->paramByName(QStringLiteral("ID_LIST_STOCK_DOC")).setValue(docId);
        ADOQueryStockDoc->open();
        ADOQueryUser->close();
        ADOQueryUser->paramByName(QStringLiteral("ID_MANAGER"))
            .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
        ADOQueryUser->open();
        ADOQueryDataSummaValuta->close();
        ADOQueryDataSummaValuta->paramByName(QStringLiteral("ID_LIST_STOCK_DOC")).setValue(docId);
        ADOQueryDataSummaValuta->paramByName(QStringLiteral("SUMMA_PROPIS"))
            .setValue(StockDocCard->ui->Edit_summa_propis->text());
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Внимание, произошла ошибка при загрузке данных: ") + ExceptionText(e));
        return false;
    }
}

// Reads the current row only, so it serves the one-row query of a print as well as a whole
// directory of types. A filled KEY_REPORT names a registry value holding the path; otherwise
// DIR_REPORT is the path itself. With both filled, say "K" and "C:\a", the file is the one that
// value K names.
bool Tfrm_StockDocCardReport::LoadStockDocTemplate(QObject* TypesDataSet)
{
    auto* types = qobject_cast<ado::DataSet*>(TypesDataSet);
    if (!types || !types->active() || types->isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не выбран тип документа."));
        return false;
    }
    const QString key = types->fieldByName(QStringLiteral("KEY_REPORT")).asString().trimmed();
    QString path = types->fieldByName(QStringLiteral("DIR_REPORT")).asString().trimmed();
    if (key.isEmpty() && path.isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Путь к шаблону документа не найден, воспользуйтесь справочником типов складских документов для того, "
            "чтобы выбрать или создать шаблон для текущего документа."));
        return false;
    }
    if (!key.isEmpty()) {
        // the machine-wide value wins; the type's own path is then not looked at
        reg::Registry machine(reg::Root::LocalMachine);
        // Read-only access is enough and matters: an ordinary Windows user may normally read this
        // root but not write to it.
        if (!machine.keyExists(ConstantKey) || !machine.openKeyReadOnly(ConstantKey)) {
            DataModule1->ShowPlainMessage(QStringLiteral(
                "Не могу получить доступ к ветке в настройках [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
            return false;
        }
        // Replaces DIR_REPORT even when the value read is empty; the check below then rejects the
        // empty path without falling back.
        path = machine.readString(key);
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "Путь к шаблону документа указан неверно. Проверьте существует ли шаблон на диске Вашего компьютера по "
            "указанному в справочнике [Типы складских документов] пути."));
        return false;
    }
    try {
        // The old template is cleared only after the path has passed the checks, so a wrong path
        // leaves the report as it was; an error while loading does not. The functions are
        // registered again after each load.
        frxReportStockDoc->clear();
        frxReportStockDoc->loadFromFile(path);
        RegisterAmountInWordsFunctions();
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Внимание, произошла ошибка при загрузке шаблона: ") + ExceptionText(e));
        return false;
    }
}

// The names in the declarations have to match those compared in frxReportStockDocUserFunction; a
// function declared here but not handled there gives an empty text.
void Tfrm_StockDocCardReport::RegisterAmountInWordsFunctions()
{
    const std::pair<const char*, const char*> functions[] = {
        {"function PROPIS(Nubber:sring):string", "Выводит число прописью"},
        {"function PROPIS_PAGE(Nubber:sring):string", "Выводит номер страницы прописью"},
        {"function PROPIS_SUMM(Nubber:sring,Currency:Integer):string", "Выводит сумму прописью с указанием валюты"},
    };
    for (const auto& [declaration, description] : functions) {
        try {
            frxReportStockDoc->addFunction(QString::fromUtf8(declaration), FunctionsCategory, QString::fromUtf8(description));
        } catch (const std::exception&) {
            // a function the engine refuses is simply not offered
        }
    }
}

// Args.value returns an invalid QVariant for an index past the end, so a missing argument behaves
// like zero instead of failing. Zero falls through to the empty text at the end, as does an
// unknown name: PROPIS of "0,00" prints nothing, while "12" is handed on to be put into words.
QVariant Tfrm_StockDocCardReport::frxReportStockDocUserFunction(const QString& Name, const QVariantList& Args)
{
    if (Name.compare(QLatin1String("PROPIS"), Qt::CaseInsensitive) == 0 && nonZero(Args.value(0)))
        return DataModule1->NumberTextToWords(argText(Args.value(0)));
    // Both the amount and the currency must be nonzero. The currency may come as a number or as
    // text: " 2 " is trimmed and becomes 2.
    if (Name.compare(QLatin1String("PROPIS_SUMM"), Qt::CaseInsensitive) == 0 && nonZero(Args.value(0))
        && nonZero(Args.value(1)))
        return DataModule1->AmountInWords(argText(Args.value(0)), argText(Args.value(1)).trimmed().toInt());
    // The argument is not used; the number is the count of prepared pages at the moment of the
    // call, so with three pages prepared "3" is put into words.
    if (Name.compare(QLatin1String("PROPIS_PAGE"), Qt::CaseInsensitive) == 0)
        return DataModule1->NumberTextToWords(QString::number(frxReportStockDoc->preparedPageCount()));
    return QString();
}
