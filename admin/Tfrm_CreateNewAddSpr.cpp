/*
 * Makes a new reference list from the technical name and caption typed in the dialog.
 * cxButton1Click runs the whole path: it checks the name, asks the database whether the table
 * ADD_SPR_<name> is taken, calls CREATE_ADD_SPR and then rereads the caller's query. A refusal or
 * an error before the list is made shows a message and leaves the dialog open for another try.
 * CallerQuery is optional: without it the list is still made, but nothing is reread.
 */
#include "Tfrm_CreateNewAddSpr.h"
#include "CustomFieldsAdministration.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "ui_Tfrm_CreateNewAddSpr.h"
#include <QPushButton>

Tfrm_CreateNewAddSpr* frm_CreateNewAddSpr = nullptr;

namespace {
// the longest prefix the name gets in the database: the key's name PK_ADD_SPR_<name>
constexpr int KeyPrefixBytes = 11;
} // namespace

Tfrm_CreateNewAddSpr::Tfrm_CreateNewAddSpr(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_CreateNewAddSpr>())
{
    ui->setupUi(this);
    connect(ui->cxButton1, &QPushButton::clicked, this, &Tfrm_CreateNewAddSpr::cxButton1Click);
}

Tfrm_CreateNewAddSpr::~Tfrm_CreateNewAddSpr()
{
    if (frm_CreateNewAddSpr == this)
        frm_CreateNewAddSpr = nullptr;
}

QObject* Tfrm_CreateNewAddSpr::callerQuery() const { return CallerQuery.data(); }

// Null, or an object that is not an ado::DataSet, is stored as null, and cxButton1Click then skips
// the rereading.
void Tfrm_CreateNewAddSpr::setCallerQuery(QObject* Query) { CallerQuery = qobject_cast<ado::DataSet*>(Query); }

void Tfrm_CreateNewAddSpr::cxButton1Click()
{
    const QString name = ui->cxTextEdit_name->text();
    const QString table = QStringLiteral("ADD_SPR_") + name;
    // a name that cannot make a table is refused before anything is asked of the database
    if (!admin::IsValidTechnicalName(name, KeyPrefixBytes)) {
        // The limit is worked out for the longest name built on this one: PK_ADD_SPR_ takes 11
        // characters and ADD_SPR_ only 8, so a name that fits the key also fits the table.
        DataModule1->ShowInfoMessage(
            QStringLiteral("Техническое название указано неверно: допускаются только латинские буквы, цифры и знак "
                           "[ _ ], первой должна быть латинская буква, не больше %1 знаков.")
                .arg(admin::MaxTechnicalNameLength(KeyPrefixBytes)));
        return;
    }
    try {
        ado::Query exists(DataModule1->ADOConnection1);
        exists.setSql(QStringLiteral("SELECT dbo.GET_TRUE_LIST_TABLE(:NAME_TABLE) AS RETURN_VALUE"));
        exists.paramByName(QStringLiteral("NAME_TABLE")).setValue(table);
        exists.open();
        if (exists.fieldByName(QStringLiteral("RETURN_VALUE")).asInteger() > 0) {
            DataModule1->ShowInfoMessage(QStringLiteral("Таблица с указанным [Техническим названием] уже существует в "
                                                        "базе данных, укажите другое имя и повторите попытку."));
            return;
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    // the table, its key and its registration are made together or not at all
    int created = 0;
    try {
        ado::Query create(DataModule1->ADOConnection1);
        create.setSql(QStringLiteral("SELECT dbo.CREATE_ADD_SPR(:TECH_NAME, :SPR_NAME, :USER_NAME_CREATE) AS ID"));
        create.paramByName(QStringLiteral("TECH_NAME")).setValue(name);
        create.paramByName(QStringLiteral("SPR_NAME")).setValue(ui->cxTextEdit_caption->text());
        create.paramByName(QStringLiteral("USER_NAME_CREATE")).setValue(admin::SignedInUserName());
        create.open();
        // The ID is kept for the locate below, which looks for the new list in the caller's query.
        created = create.fieldByName(QStringLiteral("ID")).asInteger();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось создать новую таблицу, текст ошибки PostgreSQL: ")
                                     + ExceptionText(e));
        return;
    }
    // CallerQuery is a QPointer, so it is also null here when the caller's query was destroyed
    // while the dialog stood open.
    if (CallerQuery) {
        try {
            CallerQuery->close();
            CallerQuery->open();
            // the new list becomes the current row
            if (!CallerQuery->locate(QStringLiteral("ID"), created))
                CallerQuery->last();
        } catch (const std::exception& e) {
            // The list exists by now, so a failed rereading is only reported and the dialog still
            // closes as accepted.
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    }
    accept();
}
