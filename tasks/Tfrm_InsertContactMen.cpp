/*
 * Collects a new contact person's name, birthday, phones and e-mail and stores them through three
 * stored procedures. FormShow fills the phone type boxes, the pickers put their keys into
 * Phone1Id, Phone2Id and EmailId, and Button_addClick does the storing. It checks the rights and
 * all typed input first, then inserts the person, whose returned key StorePhone and handOver need
 * to attach the channels. A positive channel key means an existing row is reassigned, otherwise
 * the typed text becomes a new row. A failure on the way leaves the dialog open with its input
 * intact.
 */
#include "Tfrm_InsertContactMen.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "ui_Tfrm_InsertContactMen.h"
#include <QKeyEvent>
#include <QShowEvent>
#include <tuple>

// The class clears this pointer but does not set it, so whoever opens the dialog must store the
// instance here before a picker can reach it.
Tfrm_InsertContactMen* frm_InsertContactMen = nullptr;

namespace {
const QString NoName = QStringLiteral(
    "ВНИМАНИЕ поле ФИО не заполнено, именно это поле отображается во всех списках заполните данное поле и "
    "повторите попытку, достаточно указать одно из частей ФИО.");
const QString NotAdded = QStringLiteral(" Запись не добавлена - ");
// The longest typed phone, both codes included, and also the longest typed e-mail address.
const int PhoneWidth = 50;

// an existing channel row of the counterparty given to the person
void handOver(const QString& Table, const QString& KeyField, int Key, int PersonId)
{
    // The command runs on the same connection as the transaction in Button_addClick, so the
    // reassignment belongs to that transaction.
    ado::Command bind(DataModule1->ADOConnection1);
    // Table and column names cannot be bound as parameters, hence the arg() call; the callers pass
    // literals only. The two values are bound.
    bind.setCommandText(QStringLiteral("UPDATE %1 SET ID_CONTACT_MAN = :ID_CONTACT_MAN WHERE %2 = :KEY").arg(Table, KeyField));
    bind.paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(PersonId);
    bind.paramByName(QStringLiteral("KEY")).setValue(Key);
    bind.execute();
}

// a failure of the input, told before anything is written
struct InputError : std::runtime_error {
    // Being a std::runtime_error, it ends in the same catch block as a database failure, and the
    // user sees its text behind the NotAdded prefix.
    explicit InputError(const QString& Text) : std::runtime_error(Text.toStdString()) {}
};
} // namespace

Tfrm_InsertContactMen::Tfrm_InsertContactMen(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_InsertContactMen>())
{
    ui->setupUi(this);
    // Construction copes with a missing data module, but the handlers use DataModule1 without a
    // test, so it must exist before the dialog is used.
    ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_tip_telephones = new ado::Query(c, this);
    ADOQuery_tip_telephones->setObjectName(QStringLiteral("ADOQuery_tip_telephones"));
    ADOQuery_tip_telephones->setSql(
        QStringLiteral("SELECT TIP_TELEPHONES FROM LIST_TIP_TELEPHONES ORDER BY ID_LIST_TIP_LELEPHONES"));
    ADOQuery_tip_telephones->setReadOnly(true);
    // One literal serves as both object name and procedure name, so the two cannot drift apart.
    auto proc = [this, c](const char* name) {
        auto* p = new ado::StoredProc(c, this);
        p->setObjectName(QLatin1String(name));
        p->setProcedureName(QLatin1String(name));
        return p;
    };
    ADD_CONTACT_NAME_VALUE = proc("ADD_CONTACT_NAME_VALUE");
    add_telephones_value = proc("add_telephones_value");
    ADD_EMAIL_LIST = proc("ADD_EMAIL_LIST");

    // Typing in one of the three parts rebuilds the full name from all of them and replaces
    // whatever Edit_fio held.
    for (QLineEdit* part : {ui->Edit_fam, ui->Edit_name, ui->Edit_otch})
        connect(part, &QLineEdit::textChanged, this, [this] { RebuildFullName(); });
    connect(ui->Memo_prim, &QPlainTextEdit::textChanged, this, [this] { NoteChanged(); });
    connect(ui->Button_add, &QPushButton::clicked, this, &Tfrm_InsertContactMen::Button_addClick);
    connect(ui->SpeedButton_tel1, &QToolButton::clicked, this, &Tfrm_InsertContactMen::SpeedButton_tel1Click);
    connect(ui->SpeedButton_tel2, &QToolButton::clicked, this, &Tfrm_InsertContactMen::SpeedButton_tel2Click);
    connect(ui->SpeedButton_email, &QToolButton::clicked, this, &Tfrm_InsertContactMen::SpeedButton_emailClick);
    connect(ui->Button_discript, &QToolButton::clicked, this, &Tfrm_InsertContactMen::Button_discriptClick);
    ui->Edit_fio->installEventFilter(this);
    ui->TimeEdit_recom->setTime(QTime(0, 0));
}

Tfrm_InsertContactMen::~Tfrm_InsertContactMen()
{
    // The test keeps a dying instance from clearing the pointer when it already refers to another
    // dialog.
    if (frm_InsertContactMen == this)
        frm_InsertContactMen = nullptr;
}

