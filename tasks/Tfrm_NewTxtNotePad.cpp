/*
 * Composes an internal message and stores one copy for each chosen recipient. When the program
 * shows the window, it rebuilds two lists: the enabled users to choose from, and the recipients,
 * where a preset one may already stand. Each item carries its user's key, so moving it between the
 * lists keeps the key and sending needs no look-up by name. Sending checks the text length, the
 * recipient list and each key before the first write, then stores all copies in one transaction,
 * has the main window reload its messages and closes.
 */
#include "Tfrm_NewTxtNotePad.h"
#include "MainWindowLink.h"
#include "Sendmessagetools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_NewTxtNotePad.h"
#include <QKeyEvent>
#include <vector>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <exception>

Tfrm_NewTxtNotePad* frm_NewTxtNotePad = nullptr;

namespace {

ado::Connection* SharedConnection()
{
    return DataModule1 ? DataModule1->ADOConnection1 : nullptr;
}

// moves one item to the end of the other list
// every entry of the two lists carries its user's key
constexpr int UserIdRole = Qt::UserRole;

QListWidgetItem* UserItem(const QString& name, int id)
{
    auto* item = new QListWidgetItem(name);
    item->setData(UserIdRole, id);
    return item;
}

// takeItem gives up the list's ownership and addItem passes it to the other list, so the item
// moves with its key and is not leaked. A row of -1, Qt's value for no current row, does nothing.
void MoveItem(QListWidget* from, QListWidget* to, int row)
{
    if (row < 0 || row >= from->count())
        return;
    QListWidgetItem* item = from->takeItem(row);
    to->addItem(item);
}

void MoveAll(QListWidget* from, QListWidget* to)
{
    // Row 0 is taken each time, which keeps the order and shortens the list by one per turn until
    // it is empty.
    while (from->count() > 0)
        MoveItem(from, to, 0);
}

} // namespace

