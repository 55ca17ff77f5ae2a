/*
 * Prepares the queries a counterparty card works with and guards what the channel lists write. Two
 * local helpers in the constructor create them: a plain one for lookups and mail, and one for
 * channel lists that adds a data source and a before-post handler. That handler leads to
 * ChannelBeforePost, which either lets the post go on or cancels the row and then reports through
 * OnChannelRefused.
 */
#include "TDataModule_COMPANY_DESCRIPT_YUR.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"

TDataModule_COMPANY_DESCRIPT_YUR::TDataModule_COMPANY_DESCRIPT_YUR(QObject* Owner) : QObject(Owner)
{
    setObjectName(QStringLiteral("DataModule_COMPANY_DESCRIPT_YUR"));
    auto query = [this](const char* name, const QString& sql, const QString& table, const char* key) {
        return NewDataQuery(this, QLatin1String(name), sql, table, QLatin1String(key));
    };
    // The source is passed by reference so that the helper can fill the member itself. The handler
    // captures q, which lets one ChannelBeforePost serve every list made here.
    auto channel = [&](const char* name, const char* table, const char* key, ado::DataSource*& source) {
        const QString t = QLatin1String(table);
        ado::Query* q = query(name, QStringLiteral("SELECT * FROM %1 WHERE ID_COMPANY = :ID_COMPANY").arg(t), t, key);
        q->BeforePost = [this, q](ado::DataSet&) { ChannelBeforePost(q); };
        source = new ado::DataSource(q, this);
        // mid(9) drops the nine characters of "ADOQuery_", so ADOQuery_SKYPE_NUMBERS gets a source
        // named DataSource_SKYPE_NUMBERS.
        source->setObjectName(QStringLiteral("DataSource_") + QLatin1String(name).mid(9));
        return q;
    };
    ADOQuery_SKYPE_NUMBERS = channel("ADOQuery_SKYPE_NUMBERS", "LIST_SKYPE_NUMBERS", "ID_LIST_SKYPE",
                                     DataSource_SKYPE_NUMBERS);
    ADOQuery_LIST_ICQ_NUMBERS = channel("ADOQuery_LIST_ICQ_NUMBERS", "LIST_ICQ_NUMBERS", "ID_LIST_ICQ",
                                        DataSource_LIST_ICQ_NUMBERS);
    ADOQuery_LIST_ADD_URL_ADDRESS_COMPANY =
        channel("ADOQuery_LIST_ADD_URL_ADDRESS_COMPANY", "LIST_ADD_URL_ADDRESS_COMPANY",
                "ID_LIST_ADD_URL_ADDRESS_COMPANY", DataSource_LIST_ADD_URL_ADDRESS_COMPANY);
    ADOQuery_LIST_ADD_COMMUNICATION = channel("ADOQuery_LIST_ADD_COMMUNICATION", "LIST_ADD_COMMUNICATION",
                                              "ID_ADD_COMMUNICATION", DataSource_LIST_ADD_COMMUNICATION);
    // From here on the plain helper is used: no update table, no key and no right check.
    ADOQuery_SELECT_TIP_COMPANY = query("ADOQuery_SELECT_TIP_COMPANY",
                                        QStringLiteral("SELECT ID_VID_COMPANY, DISCRIPTION FROM VID_COMPANY"), {}, "");
    ADOQuery_SELECT_LIST_STATUS =
        query("ADOQuery_SELECT_LIST_STATUS", QStringLiteral("SELECT * FROM LIST_STATUS_COMPANY"), {}, "");
    ADOQuery_OUTLOOK_INBOX = query("ADOQuery_OUTLOOK_INBOX", QString(), {}, "");
    ADOQuery_OUTLOOK_OUTBOX = query("ADOQuery_OUTLOOK_OUTBOX", QString(), {}, "");
}

TDataModule_COMPANY_DESCRIPT_YUR::~TDataModule_COMPANY_DESCRIPT_YUR() = default;

QList<ado::Query*> TDataModule_COMPANY_DESCRIPT_YUR::ChannelLists() const
{
    return {ADOQuery_SKYPE_NUMBERS, ADOQuery_LIST_ICQ_NUMBERS, ADOQuery_LIST_ADD_URL_ADDRESS_COMPANY,
            ADOQuery_LIST_ADD_COMMUNICATION};
}

// The counterparty is read from the row being posted, so ID_COMPANY must be filled before the post
// starts.
void TDataModule_COMPANY_DESCRIPT_YUR::ChannelBeforePost(ado::Query* List)
{
    const int companyId = List->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    if (DataModule1->CanEditRecord(1, frm_ConectWindow->CurrentUserId, frm_ConectWindow->CurrentGroupId, companyId,
                                   companyId))
        return;
    List->cancel();   // the post stops: nothing is written
    // The callback is optional and runs after the cancel, so its handler finds the row's edits
    // already dropped.
    if (OnChannelRefused)
        OnChannelRefused();
}
