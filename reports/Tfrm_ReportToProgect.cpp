// "Отчет по проекту": the detail queries of a project's print-out, the goods line
// amounts, and the links the openers make taken over by the template's names.
#include "Tfrm_ReportToProgect.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "report/DataLink.h"
#include "report/Report.h"
#include "ui_Tfrm_ReportToProgect.h"
#include <QShowEvent>

Tfrm_ReportToProgect* frm_ReportToProgect = nullptr;

namespace {

// Has to begin with the bare column name, because the steps and messages queries put "s." and "n."
// directly in front of it.
const QString ProjectWhere = QStringLiteral("ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY");

// Key serves as both column and parameter name: "ID_DEAL" gives "WHERE ID_DEAL = :ID_DEAL". It is
// pasted into the SQL as text, so it must be a column name fixed in the code. A null TRASH counts
// as not deleted, and the id in the sort order keeps files of the same date in a steady sequence.
QString AttachmentsSql(const QString& Key)
{
    // the file's content stays on the server: the print-out names the file only
    return QStringLiteral(
               "SELECT ID_LIST_ATACH_DOC, DATA_ATACH_DOC, DATA_RESAVE_DOC, DIR_DOC, ID_PRIZNAK_DOCUMENT, ID_COMPANY,\n"
               " FILE_NAME_ATACH, ID_LIST_PROJECT_COMPANY, ID_DEAL\n"
               "FROM LIST_ATACH_DOCUMENTS\n"
               "WHERE %1 = :%1 AND coalesce(TRASH, 0) = 0\n"
               "ORDER BY DATA_ATACH_DOC, ID_LIST_ATACH_DOC")
        .arg(Key);
}

QString DocumentsSql(const QString& Key)
{
    // The inner join leaves out a document without a matching company, while the left joins keep
    // documents whose other references are empty. MANAGERS is joined twice, for the manager and,
    // as M2, for ID_MANAGER_EXE. The key is qualified with the table name so that a column of the
    // same name in a joined table cannot make it ambiguous.
    return QStringLiteral(
               "SELECT LIST_DOCUMENTS.*, COMPANY.COMPANY_NAME, GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY,\n"
               " LIST_CURRENCY.CURRENCYNomSg AS NAME_VALUTA, TIP_DOCUMENTS.TIP_DOCUMENT, LIST_CONTACT_MAN.CONTACT_MAN_NAME,\n"
               " MANAGERS.MANAGER_NAME, M2.MANAGER_NAME AS MANAGER_NAME_EXE,\n"
               " PRIZNAK_DOCUMENTS.PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENTS.COLOR_SCHLURER,\n"
               " dbo.GET_TIP_DOC_NA_OSNOV(LIST_DOCUMENTS.ID_DOC_OSNOV) AS TIP_DOCUMENT_NA_OSNOV,\n"
               " dbo.GET_SUM_ITOG_PR_DOC(LIST_DOCUMENTS.ID_DOC) AS SUMM_PRIHOD,\n"
               " dbo.GET_SUM_VAL_ITOG_PR_DOC(LIST_DOCUMENTS.ID_DOC) AS SUMM_PRIHOD_VAL\n"
               "FROM LIST_DOCUMENTS\n"
               " INNER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_DOCUMENTS.ID_COMPANY\n"
               " LEFT JOIN GROUPS_COMPANY ON GROUPS_COMPANY.id_group_company = COMPANY.id_group_company\n"
               " LEFT JOIN LIST_CURRENCY ON LIST_CURRENCY.CURRENCYID = LIST_DOCUMENTS.ID_VALUTA\n"
               " LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC\n"
               " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_DOCUMENTS.ID_CONTACT_MAN\n"
               " LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_DOCUMENTS.ID_MANAGER\n"
               " LEFT JOIN MANAGERS M2 ON M2.ID_MANAGER = LIST_DOCUMENTS.ID_MANAGER_EXE\n"
               " LEFT JOIN PRIZNAK_DOCUMENTS ON PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT = LIST_DOCUMENTS.ID_PRIZNZK_DOC\n"
               "WHERE LIST_DOCUMENTS.%1 = :%1 AND coalesce(LIST_DOCUMENTS.TRASH, 0) = 0\n"
               "ORDER BY LIST_DOCUMENTS.DATA_DOC, LIST_DOCUMENTS.ID_DOC")
        .arg(Key);
}

// Tells "no number" apart from zero, so the amounts below can stay empty when an operand is
// missing.
std::optional<ado::Decimal> DecimalOf(const QVariant& v)
{
    if (v.isNull() || !v.isValid() || !ado::Decimal::canConvert(v))
        return std::nullopt;
    return ado::Decimal::fromVariant(v);
}

} // namespace

