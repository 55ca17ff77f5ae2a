// The task card's channel lists of the task's counterparty: phones, e-mails, Skype,
// ICQ and other channels, each with its bar. Writes ask the user's edit right on the
// counterparty; rows are deleted for good (these tables have no recycle bin).
#include "Tfrm_TaskDescript.h"
#include "CardDialogSupport.h"
#include "ChannelListSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_TaskDescript.h"
#include "views/ViewTexts.h"
#include <QAction>
#include <QToolBar>


// Builds one list and command bar for each kind of contact channel of the task's counterparty and
// runs the commands of those bars. BuildChannels fills m_channels from a table of specifications;
// from then on the buttons, the Enter key and the lookup by name work on the same TChannel
// records. Loading, adding and deleting ask CompanyId() at the moment of the call, so a list moves
// to another counterparty only when ChannelRefresh runs. The person list and the phone types come
// from queries made in BuildDetails, which therefore has to run before BuildChannels.
Tfrm_TaskDescript::TChannel* Tfrm_TaskDescript::Channel(const QString& Name)
{
    for (auto& c : m_channels)
        if (c->Name == Name)
            return c.get();
    // An unknown name gives null. The end of BuildChannels uses the result untested, so the names
    // asked for there must match the specification table.
    return nullptr;
}

QList<grid::TableView*> Tfrm_TaskDescript::ChannelViews() const
{
    // The views come in the order of the specification table: phones, emails, skype, icq, other.
    QList<grid::TableView*> views;
    for (const auto& c : m_channels)
        views << c->View;
    return views;
}

