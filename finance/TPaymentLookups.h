#pragma once
// What the new-payment card and the payment editing card share: their one-row lookups
// (counterparty, accounts, article, agent, document, project, deal, responsible user,
// the rate of the day, the payment form and status by their texts), the pickers that
// fill them, the checks of an arriving account and the agent pair a row stores.
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;
class TModalWindow;
namespace ado { class DataSource; class Query; }
namespace grid { class ButtonEditor; }

namespace finance {

// "ВНИМАНИЕ, у выбранного Вами счета ... не указана графа [Валюта счета]. ..."; Which is
// "" (the account), " зачисления " or " списания " worded into the text
QString NoCurrencyText(const QString& Which = QString());
// A picker window of ClassName, its fields set by SetUp, shown modally; a failure to
// open it is said as "Ошибка вызова окна " and the reason.
void RunPicker(const char* ClassName, const std::function<void(TModalWindow&)>& SetUp);
// a read-only text with one picker button placed into Holder; the button runs Click
grid::ButtonEditor* PlacePickerEditor(QWidget* Holder, std::function<void()> Click);

// the agent pair of a payment row: ID_LIST_SPR_AGENT_MONY and ID_AGENT
struct TAgentPair {
    QVariant ListId;   // -1 a counterparty, a listed agent's key, 0 (new card) or null (edit card) none
    int AgentId = -1;  // the counterparty of ListId -1, else -1
};

class TPaymentLookups : public QObject {
    Q_OBJECT
public:
    // the queries are children of Card, named as the cards name them; WithSecondAccount
    // adds the second account of a transfer, WithPaidSum the paid sum of the document
    TPaymentLookups(QWidget* Card, bool WithSecondAccount, bool WithPaidSum);

    ado::Query* ADOQuery_COMPANY = nullptr;             // :id_company
    ado::DataSource* DataSource_COMPANY = nullptr;
    ado::Query* ADOQuery_schets = nullptr;              // :ID_LIST_SPR_LIST_SCHETS_MONY, with valuta_name
    ado::Query* ADOQuery_schets2 = nullptr;             // the credited account of a transfer
    ado::Query* ADOQuery_STAT = nullptr;                // :ID_LIST_SPR_STAT_MONY
    ado::Query* ADOQuery_AGENT = nullptr;               // :ID_LIST_SPR_AGENT_MONY (or a counterparty)
    ado::Query* ADOQuery_NA_OASNOV_DOC = nullptr;       // :ID_DOC
    ado::Query* ADOQuery_PROJECT = nullptr;             // :ID_LIST_PROJECT_COMPANY
    ado::Query* ADOQuery_Deal = nullptr;                // :ID_DEAL
    ado::Query* ADOQuery_MANAGERS = nullptr;            // :ID_MANAGER
    ado::Query* ADOQuery_SELECT_VALUE_KURS = nullptr;   // :ID_VALUTA on the day of :DAT1
    ado::Query* ADOQuery_FORMA = nullptr;               // PRIZNAK_MANYS by :DISCRIPTION
    ado::Query* ADOQuery_PRIZNAK = nullptr;             // SUB_PRIZNAK_MANY by :DISCRIPTION_SUB_MANY

    // the query closed, its one parameter set and opened again
    static void Reopen(ado::Query* Query, const QVariant& Value);
    static void OpenIfClosed(ado::Query* Query);
    // a field of the query's row; Fallback when it is closed, empty or the field is null
    static QVariant Value(ado::Query* Query, const QString& Field, const QVariant& Fallback = QVariant());
    static int IntOf(ado::Query* Query, const QString& Field);

    // the agent lookup rebuilt for a stored pair: a counterparty (ListId -1) or a listed agent
    void ShowAgent(const QVariant& ListId, int AgentId);
    // the pair the agent lookup holds; NoneId when it holds no agent
    TAgentPair AgentPair(const QVariant& NoneId) const;
    // the form and status keys of the combo texts (0 when a text names none)
    int FormId(const QString& Text);
    int StatusId(const QString& Text);
    // the rate of the day of the account's currency: KURS of the rate lookup, reopened
    // for the currency and the day of Date; nothing when that day has no rate
    std::optional<QString> RateOfDay(int CurrencyId, const QDateTime& Date);
    // the form and status combo boxes filled from their lists, their text the first item
    void FillFormAndStatus(QComboBox* Form, QComboBox* Status);

    // --- pickers ---
    // "Открыть карточку": the counterparty's card, under the read right
    void OpenCompanyCard(bool RefuseWithoutCompany);
    void PickCompany();
    // a new counterparty through the new-counterparty dialog
    void AddCompany();
    void PickAccount(ado::Query* Account, bool HideBalance);
    void PickArticle();
    void PickAgent();
    void PickProject(int CompanyId);
    void PickDeal(int CompanyId);
    void PickResponsible();
    // the rate list in pick mode writing into Edit
    void PickRate(QLineEdit* Edit);

private:
    QWidget* m_card;
};

} // namespace finance