Tfrm_NewTxtNotePad::Tfrm_NewTxtNotePad(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_NewTxtNotePad>()),
      ADOQuery_users(std::make_unique<ado::Query>(SharedConnection())),
      ADOQuery_tip_message(std::make_unique<ado::Query>(SharedConnection())),
      ADOQuery_id_tip(std::make_unique<ado::Query>(SharedConnection())),
      ADOStoredProc_AddMessage(std::make_unique<ado::StoredProc>(SharedConnection()))
{
    ui->setupUi(this);
    ADOQuery_users->setObjectName(QStringLiteral("ADOQuery_users"));
    ADOQuery_users->setSql(QStringLiteral(
        "SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ENABLED = 'True' ORDER BY MANAGER_NAME"));
    ADOQuery_tip_message->setObjectName(QStringLiteral("ADOQuery_tip_message"));
    ADOQuery_tip_message->setSql(QStringLiteral(
        "SELECT ID_TIP_LOCAL_MESSAGE, NAME_LOCAL_MESSAGE FROM LIST_TIP_NOTEPAD_MESSAGE ORDER BY ID_TIP_LOCAL_MESSAGE"));
    ADOQuery_id_tip->setObjectName(QStringLiteral("ADOQuery_id_tip"));
    // If several types share a name, the ordering makes TypeIdOf take the lowest key.
    ADOQuery_id_tip->setSql(QStringLiteral(
        "SELECT ID_TIP_LOCAL_MESSAGE FROM LIST_TIP_NOTEPAD_MESSAGE WHERE NAME_LOCAL_MESSAGE = :NAME_LOCAL_MESSAGE "
        "ORDER BY ID_TIP_LOCAL_MESSAGE"));
    ADOStoredProc_AddMessage->setObjectName(QStringLiteral("ADOStoredProc_AddMessage"));
    ADOStoredProc_AddMessage->setProcedureName(QStringLiteral("ADD_LIST_NOTEPAD_TXT"));

    Label_limit = new QLabel(QStringLiteral("Не более 1500 знаков:"), ui->StatusBar1);
    Label_limit->setObjectName(QStringLiteral("Label_limit"));
    Label_length = new QLabel(QStringLiteral("0"), ui->StatusBar1);
    Label_length->setObjectName(QStringLiteral("Label_length"));
    ui->StatusBar1->addWidget(Label_limit);
    ui->StatusBar1->addWidget(Label_length, 1);

    connect(ui->ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ui->ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(ui->ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(ui->ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
    connect(ui->ToolButton2, &QPushButton::clicked, this, [this] { ToolButton2Click(); });
    connect(ui->ListBox_1, &QListWidget::itemDoubleClicked, this, [this] { ToolButton1Click(); });
    connect(ui->ListBox_2, &QListWidget::itemDoubleClicked, this, [this] { ToolButton3Click(); });
    connect(ui->Memo_notepad, &QPlainTextEdit::textChanged, this, [this] { Memo_notepadChange(); });
    ui->Memo_notepad->installEventFilter(this);
}

Tfrm_NewTxtNotePad::~Tfrm_NewTxtNotePad()
{
    // the global names only a window that exists
    if (frm_NewTxtNotePad == this)
        frm_NewTxtNotePad = nullptr;
}

QPlainTextEdit* Tfrm_NewTxtNotePad::Memo_notepad() const { return ui->Memo_notepad; }

void Tfrm_NewTxtNotePad::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore by the window system must not refill the lists, as that would throw away the
    // recipients already chosen.
    if (!event->spontaneous())
        FormShow();
}

// Starts the choice of recipients and type afresh from the database. The message text is not
// cleared here, so it survives hiding and showing the window again.
void Tfrm_NewTxtNotePad::FormShow()
{
    ui->ListBox_1->clear();
    ui->ListBox_2->clear();
    ui->ComboBox_tip_message->clear();

    ADOQuery_users->close();
    ADOQuery_users->open();
    ADOQuery_tip_message->close();
    ADOQuery_tip_message->open();

    // the type box: every type's name, the first one chosen
    QStringList types;
    ADOQuery_tip_message->forEachRow([&](int row) {
        types << ADOQuery_tip_message->value(row, ADOQuery_tip_message->fieldIndex(
                                                      QStringLiteral("NAME_LOCAL_MESSAGE"))).toString();
    });
    ui->ComboBox_tip_message->addItems(types);
    ui->ComboBox_tip_message->setCurrentText(types.isEmpty() ? QString() : types.first());

    // a preset recipient without a name (a reply to no message) presets nobody: the
    // user chooses, and no blank entry can be sent to
    const bool preset = !ChooseRecipients && (RecipientId > 0 || !RecipientName.trimmed().isEmpty());
    const int presetId = preset ? PresetRecipientId() : 0;
    const int nameColumn = ADOQuery_users->fieldIndex(QStringLiteral("MANAGER_NAME"));
    const int idColumn = ADOQuery_users->fieldIndex(QStringLiteral("ID_MANAGER"));
    QString presetName = RecipientName;
    // The preset user is left out of the full list, so he does not stand in both, and the name
    // from the database replaces the caller's. A preset key that is not among the enabled users
    // keeps the caller's name and is still used for sending.
    ADOQuery_users->forEachRow([&](int row) {
        const QString name = ADOQuery_users->value(row, nameColumn).toString();
        const int id = ADOQuery_users->value(row, idColumn).toInt();
        if (preset && id == presetId)
            presetName = name;
        else
            ui->ListBox_1->addItem(UserItem(name, id));
    });
    // a preset recipient that names no user stays in the list with no key: sending
    // says so and sends nothing
    if (preset)
        ui->ListBox_2->addItem(UserItem(presetName, presetId));
    ADOQuery_users->close();
    ADOQuery_tip_message->close();
}

void Tfrm_NewTxtNotePad::ToolButton1Click()
{
    // In Qt an item can be current without being selected, for instance after the selection is
    // cleared; the button then does nothing.
    if (ui->ListBox_1->currentItem() && ui->ListBox_1->currentItem()->isSelected())
        MoveItem(ui->ListBox_1, ui->ListBox_2, ui->ListBox_1->currentRow());
}

void Tfrm_NewTxtNotePad::ToolButton3Click()
{
    if (ui->ListBox_2->currentItem() && ui->ListBox_2->currentItem()->isSelected())
        MoveItem(ui->ListBox_2, ui->ListBox_1, ui->ListBox_2->currentRow());
}

void Tfrm_NewTxtNotePad::ToolButton4Click() { MoveAll(ui->ListBox_1, ui->ListBox_2); }

void Tfrm_NewTxtNotePad::ToolButton5Click() { MoveAll(ui->ListBox_2, ui->ListBox_1); }

void Tfrm_NewTxtNotePad::Memo_notepadChange()
{
    const int length = int(ui->Memo_notepad->toPlainText().size());
    // Exactly 1500 is still allowed. At 1501 the message appears and the counter keeps its last
    // number; the text is left as typed, and ToolButton2Click refuses it on sending. The size is
    // in UTF-16 units, so an emoji outside the basic plane counts as two.
    if (length <= MaxTextLength)
        Label_length->setText(QString::number(length));
    else
        DataModule1->ShowPlainMessage(QStringLiteral(" STOP ! сообщение больше чем 1500 знаков .. "));
}

bool Tfrm_NewTxtNotePad::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Enter in the text sends, with no other modifier key held
    if (watched == ui->Memo_notepad && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad arrives with KeypadModifier set; unmasked, it would fail the
        // exact comparison with Ctrl alone.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
            ToolButton2Click();
            // The key is consumed here, so the memo does not handle it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int Tfrm_NewTxtNotePad::TypeIdOf(const QString& TypeName)
{
    ADOQuery_id_tip->close();
    ADOQuery_id_tip->paramByName(QStringLiteral("NAME_LOCAL_MESSAGE")).setValue(TypeName);
    ADOQuery_id_tip->open();
    const int id = ADOQuery_id_tip->isEmpty()
                       ? 0
                       : ADOQuery_id_tip->fieldByName(QStringLiteral("ID_TIP_LOCAL_MESSAGE")).asInteger();
    ADOQuery_id_tip->close();
    return id;
}

// A key from the caller wins over a name. A name is looked up among all managers, enabled or not,
// and the lowest key is taken when several share it; 0 means that none was found.
int Tfrm_NewTxtNotePad::PresetRecipientId()
{
    if (RecipientId > 0)
        return RecipientId;
    // the one look-up by name: the caller named the recipient, not his key
    ado::Query q(SharedConnection());
    q.setSql(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME = :MANAGER_NAME ORDER BY ID_MANAGER"));
    q.paramByName(QStringLiteral("MANAGER_NAME")).setValue(RecipientName);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
}

// Stores one copy through the stored procedure and returns the procedure's return value. The
// parameter RecipientId hides the member of the same name, so a copy goes to the recipient passed
// in and not to the preset one.
int Tfrm_NewTxtNotePad::StoreMessage(int RecipientId, int SenderId, int TypeId, const QString& Text,
                                     const QDateTime& SentAt)
{
    ado::StoredProc& proc = *ADOStoredProc_AddMessage;
    proc.close();
    proc.paramByName(QStringLiteral("ID_MANAGER")).setValue(RecipientId);
    proc.paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(SenderId);
    proc.paramByName(QStringLiteral("TEXT_MESSAGE")).setValue(Text);
    proc.paramByName(QStringLiteral("DATA_TXT")).setValue(SentAt);
    proc.paramByName(QStringLiteral("TIME_TXT")).setValue(MessageTimeOfDay(SentAt.time()));
    proc.paramByName(QStringLiteral("ID_TIP_LOCAL_MESSAGE")).setValue(TypeId);
    // Status 2 is unread, one of the two built-in statuses that the status window refuses to
    // delete.
    proc.paramByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).setValue(2);
    proc.paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
    proc.execProc();
    const int id = proc.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
    proc.close();
    return id;
}

// Each refusal returns before the transaction starts and leaves the window open with its text, so
// the user can correct it and send again.
void Tfrm_NewTxtNotePad::ToolButton2Click()
{
    const QString text = ui->Memo_notepad->toPlainText();
    // the stored text holds at most 1500 characters: a longer one is not cut but refused
    if (text.size() > MaxTextLength) {
        DataModule1->ShowPlainMessage(QStringLiteral("Сообщение не отправлено: текст больше чем 1500 знаков."));
        return;
    }
    const int senderId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    // nobody chosen: nothing is sent and the window stays open for the choice
    if (ui->ListBox_2->count() == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "ВНИМАНИЕ Вами не выбран получатель сообщения. Выберите получателя в списке "
            "«Полный список пользователей» и нажмите «Выбрать»; сообщение не отправлено."));
        return;
    }
    const int typeId = TypeIdOf(ui->ComboBox_tip_message->currentText());
    // The keys are collected and checked before anything is stored, so a bad one at the end of the
    // list stops the whole sending: with keys 7, 12 and 0, users 7 and 12 get nothing either.
    std::vector<int> recipients;
    for (int row = 0; row < ui->ListBox_2->count(); ++row) {
        const QString name = ui->ListBox_2->item(row)->text();
        const int id = ui->ListBox_2->item(row)->data(UserIdRole).toInt();
        // a preset name that names no user would store a message nobody can ever read:
        // nothing is sent
        if (id <= 0) {
            DataModule1->ShowInfoMessage(QStringLiteral("Сообщение не отправлено: пользователь «%1» не найден.")
                                             .arg(name));
            return;
        }
        recipients.push_back(id);
    }
    // every recipient's row carries the same moment of sending, from the workstation's
    // clock; the rows are stored all or none, so sending again after a failure sends
    // each message once
    const QDateTime sentAt = QDateTime::currentDateTime();
    {
        // The inner block ends the transaction before the reload, so the main window reads
        // committed rows. If a StoreMessage call throws, both the commit and the closing of the
        // window are skipped.
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        for (int recipientId : recipients)
            StoreMessage(recipientId, senderId, typeId, text, sentAt);
        transaction.commit();
    }
    ReloadMessengerAndClose();
}

// Runs after the commit, so with no main window to reload the messages are stored all the same and
// the window just closes.
void Tfrm_NewTxtNotePad::ReloadMessengerAndClose()
{
    // the messages just sent stay unread: the reload is not the recipient reading them
    if (MainWindowLink)
        MainWindowLink->ReloadMessengerAfterSending(ReplyToMessageId);
    close();
}

namespace tasks {

void InstallMessageWindows()
{
    // Registers the window under its name together with the address of its global pointer, the
    // same one the destructor resets.
    InstallWindowHook<Tfrm_NewTxtNotePad>(QStringLiteral("Tfrm_NewTxtNotePad"), &frm_NewTxtNotePad);
}

} // namespace tasks
