/*
 * Keeps the names in the firm's list of signatory bases unique. The shared list behaviour comes
 * from TBasisListWindow; this class adds a counting query, prepared in the constructor, and runs
 * it from CheckRow for the row about to be stored. When another row has the name, the user is told
 * and the row's changes are cancelled.
 */
#include "Tfrm_SelectListSprOsnovDoc.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "ui_Tfrm_SelectListSprOsnovDoc.h"

Tfrm_SelectListSprOsnovDoc* frm_SelectListSprOsnovDoc = nullptr;

const QString Tfrm_SelectListSprOsnovDoc::TwinText = QStringLiteral(
    "Документ с введенным Вами наименованием уже содержится в базе данных. Введите, пожалуйста, уникальное имя для "
    "документа.");

Tfrm_SelectListSprOsnovDoc::Tfrm_SelectListSprOsnovDoc(QWidget* Owner)
    : TBasisListWindow(BasisShape(true), true, Owner), ui(std::make_unique<Ui::Tfrm_SelectListSprOsnovDoc>())
{
    ui->setupUi(this);
    // The base class is constructed before ui exists, so the form's controls can be bound only
    // here, after setupUi.
    BindBasisControls();
    ADOQuery_COUNT_TWINS = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_COUNT_TWINS->setObjectName(QStringLiteral("ADOQuery_COUNT_TWINS"));
    ADOQuery_COUNT_TWINS->setSql(QStringLiteral(
        "SELECT count(*) AS COUNT_TWINS FROM LIST_SPR_OSNOV_DOC\n"
        "WHERE LIST_OSNOV = :LIST_OSNOV AND ID_LIST_SPR_OSNOV_DOC <> :ID_CURRENT_RECORD"));
    ADOQuery_COUNT_TWINS->paramByName(QStringLiteral("LIST_OSNOV")).setDataType(QMetaType::QString);
    ADOQuery_COUNT_TWINS->paramByName(QStringLiteral("ID_CURRENT_RECORD")).setDataType(QMetaType::Int);
    ADOQuery_COUNT_TWINS->setReadOnly(true);
}

Tfrm_SelectListSprOsnovDoc::~Tfrm_SelectListSprOsnovDoc()
{
    if (frm_SelectListSprOsnovDoc == this)
        frm_SelectListSprOsnovDoc = nullptr;
}

// A name another basis has: said, and the post refused (a new row given up, an edited
// one back to what is stored).
void Tfrm_SelectListSprOsnovDoc::CheckRow(ado::DataSet& Row)
{
    const QVariant key = Row.fieldByName(Shape().KeyField).value();
    ADOQuery_COUNT_TWINS->close();
    ADOQuery_COUNT_TWINS->paramByName(QStringLiteral("LIST_OSNOV")).setValue(Row.fieldByName(Shape().NameField).value());
    // A new row has no key yet. NULL would make the <> comparison unknown for each row and the
    // count 0, so -1 is passed instead. An edited row with key 7 passes 7 and does not count
    // itself.
    ADOQuery_COUNT_TWINS->paramByName(QStringLiteral("ID_CURRENT_RECORD")).setValue(key.isNull() ? -1 : key.toInt());
    ADOQuery_COUNT_TWINS->open();
    const int twins = ADOQuery_COUNT_TWINS->fieldByName(QStringLiteral("COUNT_TWINS")).asInteger();
    ADOQuery_COUNT_TWINS->close();
    if (twins >= 1) {
        DataModule1->ShowInfoMessage(TwinText);
        Row.cancel();
    }
}
