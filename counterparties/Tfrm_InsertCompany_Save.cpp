// The new counterparty dialog's "Добавить": the required fields, the duplicate
// questions, the save of the counterparty with its rows, the next action and the close.
#include "Tfrm_InsertCompany.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "Sendmessagetools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include "ui_Tfrm_InsertCompany.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

namespace {
const QString SaveFailed = QStringLiteral("Запись не добавлена, описание ошибки -  ");

// the parts that hold something, trimmed, joined by single blanks
QString JoinNameParts(const QStringList& Parts)
{
    // Blank parts are dropped rather than joined as empty strings, so no double or trailing blank
    // appears: "Иванов", "" and " Пётр " give "Иванов Пётр". With all parts blank the result is an
    // empty string.
    QStringList kept;
    for (const QString& p : Parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

// A null that still carries the integer type. It differs from the invalid QVariant() that run
// returns for a statement without a key, so the row helpers below turn an invalid person id into
// this one before it is bound.
QVariant NullInt() { return QVariant(QMetaType(QMetaType::Int)); }
// Keeps a "nobody chosen" zero out of the id columns: with Least 1, a Value of 0 becomes NULL and
// 7 stays 7.
QVariant NullWhenBelow(int Value, int Least) { return Value < Least ? NullInt() : QVariant(Value); }
} // namespace

// --- "Добавить" ---

void Tfrm_InsertCompany::AddClick()
{
    // In design mode the same window is being laid out in the configurator, so the button must not
    // check or write anything. Otherwise the method runs required fields, duplicate questions and
    // save in that order, and each early return leaves the dialog open with its fields as typed.
    if (DesignMode)
        return;
    // 1. the required fields
    if (ui->Memo_name->text().isEmpty() || ui->Edit_telepone->text().isEmpty()) {
        // Asked of both kinds, before any query runs. Only the number field of phone 1 counts
        // here: a filled city or country code does not replace it, and phone 2 may stay empty.
        DataModule1->ShowPlainMessage(QStringLiteral(
            "Поля [НАИМЕНОВАНИЕ] и [ТЕЛЕФОН] обязательны для заполнения, заполните и повторите попытку."));
        return;
    }
    // The country code is left out on purpose of the comparison: the check looks for stored
    // numbers that end with this one. City code 495 and number 1234567 give 4951234567, which is
    // also the end of a stored 74951234567, whereas a typed country code would have to match as
    // well.
    const QString phone = ui->Edit_code_citi_1->text() + ui->Edit_telepone->text();
    if (LegalEntityChosen()) {
        // 2. a legal entity like one already there
        if (!CountDuplicateCounterparties(ui->Memo_name->text(), ui->Edit_www->text(), ui->Edit_email->text(), phone,
                                          ui->textEditInn->text())
            && !DataModule1->AskYesNo(QStringLiteral(
                "Компания с такими параметрами уже есть в базе данных. Воспользуйтесь функцией поиска для определения "
                "контрагента, проверка по параметрам [Наименование][Телефон][WEB адрес][E@mail][ИНН]. Вы хотите "
                "игнорировать сообщение и добавить этого контрагента в базу CRM прямо сейчас, без предварительного "
                "поиска ?")))
            return;
    } else {
        // 3. a private person, checked by the surname
        if (ui->Edit_fam->text().isEmpty()
            && !DataModule1->AskYesNo(QStringLiteral(
                "Не заполнена графа [Фамилия], существует вероятность что проверка на за двоение контрагентов будет "
                "неверной. Все равно продолжить?")))
            return;
        // The surname goes in as the name condition, so it is sought anywhere inside COMPANY_NAME:
        // "Иванов" also finds "Иванова Анна". When the user chose to go on with an empty surname,
        // that condition drops out and the web address, e-mail, INN and phone still decide. True
        // means nothing was found, so the question is asked only after a match.
        if (!CountDuplicateCounterparties(ui->Edit_fam->text(), ui->Edit_www->text(), ui->Edit_email->text(), phone,
                                          ui->textEditInn->text())
            && !DataModule1->AskYesNo(QStringLiteral(
                "Компания с такими параметрами уже есть в базе данных. Воспользуйтесь функцией поиска для определения "
                "контрагента, проверка по параметрам [Фамилия][Телефон][WEB адрес][E@mail][ИНН]. Вы хотите "
                "игнорировать сообщение и добавить этого контрагента в базу CRM прямо сейчас, без предварительного "
                "поиска?")))
            return;
    }
    // 4.
    SaveCounterparty();
}

// --- the save ---

void Tfrm_InsertCompany::SaveCounterparty()
{
    // One query object serves every statement of the save. Each run replaces its text and
    // parameters, so nothing of a previous statement can be read from it later; a key needed
    // afterwards has to be kept from run's return value.
    ado::Query& cmd = *ADOCommandInsertCompany;
    // one statement; with a key column, the key it returns
    auto run = [&cmd](const QString& Sql, const QList<std::pair<const char*, QVariant>>& Values, const QString& Key) {
        // The text is set before the values because the parameters belong to it. The names in
        // Values must be the placeholders of Sql without the colon.
        cmd.close();
        cmd.setSql(Sql);
        for (const auto& [name, value] : Values)
            cmd.paramByName(QLatin1String(name)).setValue(value);
        // An empty Key means a plain statement with no result set, and the caller gets an invalid
        // QVariant. A statement with a Key must end in RETURNING that column, since it is opened
        // like a SELECT.
        if (Key.isEmpty()) {
            cmd.execSql();
            return QVariant();
        }
        cmd.open();
        // Taken before the close, while the returned row is still current.
        const QVariant id = cmd.fieldByName(Key).value();
        cmd.close();
        return id;
    };
    // Read once, so the YUR_FIZ value and the choice of requisites table below cannot disagree.
    const bool legal = LegalEntityChosen();
    const QString name = ui->Memo_name->text();
    // The responsible user is the current row of ADOQuery_MANAGERS. With the query closed or empty
    // the id is 0, which is stored as NULL and later also suppresses the message to the
    // responsible user.
    const int managerId = ADOQuery_MANAGERS->active() && !ADOQuery_MANAGERS->isEmpty()
                              ? ADOQuery_MANAGERS->fieldByName(QStringLiteral("ID_MANAGER")).asInteger()
                              : 0;
    // The department stored with the counterparty is that of the responsible user, from the same
    // row, and not the current user's from ADOQuery_groups_company.
    const int groupId = ADOQuery_MANAGERS->active() && !ADOQuery_MANAGERS->isEmpty()
                            ? ADOQuery_MANAGERS->fieldByName(QStringLiteral("ID_GROUP_COMPANY")).asInteger()
                            : 0;
    // Declared outside the try block because the steps after the commit need it.
    int id = 0;
    try {
        // steps 1-9 are written whole or not at all
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        // 1. the counterparty
        id = run(QStringLiteral(
                     "INSERT INTO COMPANY (COMPANY_NAME, ADRES, CITY, ID_MANAGER, ID_OFFICE, ID_VID_COMPANY, ROD_DEYATEL, "
                     "DATA_INPUT, id_group_company, URL_COMPANY, YUR_FIZ, INFORM_IN_COMPANY, MANAGER_NAME_CREATER_COMPANY, "
                     "COUNTRY_COMPANY, FORM_SOBST_COMPANY, FAM_FIZ, NAME_FIZ, OTCH_FIZ, TRASH, REGION) VALUES "
                     "(:COMPANY_NAME, :ADRES, :CITY, :ID_MANAGER, 1, 1, :ROD_DEYATEL, :DATA_INPUT, :id_group_company, "
                     ":URL_COMPANY, :YUR_FIZ, :INFORM_IN_COMPANY, :MANAGER_NAME_CREATER_COMPANY, :COUNTRY_COMPANY, "
                     ":FORM_SOBST_COMPANY, :FAM_FIZ, :NAME_FIZ, :OTCH_FIZ, 0, :REGION) RETURNING ID_COMPANY"),
                 {{"COMPANY_NAME", name},
                  {"ADRES", ui->Memo_adres->text()},
                  {"CITY", ui->Edit1_CITY->text()},
                  {"ID_MANAGER", NullWhenBelow(managerId, 1)},
                  {"ROD_DEYATEL", ui->Memo_rod->text()},
                  {"DATA_INPUT", QDateTime::currentDateTime()},
                  {"id_group_company", NullWhenBelow(groupId, 1)},
                  {"URL_COMPANY", ui->Edit_www->text()},
                  {"YUR_FIZ", legal ? 1 : 2},
                  {"INFORM_IN_COMPANY", ui->Edit_INFORM->text()},
                  {"MANAGER_NAME_CREATER_COMPANY", frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString()},
                  {"COUNTRY_COMPANY", ui->Edit_country->text()},
                  {"FORM_SOBST_COMPANY", ui->ComboBox_FORM_YUR->currentText()},
                  {"FAM_FIZ", ui->Edit_fam->text()},
                  {"NAME_FIZ", ui->Edit_name->text()},
                  {"OTCH_FIZ", ui->Edit_otch->text()},
                  {"REGION", ui->cxButtonEdit1->text()}},
                 QStringLiteral("ID_COMPANY"))
                 .toInt();
        // Every further row refers to this id, so the save stops here when no key came back. The
        // throw leaves the block before the commit and ends in the handler below, which shows the
        // message.
        if (id <= 0)
            throw std::runtime_error("no key returned for the new counterparty");
        // 2. the default requisites
        if (legal) {
            // The requisites carry the form of ownership in front of the name, while COMPANY keeps
            // the two in separate columns: "ООО" and "Ромашка" give "ООО Ромашка" for both the
            // short and the full name.
            const QString full = ui->ComboBox_FORM_YUR->currentText() + QLatin1Char(' ') + name;
            run(QStringLiteral("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, KR_NAME, FULL_NAME, INN, USE_DEFAULT) "
                               "VALUES (:ID_COMPANY, :KR_NAME, :FULL_NAME, :INN, 'True')"),
                {{"ID_COMPANY", id}, {"KR_NAME", full}, {"FULL_NAME", full}, {"INN", ui->textEditInn->text()}}, {});
        } else {
            // All five FIO columns start out with the same full name from Memo_name. The INN goes
            // into this table's own column, the one the duplicate check and the INN search read
            // for a private person.
            run(QStringLiteral("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, FIO_REQUIS_FIZ, FIO_REQUIS_FIZ_1, "
                               "FIO_REQUIS_FIZ_2, FIO_REQUIS_FIZ_3, FIO_REQUIS_FIZ_4, INN_REQUIS_FIZ, USE_DEFAULT) "
                               "VALUES (:ID_COMPANY, :FIO0, :FIO1, :FIO2, :FIO3, :FIO4, :INN, 'True')"),
                {{"ID_COMPANY", id}, {"FIO0", name}, {"FIO1", name}, {"FIO2", name}, {"FIO3", name}, {"FIO4", name},
                 {"INN", ui->textEditInn->text()}},
                {});
        }
        // 3. the full numbers: country code, city code and number run together
        const QString p1 = ui->Edit_code_cont_1->text() + ui->Edit_code_citi_1->text() + ui->Edit_telepone->text();
        // Plain concatenation without separators, so the strings can be compared with each other
        // below: 7, 495 and 1234567 become 74951234567. p1 and p2 are the counterparty's own
        // phones, c1 and c2 those of contact persons 1 and 2.
        const QString p2 = ui->Edit_code_cont_2->text() + ui->Edit_code_citi_2->text() + ui->Edit_telepone2->text();
        const QString c1 = ui->Edit_code_cont_kl_1->text() + ui->Edit_code_citi_kl_1->text() + ui->Edit_tel_kl1->text();
        const QString c2 = ui->Edit_code_cont_kl_2->text() + ui->Edit_code_citi_kl_2->text() + ui->Edit_tel_kl2->text();
        // True when v differs from both contact values; an empty contact value is ignored. The
        // comparison is exact, so the same number split differently over the code fields still
        // counts as equal, but one with an extra blank or dash does not. A shared value is then
        // written once, with the contact's row, instead of twice.
        auto notPersons = [](const QString& v, const QString& a, const QString& b) {
            return (a.isEmpty() || v != a) && (b.isEmpty() || v != b);
        };
        // An invalid person stores NULL in ID_CONTACT_MAN, which makes the phone one of the
        // counterparty itself. The helper captures id by reference, so it may be called only after
        // step 1 has filled it.
        auto phoneRow = [&](const QString& number, const QString& type, const QVariant& person, bool main) {
            run(QStringLiteral("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE, FAX, ID_CONTACT_MAN, ISMAIN) "
                               "VALUES (:ID_COMPANY, :TELEPHONE, :FAX, :ID_CONTACT_MAN, :ISMAIN)"),
                {{"ID_COMPANY", id}, {"TELEPHONE", number}, {"FAX", type},
                 {"ID_CONTACT_MAN", person.isValid() ? person : NullInt()}, {"ISMAIN", main}},
                {});
        };
        // Works like phoneRow: without a valid person the address belongs to the counterparty and
        // not to a contact.
        auto emailRow = [&](const QString& email, const QVariant& person) {
            run(QStringLiteral("INSERT INTO LIST_EMAIL_CLIENT (EMAIL, ID_COMPANY, ID_CONTACT_MAN) "
                               "VALUES (:EMAIL, :ID_COMPANY, :ID_CONTACT_MAN)"),
                {{"EMAIL", email}, {"ID_COMPANY", id},
                 {"ID_CONTACT_MAN", person.isValid() ? person : NullInt()}},
                {});
        };
        // 4.-5. the counterparty's phones, unless a contact person has the same number
        if (!p1.isEmpty() && notPersons(p1, c1, c2))
            phoneRow(p1, ui->ComboBox_tip_tel1->currentText(), QVariant(), true);
        if (!p2.isEmpty() && notPersons(p2, c1, c2))
            phoneRow(p2, ui->ComboBox_tip_tel2->currentText(), QVariant(), p1.isEmpty());
        // 6. the counterparty's e-mail, unless a contact person has the same address
        const QString email = ui->Edit_email->text();
        // When CheckBox_email1 or the user has put the same address into a contact field, the
        // address is left to that contact's row in the loop below.
        if (!email.isEmpty() && notPersons(email, ui->Edit_email_cl1->text(), ui->Edit_email_cl2->text()))
            emailRow(email, QVariant());
        // 7.-9. the contact persons with their phones and e-mails
        struct Person {
            // The entries below are filled by position, and seven fields in a row are strings, so
            // a changed order here would compile and put values into the wrong columns.
            QString surname, first, patronymic, position, phone, type, email;
            bool main;
        };
        // The surname, first name and patronymic come from the members written by the name entry
        // window, not from the text shown in Memo_Contact_men. Whatever fills that field has to
        // keep these members in step.
        const Person persons[] = {
            {ContactPerson1Surname, ContactPerson1Name, ContactPerson1Patronymic, ui->Memo_men_par->text(), c1,
             ui->ComboBox_tip_tel_cl_l1->currentText(), ui->Edit_email_cl1->text(), p1.isEmpty() && p2.isEmpty()},
            {ContactPerson2Surname, ContactPerson2Name, ContactPerson2Patronymic, ui->Memo_men_par2->text(), c2,
             ui->ComboBox_tip_tel_cl_l2->currentText(), ui->Edit_email_cl2->text(),
             p1.isEmpty() && p2.isEmpty() && c1.isEmpty()},
        };
        for (const Person& p : persons) {
            // Fresh for each person, so that the phone and e-mail of an unnamed second contact are
            // not attached to the first one.
            QVariant personId;
            // A surname or a first name is enough for a contact row; a patronymic or a position
            // alone creates none. The person must be inserted before the phone and e-mail, which
            // need the returned ID_CONTACT_MAN.
            if (!p.surname.isEmpty() || !p.first.isEmpty())
                personId = run(QStringLiteral(
                                   "INSERT INTO LIST_CONTACT_MAN (ID_COMPANY, CONTACT_MAN_NAME, DISCRIPTION_CONTACT_MAN, "
                                   "NAME_PART, FAM_PART, OTCH_PART) VALUES (:ID_COMPANY, :CONTACT_MAN_NAME, "
                                   ":DISCRIPTION_CONTACT_MAN, :NAME_PART, :FAM_PART, :OTCH_PART) RETURNING ID_CONTACT_MAN"),
                               {{"ID_COMPANY", id},
                                {"CONTACT_MAN_NAME", JoinNameParts({p.surname, p.first, p.patronymic})},
                                {"DISCRIPTION_CONTACT_MAN", p.position},
                                {"NAME_PART", p.first},
                                {"FAM_PART", p.surname},
                                {"OTCH_PART", p.patronymic}},
                               QStringLiteral("ID_CONTACT_MAN"));
            // Not tied to the person's row: a phone or e-mail typed without a name is still saved,
            // with no contact, as one of the counterparty's own.
            if (!p.phone.isEmpty())
                phoneRow(p.phone, p.type, personId, p.main);
            if (!p.email.isEmpty())
                emailRow(p.email, personId);
        }
        // Must stay the last statement of the block. What follows the handler works on a
        // counterparty that is already stored, so a failure there is not reported as a failed
        // save.
        transaction.commit();
    } catch (const std::exception& e) {
        // The dialog stays open with everything typed, so the user can correct it and press the
        // button again. NewCompanyId is not touched and keeps the id of an earlier successful
        // save, if there was one.
        DataModule1->ShowPlainMessage(SaveFailed + ExceptionText(e));
        return;
    }
    // 10. the counterparty exists from here on
    NewCompanyId = id;
    // 11. the responsible user learns of it (SendUserMessage says its own failures)
    if (managerId > 0 && managerId != (frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0))
        SendUserMessage(managerId, QStringLiteral("ВНИМАНИЕ! пользователь ")
                                       + (frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString())
                                       + QStringLiteral(" добавил контрагента ") + name
                                       + QStringLiteral(" и назначил Вас ответственным"));
    // 12. the main window's counterparty list on the new row
    ReloadCompanyList(id);
    // 13. the next action
    CloseRequested = true;
    // Cleared on each save, because the dialog may be on its second or later counterparty and
    // would otherwise repeat the choice made for the previous one.
    AddNextRequested = OpenCardRequested = CreateTaskRequested = false;
    // Without the chooser the flags stay false and the dialog is simply accepted below.
    if (!NoNextActionChooser)
        RunNextActionChooser();
    // 14. the outcome
    if (AddNextRequested) {
        // The only outcome that keeps the dialog open. NewCompanyId survives the clearing, so
        // cancelling the next, unfinished counterparty still returns Accepted with the last saved
        // id.
        ClearForNext();
    } else if (CreateTaskRequested) {
        // Runs while this dialog is still open, and returns once no further task is asked for; the
        // dialog closes after that.
        AssignTasks();
        accept();
    } else {
        // Also the way for OpenCardRequested: accept leads through done to FormClose, which opens
        // the card.
        accept();
    }
}

void Tfrm_InsertCompany::ReloadCompanyList(int CompanyId)
{
    // The main window or its list may not be there, and a list that is not open is left closed.
    ado::DataSet* list = MainWindowLink ? MainWindowLink->CompanyListDataSet() : nullptr;
    if (!list || !list->active())
        return;
    // Closing and opening runs the list's query again, since the new row is not in the set already
    // fetched. A failure gets its own message saying that the counterparty was added, so the user
    // does not enter it a second time.
    try {
        list->close();
        list->open();
        list->locate(QStringLiteral("ID_COMPANY"), CompanyId);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Контрагент добавлен, но список контрагентов не обновлён: ")
                                      + ExceptionText(e));
    }
}

void Tfrm_InsertCompany::RunNextActionChooser()
{
    try {
        TModalWindow chooser(QStringLiteral("Tfrm_SelectTipRun"), false);
        // Set before the window is shown. The chooser receives this dialog as InsertDialog and
        // answers by setting its request properties, so SaveCounterparty reads the choice from the
        // flags and not from a return value.
        chooser.Component<QAbstractButton>(QStringLiteral("ButtonAddNext"))->setEnabled(!NoAddNext);
        chooser.SetObject("InsertDialog", this);
        chooser.ShowModal();
    } catch (const std::exception& e) {
        // the counterparty is there: the dialog closes with it
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
        CloseRequested = true;
        // The chooser may have set a flag before the failure; clearing all three makes the caller
        // take the plain accept.
        AddNextRequested = OpenCardRequested = CreateTaskRequested = false;
    }
}

void Tfrm_InsertCompany::ClearForNext()
{
    // the kind, the responsible user and checkBoxFio stay
    for (QLineEdit* e : {ui->Edit_code_cont_1, ui->Edit_code_citi_1, ui->Edit_telepone, ui->Edit_code_cont_2,
                         ui->Edit_code_citi_2, ui->Edit_telepone2, ui->Edit_code_cont_kl_1, ui->Edit_code_citi_kl_1,
                         ui->Edit_tel_kl1, ui->Edit_code_cont_kl_2, ui->Edit_code_citi_kl_2, ui->Edit_tel_kl2,
                         ui->Memo_Contact_men, ui->Memo_Contact_men2, ui->Memo_men_par, ui->Memo_men_par2,
                         ui->Memo_adres, ui->Memo_rod, ui->Edit_email, ui->Edit_www, ui->Edit_INFORM, ui->Edit1_CITY,
                         ui->Edit_country, ui->Edit_email_cl1, ui->Edit_email_cl2, ui->cxButtonEdit1, ui->textEditInn,
                         ui->Edit_fam, ui->Edit_name, ui->Edit_otch})
        e->clear();
    // after the name parts, which recompose it
    ui->Memo_name->clear();
    for (QComboBox* c : {ui->ComboBox_tip_tel1, ui->ComboBox_tip_tel2, ui->ComboBox_tip_tel_cl_l1,
                         ui->ComboBox_tip_tel_cl_l2})
        c->setCurrentText(QString());
    // Cleared apart from the visible fields, because the save reads these members: left filled,
    // they would give the next counterparty the previous one's contact persons even though the
    // fields look empty.
    ContactPerson1Surname.clear();
    ContactPerson1Name.clear();
    ContactPerson1Patronymic.clear();
    ContactPerson2Surname.clear();
    ContactPerson2Name.clear();
    ContactPerson2Patronymic.clear();
    // Removes the selection first and then the text, so that no form of ownership remains from the
    // previous counterparty.
    ui->ComboBox_FORM_YUR->setCurrentIndex(-1);
    ui->ComboBox_FORM_YUR->setCurrentText(QString());
    // the copy boxes unticked, their fields editable again
    for (QCheckBox* box : {ui->CheckBox_tel1, ui->CheckBox_email1, ui->CheckBox_tel2})
        box->setChecked(false);
    // Enabled here directly: setChecked emits no clicked signal, so a handler bound to a click
    // would not run for the unticking above.
    for (QWidget* w : {static_cast<QWidget*>(ui->Edit_code_cont_kl_1), static_cast<QWidget*>(ui->Edit_code_citi_kl_1),
                       static_cast<QWidget*>(ui->Edit_tel_kl1), static_cast<QWidget*>(ui->ComboBox_tip_tel_cl_l1),
                       static_cast<QWidget*>(ui->Edit_email_cl1), static_cast<QWidget*>(ui->Edit_code_cont_kl_2),
                       static_cast<QWidget*>(ui->Edit_code_citi_kl_2), static_cast<QWidget*>(ui->Edit_tel_kl2),
                       static_cast<QWidget*>(ui->ComboBox_tip_tel_cl_l2)})
        w->setEnabled(true);
    // a ticked checkBoxFio keeps the private person as contact person 1 once typed again
    if (ui->checkBoxFio->isChecked())
        ui->Memo_Contact_men->setEnabled(false);
    (LegalEntityChosen() ? ui->Memo_name : ui->Edit_fam)->setFocus();
}

// --- the task flow ---

void Tfrm_InsertCompany::AssignTasks()
{
    // Stays false unless a dialog that closed normally asks for another task.
    bool again = false;
    do {
        try {
            // A new window for every task, so nothing typed for one task carries over to the next.
            // Each is tied to the counterparty just saved through the ID_COMPANY parameter, which
            // has to be set before the window is shown.
            TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
            dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
                ->paramByName(QStringLiteral("ID_COMPANY"))
                .setValue(NewCompanyId);
            dialog.ShowModal();
            // Read while the window object still exists; it is destroyed at the end of this block.
            again = dialog.Get("NextTaskRequested").toBool();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
            // Ends the whole series, not just this task, so a window that cannot be opened does
            // not loop. The caller then closes the dialog as usual.
            return;
        }
    } while (again);
}

// --- close ---

void Tfrm_InsertCompany::done(int Result)
{
    // a counterparty made is handed to the caller however the dialog closes
    if (NewCompanyId > 0)
        Result = QDialog::Accepted;
    // FormClose is handed over as a callback and the dialog itself ends only when CloseCardForm
    // returns true. Accepting and cancelling both pass through here, so the closing steps need no
    // code at the buttons.
    if (CloseCardForm(*this, ui->ConfigButton, m_closed, [this] { FormClose(); }))
        QDialog::done(Result);
}

void Tfrm_InsertCompany::FormClose()
{
    // 1.
    quietly([this] { ADOQuery_groups_company->close(); });
    // 2. the new card
    if (OpenCardRequested && NewCompanyId > 0) {
        // The parameter is replaced between close and open, so the query fetches the new
        // counterparty and not a row from before. The card gets its data through the data source
        // of this query. A failure is only shown, and the remaining closing steps still run.
        try {
            ADOQuery_select_company_to_id->close();
            ADOQuery_select_company_to_id->paramByName(QStringLiteral("ID_COMPANY")).setValue(NewCompanyId);
            ADOQuery_select_company_to_id->open();
            DataModule1->OpenCompanyCard(DataSource_select_company_to_id);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова карточки контрагента: ") + ExceptionText(e));
        }
    }
    // 3.
    HideFormConfigurator();
    // 4. the kind for the next time
    quietly([this] {
        // Wrapped in quietly because a setting that cannot be stored must not keep the dialog from
        // closing.
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS"), true)) {
            // The coding differs from COMPANY.YUR_FIZ: a private person is 0 here and 2 there, a
            // legal entity is 1 in both.
            r.writeInteger(QStringLiteral("yur_default"), LegalEntityChosen() ? 1 : 0);
            r.closeKey();
        }
    });
}
