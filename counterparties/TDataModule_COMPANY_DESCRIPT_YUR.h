#pragma once
// The companion data module of a counterparty card, one per card: the card's channel
// lists besides phones and e-mails, the lookups of its header and the legal card's
// two mail lists. Its channel lists refuse a post the user may not make.
#include <QObject>
#include <functional>

namespace ado { class Query; class DataSource; }

class TDataModule_COMPANY_DESCRIPT_YUR : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_COMPANY_DESCRIPT_YUR(QObject* Owner = nullptr);
    ~TDataModule_COMPANY_DESCRIPT_YUR() override;

    // details of the card's DataSource1 through :ID_COMPANY
    ado::Query* ADOQuery_SKYPE_NUMBERS = nullptr;
    ado::Query* ADOQuery_LIST_ICQ_NUMBERS = nullptr;
    ado::Query* ADOQuery_LIST_ADD_URL_ADDRESS_COMPANY = nullptr;
    ado::Query* ADOQuery_LIST_ADD_COMMUNICATION = nullptr;
    ado::DataSource* DataSource_SKYPE_NUMBERS = nullptr;
    ado::DataSource* DataSource_LIST_ICQ_NUMBERS = nullptr;
    ado::DataSource* DataSource_LIST_ADD_URL_ADDRESS_COMPANY = nullptr;
    ado::DataSource* DataSource_LIST_ADD_COMMUNICATION = nullptr;
    // lookups of the header
    ado::Query* ADOQuery_SELECT_TIP_COMPANY = nullptr;
    ado::Query* ADOQuery_SELECT_LIST_STATUS = nullptr;
    // the legal card's received and sent mail (their text is set by the card)
    ado::Query* ADOQuery_OUTLOOK_INBOX = nullptr;
    ado::Query* ADOQuery_OUTLOOK_OUTBOX = nullptr;

    // The channel lists' before-post: a row of a counterparty the user may not edit
    // has its edits cancelled, silently, and nothing is written.
    void ChannelBeforePost(ado::Query* List);
    // told after a refused post was cancelled (the card says it and shows its panel)
    std::function<void()> OnChannelRefused;
    // the four channel lists, in the order a card reopens them
    QList<ado::Query*> ChannelLists() const;
};