// Pairs two names for one detail. The first is the object name of the query here and also the name
// under which an opener registers its own link; the second is the name the template uses. The
// order matters, since the constructor matches the pairs with its list of descriptions by
// position.
const QList<QPair<const char*, const char*>>& Tfrm_ReportToProgect::DetailNames()
{
    static const QList<QPair<const char*, const char*>> names{
        {"ADOQuery_SELECT_PROPERTIES", "frxDBDataset_PROPRETIES"},
        {"ADOQuery_SELECT_STEPS_PROGECT", "frxDBDataset_STEPS"},
        {"ADOQuery_SLECT_PRIM_PROGECT", "frxDBDataset_PRM"},
        {"ADOQuery_SELECT_MESSAGE_PROGECT", "frxDBDataset_MESSAGE"},
        {"ADOQuery_SELECT_ATCH_DOC_PROGECT", "frxDBDataset_ATTACH_DOC"},
        {"ADOQuery_LIST_TOVAR", "frxDBDataset_LIST_TOVAR"},
        {"ADOQuery_LIST_DOCUMENTS", "frxDBDataset_LIST_DOCUMENTS"},
    };
    return names;
}

Tfrm_ReportToProgect::Tfrm_ReportToProgect(QWidget* Owner)
    : TReportViewer(Owner), ui(std::make_unique<Ui::Tfrm_ReportToProgect>())
{
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    SetUpViewer(ui->frxPreview1, ui->ToolButtonPrint, ui->ToolButtonDesign, ui->ToolButtonSave,
                {report::ExportFormat::Xlsx, report::ExportFormat::Rtf, report::ExportFormat::Pdf,
                 report::ExportFormat::Jpeg});

    // The name passed along with each query is looked up again by findChild() below, so it has to
    // agree with DetailNames().
    ADOQuery_SELECT_PROPERTIES = NewCardQuery(this, "ADOQuery_SELECT_PROPERTIES", QStringLiteral(
        "SELECT ID_LIST_PROPERTIES_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, ID_LIST_PROPERTIES_PROGECT,\n"
        " VALUES_PROPERTIES_PROGECT, MANAGER_NAME_CHANCH_VALUE, MANAGER_NAME_CREATOR, PROPERTIES_PROGECT\n"
        "FROM LIST_PROPERTIES_PROGECT_COMPANY\n"
        "WHERE ") + ProjectWhere + QStringLiteral("\nORDER BY ID_LIST_PROPERTIES_PROGECT_COMPANY"));
    ADOQuery_SELECT_STEPS_PROGECT = NewCardQuery(this, "ADOQuery_SELECT_STEPS_PROGECT", QStringLiteral(
        "SELECT s.ID_LIST_STEP_PROGECT_COMPANY, s.ID_LIST_PROJECT_COMPANY, s.STEPS_PROGECT, s.DATE_START_STEP,\n"
        " s.DATE_END_STEP, s.ID_MANAGER, s.ID_LIST_PRIZNAK_STEP_PROGECT, s.MANAGER_NAME_CHANCH_VALUE,\n"
        " s.MANAGER_NAME_CREATOR, s.N_PP, s.PROCENT, MANAGERS.MANAGER_NAME, p.PRIZNAK_STEP_PROGECT\n"
        "FROM LIST_STEPS_PROGECT_COMPANY s\n"
        " LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = s.ID_MANAGER\n"
        " LEFT JOIN LIST_PRIZNAK_STEP_PROGECT p ON p.ID_LIST_PRIZNAK_STEP_PROGECT = s.ID_LIST_PRIZNAK_STEP_PROGECT\n"
        "WHERE s.") + ProjectWhere + QStringLiteral("\nORDER BY s.N_PP, s.ID_LIST_STEP_PROGECT_COMPANY"));
    ADOQuery_SLECT_PRIM_PROGECT = NewCardQuery(this, "ADOQuery_SLECT_PRIM_PROGECT", QStringLiteral(
        "SELECT * FROM LIST_PRIM_PROGECT\n"
        "WHERE ") + ProjectWhere + QStringLiteral("\nORDER BY DATE_PRIM_PROGECT, ID_LIST_PRIM_PROJECT"));
    ADOQuery_SELECT_MESSAGE_PROGECT = NewCardQuery(this, "ADOQuery_SELECT_MESSAGE_PROGECT", QStringLiteral(
        "SELECT n.*, MANAGERS.MANAGER_NAME, MANAGER_SENDER_NOTEPAD.MANAGER_NAME AS MANAGER_NAME_SENDER,\n"
        " t.ID_TIP_LOCAL_MESSAGE AS ID_TIP_LOCAL_MESSAGE_1, t.NAME_LOCAL_MESSAGE, p.COLOR_SCHLURER\n"
        "FROM LIST_NOTEPAD_TXT n\n"
        " LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = n.ID_MANAGER\n"
        " LEFT JOIN MANAGER_SENDER_NOTEPAD ON MANAGER_SENDER_NOTEPAD.ID_MANAGER = n.ID_MANAGER_SEND\n"
        " LEFT JOIN LIST_TIP_NOTEPAD_MESSAGE t ON t.ID_TIP_LOCAL_MESSAGE = n.ID_TIP_LOCAL_MESSAGE\n"
        " LEFT JOIN LIST_PRIZNAK_NOTEPAD_MESSAGE p ON p.ID_PRIZNAK_NOTEPAD_MESSAGE = n.ID_PRIZNAK_NOTEPAD_MESSAGE\n"
        "WHERE n.") + ProjectWhere + QStringLiteral("\nORDER BY n.DATA_TXT, n.TIME_TXT, n.ID_NOTEPAD_TXT"));
    ADOQuery_SELECT_ATCH_DOC_PROGECT =
        NewCardQuery(this, "ADOQuery_SELECT_ATCH_DOC_PROGECT", AttachmentsSql(QStringLiteral("ID_LIST_PROJECT_COMPANY")));
    ADOQuery_LIST_TOVAR = NewCardQuery(this, "ADOQuery_LIST_TOVAR", QStringLiteral(
        "SELECT * FROM LIST_TOVAR_PROJECT\n"
        "WHERE ") + ProjectWhere + QStringLiteral("\nORDER BY ID"));
    ADOQuery_LIST_DOCUMENTS =
        NewCardQuery(this, "ADOQuery_LIST_DOCUMENTS", DocumentsSql(QStringLiteral("ID_LIST_PROJECT_COMPANY")));
    ADOQuery_DATES = NewCardQuery(this, "ADOQuery_DATES",
                                  QStringLiteral("SELECT CAST('01.01.2024' AS varchar) AS DAT1, CAST('31.12.2024' AS varchar) AS DAT2"));
    // These queries are not opened here and the key has no value yet, so its type is stated
    // explicitly.
    for (ado::Query* q : {ADOQuery_SELECT_PROPERTIES, ADOQuery_SELECT_STEPS_PROGECT, ADOQuery_SLECT_PRIM_PROGECT,
                          ADOQuery_SELECT_MESSAGE_PROGECT, ADOQuery_SELECT_ATCH_DOC_PROGECT, ADOQuery_LIST_TOVAR,
                          ADOQuery_LIST_DOCUMENTS})
        q->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setDataType(QMetaType::Int);

    report::Report* r = frxReport1;
    // Registered without data; if the opener does not supply a data set, FollowOpenersLinks()
    // fills it with the first master it finds.
    r->addDataSet(QStringLiteral("frxDBDataset1"), nullptr, QStringLiteral("Проекты"));
    const QStringList descriptions{QStringLiteral("Параметры проекта"), QStringLiteral("Шаги проекта"),
                                   QStringLiteral("Примечания"), QStringLiteral("Сообщения"),
                                   QStringLiteral("Прикрепленные файлы"), QStringLiteral("Товары и услуги"),
                                   QStringLiteral("Документы")};
    // Joins query, template name and description by index: i = 0 links ADOQuery_SELECT_PROPERTIES
    // to frxDBDataset_PROPRETIES. A new pair in DetailNames() needs a description at the same
    // position, or descriptions[i] runs past the end.
    for (qsizetype i = 0; i < DetailNames().size(); ++i) {
        auto* q = findChild<ado::Query*>(QLatin1String(DetailNames()[i].first));
        r->addDataSet(QLatin1String(DetailNames()[i].second), q, descriptions[i]);
    }
    r->addDataSet(QStringLiteral("frxDBDataset_DATES"), ADOQuery_DATES, QStringLiteral("Период"));

    // the goods lines: every column the server reports for the table, and the amounts
    report::DataLink* goods = r->dataSet(QStringLiteral("frxDBDataset_LIST_TOVAR"));
    // The columns can be asked from the server only over a connection. A failure is no obstacle to
    // opening the window, so it is swallowed.
    if (ADOQuery_LIST_TOVAR->connection()) {
        try {
            QStringList columns;
            for (const ado::FieldDef& f : ADOQuery_LIST_TOVAR->describeFields())
                columns << f.name;
            goods->setFields(columns);
        } catch (const std::exception&) {
            // not described now: every column of the query when it is read
        }
    }
    // The amounts build on each other through the field names. With PRICE_TOVAR 200, DISCOUNT 10
    // and KOLVO 3, DISCAUNT_SUM is 20, PRICE is 180 and ITOG_S is 540. Renaming one of these
    // fields means changing the formulas that read it as well.
    goods->addCalculatedField(QStringLiteral("DISCAUNT_SUM"), [](const report::CalcRow& row) {
        return DiscountSum(row.value(QStringLiteral("PRICE_TOVAR")), row.value(QStringLiteral("DISCOUNT")));
    });
    goods->addCalculatedField(QStringLiteral("PRICE"), [](const report::CalcRow& row) {
        return Difference(row.value(QStringLiteral("PRICE_TOVAR")), row.value(QStringLiteral("DISCAUNT_SUM")));
    });
    goods->addCalculatedField(QStringLiteral("ITOG_S"), [](const report::CalcRow& row) {
        return Product(row.value(QStringLiteral("PRICE")), row.value(QStringLiteral("KOLVO")));
    });
    // Calculated from SS_PRICE_TOVAR directly, so the discount does not enter this amount.
    goods->addCalculatedField(QStringLiteral("ITOG_SS"), [](const report::CalcRow& row) {
        return Product(row.value(QStringLiteral("SS_PRICE_TOVAR")), row.value(QStringLiteral("KOLVO")));
    });
}

