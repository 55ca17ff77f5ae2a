// The contact person card's channel lists: phones, e-mails, Skype, ICQ and other
// channels. Each row carries the person's counterparty and the person; the lists are
// written only in the editable mode.
#include "Tfrm_ContactManDiscript.h"
#include "ChannelListSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ContactManDiscript.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>


// Builds five channel lists from one array of specs and runs their commands through shared
// handlers. BuildChannels fills m_channels and has to run before Channel is used; Channel looks an
// entry up by name and gives null for an unknown one, so the callers rely on the names set in the
// specs. Toolbar, menu and key signals lead to the Channel methods, which work on the entry's
// query and show exceptions as messages. The methods that write check Editable when they run, so
// the mode may be decided after the lists are built.
Tfrm_ContactManDiscript::TChannel* Tfrm_ContactManDiscript::Channel(const QString& Name)
{
    for (auto& c : m_channels)
        if (c->Name == Name)
            return c.get();
    return nullptr;
}

// Each pass of the loop turns one spec into a query, a page with grid and toolbar, the commands
// and the columns. The queries have the dialog as parent, while the TChannel structs belong to
// m_channels. Nothing is opened or bound here, so the query parameters have to be set before the
// first open.
void Tfrm_ContactManDiscript::BuildChannels()
{
    struct Spec {
        const char* name; QWidget* page; const char* query; const char* sql; const char* view; const char* bar;
        const char* caption;
    };
    // Phones and e-mails are filtered by person and counterparty, the other three by person alone.
    // A phone row whose ID_COMPANY differs from the bound value therefore stays hidden even when
    // its person matches.
    const Spec specs[] = {
        {"phones", ui->TabSheet_Phones, "ADOQuery_TELEPHONES",
         "SELECT ID_TELPHONE, TELEPHONE, ADD_TEL_NUMBER, FAX, ID_COMPANY, ID_CONTACT_MAN, ISMAIN FROM LIST_TELEPHONES "
         "WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN AND ID_COMPANY = :ID_COMPANY ORDER BY ID_TELPHONE",
         "cxGridPhonesView", "BarPhones", "Телефоны"},
        {"emails", ui->TabSheet_Email, "ADOQuery_EMAIL",
         "SELECT ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN FROM LIST_EMAIL_CLIENT "
         "WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN AND ID_COMPANY = :ID_COMPANY ORDER BY ID_EMAIL",
         "cxGridEmailView", "BarEmail", "E-mail"},
        {"skype", ui->TabSheet_Skype, "ADOQuery_SKYPE",
         "SELECT ID_LIST_SKYPE, SKYPE_NAME, ID_COMPANY, ID_CONTACT_MAN FROM LIST_SKYPE_NUMBERS "
         "WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN ORDER BY ID_LIST_SKYPE",
         "cxGridSkypeView", "BarSkype", "Skype"},
        {"icq", ui->TabSheet_Icq, "ADOQuery_ICQ",
         "SELECT ID_LIST_ICQ, ICQ_NUMBER, ID_COMPANY, ID_CONTACT_MAN FROM LIST_ICQ_NUMBERS "
         "WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN ORDER BY ID_LIST_ICQ",
         "cxGridIcqView", "BarIcq", "ICQ"},
        {"other", ui->TabSheet_Other, "ADOQuery_ADD_COMMUNICATION",
         "SELECT ID_ADD_COMMUNICATION, COMMUNICATION, PRIM, ID_COMPANY, ID_CONTACT_MAN FROM LIST_ADD_COMMUNICATION "
         "WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN ORDER BY ID_ADD_COMMUNICATION",
         "cxGridOtherView", "BarOther", "Other"}};
    // These rows are matched to specs by position: index 2 is skype there and LIST_SKYPE_NUMBERS
    // with the key ID_LIST_SKYPE here. A channel added or moved in one array has to be added or
    // moved in the other, or its query gets another list's table and key.
    const char* const tables[][2] = {{"LIST_TELEPHONES", "ID_TELPHONE"},
                                     {"LIST_EMAIL_CLIENT", "ID_EMAIL"},
                                     {"LIST_SKYPE_NUMBERS", "ID_LIST_SKYPE"},
                                     {"LIST_ICQ_NUMBERS", "ID_LIST_ICQ"},
                                     {"LIST_ADD_COMMUNICATION", "ID_ADD_COMMUNICATION"}};
    int index = 0;
    for (const Spec& s : specs) {
        auto c = std::make_unique<TChannel>();
        // The handlers keep this raw pointer because c is emptied when it is moved into
        // m_channels. The struct itself stays at its heap address through that move and through
        // growth of the vector, so cp is valid as long as m_channels holds the entry.
        TChannel* cp = c.get();
        c->Name = QLatin1String(s.name);
        c->List = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
        c->List->setObjectName(QLatin1String(s.query));
        c->List->setSql(QLatin1String(s.sql));
        c->List->setUpdateTable(QLatin1String(tables[index][0]));
        c->List->setKeyFields({QLatin1String(tables[index][1])});
        ++index;

        const channels::TListWidgets w = channels::BuildListWidgets(
            s.page, QLatin1String(s.bar), QString::fromUtf8(s.caption), QLatin1String(s.view).chopped(4),
            QLatin1String(s.view), c->List, this);
        c->Bar = w.Bar;
        c->View = w.View;

        // the commands
        c->AddButton = new QToolButton(c->Bar);
        // Dropping the first three letters turns BarPhones into Phones, so the button is named
        // PhonesAdd and its menu entries PhonesAddNew and PhonesAddPick.
        c->AddButton->setObjectName(c->Bar->objectName().mid(3) + QStringLiteral("Add"));
        c->AddButton->setText(QStringLiteral("Добавить"));
        c->AddButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        c->Bar->addWidget(c->AddButton);
        // With InstantPopup a click on the button just opens the menu, so adding hangs on the menu
        // entry here. The other channels have no menu: their button adds directly, and NewAction
        // and PickAction stay null.
        if (c->Name == QLatin1String("phones") || c->Name == QLatin1String("emails")) {
            auto* menu = new QMenu(c->AddButton);
            c->NewAction = menu->addAction(QStringLiteral("Новый"));
            c->NewAction->setObjectName(c->AddButton->objectName() + QStringLiteral("New"));
            c->PickAction = menu->addAction(QStringLiteral("Выбрать из списка"));
            c->PickAction->setObjectName(c->AddButton->objectName() + QStringLiteral("Pick"));
            c->AddButton->setMenu(menu);
            c->AddButton->setPopupMode(QToolButton::InstantPopup);
            connect(c->NewAction, &QAction::triggered, this, [this, cp] { ChannelAdd(*cp); });
            if (c->Name == QLatin1String("phones"))
                connect(c->PickAction, &QAction::triggered, this, [this] { PickPhone(); });
            else
                connect(c->PickAction, &QAction::triggered, this, [this] { PickEmail(); });
        } else {
            connect(c->AddButton, &QToolButton::clicked, this, [this, cp] { ChannelAdd(*cp); });
        }
        auto command = [&](const QString& Suffix, const QString& Caption) {
            return channels::AddCommand(c->Bar, Suffix, Caption);
        };
        c->SaveButton = command(QStringLiteral("Save"), QStringLiteral("Сохранить"));
        c->SaveButton->setEnabled(false);
        // ExtraButton stays null for Skype, ICQ and the other channels, which is why the
        // connections below test the name again.
        if (c->Name == QLatin1String("phones"))
            c->ExtraButton = command(QStringLiteral("Dial"), QStringLiteral("Набрать"));
        if (c->Name == QLatin1String("emails"))
            c->ExtraButton = command(QStringLiteral("Write"), QStringLiteral("Написать"));
        c->DeleteButton = command(QStringLiteral("Delete"), QStringLiteral("Удалить"));
        c->RefreshButton = command(QStringLiteral("Refresh"), QStringLiteral("Обновить"));
        connect(c->SaveButton, &QAction::triggered, this, [this, cp] { ChannelSave(*cp); });
        connect(c->DeleteButton, &QAction::triggered, this, [this, cp] { ChannelDelete(*cp); });
        connect(c->RefreshButton, &QAction::triggered, this, [this, cp] { ChannelRefresh(*cp); });
        if (c->Name == QLatin1String("phones"))
            connect(c->ExtraButton, &QAction::triggered, this, [this] { DialClick(); });
        if (c->Name == QLatin1String("emails"))
            connect(c->ExtraButton, &QAction::triggered, this, [this] { WriteClick(); });
        // Editable is read at every state change and not copied into the handler, so the button
        // follows the mode in force at that moment. It lights up when a row goes into edit or
        // insert and goes dark after the post or cancel.
        connect(c->List, &ado::DataSet::stateChanged, this,
                [this, cp] { cp->SaveButton->setEnabled(Editable && channels::Editing(cp->List)); });
        // Enter and Delete in the grid run the same methods as the buttons, so the mode check and
        // the delete question hold for the keys too.
        channels::SaveOnEnter(c->View, [this, cp] { ChannelSave(*cp); });
        connect(c->View, &grid::TableView::keyPressed, this, [this, cp](int Key) {
            if (Key == Qt::Key_Delete)
                ChannelDelete(*cp);
        });

        // the columns
        grid::TableView* v = c->View;
        if (c->Name == QLatin1String("phones")) {
            channels::AddColumn(v, QStringLiteral("TELEPHONE"), QStringLiteral(" Телефон"));
            channels::AddColumn(v, QStringLiteral("ADD_TEL_NUMBER"), QStringLiteral("Доб."));
            channels::AddColumn(v, QStringLiteral("FAX"), QStringLiteral("Тип"));
            // the types are read again whenever the list opens; the type is stored as its name
            c->List->AfterOpen = [this, v](ado::DataSet&) { channels::ReloadPhoneTypes(ADOQuery_TIP_TELEPHONES, v); };
            // a number longer than the column is refused with a clear message
            c->List->BeforePost = [](ado::DataSet& List) {
                // A number of 50 characters passes and one of 51 throws; ChannelSave and
                // ChannelAdd catch the exception and show its text. The empty number of a row just
                // added has size 0 and passes.
                if (List.fieldByName(QStringLiteral("TELEPHONE")).asString().size() > 50)
                    throw std::runtime_error(
                        QStringLiteral("номер телефона длиннее 50 знаков.").toStdString());
            };
        } else if (c->Name == QLatin1String("emails")) {
            channels::AddEmailColumn(v, QStringLiteral("Адрес электронной почты"));
        } else if (c->Name == QLatin1String("skype")) {
            channels::AddColumn(v, QStringLiteral("SKYPE_NAME"), QStringLiteral("Skype"));
        } else if (c->Name == QLatin1String("icq")) {
            channels::AddColumn(v, QStringLiteral("ICQ_NUMBER"), QStringLiteral("№ ICQ"));
        } else {
            channels::AddColumn(v, QStringLiteral("COMMUNICATION"), QStringLiteral("Дополнительно"));
            channels::AddColumn(v, QStringLiteral("PRIM"), QStringLiteral("Описание"), grid::EditorKind::Memo);
        }
        m_channels.push_back(std::move(c));
    }
    // These members point to the same query objects as the channel entries, so replacing one side
    // later would leave the other behind.
    ADOQuery_TELEPHONES = Channel(QStringLiteral("phones"))->List;
    ADOQuery_EMAIL = Channel(QStringLiteral("emails"))->List;
    ADOQuery_SKYPE = Channel(QStringLiteral("skype"))->List;
    ADOQuery_ICQ = Channel(QStringLiteral("icq"))->List;
    ADOQuery_ADD_COMMUNICATION = Channel(QStringLiteral("other"))->List;
}