void Tfrm_TaskDescript::BuildChannels()
{
    // One row describes one channel. The columns text goes into the SELECT as it stands, so it
    // must hold the key, ID_COMPANY and ID_CONTACT_MAN besides the channel's own fields.
    struct Spec {
        const char* name; QWidget* page; const char* query; const char* table; const char* key; const char* columns;
        const char* bar; const char* caption;
    };
    const Spec specs[] = {
        {"phones", ui->TabSheetPhones, "ADOQuery_TELEPHONES", "LIST_TELEPHONES", "ID_TELPHONE",
         "ID_TELPHONE, TELEPHONE, ADD_TEL_NUMBER, FAX, ID_COMPANY, ID_CONTACT_MAN", "BarPhones", "Телефоны"},
        {"emails", ui->TabSheetEmails, "ADOQuery_EMAIL", "LIST_EMAIL_CLIENT", "ID_EMAIL",
         "ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN", "BarEmails", "Emails"},
        {"skype", ui->TabSheetSkype, "ADOQuery_SKYPE", "LIST_SKYPE_NUMBERS", "ID_LIST_SKYPE",
         "ID_LIST_SKYPE, SKYPE_NAME, ID_COMPANY, ID_CONTACT_MAN", "BarSkype", "Skype"},
        {"icq", ui->TabSheetIcq, "ADOQuery_ICQ", "LIST_ICQ_NUMBERS", "ID_LIST_ICQ",
         "ID_LIST_ICQ, ICQ_NUMBER, ID_COMPANY, ID_CONTACT_MAN", "BarIcq", "ICQ"},
        {"other", ui->TabSheetOther, "ADOQuery_ADD_COMMUNICATION", "LIST_ADD_COMMUNICATION", "ID_ADD_COMMUNICATION",
         "ID_ADD_COMMUNICATION, COMMUNICATION, PRIM, ID_COMPANY, ID_CONTACT_MAN", "BarOther", "Доп.связь"}};
    for (const Spec& s : specs) {
        auto c = std::make_unique<TChannel>();
        // The handlers below capture this plain pointer and not c, because c is moved into
        // m_channels at the end of the pass. The TChannel itself stays where it is on the heap,
        // even when the vector grows.
        TChannel* cp = c.get();
        c->Name = QLatin1String(s.name);
        c->List = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
        c->List->setObjectName(QLatin1String(s.query));
        // For skype this gives "SELECT ID_LIST_SKYPE, SKYPE_NAME, ID_COMPANY, ID_CONTACT_MAN FROM
        // LIST_SKYPE_NUMBERS WHERE ID_COMPANY = :ID_COMPANY ORDER BY ID_LIST_SKYPE". Ordering by
        // key keeps the rows in the same order after each refresh.
        c->List->setSql(QStringLiteral("SELECT %1 FROM %2 WHERE ID_COMPANY = :ID_COMPANY ORDER BY %3")
                            .arg(QLatin1String(s.columns), QLatin1String(s.table), QLatin1String(s.key)));
        c->List->setUpdateTable(QLatin1String(s.table));
        c->List->setKeyFields({QLatin1String(s.key)});

        // Dropping the three letters of "Bar" leaves the stem: "BarPhones" becomes "Phones", and
        // the widgets are named PhonesGrid and PhonesView.
        const QString stem = QLatin1String(s.bar).mid(3);
        const channels::TListWidgets w = channels::BuildListWidgets(
            s.page, QLatin1String(s.bar), QString::fromUtf8(s.caption), stem + QStringLiteral("Grid"),
            stem + QStringLiteral("View"), c->List, this);
        c->Bar = w.Bar;
        c->View = w.View;

        // Captures c by reference, which holds only because it is called within this pass, before
        // c is moved away. It also needs c->Bar to be set already.
        auto command = [&](const QString& Suffix, const QString& Caption) {
            return channels::AddCommand(c->Bar, Suffix, Caption);
        };
        c->AddButton = command(QStringLiteral("Add"), QStringLiteral("Добавить"));
        // ExtraButton is made for phones and emails alone and stays null for the other three
        // channels, so test it before use.
        if (c->Name == QLatin1String("phones"))
            c->ExtraButton = command(QStringLiteral("Dial"), QStringLiteral("Набрать"));
        if (c->Name == QLatin1String("emails"))
            c->ExtraButton = command(QStringLiteral("Write"), QStringLiteral("Написать"));
        c->SaveButton = command(QStringLiteral("Save"), QStringLiteral("Сохранить"));
        c->RefreshButton = command(QStringLiteral("Refresh"), QStringLiteral("Обновить"));
        c->DeleteButton = command(QStringLiteral("Delete"), QStringLiteral("Удалить"));
        connect(c->AddButton, &QAction::triggered, this, [this, cp] { ChannelAdd(*cp); });
        connect(c->SaveButton, &QAction::triggered, this, [this, cp] { ChannelSave(*cp); });
        connect(c->RefreshButton, &QAction::triggered, this, [this, cp] { ChannelRefresh(*cp); });
        connect(c->DeleteButton, &QAction::triggered, this, [this, cp] { ChannelDelete(*cp); });
        if (c->Name == QLatin1String("phones"))
            connect(c->ExtraButton, &QAction::triggered, this, [this] { DialClick(); });
        if (c->Name == QLatin1String("emails"))
            connect(c->ExtraButton, &QAction::triggered, this, [this] { WriteClick(); });
        // Enter in a cell stores the row
        channels::SaveOnEnter(c->View, [this, cp] { ChannelSave(*cp); });
        // a change is written only with the right on the counterparty
        c->List->BeforePost = [this](ado::DataSet&) {
            // The right is asked at the time of the post, for the counterparty of the caller's
            // current row. Throwing is what stops the post, and the text reaches the user through
            // the catch in ChannelSave.
            if (!channels::MayWrite(CompanyId()))
                throw std::runtime_error(channels::NoEditRight.toStdString());
        };

        grid::TableView* v = c->View;
        if (c->Name == QLatin1String("phones")) {
            channels::AddColumn(v, QStringLiteral("TELEPHONE"), QStringLiteral("Телефон"));
            channels::AddColumn(v, QStringLiteral("ADD_TEL_NUMBER"), QStringLiteral("Доб."));
            // FAX holds the name of the phone type, whatever the column's own name suggests.
            channels::AddColumn(v, QStringLiteral("FAX"), QStringLiteral("Тип"));
            // the phone types each time the phones have opened; the type is stored as its name
            c->List->AfterOpen = [this, v](ado::DataSet&) { channels::ReloadPhoneTypes(ADOQuery_TIP_TELEPHONES, v); };
        } else if (c->Name == QLatin1String("emails")) {
            channels::AddEmailColumn(v, QStringLiteral("E-Mail"));
        } else if (c->Name == QLatin1String("skype")) {
            channels::AddColumn(v, QStringLiteral("SKYPE_NAME"), QStringLiteral("Skype"));
        } else if (c->Name == QLatin1String("icq")) {
            channels::AddColumn(v, QStringLiteral("ICQ_NUMBER"), QStringLiteral("ICQ"));
        } else {
            channels::AddColumn(v, QStringLiteral("COMMUNICATION"), QStringLiteral("Дополнительно"));
            channels::AddColumn(v, QStringLiteral("PRIM"), QStringLiteral("Описание"), grid::EditorKind::Memo);
        }
        // Every specification selects ID_CONTACT_MAN, so each list can carry this owner column;
        // until ShowPersonsAsOwners has run it is bound to a bare id.
        channels::AddColumn(v, QStringLiteral("ID_CONTACT_MAN"), QStringLiteral("Принадлежит"));
        m_channels.push_back(std::move(c));
    }
    // These members are shortcuts to the same query objects the channels hold, not further
    // queries. The card is the parent of them all.
    ADOQuery_TELEPHONES = Channel(QStringLiteral("phones"))->List;
    ADOQuery_EMAIL = Channel(QStringLiteral("emails"))->List;
    ADOQuery_SKYPE = Channel(QStringLiteral("skype"))->List;
    ADOQuery_ICQ = Channel(QStringLiteral("icq"))->List;
    ADOQuery_ADD_COMMUNICATION = Channel(QStringLiteral("other"))->List;

    // "Принадлежит" shows the persons of the counterparty by name
    {
        QList<grid::TableView*> views;
        for (auto& ch : m_channels)
            views.append(ch->View);
        // Done once after the loop, since it needs the views of all the channels together. The
        // person query is passed by its present pointer, so it must exist by now.
        channels::ShowPersonsAsOwners(ADOQuery_CONTACT_MAN, views, this);
    }
}

