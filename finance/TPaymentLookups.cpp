/*
 * Gives a payment card its lookup queries, each selecting by a key, and the picker windows that
 * fill them. The constructor prepares the statements and parameter types; afterwards a query is
 * reopened with a new key, either here or by the picker it was handed to. Results are read through
 * Value and IntOf, which give a fallback for a closed, empty or null result. ShowAgent and
 * AgentPair form a pair: one loads an agent from two stored ids, the other turns the loaded row
 * back into them.
 */
#include "TPaymentLookups.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TMoneyTreeWindow.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <exception>

namespace finance {

// Which is set straight between two words, so it must bring its own blanks on both sides: " 2 "
// gives "счета 2 не указана", and an empty text gives a single blank.
QString NoCurrencyText(const QString& Which)
{
    return QStringLiteral("ВНИМАНИЕ, у выбранного Вами счета") + (Which.isEmpty() ? QStringLiteral(" ") : Which)
           + QStringLiteral("не указана графа [Валюта счета]. Заполните данную графу в справочнике счетов. Раздел "
                            "системы [Справочники][Финансовые движения][Счета]. И повторите операцию ввода финансовых "
                            "движений.");
}

// SetUp runs after the window is made and before it is shown, so a target query is in place when
// the window's first show decides between editing and picking. An exception from any of the three
// steps ends in a message, and the card goes on.
void RunPicker(const char* ClassName, const std::function<void(TModalWindow&)>& SetUp)
{
    try {
        TModalWindow picker(QLatin1String(ClassName), true);
        SetUp(picker);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

grid::ButtonEditor* PlacePickerEditor(QWidget* Holder, std::function<void()> Click)
{
    grid::ButtonEditor* editor = PlaceButtonEditor(Holder, {grid::EditorButton{}});
    // Holder is the context of the connection, so Click isn't called once Holder is destroyed.
    // This matters when Click captures pointers to the card.
    QObject::connect(editor, &grid::ButtonEditor::buttonClicked, Holder, [Click = std::move(Click)] { Click(); });
    return editor;
}

namespace {

// Prepares a query and gives its key parameter a type before it has a value. Only the one named
// parameter is typed; a statement with a second one needs that done by the caller, as for DAT1 in
// the constructor.
ado::Query* Lookup(QWidget* Card, const char* Name, const QString& Sql, const char* Key,
                   QMetaType::Type Type = QMetaType::Int)
{
    ado::Query* q = NewCardQuery(Card, Name, Sql);
    q->paramByName(QLatin1String(Key)).setDataType(Type);
    return q;
}

// Without a connection window, user and group are both 0.
int CurrentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int CurrentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

const QString AgentListSql = QStringLiteral(
    "SELECT * FROM LIST_SPR_AGENT_MONY WHERE ID_LIST_SPR_AGENT_MONY=:ID_LIST_SPR_AGENT_MONY");
// Presents a company as if it were a row of the agent list: same column names, same parameter
// name, though the parameter holds a company id here. The constant -1 in ID_LIST_SPR_AGENT_MONY is
// the mark by which AgentPair tells the two sources apart.
const QString AgentCompanySql = QStringLiteral(
    "SELECT COMPANY_NAME AS AGENT_NAME, ID_COMPANY AS ID_AGENT, -1 AS ID_LIST_SPR_AGENT_MONY FROM COMPANY "
    "WHERE COMPANY.ID_COMPANY = :ID_LIST_SPR_AGENT_MONY");

} // namespace

TPaymentLookups::TPaymentLookups(QWidget* Card, bool WithSecondAccount, bool WithPaidSum) : QObject(Card), m_card(Card)
{
    ADOQuery_COMPANY = Lookup(Card, "ADOQuery_COMPANY", QStringLiteral("SELECT * FROM COMPANY WHERE id_company = :id_company"),
                              "id_company");
    DataSource_COMPANY = new ado::DataSource(ADOQuery_COMPANY, Card);
    DataSource_COMPANY->setObjectName(QStringLiteral("DataSource_COMPANY"));
    // The LEFT JOIN keeps an account that has no currency: its row still arrives, with valuta_name
    // null. An inner join would make such an account look as if it didn't exist.
    const QString account = QStringLiteral(
        "SELECT LIST_SPR_SCHETS_MONY.*, LIST_CURRENCY.CURRENCYNomSg AS valuta_name FROM LIST_SPR_SCHETS_MONY\n"
        " LEFT JOIN LIST_CURRENCY ON (LIST_SPR_SCHETS_MONY.ID_VALUTA = LIST_CURRENCY.CURRENCYID)\n"
        "WHERE LIST_SPR_SCHETS_MONY.ID_LIST_SPR_LIST_SCHETS_MONY = :ID_LIST_SPR_LIST_SCHETS_MONY");
    ADOQuery_schets = Lookup(Card, "ADOQuery_schets", account, "ID_LIST_SPR_LIST_SCHETS_MONY");
    if (WithSecondAccount)
        ADOQuery_schets2 = Lookup(Card, "ADOQuery_schets2", account, "ID_LIST_SPR_LIST_SCHETS_MONY");
    ADOQuery_STAT = Lookup(Card, "ADOQuery_STAT",
                           QStringLiteral("SELECT * FROM LIST_SPR_STAT_MONY WHERE ID_LIST_SPR_STAT_MONY = :ID_LIST_SPR_STAT_MONY"),
                           "ID_LIST_SPR_STAT_MONY");
    ADOQuery_AGENT = Lookup(Card, "ADOQuery_AGENT", AgentListSql, "ID_LIST_SPR_AGENT_MONY");
    // The %1 becomes an extra column or nothing, so SUMM_PRIHOD exists only with WithPaidSum;
    // Value gives its fallback where the column is absent. A document without a type still gives a
    // row, but its doc text is null, because || with a null operand yields null.
    ADOQuery_NA_OASNOV_DOC = Lookup(Card, "ADOQuery_NA_OASNOV_DOC", QStringLiteral(
        "SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT || ' №' || LIST_DOCUMENTS.NUMBER_DOC AS doc%1\n"
        "FROM LIST_DOCUMENTS LEFT JOIN TIP_DOCUMENTS ON (TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC)\n"
        "WHERE LIST_DOCUMENTS.ID_DOC = :ID_DOC")
        .arg(WithPaidSum ? QStringLiteral(", dbo.GET_SUM_ITOG_PR_DOC(LIST_DOCUMENTS.ID_DOC) AS SUMM_PRIHOD") : QString()),
        "ID_DOC");
    ADOQuery_PROJECT = Lookup(Card, "ADOQuery_PROJECT", QStringLiteral(
        "SELECT LIST_PROJECT_COMPANY.*, LIST_SPR_PROJECT.NAME_PROJECT || ' №  ID' || LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY AS NAME\n"
        "FROM LIST_PROJECT_COMPANY\n"
        " LEFT JOIN LIST_SPR_PROJECT ON (LIST_SPR_PROJECT.ID_LIST_SPR_PROJECT = LIST_PROJECT_COMPANY.ID_LIST_SPR_PROJECT)\n"
        "WHERE LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"),
        "ID_LIST_PROJECT_COMPANY");
    ADOQuery_Deal = Lookup(Card, "ADOQuery_Deal", QStringLiteral(
        "SELECT LIST_DEAL.*, LIST_TYPE_DEAL.TYPE_DEAL || ' №  ID' || LIST_DEAL.ID_DEAL AS NAME_1\n"
        "FROM LIST_DEAL LEFT JOIN LIST_TYPE_DEAL ON (LIST_TYPE_DEAL.ID_TYPE_DEAL = LIST_DEAL.ID_TYPE_DEAL)\n"
        "WHERE LIST_DEAL.ID_DEAL = :ID_DEAL"),
        "ID_DEAL");
    ADOQuery_MANAGERS = Lookup(Card, "ADOQuery_MANAGERS", QStringLiteral(
        "SELECT ID_MANAGER, MANAGER_NAME, LOGIN, ID_GROUP, ENABLED FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"),
        "ID_MANAGER");
    // the rate of the day: rates are kept per day, so the payment's time of day plays no part
    ADOQuery_SELECT_VALUE_KURS = Lookup(Card, "ADOQuery_SELECT_VALUE_KURS", QStringLiteral(
        "SELECT LIST_KURS_VALUTA.ID_KURS, LIST_KURS_VALUTA.ID_VALUTA, LIST_KURS_VALUTA.DATA, LIST_KURS_VALUTA.KURS,\n"
        " LIST_VALUTA.NAME_VALUTA, LIST_VALUTA.znak\n"
        "FROM LIST_KURS_VALUTA INNER JOIN LIST_VALUTA ON (LIST_VALUTA.ID_VALUTA = LIST_KURS_VALUTA.ID_VALUTA)\n"
        "WHERE LIST_VALUTA.ID_VALUTA = :ID_VALUTA AND LIST_KURS_VALUTA.DATA = date_trunc('day', CAST(:DAT1 AS timestamp))"),
        "ID_VALUTA");
    // Lookup has typed only ID_VALUTA. The timestamp is cut to its day in the statement, so a
    // payment at 14:30 matches the rate stamped 00:00 of that day; a rate stored with another time
    // of day wouldn't match.
    ADOQuery_SELECT_VALUE_KURS->paramByName(QStringLiteral("DAT1")).setDataType(QMetaType::QDateTime);
    // This query and the next go from a text to its id, so their key parameter is a string instead
    // of the default integer.
    ADOQuery_FORMA = Lookup(Card, "ADOQuery_FORMA", QStringLiteral(
        "SELECT ID_PRIZNAK_MANY, DISCRIPTION FROM PRIZNAK_MANYS WHERE DISCRIPTION = :DISCRIPTION"),
        "DISCRIPTION", QMetaType::QString);
    ADOQuery_PRIZNAK = Lookup(Card, "ADOQuery_PRIZNAK", QStringLiteral(
        "SELECT ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY FROM SUB_PRIZNAK_MANY WHERE DISCRIPTION_SUB_MANY = :DISCRIPTION_SUB_MANY"),
        "DISCRIPTION_SUB_MANY", QMetaType::QString);
}

// Sets the first parameter by position, whatever its name, so it suits statements with one
// parameter. The rate query has two and is opened by RateOfDay.
void TPaymentLookups::Reopen(ado::Query* Query, const QVariant& Value)
{
    Query->close();
    Query->parameters().at(0).setValue(Value);
    Query->open();
}

// A null query is passed over, so a query that a card may lack can be given without a test.
void TPaymentLookups::OpenIfClosed(ado::Query* Query)
{
    if (Query && !Query->active())
        Query->open();
}

QVariant TPaymentLookups::Value(ado::Query* Query, const QString& Field, const QVariant& Fallback)
{
    // The tests run from the pointer to the field, so fieldByName is reached only for an open
    // query with a record and a column of that name.
    if (!Query || !Query->active() || Query->isEmpty() || Query->fieldIndex(Field) < 0)
        return Fallback;
    const QVariant v = Query->fieldByName(Field).value();
    return v.isNull() ? Fallback : v;
}

// A missing value reads as 0, which the callers here treat as "no record".
int TPaymentLookups::IntOf(ado::Query* Query, const QString& Field) { return Value(Query, Field, 0).toInt(); }

// A ListId of -1 means the agent is a company and AgentId names it: (-1, 42) loads company 42,
// while (7, -1) loads row 7 of the agent list. A null ListId is passed on as null and finds no
// row, since = is never true for null.
void TPaymentLookups::ShowAgent(const QVariant& ListId, int AgentId)
{
    ADOQuery_AGENT->close();
    const bool company = !ListId.isNull() && ListId.toInt() == -1;
    ADOQuery_AGENT->setSql(company ? AgentCompanySql : AgentListSql);
    // Both statements use the same parameter name, so these lines serve either of them.
    ADOQuery_AGENT->paramByName(QStringLiteral("ID_LIST_SPR_AGENT_MONY")).setDataType(QMetaType::Int);
    ADOQuery_AGENT->paramByName(QStringLiteral("ID_LIST_SPR_AGENT_MONY")).setValue(company ? QVariant(AgentId) : ListId);
    ADOQuery_AGENT->open();
}

// Gives the two ids to store, the reverse of ShowAgent: company 42 gives (-1, 42), and row 7 of
// the list gives (7, -1). With no agent loaded the pair is (NoneId, -1), so the caller decides how
// "none" is stored.
TAgentPair TPaymentLookups::AgentPair(const QVariant& NoneId) const
{
    TAgentPair pair;
    const QVariant list = Value(ADOQuery_AGENT, QStringLiteral("ID_LIST_SPR_AGENT_MONY"));
    if (!list.isNull() && list.toInt() == -1) {
        pair.ListId = -1;
        pair.AgentId = IntOf(ADOQuery_AGENT, QStringLiteral("ID_AGENT"));
    } else {
        pair.ListId = list.isNull() ? NoneId : QVariant(list.toInt());
        pair.AgentId = -1;
    }
    return pair;
}

// The text must equal the stored DISCRIPTION; one that matches no row gives 0.
int TPaymentLookups::FormId(const QString& Text)
{
    Reopen(ADOQuery_FORMA, Text);
    return IntOf(ADOQuery_FORMA, QStringLiteral("ID_PRIZNAK_MANY"));
}

int TPaymentLookups::StatusId(const QString& Text)
{
    Reopen(ADOQuery_PRIZNAK, Text);
    return IntOf(ADOQuery_PRIZNAK, QStringLiteral("ID_SUB_PRIZNAK_MANY"));
}

// No rate for the day gives nullopt, which the caller can tell from a rate that was found. The
// query stays open on the row it found.
std::optional<QString> TPaymentLookups::RateOfDay(int CurrencyId, const QDateTime& Date)
{
    ADOQuery_SELECT_VALUE_KURS->close();
    ADOQuery_SELECT_VALUE_KURS->paramByName(QStringLiteral("ID_VALUTA")).setValue(CurrencyId);
    ADOQuery_SELECT_VALUE_KURS->paramByName(QStringLiteral("DAT1")).setValue(Date);
    ADOQuery_SELECT_VALUE_KURS->open();
    if (ADOQuery_SELECT_VALUE_KURS->isEmpty())
        return std::nullopt;
    return ADOQuery_SELECT_VALUE_KURS->fieldByName(QStringLiteral("KURS")).asDecimal().toShortString();
}

void TPaymentLookups::FillFormAndStatus(QComboBox* Form, QComboBox* Status)
{
    // The lists are filled from columns of the same names that FormId and StatusId search by, so a
    // chosen text can be turned back into its id.
    DataModule1->FillComboFromQuery(DataModule1->ADOQuery_FORM_OPL, Form, QStringLiteral("DISCRIPTION"));
    DataModule1->FillComboFromQuery(DataModule1->ADOQuery_PRIZNAK_OPL, Status, QStringLiteral("DISCRIPTION_SUB_MANY"));
}

// --- pickers ---

void TPaymentLookups::OpenCompanyCard(bool RefuseWithoutCompany)
{
    // No company gives 0. It is refused only when RefuseWithoutCompany is set; otherwise the 0
    // goes on to the rights check.
    const int company = IntOf(ADOQuery_COMPANY, QStringLiteral("ID_COMPANY"));
    if (RefuseWithoutCompany && company <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не выбран контрагент"));
        return;
    }
    // looking at a card needs the read right, not the edit right
    if (!DataModule1->CanReadRecord(1, CurrentUserId(), CurrentGroupId(), company, company)) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    // The card gets the data source, and through it ADOQuery_COMPANY, rather than a bare id.
    DataModule1->OpenCompanyCard(DataSource_COMPANY);
}

void TPaymentLookups::PickCompany() { PickCompanyInto(ADOQuery_COMPANY); }

void TPaymentLookups::AddCompany()
{
    try {
        const int id = DataModule1->RunNewCounterpartyDialog(true, false, QString());
        // An id of 0 or less leaves the query alone, so the company already on the card stays.
        if (id > 0)
            Reopen(ADOQuery_COMPANY, id);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка добавления контрагента ") + ExceptionText(e));
    }
}

// Account is the query to fill, which lets the same picker serve the first and the second account.
void TPaymentLookups::PickAccount(ado::Query* Account, bool HideBalance)
{
    RunPicker("Tfrm_SetSchetMony", [Account, HideBalance](TModalWindow& picker) {
        picker.SetObject("TargetQuery", Account);
        // The columns can be hidden here because the tree exists once the window is made, and
        // FormShow doesn't touch their visibility. The index in Shape().Columns is also the tree's
        // column, as BindControls builds the header from that list.
        if (auto* tree = qobject_cast<TMoneyTreeWindow*>(picker.Window()); tree && HideBalance) {
            const auto& columns = tree->Shape().Columns;
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i].Field.startsWith(QLatin1String("SALDO_")))
                    tree->cxDBTreeList1->setColumnHidden(i, true);
        }
    });
}

void TPaymentLookups::PickArticle()
{
    // Nothing is returned: the choice arrives in ADOQuery_STAT, which the window receives as its
    // target.
    RunPicker("Tfrm_SetStatMony", [this](TModalWindow& picker) { picker.SetObject("TargetQuery", ADOQuery_STAT); });
}

void TPaymentLookups::PickAgent()
{
    RunPicker("Tfrm_SerchCompanyInDoc", [this](TModalWindow& picker) {
        picker.Set("PickMode", 3);
        picker.SetObject("TargetQuery", ADOQuery_AGENT);
    });
}

void TPaymentLookups::PickProject(int CompanyId)
{
    // The window is given the company id, so without a company it isn't opened at all and the
    // message names the field to fill in.
    if (CompanyId <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    RunPicker("Tfrm_SetProcess", [this, CompanyId](TModalWindow& picker) {
        picker.Set("CompanyId", CompanyId);
        picker.SetObject("CallerQuery", ADOQuery_PROJECT);
        picker.Set("CallerKind", 4);
    });
}

void TPaymentLookups::PickDeal(int CompanyId)
{
    // The same precondition as in PickProject: an id of 0, which IntOf gives for an empty company
    // query, stops here.
    if (CompanyId <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    RunPicker("Tfrm_SetDeal", [this, CompanyId](TModalWindow& picker) {
        picker.Set("CompanyId", CompanyId);
        picker.SetObject("CallerDealQuery", ADOQuery_Deal);
        picker.Set("CallerKind", 2);
    });
}

void TPaymentLookups::PickResponsible()
{
    const int chosen = PickUserFor(ADOQuery_MANAGERS);
    // A result of 0 or less keeps the responsible person shown so far.
    if (chosen > 0)
        quietly([this, chosen] { Reopen(ADOQuery_MANAGERS, chosen); });
}

// The target here is the line editor itself, where the other pickers hand over a query.
void TPaymentLookups::PickRate(QLineEdit* Edit)
{
    RunPicker("Tfrm_ListExchange", [Edit](TModalWindow& picker) {
        picker.Set("PickMode", true);
        picker.SetObject("RateEdit", Edit);
    });
}

} // namespace finance