// The new row is posted at once with just its two owner ids, and the number or address is typed
// afterwards as an edit of that row. Without the person's id the list's WHERE clause would not
// find the row at the next refresh.
void Tfrm_ContactManDiscript::ChannelAdd(TChannel& C)
{
    if (!Editable)
        return;
    try {
        // A row still being edited is posted first, so the insert does not cost the user that
        // text. If this post fails, for example on a 51-character phone number, the insert is not
        // reached and the catch block cancels the pending edit.
        if (channels::Editing(C.List))
            C.List->post();
        // The counterparty in the person's own row wins over CompanyId, which serves when that row
        // is not loaded: with 12 in the row and 15 in CompanyId, the channel gets 12.
        const QVariant company = ADOQuery_CONTACT_MAN->active() && !ADOQuery_CONTACT_MAN->isEmpty()
                                     ? ADOQuery_CONTACT_MAN->fieldByName(QStringLiteral("ID_COMPANY")).value()
                                     : QVariant(CompanyId);
        C.List->insert();
        C.List->fieldByName(QStringLiteral("ID_COMPANY")).setValue(company);
        C.List->fieldByName(QStringLiteral("ID_CONTACT_MAN")).setValue(ContactManId);
        C.List->post();
        C.View->setFocus();
    } catch (const std::exception& e) {
        if (channels::Editing(C.List))
            C.List->cancel();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления позиции ") + ExceptionText(e));
    }
}