void Tfrm_TaskDescript::ChannelAdd(TChannel& C)
{
    if (!DesignMode)
        channels::AddRow(C.List, C.View, CompanyId());
}

void Tfrm_TaskDescript::ChannelSave(TChannel& C)
{
    // Both the save button and Enter end here. A refused right or a failed post is shown as a
    // message and goes no further, because an exception must not escape into Qt's event loop.
    try {
        channels::PostPending(C.View, C.List);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_TaskDescript::ChannelRefresh(TChannel& C)
{
    // OpenDetails calls this for each channel as well, which is how the lists move on to the
    // counterparty of a newly shown row.
    channels::Refresh(C.List, CompanyId());
}

void Tfrm_TaskDescript::ChannelDelete(TChannel& C)
{
    if (!DesignMode)
        channels::DeleteRow(C.List, CompanyId());
}

void Tfrm_TaskDescript::DialClick()
{
    if (!MainWindowLink)
        return;
    ado::Query* phones = ADOQuery_TELEPHONES;
    // A closed or empty list has no current row to take a number from, so the click does nothing.
    if (!phones->active() || phones->isEmpty())
        return;
    MainWindowLink->CloseSoftPhone();
    // The person and the number come from the current row of the phone list. The user id falls
    // back to 0 when there is no connection window.
    MainWindowLink->DialPhoneNumber(CompanyId(), phones->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger(),
                                    frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0,
                                    phones->fieldByName(QStringLiteral("TELEPHONE")).asString());
}

void Tfrm_TaskDescript::WriteClick()
{
    ado::Query* mails = ADOQuery_EMAIL;
    if (!mails->active() || mails->isEmpty())
        return;
    channels::WriteTo(mails->fieldByName(QStringLiteral("EMAIL")).asString());
}