Tfrm_ReportToProgect::~Tfrm_ReportToProgect()
{
    // Another instance may have taken over the global in the meantime; its pointer must survive
    // this destructor.
    if (frm_ReportToProgect == this)
        frm_ReportToProgect = nullptr;
}

// Discount is a percentage of Price. The calculation is decimal throughout, so no binary rounding
// gets into the amounts.
QVariant Tfrm_ReportToProgect::DiscountSum(const QVariant& Price, const QVariant& Discount)
{
    const auto price = DecimalOf(Price);
    const auto discount = DecimalOf(Discount);
    // A missing discount is not taken as 0: the result is null, and PRICE and ITOG_S, which are
    // derived from it, become null too. A discount of 0 gives 0 and leaves the full price.
    if (!price || !discount)
        return QVariant();
    const ado::Decimal product = *price * *discount;
    // Dividing by 100 moves the decimal point two places, so two more digits hold the exact
    // result: 199.99 at 7.5 gives the product 1499.925 and the discount 14.99925.
    return product.divided(ado::Decimal(100), product.scale() + 2).toVariant();
}

// Null if either operand is missing or not a number, so an unfinished goods line shows no amount
// instead of a false zero.
QVariant Tfrm_ReportToProgect::Product(const QVariant& A, const QVariant& B)
{
    const auto a = DecimalOf(A);
    const auto b = DecimalOf(B);
    if (!a || !b)
        return QVariant();
    return (*a * *b).toVariant();
}