void Tfrm_ContactManDiscript::ChannelSave(TChannel& C)
{
    if (!Editable)
        return;
    try {
        // This is the helper of the channels namespace, not the card's own PostPending(QString&).
        // After a failure nothing is cancelled here, so the user can correct the row and save
        // again.
        channels::PostPending(C.View, C.List);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_ContactManDiscript::ChannelDelete(TChannel& C)
{
    // on the read-only lists nothing is deleted
    if (!Editable || !C.List->active() || C.List->isEmpty())
        return;
    // The question comes before the pending edit is dropped, so answering no leaves the typed text
    // in place.
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись?")))
        return;
    try {
        if (channels::Editing(C.List))
            C.List->cancel();
        C.List->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// Reads the list again with the parameters already bound to the query, as it sets none itself.
// Text not yet posted is thrown away. There is no mode check, so it also works on a read-only
// card.
void Tfrm_ContactManDiscript::ChannelRefresh(TChannel& C)
{
    try {
        if (channels::Editing(C.List))
            C.List->cancel();
        C.List->close();
        C.List->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// Q_INVOKABLE lets this be called by name through Qt's meta-object system, where the compiler does
// not notice a rename.
void Tfrm_ContactManDiscript::ReopenPhones()
{
    ChannelRefresh(*Channel(QStringLiteral("phones")));
}

void Tfrm_ContactManDiscript::ReopenEmails()
{
    ChannelRefresh(*Channel(QStringLiteral("emails")));
}

namespace {
// a picker of the counterparty's channels; it hands the chosen row to the open card
void runPicker(const QString& ClassName, int Mode, int CompanyId)
{
    try {
        TModalWindow picker(ClassName, true);
        picker.Set("PickMode", Mode).Set("CompanyId", CompanyId);
        // The counterparty is bound before the window is shown, and just when the query is found
        // and has the parameter; a picker without either is still opened.
        if (auto* list = qobject_cast<ado::Query*>(FindComponent(picker.Window(), QStringLiteral("ADOQuery1"))))
            if (list->parameters().findParam(QStringLiteral("ID_COMPANY")))
                list->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}
} // namespace

void Tfrm_ContactManDiscript::PickPhone()
{
    if (!Editable)
        return;
    runPicker(QStringLiteral("Tfrm_SelectTelephone"), 1, CompanyId);
}

void Tfrm_ContactManDiscript::PickEmail()
{
    if (!Editable)
        return;
    runPicker(QStringLiteral("Tfrm_SelectEmail"), 0, CompanyId);
}

// Dialling needs no edit right. Without a phone row an empty number is passed on, and without a
// login window the user id is 0.
void Tfrm_ContactManDiscript::DialClick()
{
    if (!MainWindowLink)
        return;
    TChannel& phones = *Channel(QStringLiteral("phones"));
    const QString number = phones.List->active() && !phones.List->isEmpty()
                               ? phones.List->fieldByName(QStringLiteral("TELEPHONE")).asString()
                               : QString();
    const int company = ADOQuery_CONTACT_MAN->active() && !ADOQuery_CONTACT_MAN->isEmpty()
                            ? ADOQuery_CONTACT_MAN->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
                            : CompanyId;
    MainWindowLink->CloseSoftPhone();
    MainWindowLink->DialPhoneNumber(company, ContactManId, frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0,
                                    number);
}

// Writing needs no edit right either; a closed or empty list makes it do nothing.
void Tfrm_ContactManDiscript::WriteClick()
{
    TChannel& mails = *Channel(QStringLiteral("emails"));
    if (!mails.List->active() || mails.List->isEmpty())
        return;
    channels::WriteTo(mails.List->fieldByName(QStringLiteral("EMAIL")).asString());
}
