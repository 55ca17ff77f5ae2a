/*
 * Collects the data of a new user, checks it and has the server add him. Each showing first checks
 * the right to administer users and then fills the three combo boxes. AddUser turns the chosen
 * texts back into keys, reports the first problem it finds, and calls the stored procedure only
 * when there is none. ButtonAddClick closes the window after a success and otherwise leaves it
 * open with the typed values. The buttons beside the combo boxes open the matching list window and
 * then refill that box, keeping its text.
 */
#include "Tfrm_NewUser.h"
#include "ErrorText.h"
#include "RightsAdministration.h"
#include "TDataModule1.h"
#include "Tfrm_SelectUsers.h"
#include "UsersAdministration.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_NewUser.h"
#include <QDate>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

Tfrm_NewUser* frm_NewUser = nullptr;

namespace {
// Only prepares the query; it is opened when a combo box is filled. Owner becomes its parent, so
// the query is freed with the window and must not be deleted by hand.
ado::Query* listQuery(QObject* Owner, const char* Name, const QString& Sql)
{
    auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, Owner);
    q->setObjectName(QLatin1String(Name));
    q->setSql(Sql);
    q->setReadOnly(true);
    return q;
}
} // namespace

Tfrm_NewUser::Tfrm_NewUser(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_NewUser>())
{
    ui->setupUi(this);
    ADOQuery_groups = listQuery(this, "ADOQuery_groups",
                                QStringLiteral("SELECT DISCRIPT_GROUP1 FROM GROUPS ORDER BY ID_GROUP"));
    ADOQuery_departments =
        listQuery(this, "ADOQuery_departments",
                  QStringLiteral("SELECT DISCRIPT_GROUP_COMPANY FROM GROUPS_COMPANY ORDER BY ID_GROUP_COMPANY"));
    // The entries are texts, not keys: AddUser gets the key of the line back from the text through
    // admin::SipLineKeyOf, so the macro's format and that function must agree.
    ADOQuery_sip = listQuery(this, "ADOQuery_sip",
                             QStringLiteral("SELECT " SIP_ACCOUNT_TEXT " AS SIP_ACCOUNT FROM LIST_SIP_CHANEL "
                                            "ORDER BY ID_LIST_SIP_CHANEL"));
    connect(ui->ButtonAdd, &QPushButton::clicked, this, &Tfrm_NewUser::ButtonAddClick);
    connect(ui->ButtonGroups, &QPushButton::clicked, this, &Tfrm_NewUser::ButtonGroupsClick);
    connect(ui->ButtonDepartments, &QPushButton::clicked, this, &Tfrm_NewUser::ButtonDepartmentsClick);
    connect(ui->ButtonSipLines, &QPushButton::clicked, this, &Tfrm_NewUser::ButtonSipLinesClick);
    admin::ConnectMailButton(ui->ButtonMail, ui->Edit_email);
}

Tfrm_NewUser::~Tfrm_NewUser()
{
    // Leaves the pointer alone when it already stands for another window.
    if (frm_NewUser == this)
        frm_NewUser = nullptr;
}

void Tfrm_NewUser::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

