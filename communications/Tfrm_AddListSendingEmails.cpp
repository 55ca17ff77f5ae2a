/*
 * Edits the header of one mailing and saves it through one of two stored procedures, chosen by
 * Mode. The template is picked in three steps that depend on each other: ShowMailBoxClick fixes
 * MailboxFolder and fills the folder tree, tvChange lists the messages of the selected folder, and
 * tv1Change echoes the subject. The tree nodes carry the data between these steps under DataRole,
 * so preview and saving work from the selected message node alone. The message store is opened
 * anew from StoreRoot at each step.
 */
#include "Tfrm_AddListSendingEmails.h"
#include "ErrorText.h"
#include "MailMessageView.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "mail/MailStore.h"
#include "ui_Tfrm_AddListSendingEmails.h"
#include <QDir>
#include <QFileInfo>
#include <QShowEvent>

Tfrm_AddListSendingEmails* frm_AddListSendingEmails = nullptr;

namespace {
constexpr int DataRole = Qt::UserRole;   // a folder node's number, a message node's id

// Turns unreadable settings into an empty path, so the constructor does not throw because of them;
// a store that cannot be used is reported later, by FormShow.
QString storeRootOfSettings()
{
    try {
        return mail::MailSettings::load().storeRoot;
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

Tfrm_AddListSendingEmails::Tfrm_AddListSendingEmails(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddListSendingEmails>())
{
    ui->setupUi(this);
    // The connection is null when there is no data module yet, which lets the dialog be
    // constructed before DataModule1.
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOStoredProc_ADD = new ado::StoredProc(connection, this);
    ADOStoredProc_ADD->setObjectName(QStringLiteral("ADOStoredProc_ADD"));
    ADOStoredProc_ADD->setProcedureName(QStringLiteral("ADD_LIST_SENDING_EMAILS"));
    ADOStoredProc_UPDATE = new ado::StoredProc(connection, this);
    ADOStoredProc_UPDATE->setObjectName(QStringLiteral("ADOStoredProc_UPDATE"));
    ADOStoredProc_UPDATE->setProcedureName(QStringLiteral("UPDATE_LIST_SENDING_EMAILS"));
    ui->DateEdit_SENDING_MAILS1->setDate(QDate::currentDate());
    StoreRoot = storeRootOfSettings();

    connect(ui->ShowMailBox, &QPushButton::clicked, this, &Tfrm_AddListSendingEmails::ShowMailBoxClick);
    connect(ui->tv, &QTreeWidget::itemSelectionChanged, this, &Tfrm_AddListSendingEmails::tvChange);
    connect(ui->tv1, &QTreeWidget::itemSelectionChanged, this, &Tfrm_AddListSendingEmails::tv1Change);
    connect(ui->ToolButton3, &QPushButton::clicked, this, &Tfrm_AddListSendingEmails::ToolButton3Click);
    connect(ui->ButtonShowTemplate, &QPushButton::clicked, this, &Tfrm_AddListSendingEmails::ToolButton3Click);
    connect(ui->ToolButton45, &QPushButton::clicked, this, &Tfrm_AddListSendingEmails::ToolButton45Click);
}

Tfrm_AddListSendingEmails::~Tfrm_AddListSendingEmails()
{
    // The global is cleared only if it still points to this instance; destroying an older dialog
    // must not drop the pointer to a newer one.
    if (frm_AddListSendingEmails == this)
        frm_AddListSendingEmails = nullptr;
}

QDate Tfrm_AddListSendingEmails::Date() const { return ui->DateEdit_SENDING_MAILS1->date(); }
void Tfrm_AddListSendingEmails::SetDate(const QDate& Value) { ui->DateEdit_SENDING_MAILS1->setDate(Value); }

QList<int> Tfrm_AddListSendingEmails::FolderNumbers(int Number)
{
    // Drafts goes in before Junk: mailbox 1 gets six folders with Drafts fifth, any other number
    // gets five and ends with Junk directly after Sent Mail.
    QList<int> numbers{mail::FolderInbox, mail::FolderOutbox, mail::FolderDeletedItems, mail::FolderSentMail};
    if (Number == 1)
        numbers << mail::FolderDrafts;
    numbers << mail::FolderJunk;
    return numbers;
}

void Tfrm_AddListSendingEmails::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow on those would empty the mailbox list and lose the user's choice.
    if (!Event->spontaneous())
        FormShow();
}

// Answers quietly where FormShow shows a message: the click and selection handlers use it to do
// nothing while the store is unusable, rather than repeat the error on each action.
bool Tfrm_AddListSendingEmails::StoreReady() const
{
    try {
        mail::MailStore(StoreRoot).check();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Tfrm_AddListSendingEmails::FormShow()
{
    ui->ComboMailBox->clear();
    try {
        mail::MailStore(StoreRoot).check();
    } catch (const std::exception& e) {
        // the lists stay empty; the user learns why
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось подключиться к [хранилищу писем] на Вашем компьютере. ")
                                      + ExceptionText(e));
        return;
    }
    ui->ComboMailBox->addItems(mail::MailStore(StoreRoot).mailboxes());
    // Qt selects the first entry when items are added to an empty combo box. Resetting to -1 makes
    // the user choose a mailbox, and ShowMailBoxClick relies on it to detect that nothing was
    // chosen.
    ui->ComboMailBox->setCurrentIndex(-1);
    setWindowTitle(Mode == 2 ? QStringLiteral("Изменить учетную запись e@mail рассылки")
                             : QStringLiteral("Добавление учетной записи e@mail рассылки"));
}

void Tfrm_AddListSendingEmails::ShowMailBoxClick()
{
    if (!StoreReady())
        return;
    try {
        const mail::MailStore store(StoreRoot);
        // The combo index counts from 0 and the mailbox number from 1, so no selection gives -1 +
        // 1 = 0 and fails the range test below. The list is read again here, so the upper bound
        // also catches a store that has fewer mailboxes than when the combo box was filled.
        MailboxNumber = ui->ComboMailBox->currentIndex() + 1;
        const QStringList boxes = store.mailboxes();
        if (MailboxNumber < 1 || MailboxNumber > boxes.size())
            throw std::runtime_error("Почтовый ящик не выбран.");
        MailboxFolder = boxes.at(MailboxNumber - 1);
        ui->tv1->clear();
        ui->cxTextEdit1->clear();
        ui->tv->clear();
        // the folders by the names the first mailbox gives them
        const QString first = boxes.first();
        // Only the captions come from the first mailbox. The node keeps the folder number, and
        // tvChange combines that with MailboxFolder, so the messages listed are those of the
        // chosen mailbox.
        for (int number : FolderNumbers(MailboxNumber)) {
            const QString path = store.folderPath(first, number);
            auto* node = new QTreeWidgetItem(ui->tv);
            // If the first mailbox has no such folder, the first of the store's known names for
            // that number is shown; value(0) gives an empty caption rather than failing when there
            // are none.
            node->setText(0, path.isEmpty() ? mail::MailStore::folderNames(number).value(0) : QFileInfo(path).fileName());
            node->setData(0, DataRole, number);
        }
        ui->GroupFolders->setTitle(QStringLiteral("Папки ящика ") + MailboxFolder);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_AddListSendingEmails::tvChange()
{
    QTreeWidgetItem* folder = ui->tv->currentItem();
    if (!StoreReady() || !folder || MailboxFolder.isEmpty())
        return;
    ui->tv1->clear();
    ui->cxTextEdit1->clear();
    QList<mail::StoreItem> items;
    try {
        // Items are collected before the loop, so an unreadable folder ends here with one message,
        // while an unreadable single message further down costs only its own row.
        items = mail::MailStore(StoreRoot).items(MailboxFolder, folder->data(0, DataRole).toInt());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    for (const mail::StoreItem& item : items) {
        try {
            // The message is loaded before its node is created; a load that throws therefore
            // leaves no blank row in the list.
            const QString subject = mail::MailMessage::load(item.path).subject();
            auto* node = new QTreeWidgetItem(ui->tv1);
            node->setText(0, subject);
            node->setData(0, DataRole, item.id);
        } catch (const std::exception& e) {
            // a message that cannot be read is left out; the others are listed
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка ") + ExceptionText(e));
        }
    }
}

void Tfrm_AddListSendingEmails::tv1Change()
{
    if (QTreeWidgetItem* node = ui->tv1->currentItem())
        ui->cxTextEdit1->setText(node->text(0));
}

void Tfrm_AddListSendingEmails::ToolButton3Click()
{
    QTreeWidgetItem* node = ui->tv1->currentItem();
    if (!node) {
        DataModule1->ShowInfoMessage(QStringLiteral("Шаблон не выбран, выберите шаблон из списка и повторите попытку."));
        return;
    }
    MailMessageView view;
    view.OpenItem(StoreRoot, node->data(0, DataRole).toString());
    view.exec();
}

void Tfrm_AddListSendingEmails::ToolButton45Click()
{
    QTreeWidgetItem* node = ui->tv1->currentItem();
    if (!node) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "ВНИМАНИЕ Вами не выбран шаблон письма, выберите шаблон и повторите попытку сохранения."));
        return;
    }
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    auto fill = [&](ado::StoredProc* proc) {
        proc->paramByName(QStringLiteral("NAME_SENDING")).setValue(ui->TextEdit_name->text());
        // An invalid QTime paired with a valid date makes QDateTime use midnight, so the mailing
        // is stored with the bare day.
        proc->paramByName(QStringLiteral("DATA_SENDING")).setValue(QDateTime(ui->DateEdit_SENDING_MAILS1->date(), QTime()));
        proc->paramByName(QStringLiteral("ID_MANAGER_CREATOR")).setValue(user);
        proc->paramByName(QStringLiteral("TEXT_MAILS")).setValue(QString(QLatin1String("")));
        proc->paramByName(QStringLiteral("PRIM_SENDING")).setValue(ui->Memo_prim->toPlainText());
        // The node's id goes into ATTACH_FILE; it is the same value that ToolButton3Click passes
        // to the viewer, so the preview shows the message being saved.
        proc->paramByName(QStringLiteral("ATTACH_FILE")).setValue(node->data(0, DataRole).toString());
    };
    ado::DataSet* list = MainWindowLink ? MainWindowLink->MailingListDataSet() : nullptr;
    if (Mode == 2) {
        try {
            // The key is set only for the update; the other parameters are common to both
            // procedures and come from fill.
            ADOStoredProc_UPDATE->paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
            fill(ADOStoredProc_UPDATE);
            ADOStoredProc_UPDATE->execProc();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка обновления записи: ") + ExceptionText(e));
            return;
        }
        // The main window's list may be absent or closed, and then there is nothing to refresh.
        // Otherwise it is reopened and positioned on the edited mailing.
        if (list && list->active())
            DataModule1->ReopenAndLocate(MailingId, list, QStringLiteral("ID_LIST_SENDING_EMAILS"));
        accept();
        return;
    }
    try {
        fill(ADOStoredProc_ADD);
        ADOStoredProc_ADD->execProc();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка добавления: ") + ExceptionText(e));
        return;
    }
    if (list && list->active()) {
        // The mailing is already stored at this point, so a failed refresh has its own handler:
        // the error is shown, but the dialog still closes as accepted. Returning here would invite
        // a second save and a duplicate mailing.
        try {
            list->close();
            list->open();
            list->last();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    }
    DataModule1->ShowPlainMessage(QStringLiteral("Рассылка добавлена в список, перед запуском заполните список получателей."));
    accept();
}