// Follows the same rule for missing operands as Product(); the order counts, as B is taken from A.
QVariant Tfrm_ReportToProgect::Difference(const QVariant& A, const QVariant& B)
{
    const auto a = DecimalOf(A);
    const auto b = DecimalOf(B);
    if (!a || !b)
        return QVariant();
    return (*a - *b).toVariant();
}

void Tfrm_ReportToProgect::showEvent(QShowEvent* event)
{
    TReportViewer::showEvent(event);
    // Once per window: a later show must not move the links or replace the SQL again.
    if (!m_shown) {
        m_shown = true;
        ApplyExportRight(ui->ToolButtonSave);
        // before the preview prepares the pages (it does so on the next turn)
        try {
            // Exceptions are stopped here because Qt does not support throwing out of an event
            // handler. The window stays open after the message.
            FollowOpenersLinks();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова отчета ") + ExceptionText(e));
        }
    }
}

// Carries the openers' links over to the names the template knows. For each detail it finds the
// master, hangs the template's data set on it and, for a deal, changes the key of the files and
// documents. Both names are looked up in the report, and either link may be absent.
void Tfrm_ReportToProgect::FollowOpenersLinks()
{
    report::Report* r = frxReport1;
    report::DataLink* main = r->dataSet(QStringLiteral("frxDBDataset1"));
    for (const auto& names : DetailNames()) {
        report::DataLink* own = r->dataSet(QLatin1String(names.second));
        report::DataLink* opener = r->dataSet(QLatin1String(names.first));
        // The master of the opener's own link comes first, then the main data set; with neither,
        // the detail is left without a master.
        ado::DataSet* master = opener && opener->master() ? opener->master() : main ? main->dataSet() : nullptr;
        if (!own)
            continue;
        own->setMaster(master);
        // the rows of a deal: its files and documents by the deal's key
        if (master && master->active() && master->fieldIndex(QStringLiteral("ID_LIST_PROJECT_COMPANY")) < 0
            && master->fieldIndex(QStringLiteral("ID_DEAL")) >= 0) {
            // Reached only when the open master has ID_DEAL but no ID_LIST_PROJECT_COMPANY, so the
            // project key could not be filled from it.
            auto* q = qobject_cast<ado::Query*>(own->dataSet());
            const QString key = QStringLiteral("ID_DEAL");
            // Just these two queries can be built for another key; the other details keep their
            // project condition.
            if (q == ADOQuery_SELECT_ATCH_DOC_PROGECT || q == ADOQuery_LIST_DOCUMENTS) {
                // Closed first, so that the SQL is not replaced under an open result.
                q->close();
                q->setSql(q == ADOQuery_LIST_DOCUMENTS ? DocumentsSql(key) : AttachmentsSql(key));
                // The new SQL has a parameter of its own, and the type set in the constructor
                // belonged to the project key.
                q->paramByName(key).setDataType(QMetaType::Int);
                // The query was just closed, so the opener's link is asked to open it again for
                // the master's current record.
                if (opener)
                    opener->reopenFor(master->recNo());
            }
        }
        // The first master found becomes the main data set. As this happens inside the loop, later
        // details without a link of their own fall back on it too.
        if (main && !main->dataSet() && master)
            main->setDataSet(master);
    }
}