// The text in the box is saved before the refill and put back after it, also when the query
// failed. It may be a name that is no longer in the list; AddUser then finds no key for it and
// refuses. The other two fill methods work the same way.
void Tfrm_NewUser::FillGroups()
{
    const QString kept = ui->ComboBox_group->currentText();
    try {
        DataModule1->FillComboFromQuery(ADOQuery_groups, ui->ComboBox_group, QStringLiteral("DISCRIPT_GROUP1"));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    ui->ComboBox_group->setEditText(kept);
}

void Tfrm_NewUser::FillDepartments()
{
    const QString kept = ui->ComboBox_department->currentText();
    try {
        DataModule1->FillComboFromQuery(ADOQuery_departments, ui->ComboBox_department,
                                        QStringLiteral("DISCRIPT_GROUP_COMPANY"));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    ui->ComboBox_department->setEditText(kept);
}

// Keeps a hand-typed line over the refill too; whether it can be used is decided only in AddUser.
void Tfrm_NewUser::FillSipLines()
{
    const QString kept = ui->ComboBox_sip->currentText();
    try {
        DataModule1->FillComboFromQuery(ADOQuery_sip, ui->ComboBox_sip, QStringLiteral("SIP_ACCOUNT"));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    ui->ComboBox_sip->setEditText(kept);
}

void Tfrm_NewUser::FormShow()
{
    // The right is checked before any list is read, so a refused user gets no groups, lines or
    // departments.
    m_refused = admin::RefuseUnlessUsersAdministrator(this);
    if (m_refused)
        return;
    FillGroups();
    FillSipLines();
    FillDepartments();
    // The first group is preselected, or none (-1) when there are no groups. Department and line
    // start blank: a department must be chosen, while a blank line means a user without one. This
    // has to follow the filling, which keeps the old texts.
    ui->ComboBox_group->setCurrentIndex(ui->ComboBox_group->count() > 0 ? 0 : -1);
    ui->ComboBox_department->setEditText(QString());
    ui->ComboBox_sip->setEditText(QString());
    ui->Edit_name->setFocus();
}

// Sql must select the key as its first column and have a :NAME parameter. Names may repeat; with
// the ORDER BY of the callers the lowest key wins, so of keys 3 and 8 with one name 3 is taken. A
// database error is thrown on to the caller.
int Tfrm_NewUser::KeyByName(const QString& Sql, const QString& Name)
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(Sql);
    q.setReadOnly(true);
    q.paramByName(QStringLiteral("NAME")).setValue(Name);
    q.open();
    return q.isEmpty() ? 0 : q.value(0, 0).toInt();
}

int Tfrm_NewUser::AddUser()
{
    // a hand-typed line whose brackets hold no number stops before anything is checked
    const QString sipText = ui->ComboBox_sip->currentText();
    // A negative key means that no line number could be read. With a blank box that is allowed and
    // becomes 0, no line; with typed text it is refused.
    int sipKey = admin::SipLineKeyOf(sipText);
    if (sipKey < 0 && sipText.trimmed().isEmpty())
        sipKey = 0;
    if (sipKey < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Линия VoIP указана неверно: в квадратных скобках должен быть "
                                                     "номер линии, выберите её из списка."));
        return 0;
    }
    // 0 stands for "no such name", so a name typed by hand that matches no row is reported below
    // like an empty field.
    int group = 0, department = 0;
    try {
        group = KeyByName(QStringLiteral("SELECT ID_GROUP FROM GROUPS WHERE DISCRIPT_GROUP1 = :NAME ORDER BY ID_GROUP"),
                          ui->ComboBox_group->currentText());
        department = KeyByName(QStringLiteral("SELECT id_group_company FROM GROUPS_COMPANY "
                                              "WHERE DISCRIPT_GROUP_COMPANY = :NAME ORDER BY id_group_company"),
                               ui->ComboBox_department->currentText());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return 0;
    }
    // The values are matched to the fields by position, and they are all strings, so swapping two
    // would compile and put a text into the wrong field.
    const admin::TUserTexts texts{ui->Edit_name->text(),       ui->Memo_adres->toPlainText(),
                                  ui->Edit_phone_home->text(), ui->Edit_phone_job->text(),
                                  ui->Edit_email->text(),      ui->Edit_login->text(),
                                  ui->Edit_password->text()};
    // The checks form a chain, so the user sees one problem at a time: the group first, then
    // department, login and password, and last the checks of the texts themselves.
    QString problem;
    if (group == 0)
        problem = QStringLiteral("Вы не заполнили поле [Группа пользователей системы]");
    else if (department == 0)
        problem = QStringLiteral("Вы не заполнили поле [Отдел внутри Вашей компании]");
    else if (texts.Login.isEmpty())
        problem = QStringLiteral("Вы не заполнили поле [LOGIN]");
    else if (texts.Password.isEmpty())
        problem = QStringLiteral("Вы не заполнили поле [PASSWORD]");
    else
        problem = admin::UserTextsProblem(texts);
    // The date is read only when nothing else is wrong. ReadBirthDate fills born, which is passed
    // to the procedure below.
    QVariant born;
    if (problem.isEmpty() && !admin::ReadBirthDate(ui->DateEdit_hapy->text(), born))
        problem = QStringLiteral("Дата рождения указана неверно: введите её как ДД.ММ.ГГГГ.");
    if (!problem.isEmpty()) {
        DataModule1->ShowInfoMessage(problem);
        return 0;
    }
    try {
        ado::StoredProc add(DataModule1->ADOConnection1);
        add.setProcedureName(QStringLiteral("add_new_managers"));
        add.paramByName(QStringLiteral("@MANAGER_NAME")).setValue(texts.Name);
        // The entry date is today by this computer's clock, with the time set to midnight.
        add.paramByName(QStringLiteral("@DATA_INPUT")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        add.paramByName(QStringLiteral("@DATA_HAPY")).setValue(born);
        add.paramByName(QStringLiteral("@TELEPHON_HOME")).setValue(texts.PhoneHome);
        add.paramByName(QStringLiteral("@TELEPHON_JOB")).setValue(texts.PhoneJob);
        add.paramByName(QStringLiteral("@ADRES_HOME")).setValue(texts.Address);
        add.paramByName(QStringLiteral("@PASWORD")).setValue(texts.Password);
        add.paramByName(QStringLiteral("@LOGIN")).setValue(texts.Login);
        add.paramByName(QStringLiteral("@E_MAIL")).setValue(texts.Email);
        add.paramByName(QStringLiteral("@ID_GROUP")).setValue(group);
        add.paramByName(QStringLiteral("@ID_GROUP_COMPANY")).setValue(department);
        add.paramByName(QStringLiteral("@ID_LIST_SIP_CHANEL")).setValue(sipKey);
        // These three get the text "0"; the chosen line goes to the server as its key in
        // @ID_LIST_SIP_CHANEL.
        for (const char* p : {"@SIP_LOGIN", "@SIP_PASW", "@SIP_USER"})
            add.paramByName(QLatin1String(p)).setValue(QStringLiteral("0"));
        add.execProc();
        // The procedure's return value is the new user's key. A value that is no number becomes 0
        // and so counts as not added.
        return add.paramByName(QStringLiteral("@RETURN_VALUE")).value().toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Описание ошибки") + ExceptionText(e));
        return 0;
    }
}

void Tfrm_NewUser::ButtonAddClick()
{
    // AddUser has its own messages for what it refuses, so nothing is said here and the window
    // stays open for a correction.
    if (AddUser() <= 0)
        return;
    DataModule1->ShowPlainMessage(QStringLiteral("Пользователь успешно добавлен"));
    // The users list need not be open. When it is, it is re-read first, and then the focus goes to
    // its last row; an empty or unopened list is left alone.
    if (frm_SelectUsers) {
        frm_SelectUsers->OpenUsers();
        ado::Query* users = frm_SelectUsers->ADOQuery_users;
        if (users->active() && !users->isEmpty()) {
            users->last();
            frm_SelectUsers->cxGrid1DBBandedTableView1->setFocusedRecord(users->recNo());
        }
    }
    accept();
}

void Tfrm_NewUser::ButtonGroupsClick()
{
    admin::ShowListWindow(QStringLiteral("Tfrm_SelectGroupUser"), QStringLiteral("Ошибка вызова окна  "));
    // The refill comes after the list window's call, so that groups changed there can be picked
    // here.
    FillGroups();
}

void Tfrm_NewUser::ButtonDepartmentsClick()
{
    admin::ShowListWindow(QStringLiteral("Tfrm_SelectGroupCompany"), QStringLiteral("Ошибка вызова окна свойства "));
    FillDepartments();
}

void Tfrm_NewUser::ButtonSipLinesClick()
{
    admin::ShowListWindow(QStringLiteral("Tfrm_ListSipChanel"), QStringLiteral("Ошибка вызова окна  "));
    FillSipLines();
}