QString Tfrm_InsertContactMen::RelationHint() const { return ui->Edit_discript->placeholderText(); }
void Tfrm_InsertContactMen::SetRelationHint(const QString& Hint) { ui->Edit_discript->setPlaceholderText(Hint); }

QString Tfrm_InsertContactMen::JoinFullName(const QString& Surname, const QString& Name, const QString& Patronymic)
{
    QString full = Surname.trimmed();
    // The blank is added only between two non-empty texts, so a missing part leaves no double or
    // leading blank: "A", "", "C" gives "A C", and "", "B", "" gives "B".
    for (const QString& part : {Name.trimmed(), Patronymic.trimmed()}) {
        if (!full.isEmpty() && !part.isEmpty())
            full += QLatin1Char(' ');
        full += part;
    }
    return full.trimmed();
}

QString Tfrm_InsertContactMen::TimeText(const QTime& Time)
{
    // An invalid time counts as midnight and gives "0:00:00"; five past nine gives "9:05:00", the
    // hour without a leading zero.
    return (Time.isValid() ? Time : QTime(0, 0)).toString(QStringLiteral("H:mm:ss"));
}

void Tfrm_InsertContactMen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for them would wipe the phone types already chosen.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_InsertContactMen::FormShow()
{
    // the phone types, read again on each show
    try {
        ADOQuery_tip_telephones->close();
        ADOQuery_tip_telephones->open();
        for (QComboBox* box : {ui->ComboBox_tip_tel1, ui->ComboBox_tip_tel2}) {
            box->clear();
            for (int row = 0; ADOQuery_tip_telephones->hasRecord(row); ++row)
                box->addItem(ADOQuery_tip_telephones->value(row, 0).toString());
            // Adding the first item to an empty box selects it. Resetting the index leaves the
            // type empty until the user picks one, and StorePhone then gets an empty text.
            box->setCurrentIndex(-1);
        }
        ADOQuery_tip_telephones->close();
    } catch (const std::exception& e) {
        // A failed read is only reported; the dialog stays usable, with the type boxes empty or
        // partly filled.
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    ui->Edit_fam->setFocus();
}

bool Tfrm_InsertContactMen::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ui->Edit_fio && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button_addClick();
            // Reporting the key as handled keeps QDialog from also answering Enter with its
            // default button, which could start a second add.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void Tfrm_InsertContactMen::RebuildFullName()
{
    ui->Edit_fio->setText(JoinFullName(ui->Edit_fam->text(), ui->Edit_name->text(), ui->Edit_otch->text()));
}

void Tfrm_InsertContactMen::NoteChanged()
{
    const int length = int(ui->Memo_prim->toPlainText().size());
    ui->Label_count->setText(QString::number(length));
    // This only warns and cuts nothing: 200 characters pass silently, 201 bring the message, and
    // so does each later change that leaves the text above the limit.
    if (length > 200)
        DataModule1->ShowPlainMessage(QStringLiteral(" STOP ! больше чем 200 знаков .. "));
}

void Tfrm_InsertContactMen::OpenPicker(const QString& ClassName, int Mode)
{
    try {
        TModalWindow picker(ClassName, true);
        picker.Set("CompanyId", CompanyId).Set("PickMode", Mode);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Both phone buttons open the same picker class for the same counterparty; the mode, 2 for the
// first phone and 3 for the second, is all that tells the calls apart.
void Tfrm_InsertContactMen::SpeedButton_tel1Click() { OpenPicker(QStringLiteral("Tfrm_SelectTelephone"), 2); }
void Tfrm_InsertContactMen::SpeedButton_tel2Click() { OpenPicker(QStringLiteral("Tfrm_SelectTelephone"), 3); }
void Tfrm_InsertContactMen::SpeedButton_emailClick() { OpenPicker(QStringLiteral("Tfrm_SelectEmail"), 2); }

void Tfrm_InsertContactMen::Button_discriptClick()
{
    try {
        TModalWindow positions(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), true);
        // The picker receives the edit field itself, so no result is read back after ShowModal.
        positions.SetObject("TargetEdit", ui->Edit_discript);
        positions.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// A phone chosen from the list is handed to the person; a typed number is stored as
// country code, city code and number run together; codes without a number store nothing.
void Tfrm_InsertContactMen::StorePhone(int PhoneId, const QString& Code1, const QString& Code2, const QString& Number,
                                       const QString& Type, int PersonId)
{
    // A chosen row wins over the text in the fields: only its person changes, and the number and
    // type shown in the dialog are not written.
    if (PhoneId > 0) {
        handOver(QStringLiteral("LIST_TELEPHONES"), QStringLiteral("ID_TELPHONE"), PhoneId, PersonId);
        return;
    }
    if (Number.isEmpty())
        return;
    // Both phones go through this one procedure object, so each call sets all four parameters and
    // nothing of the first phone remains for the second.
    ado::StoredProc& p = *add_telephones_value;
    p.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
    // Codes "7" and "495" with number "1234567" are stored as "74951234567"; no separator is kept,
    // so the parts cannot be split again reliably.
    p.paramByName(QStringLiteral("TELEPHONE")).setValue(Code1 + Code2 + Number);
    p.paramByName(QStringLiteral("FAX")).setValue(Type);
    p.paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(PersonId);
    p.execProc();
}

void Tfrm_InsertContactMen::Button_addClick()
{
    // 1. the name
    if (ui->Edit_fio->text().isEmpty()) {
        DataModule1->ShowPlainMessage(NoName);
        return;
    }
    try {
        // the counterparty's right decides, whoever opened the dialog
        const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
        const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
        // The key is tested first, so a dialog opened without a counterparty is refused before the
        // rights are asked.
        if (CompanyId <= 0 || !DataModule1->CanEditRecord(1, user, group, CompanyId, CompanyId)) {
            DataModule1->ShowPlainMessage(
                QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента."));
            return;
        }
        // the input is checked before anything is written
        QVariant birthday;
        const QString typed = ui->MaskEdit_hapy->text();
        // An untouched mask may still return its dots, so they are removed before the field is
        // judged empty. An empty field leaves birthday null.
        if (!QString(typed).remove(QLatin1Char('.')).trimmed().isEmpty()) {
            // The pattern wants a complete, existing date: 31.02.2000 is refused with a message
            // instead of being shifted or stored as null.
            const QDate day = QDate::fromString(typed, QStringLiteral("dd.MM.yyyy"));
            if (!day.isValid())
                throw InputError(QStringLiteral("дата рождения указана неверно: ") + typed.trimmed());
            birthday = QDateTime(day, QTime(0, 0));
        }
        // Only typed numbers are measured, since a chosen row is not rewritten, and codes without
        // a number store nothing. The limit applies to the joined text: codes of 3 and 5
        // characters with a number of 43 make 51 and are refused.
        for (const auto& [id, code1, code2, number] :
             {std::tuple{Phone1Id, ui->Edit_code_cont_kl_1, ui->Edit_code_citi_kl_1, ui->Edit_tel_kl1},
              std::tuple{Phone2Id, ui->Edit_code_cont_kl_2, ui->Edit_code_citi_kl_2, ui->Edit_tel_kl2}})
            if (id <= 0 && !number->text().isEmpty()
                && (code1->text() + code2->text() + number->text()).size() > PhoneWidth)
                throw InputError(QStringLiteral("телефон длиннее %1 знаков: ").arg(PhoneWidth) + code1->text()
                                 + code2->text() + number->text());
        if (EmailId <= 0 && ui->Edit_email->text().size() > PhoneWidth)
            throw InputError(QStringLiteral("адрес e-mail длиннее %1 знаков.").arg(PhoneWidth));

        // the person and its channels, whole or not at all
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        ado::StoredProc& p = *ADD_CONTACT_NAME_VALUE;
        auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
        set("ID_COMPANY", CompanyId);
        set("CONTACT_MAN_NAME", ui->Edit_fio->text());
        set("DISCRIPTION_CONTACT_MAN", ui->Edit_discript->text());
        set("DISCRIPTION_CONTACT_MAN2", ui->Memo_prim->toPlainText());
        set("DATA_HAPY", birthday);
        set("NAME_PART", ui->Edit_name->text());
        set("FAM_PART", ui->Edit_fam->text());
        set("OTCH_PART", ui->Edit_otch->text());
        set("RECOM_TIME_CONTACT", TimeText(ui->TimeEdit_recom->time()));
        set("ID_LIST_STATUS_CONTACT_MAN", 0);
        set("SEX", QString(QLatin1String("")));
        p.execProc();
        // The procedure's return value is the new person's key. The channels refer to it, so the
        // person has to be inserted first.
        const int person = p.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
        StorePhone(Phone1Id, ui->Edit_code_cont_kl_1->text(), ui->Edit_code_citi_kl_1->text(), ui->Edit_tel_kl1->text(),
                   ui->ComboBox_tip_tel1->currentText(), person);
        StorePhone(Phone2Id, ui->Edit_code_cont_kl_2->text(), ui->Edit_code_citi_kl_2->text(), ui->Edit_tel_kl2->text(),
                   ui->ComboBox_tip_tel2->currentText(), person);
        if (EmailId > 0) {
            handOver(QStringLiteral("LIST_EMAIL_CLIENT"), QStringLiteral("id_email"), EmailId, person);
        } else if (!ui->Edit_email->text().isEmpty()) {
            ado::StoredProc& e = *ADD_EMAIL_LIST;
            e.paramByName(QStringLiteral("email")).setValue(ui->Edit_email->text());
            e.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
            e.paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(person);
            e.execProc();
        }
        // Reached only when the person and all channels went through; an exception above skips it
        // and goes to the catch block.
        transaction.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(NotAdded + ExceptionText(e));
        return;
    }
    // the caller's list, on its last row
    if (auto* list = qobject_cast<ado::DataSet*>(CallerContactQuery)) {
        // The person is already committed here, so a failed refresh is only reported and the
        // dialog still closes as accepted.
        try {
            list->close();
            list->open();
            list->last();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    }
    accept();
}
