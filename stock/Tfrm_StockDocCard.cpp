// The stock document card: construction, the datasets, the header editors, the minimal
// goods lines, show, the counterparty and its lists, read-only and design modes, and
// closing.
#include "Tfrm_StockDocCard.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

// Set when a card is shown, not when it is built. The destructor clears it only if it still points
// at the card being destroyed, so closing an older card does not drop a newer one.
Tfrm_StockDocCard* frm_StockDocCard = nullptr;

namespace {

// Serves both as the field name and as the query parameter name, so the SQL texts below must keep
// the two spelled alike.
const QString DocKey = QStringLiteral("ID_LIST_STOCK_DOC");
const QString CompanyKey = QStringLiteral("ID_COMPANY");
const QString GridStorage = QStringLiteral("StockDoc");
const QString GridViewName = QStringLiteral("MainGridStockDoc");

// captions of the warehouse and counterparty items by kind, and whether the second
// warehouse shows
struct KindCaptions {
    const char* Stock;
    const char* Company;
    bool Target;
};
// Indexed by Entity - 1, so the rows must stay in the order of the kinds. Entity 3 reads the third
// row: "Со склада:", "Организация:" and a visible second warehouse.
const KindCaptions kKinds[] = {{"На склад:", "От кого:", false},
                               {"Со склада:", "Кому:", false},
                               {"Со склада:", "Организация:", true},
                               {"На складе:", "Организация:", false},
                               {"На складе:", "Для кого:", false}};

// a combo box with a "..." button into a holder of the form
QComboBox* comboWithButton(QWidget* Holder, const QString& Name, QAbstractButton*& Button, bool Editable)
{
    // The holder must already have a layout, since both widgets are added to it. The button's
    // object name is the combo's name plus "Button", and the button comes back through the
    // reference so that the caller can connect it.
    auto* combo = new QComboBox(Holder);
    combo->setObjectName(Name);
    combo->setEditable(Editable);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* b = new QToolButton(Holder);
    b->setObjectName(Name + QStringLiteral("Button"));
    b->setText(QStringLiteral("..."));
    Holder->layout()->addWidget(combo);
    Holder->layout()->addWidget(b);
    Button = b;
    return combo;
}

} // namespace

// The datasets come first because the editors' handlers use them. The date is set before
// BuildEditors connects its signal, so today's date does not count as a change. The goods lines
// stay disabled until FormShow finds a stored document.
Tfrm_StockDocCard::Tfrm_StockDocCard(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_StockDocCard>())
{
    ui->setupUi(this);
    dxLayoutControlStockDoc = ui->dxLayoutControlStockDoc;
    ui->cxGroupBoxReadOnly->hide();
    ui->GroupBoxConig->hide();
    // today, without time
    ui->dxDateEditDateDoc->setDate(QDate::currentDate());
    BuildDataSets();
    BuildEditors();
    BuildLines();
    SetLinesEnabled(false);
}

Tfrm_StockDocCard::~Tfrm_StockDocCard()
{
    // the lines. grid lets go of the card first
    cxGridTovarDBTableView->setDataSource(nullptr);
    for (ado::DataSet* ds : {static_cast<ado::DataSet*>(ADOQueryStockDoc), static_cast<ado::DataSet*>(ADOQueryCompany),
                             static_cast<ado::DataSet*>(ADOQueryStockDocTovar),
                             static_cast<ado::DataSet*>(ADOQueryRemainsTovar),
                             static_cast<ado::DataSet*>(ADOQueryDocument)}) {
        // The handlers set in this file capture the card. Without this, a dataset that closes or
        // posts during the rest of the destruction could call into a card that is already partly
        // gone.
        ds->AfterOpen = nullptr;
        ds->AfterClose = nullptr;
        ds->BeforePost = nullptr;
        ds->AfterPost = nullptr;
        ds->AfterEdit = nullptr;
        ds->AfterCancel = nullptr;
    }
    // Created without an owner, unlike the stored procedures beside it, so it has to be deleted by
    // hand.
    delete ADOCommandAll;
    if (frm_StockDocCard == this)
        frm_StockDocCard = nullptr;
}

QObject* Tfrm_StockDocCard::listQuery() const { return ListQuery.data(); }
// An object that is not a dataset becomes null through qobject_cast. FormClose tests for that and
// then has no list to refresh.
void Tfrm_StockDocCard::setListQuery(QObject* Query) { ListQuery = qobject_cast<ado::DataSet*>(Query); }

// --- datasets ---

void Tfrm_StockDocCard::BuildDataSets()
{
    // The type is declared up front because several of these parameters are later set to an empty
    // QVariant, which carries no type of its own.
    auto intParam = [](ado::Query* q, const QString& name) { q->paramByName(name).setDataType(QMetaType::Int); };
    ADOQueryStockDoc = NewCardQuery(this, "ADOQueryStockDoc", QStringLiteral(
        "SELECT LIST_STOCK_DOC.*, LIST_SPR_STOCK_DOC_STATE.NAME AS STATE_NAME,\n"
        " LIST_SPR_STOCK_DOC_STATE.IS_FINAL AS IS_FINAL_STATE\n"
        "FROM LIST_STOCK_DOC\n"
        " LEFT JOIN LIST_SPR_STOCK_DOC_STATE ON (LIST_SPR_STOCK_DOC_STATE.ID_STOCK_DOC_STATE = "
        "LIST_STOCK_DOC.ID_STOCK_DOC_STATE)\n"
        "WHERE LIST_STOCK_DOC.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"), false);
    intParam(ADOQueryStockDoc, DocKey);
    // The select joins the state table, so the one table to be written and its key are named
    // explicitly.
    ADOQueryStockDoc->setUpdateTable(QStringLiteral("LIST_STOCK_DOC"));
    ADOQueryStockDoc->setKeyFields({DocKey});
    DataSourceStockDoc = new ado::DataSource(ADOQueryStockDoc, this);
    DataSourceStockDoc->setObjectName(QStringLiteral("DataSourceStockDoc"));
    // ADOQueryAddFileds is created only further down. That is fine because this handler runs at an
    // open, and no query is opened while the datasets are being built.
    ADOQueryStockDoc->AfterOpen = [this](ado::DataSet& ds) {
        // the custom fields follow the header's row; a new document shows its base's
        // row and never writes it
        ADOQueryAddFileds->setReadOnly(IsNew || !CanEdit);
        // While FormShow loads the header, CanEdit is still provisionally true. If the right to
        // edit turns out to be missing, ApplyReadOnly locks this query afterwards.
        quietly([&] {
            ADOQueryAddFileds->close();
            // An empty header gives a null key. In SQL a comparison with null matches no row, so
            // the custom fields then open empty instead of keeping the previous document's row.
            ADOQueryAddFileds->paramByName(DocKey).setValue(ds.isEmpty() ? QVariant() : ds.fieldByName(DocKey).value());
            ADOQueryAddFileds->open();
        });
    };

    ADOQueryAddFileds = NewCardQuery(this, "ADOQueryAddFileds", QStringLiteral(
        "SELECT * FROM LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"), false);
    intParam(ADOQueryAddFileds, DocKey);
    ADOQueryAddFileds->setUpdateTable(QStringLiteral("LIST_STOCK_DOC"));
    ADOQueryAddFileds->setKeyFields({DocKey});

    ADOQueryCompany = NewCardQuery(this, "ADOQueryCompany",
                                   QStringLiteral("SELECT * FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    intParam(ADOQueryCompany, CompanyKey);
    DataSourceCompany = new ado::DataSource(ADOQueryCompany, this);
    DataSourceCompany->setObjectName(QStringLiteral("DataSourceCompany"));
    // Any code that reopens this query gets the name box, CompanyId and the dependent lists
    // updated through this handler, so callers need not do it themselves.
    ADOQueryCompany->AfterOpen = [this](ado::DataSet&) { CompanyAfterOpen(); };

    // Joining text with null gives null, hence the coalesce on both parts: a document without a
    // type or a number still gets a caption from the other part.
    ADOQueryDocument = NewCardQuery(this, "ADOQueryDocument", QStringLiteral(
        "SELECT LIST_DOCUMENTS.ID_DOC, LIST_DOCUMENTS.NUMBER_DOC, LIST_DOCUMENTS.DATA_DOC,\n"
        " coalesce(TIP_DOCUMENTS.TIP_DOCUMENT, '') || ' ' || coalesce(LIST_DOCUMENTS.NUMBER_DOC, '') AS CAPTION_DOC\n"
        "FROM LIST_DOCUMENTS\n"
        " LEFT JOIN TIP_DOCUMENTS ON (TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC)\n"
        "WHERE LIST_DOCUMENTS.ID_COMPANY = :ID_COMPANY"));
    intParam(ADOQueryDocument, CompanyKey);
    // Row order matters: CompanyAfterOpen takes the first row as the default. NULLS LAST is needed
    // because a descending sort in PostgreSQL would otherwise put rows with no USE_DEFAULT ahead
    // of the marked ones.
    ADOQueryRequisiteYur = NewCardQuery(this, "ADOQueryRequisiteYur", QStringLiteral(
        "SELECT ID_REQUIS, KR_NAME FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = :ID_COMPANY\n"
        "ORDER BY USE_DEFAULT DESC NULLS LAST, ID_REQUIS"));
    intParam(ADOQueryRequisiteYur, CompanyKey);
    ADOQueryRequisiteFiz = NewCardQuery(this, "ADOQueryRequisiteFiz", QStringLiteral(
        "SELECT ID_LIST_REQUIS_FIZ, FIO_REQUIS_FIZ FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = :ID_COMPANY\n"
        "ORDER BY USE_DEFAULT DESC NULLS LAST, ID_LIST_REQUIS_FIZ"));
    intParam(ADOQueryRequisiteFiz, CompanyKey);
    ADOQueryActionOnBaseCompany = NewCardQuery(this, "ADOQueryActionOnBaseCompany", QStringLiteral(
        "SELECT OSNOV_DOC_COMPANY AS LIST_OSNOV FROM LIST_SPR_OSNOV_DOC_COMPANY WHERE ID_COMPANY = :ID_COMPANY\n"
        "ORDER BY ID_LIST_SPR_OSNOV_DOC_COMPANY"));
    intParam(ADOQueryActionOnBaseCompany, CompanyKey);
    ADOQueryContactMan = NewCardQuery(this, "ADOQueryContactMan", QStringLiteral(
        "SELECT ID_CONTACT_MAN, CONTACT_MAN_NAME FROM LIST_CONTACT_MAN\n"
        "WHERE ID_COMPANY = :ID_COMPANY AND coalesce(TRASH, 0) = 0 ORDER BY CONTACT_MAN_NAME"));
    intParam(ADOQueryContactMan, CompanyKey);
    ADOQueryManagers = NewCardQuery(this, "ADOQueryManagers", QStringLiteral(
        "SELECT MANAGERS.ID_MANAGER, MANAGERS.MANAGER_NAME FROM MANAGERS WHERE MANAGERS.ID_MANAGER = :ID_MANAGER"));
    intParam(ADOQueryManagers, QStringLiteral("ID_MANAGER"));
    ADOQueryStock = NewCardQuery(this, "ADOQueryStock",
                                 QStringLiteral("SELECT * FROM LIST_SPR_STOCK ORDER BY ID_STOCK"));
    // A null kind makes coalesce compare the column with itself, so the enabled types of all kinds
    // are listed. With kind 3 only the types of kind 3 remain. A type with no kind of its own
    // matches in neither case.
    ADOQueryDocTypes = NewCardQuery(this, "ADOQueryDocTypes", QStringLiteral(
        "SELECT * FROM LIST_SPR_STOCK_DOC_TYPE\n"
        "WHERE isnull(IS_ENABLED, 0) = 1\n"
        " AND ID_STOCK_DOC_ENTITY = coalesce(:ID_STOCK_DOC_ENTITY, ID_STOCK_DOC_ENTITY)\n"
        "ORDER BY ID_STOCK_DOC_TYPE"));
    intParam(ADOQueryDocTypes, QStringLiteral("ID_STOCK_DOC_ENTITY"));
    ADOQueryCurrency = NewCardQuery(this, "ADOQueryCurrency", QStringLiteral(
        "SELECT CURRENCYID AS ID_VALUTA, CURRENCYNomSg AS NAME_VALUTA FROM VIEW_ACTIVE_CURRENCY"));
    ADOQueryRequisite = NewCardQuery(this, "ADOQueryRequisite", QStringLiteral(
        "SELECT * FROM LIST_SPR_REQUIS ORDER BY USE_DEFAULT DESC NULLS LAST, ID_REQUIS"));
    ADOQueryActionOnBase = NewCardQuery(this, "ADOQueryActionOnBase", QStringLiteral(
        "SELECT LIST_OSNOV FROM LIST_SPR_OSNOV_DOC ORDER BY ID_LIST_SPR_OSNOV_DOC"));

    // Grouping by NUM_DOC keeps the full number text beside its numeric value, and the sort puts
    // the largest value first. The values are compared as numerics, so 10 ranks above 9, where
    // text order would reverse them. The search covers one type, one year and one set of own
    // requisites, and skips trashed documents.
    ADOQueryGetMaxDocNumber = NewCardQuery(this, "ADOQueryGetMaxDocNumber", QStringLiteral(
        "SELECT LIST_STOCK_DOC.NUM_DOC AS NUMBER, max(dbo.GET_NUMBERDOC(LIST_STOCK_DOC.NUM_DOC)::numeric) AS NUM\n"
        "FROM LIST_STOCK_DOC\n"
        "WHERE LIST_STOCK_DOC.ID_STOCK_DOC_TYPE = :ID_STOCK_DOC_TYPE\n"
        " AND extract(year FROM LIST_STOCK_DOC.DATE_DOC) = CAST(:YEAR_DOC AS integer)\n"
        " AND LIST_STOCK_DOC.ID_SPR_REQUIS = :ID_SPR_REQUIS\n"
        " AND isnull(LIST_STOCK_DOC.TRASH, 0) = 0\n"
        "GROUP BY LIST_STOCK_DOC.NUM_DOC\n"
        "ORDER BY 2 DESC"));
    intParam(ADOQueryGetMaxDocNumber, QStringLiteral("ID_STOCK_DOC_TYPE"));
    intParam(ADOQueryGetMaxDocNumber, QStringLiteral("ID_SPR_REQUIS"));
    // IS NOT DISTINCT FROM treats two nulls as equal, so a document without own requisites is
    // compared with others that have none. A plain equals sign would count zero for it and miss a
    // repeated number.
    ADOQueryCheckDocNumber = NewCardQuery(this, "ADOQueryCheckDocNumber", QStringLiteral(
        "SELECT COUNT(1) AS C FROM LIST_STOCK_DOC\n"
        "WHERE NUM_DOC = :NUM_DOC AND ID_STOCK_DOC_TYPE = :ID_STOCK_DOC_TYPE\n"
        " AND extract(year FROM DATE_DOC) = CAST(:YEAR_DOC AS integer)\n"
        " AND ID_SPR_REQUIS IS NOT DISTINCT FROM :ID_SPR_REQUIS\n"
        " AND isnull(TRASH, 0) = 0"));
    intParam(ADOQueryCheckDocNumber, QStringLiteral("ID_STOCK_DOC_TYPE"));
    intParam(ADOQueryCheckDocNumber, QStringLiteral("ID_SPR_REQUIS"));

    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOStoredProcAddStockDoc = new ado::StoredProc(connection, this);
    ADOStoredProcAddStockDoc->setObjectName(QStringLiteral("ADOStoredProcAddStockDoc"));
    ADOStoredProcAddStockDoc->setProcedureName(QStringLiteral("ADD_LIST_STOCK_DOC"));
    ADOStoredProcUpdateStockDoc = new ado::StoredProc(connection, this);
    ADOStoredProcUpdateStockDoc->setObjectName(QStringLiteral("ADOStoredProcUpdateStockDoc"));
    ADOStoredProcUpdateStockDoc->setProcedureName(QStringLiteral("UPDATE_LIST_STOCK_DOC"));
    ADOStoredProcAddGoodFromDirectory = new ado::StoredProc(connection, this);
    ADOStoredProcAddGoodFromDirectory->setObjectName(QStringLiteral("ADOStoredProcAddGoodFromDirectory"));
    ADOStoredProcAddGoodFromDirectory->setProcedureName(QStringLiteral("ADD_STOCK_DOC_TOVAR_FROM_DIRECTORY"));
    ADOCommandAll = new ado::Command(connection);
}

// --- editors ---

void Tfrm_StockDocCard::BuildEditors()
{
    // the counterparty: open card, search, new counterparty
    cxDBButtonEditCompany = PlaceButtonEditor(ui->cxDBButtonEditCompany, {grid::EditorButton{}, grid::EditorButton{},
                                                                          grid::EditorButton{}});
    // The order must match the indexes that CompanyButtonClick tests: 0 opens the card, 1
    // searches, and the last creates a new counterparty.
    const QStringList companyButtons = {QStringLiteral("Карточка контрагента"), QStringLiteral("Найти контрагента"),
                                        QStringLiteral("Новый контрагент")};
    for (int i = 0; i < cxDBButtonEditCompany->buttons().size(); ++i)
        cxDBButtonEditCompany->buttons()[i]->setToolTip(companyButtons.value(i));
    connect(cxDBButtonEditCompany, &grid::ButtonEditor::buttonClicked, this, [this](int i) { CompanyButtonClick(i); });
    cxDBButtonEditManager = PlaceButtonEditor(ui->cxDBButtonEditManager, {grid::EditorButton{}});
    connect(cxDBButtonEditManager, &grid::ButtonEditor::buttonClicked, this, [this](int) { ManagerButtonClick(); });

    // the number and "[Напомнить последний]"
    cxButtonEditDocNum = new QLineEdit(ui->cxButtonEditDocNum);
    cxButtonEditDocNum->setObjectName(QStringLiteral("cxButtonEditDocNumText"));
    cxButtonEditDocNum->setMaxLength(128);
    auto* last = new QToolButton(ui->cxButtonEditDocNum);
    last->setObjectName(QStringLiteral("cxButtonEditDocNumButton"));
    last->setText(QStringLiteral("[Напомнить последний]"));
    ui->cxButtonEditDocNum->layout()->addWidget(cxButtonEditDocNum);
    ui->cxButtonEditDocNum->layout()->addWidget(last);
    ButtonLastNumber = last;
    connect(last, &QToolButton::clicked, this, [this] { LastNumberClick(); });
    // textEdited comes only from the user's typing, so the numbers that FormShow puts in do not
    // raise it.
    connect(cxButtonEditDocNum, &QLineEdit::textEdited, this, [this] { MarkHeaderModified(); });

    // the lists of the "Остальное" group with their "..." buttons
    QAbstractButton* yurButton = nullptr;
    QAbstractButton* fizButton = nullptr;
    QAbstractButton* basesButton = nullptr;
    QAbstractButton* contactButton = nullptr;
    cxLookupComboBoxRequisiteYur = comboWithButton(ui->PanelRequisiteYur, QStringLiteral("cxLookupComboBoxRequisiteYur"),
                                                   yurButton, false);
    cxLookupComboBoxRequisiteFiz = comboWithButton(ui->PanelRequisiteFiz, QStringLiteral("cxLookupComboBoxRequisiteFiz"),
                                                   fizButton, false);
    cxComboBoxCompanyActionBasedOn = comboWithButton(ui->PanelCompanyActionBasedOn,
                                                     QStringLiteral("cxComboBoxCompanyActionBasedOn"), basesButton, true);
    cxLookupComboBoxCompanyContactMan = comboWithButton(ui->PanelContactMan,
                                                        QStringLiteral("cxLookupComboBoxCompanyContactMan"),
                                                        contactButton, false);
    connect(yurButton, &QAbstractButton::clicked, this, [this] { RequisitesListClick(true); });
    connect(fizButton, &QAbstractButton::clicked, this, [this] { RequisitesListClick(false); });
    connect(basesButton, &QAbstractButton::clicked, this, [this] { CompanyBasesClick(); });
    connect(contactButton, &QAbstractButton::clicked, this, [this] { ContactPersonsClick(); });

    // editors that only mark the header modified
    for (QComboBox* c : {ui->cxLookupComboBoxStock, ui->cxLookupComboBoxStockTarget, ui->cxLookupComboBoxRequisite,
                         cxLookupComboBoxRequisiteYur, cxLookupComboBoxRequisiteFiz, cxLookupComboBoxCompanyContactMan})
        connect(c, &QComboBox::activated, this, [this] { MarkHeaderModified(); });
    // Unlike activated, this signal also fires when code sets the text. While a document loads,
    // only the Loading test in MarkHeaderModified keeps such changes from counting.
    for (QComboBox* c : {ui->cxComboActionBaseOn, cxComboBoxCompanyActionBasedOn})
        connect(c, &QComboBox::editTextChanged, this, [this] { MarkHeaderModified(); });
    connect(ui->MemoComment, &QPlainTextEdit::textChanged, this, [this] { MarkHeaderModified(); });
    // The remains are read again when the date changes. During loading that is skipped, and
    // FormShow does it once at the end instead of after each date it sets.
    connect(ui->dxDateEditDateDoc, &QDateEdit::dateChanged, this, [this] {
        MarkHeaderModified();
        if (!Loading)
            RefreshLineRemains();
    });
    connect(ui->cxLookupComboBoxCurrency, &QComboBox::activated, this, [this] {
        RecomputeAmountInWords();
        MarkHeaderModified();
    });
    // textChanged also fires for sums set by code, so the words follow the total however it was
    // changed.
    connect(ui->cxCurrencyEditSummDoc, &QLineEdit::textChanged, this, [this] { QueueAmountInWords(); });
    connect(ui->cxLookupComboBoxDocType, &QComboBox::activated, this, [this] {
        MarkHeaderModified();
        // the first type chosen sets the kind; later choices keep it
        if (Entity <= 0 && SelectedKey(ui->cxLookupComboBoxDocType).isValid()) {
            // For a card without a kind, choosing a type of kind 2 sets Entity to 2. The list is
            // then narrowed to the types of kind 2 and the captions follow. The key is kept in a
            // local because the reload closes the query and rebuilds the box.
            const QVariant type = SelectedKey(ui->cxLookupComboBoxDocType);
            if (ADOQueryDocTypes->locate(QStringLiteral("ID_STOCK_DOC_TYPE"), type))
                Entity = ADOQueryDocTypes->fieldByName(QStringLiteral("ID_STOCK_DOC_ENTITY")).asInteger();
            ReloadDocTypes();
            SelectKey(ui->cxLookupComboBoxDocType, type);
            SetWarehouseCaptions();
        }
    });
    // This signal fires for changes made by code as well as by the user, so m_settingState marks
    // the ones that must not run the state logic.
    connect(ui->cxLookupComboBoxState, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_settingState)
            StateChanged();
    });

    connect(ui->cxButtonAddTitleStockDoc, &QPushButton::clicked, this, [this] { AddTitleStockDocClick(); });
    connect(ui->cxButtonCreateOnBase, &QPushButton::clicked, this, [this] { CreateOnBaseClick(); });
    connect(ui->ButtonSaveDoc, &QPushButton::clicked, this, [this] { ButtonSaveDocClick(); });
    connect(ui->ButtonPrintDoc, &QPushButton::clicked, this, [this] { ButtonPrintDocClick(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });
}

// --- lists ---

QVariant Tfrm_StockDocCard::SelectedKey(const QComboBox* Combo)
{
    // No selection and the blank first row both come back as an invalid QVariant, so callers need
    // only test isValid().
    const QVariant v = Combo->currentIndex() >= 0 ? Combo->currentData() : QVariant();
    return v.isValid() && !v.isNull() ? v : QVariant();
}

void Tfrm_StockDocCard::SelectKey(QComboBox* Combo, const QVariant& Key)
{
    // Starts from the blank row, so an empty key or one not in the list clears the box: with keys
    // 4 and 7 listed, 9 selects row 0. Keys are compared as 64-bit integers, so the variant types
    // need not match.
    int index = 0;
    if (Key.isValid() && !Key.isNull())
        for (int i = 1; i < Combo->count(); ++i)
            if (Combo->itemData(i).toLongLong() == Key.toLongLong())
                index = i;
    Combo->setCurrentIndex(index);
}

// Rebuilds a box from a query and keeps the current choice if its key is still listed. Signals are
// blocked to the end, so a refill never looks like a user's change. The blank row is added even
// when the query is closed, so a box with exactly one real choice has a count of 2, which FormShow
// relies on.
void Tfrm_StockDocCard::FillList(QComboBox* Combo, ado::Query* List, const QString& KeyField, const QString& TextField)
{
    const QVariant kept = SelectedKey(Combo);
    const QSignalBlocker block(Combo);
    Combo->clear();
    Combo->addItem(QString(), QVariant());
    if (List->active()) {
        const int key = List->fieldIndex(KeyField);
        const int text = List->fieldIndex(TextField);
        List->forEachRow([&](int row) { Combo->addItem(List->value(row, text).toString(), List->value(row, key)); });
    }
    SelectKey(Combo, kept);
}

void Tfrm_StockDocCard::FillHeaderLists()
{
    FillList(ui->cxLookupComboBoxStock, ADOQueryStock, QStringLiteral("ID_STOCK"), QStringLiteral("NAME"));
    FillList(ui->cxLookupComboBoxStockTarget, ADOQueryStock, QStringLiteral("ID_STOCK"), QStringLiteral("NAME"));
    FillList(ui->cxLookupComboBoxCurrency, ADOQueryCurrency, QStringLiteral("ID_VALUTA"), QStringLiteral("NAME_VALUTA"));
    FillList(ui->cxLookupComboBoxRequisite, ADOQueryRequisite, QStringLiteral("ID_REQUIS"), QStringLiteral("KR_NAME"));
    ado::Query* states = DataModule1->ADOQueryStockDocState;
    m_settingState = true;
    FillList(ui->cxLookupComboBoxState, states, QStringLiteral("ID_STOCK_DOC_STATE"), QStringLiteral("NAME"));
    m_settingState = false;
}

void Tfrm_StockDocCard::ReloadDocTypes()
{
    // With no kind set the parameter is null and the types of all kinds are listed. If the open
    // fails, the query stays closed and the box is left with only its blank row.
    try {
        ADOQueryDocTypes->close();
        ADOQueryDocTypes->paramByName(QStringLiteral("ID_STOCK_DOC_ENTITY")).setValue(Entity > 0 ? QVariant(Entity)
                                                                                                  : QVariant());
        ADOQueryDocTypes->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    FillList(ui->cxLookupComboBoxDocType, ADOQueryDocTypes, QStringLiteral("ID_STOCK_DOC_TYPE"), QStringLiteral("NAME"));
}

void Tfrm_StockDocCard::SetWarehouseCaptions()
{
    // Guards the index into kKinds. A card whose kind is not known yet keeps the captions it has.
    if (Entity <= 0 || Entity > 5)
        return;
    const KindCaptions& k = kKinds[Entity - 1];
    ui->LabelLayoutHeaderRight0->setText(QString::fromUtf8(k.Stock));
    ui->LabelLayoutHeaderLeft0->setText(QString::fromUtf8(k.Company));
    // The same captions also go to the layout items, found by name. The second warehouse's item
    // shows only for the kind that moves goods between two warehouses.
    quietly([&] {
        dxLayoutControlStockDoc->item(QStringLiteral("cxLookupComboBoxStock"))->setCaption(QString::fromUtf8(k.Stock));
        dxLayoutControlStockDoc->item(QStringLiteral("cxDBButtonEditCompany"))->setCaption(QString::fromUtf8(k.Company));
        auto* target = dxLayoutControlStockDoc->item(QStringLiteral("cxLookupComboBoxStockTarget"));
        target->setCaption(QStringLiteral("На склад:"));
        target->setVisible(k.Target);
    });
}

// --- counterparty ---

void Tfrm_StockDocCard::OpenCompany(int Id)
{
    // An Id of 0 or less opens the query with no rows instead of leaving it closed, so
    // CompanyAfterOpen still runs and clears the name and the dependent lists.
    ADOQueryCompany->close();
    ADOQueryCompany->paramByName(CompanyKey).setValue(Id > 0 ? QVariant(Id) : QVariant());
    ADOQueryCompany->open();
}

void Tfrm_StockDocCard::CompanyAfterOpen()
{
    const int id = ChosenCompanyKey(ADOQueryCompany);
    // Only a different counterparty brings its default requisites. Going from 15 to 22 selects the
    // defaults of 22, while reading 15 again keeps what the user had chosen. CompanyId must be
    // updated before ReopenCompanyLists, which uses it as the parameter.
    const bool changed = id != CompanyId;
    CompanyId = id;
    cxDBButtonEditCompany->setText(id ? ADOQueryCompany->fieldByName(QStringLiteral("COMPANY_NAME")).asString() : QString());
    ReopenCompanyLists();
    if (changed) {
        // the counterparty's default requisites (first by USE_DEFAULT, then key), none when it has none
        SelectKey(cxLookupComboBoxRequisiteYur, ADOQueryRequisiteYur->isEmpty() ? QVariant()
                                                : ADOQueryRequisiteYur->value(0, ADOQueryRequisiteYur->fieldIndex(
                                                                                      QStringLiteral("ID_REQUIS"))));
        SelectKey(cxLookupComboBoxRequisiteFiz, ADOQueryRequisiteFiz->isEmpty() ? QVariant()
                                                : ADOQueryRequisiteFiz->value(0, ADOQueryRequisiteFiz->fieldIndex(
                                                                                      QStringLiteral("ID_LIST_REQUIS_FIZ"))));
    }
}

// Reads everything that depends on CompanyId again and refills the boxes. It also runs after the
// user has edited one of these lists in its own window, and FillList then keeps the choices that
// still exist.
void Tfrm_StockDocCard::ReopenCompanyLists()
{
    for (ado::Query* q : {ADOQueryRequisiteYur, ADOQueryRequisiteFiz, ADOQueryActionOnBaseCompany, ADOQueryContactMan,
                          ADOQueryDocument})
        quietly([&] {
            q->close();
            q->paramByName(CompanyKey).setValue(CompanyId > 0 ? QVariant(CompanyId) : QVariant());
            q->open();
        });
    FillList(cxLookupComboBoxRequisiteYur, ADOQueryRequisiteYur, QStringLiteral("ID_REQUIS"), QStringLiteral("KR_NAME"));
    FillList(cxLookupComboBoxRequisiteFiz, ADOQueryRequisiteFiz, QStringLiteral("ID_LIST_REQUIS_FIZ"),
             QStringLiteral("FIO_REQUIS_FIZ"));
    FillList(cxLookupComboBoxCompanyContactMan, ADOQueryContactMan, QStringLiteral("ID_CONTACT_MAN"),
             QStringLiteral("CONTACT_MAN_NAME"));
    // This box takes free text that may not be in the list, so the text itself is saved and put
    // back, not a key. Signals are blocked because clearing the box would otherwise mark the
    // header modified.
    const QString kept = cxComboBoxCompanyActionBasedOn->currentText();
    const QSignalBlocker block(cxComboBoxCompanyActionBasedOn);
    cxComboBoxCompanyActionBasedOn->clear();
    if (ADOQueryActionOnBaseCompany->active())
        ADOQueryActionOnBaseCompany->forEachRow([&](int row) {
            cxComboBoxCompanyActionBasedOn->addItem(ADOQueryActionOnBaseCompany->value(row, 0).toString());
        });
    cxComboBoxCompanyActionBasedOn->setEditText(kept);
}

void Tfrm_StockDocCard::CompanyButtonClick(int Index)
{
    // Index 0 shows the chosen counterparty's card, index 1 searches for one, and any other index
    // runs the dialog for a new one.
    if (Index == 0) {
        const int id = ChosenCompanyKey(ADOQueryCompany);
        if (!id) {
            DataModule1->ShowInfoMessage(QStringLiteral("Не выбран контрагент"));
            return;
        }
        // viewing the card needs the right to read the counterparty, not to edit it
        bool allowed = false;
        try {
            // Without a connection window the user and group are passed as 0. The card opens only
            // on a clear yes: an error in the check is reported and ends the action, just as a
            // refusal does.
            allowed = DataModule1->CanReadRecord(1, frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0,
                                                 frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0, id, id);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
            return;
        }
        if (!allowed) {
            DataModule1->ShowInfoMessage(
                QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
            return;
        }
        if (MainWindowLink)
            MainWindowLink->OpenCompanyCard(DataSourceCompany);
        return;
    }
    if (Index == 1) {
        PickCompanyInto(ADOQueryCompany);
        // The header counts as modified once the picker returns, whatever was picked. The name and
        // the lists are refreshed by the query's own AfterOpen handler.
        HeaderModified = true;
        SetSaveAndCloseEnabled(true);
        return;
    }
    // Only a positive key is opened. Any other result leaves the present counterparty in place.
    const int id = DataModule1->RunNewCounterpartyDialog(true, true, QString());
    if (id > 0)
        quietly([&] { OpenCompany(id); });
}

void Tfrm_StockDocCard::ManagerButtonClick()
{
    // The name is read back from the query, so the box agrees with the row that is saved as
    // manager. It is refreshed whenever the query is open, even if nothing new was picked.
    if (PickUserFor(ADOQueryManagers) > 0 || ADOQueryManagers->active()) {
        cxDBButtonEditManager->setText(ADOQueryManagers->isEmpty()
                                           ? QString()
                                           : ADOQueryManagers->fieldByName(QStringLiteral("MANAGER_NAME")).asString());
        HeaderModified = true;
        SetSaveAndCloseEnabled(true);
    }
}

void Tfrm_StockDocCard::RequisitesListClick(bool Legal)
{
    // The list window works on one counterparty's requisites, so one must be chosen first.
    if (ChosenCompanyKey(ADOQueryCompany) == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    try {
        TModalWindow w(Legal ? QStringLiteral("Tfrm_ListRequisCompanyYur") : QStringLiteral("Tfrm_ListRequisCompanyFiz"),
                       true);
        w.Set("CompanyId", CompanyId);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // The window may have added, changed or removed rows, so the lists are read again. A failed
    // call returns earlier and leaves them untouched.
    ReopenCompanyLists();
}

void Tfrm_StockDocCard::CompanyBasesClick()
{
    if (ChosenCompanyKey(ADOQueryCompany) == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    try {
        TModalWindow w(QStringLiteral("Tfrm_SelectListSprOsnovDocCompany"), false);
        w.Set("CompanyId", CompanyId);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    ReopenCompanyLists();
}

void Tfrm_StockDocCard::ContactPersonsClick()
{
    try {
        TModalWindow w(QStringLiteral("Tfrm_ContactCompany"), true);
        w.Set("CompanyId", CompanyId);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // Reopening the counterparty refreshes its name as well as the lists. CompanyId stays the
    // same, so the requisites are not reset to their defaults.
    quietly([&] { OpenCompany(CompanyId); });
}

void Tfrm_StockDocCard::QueueAmountInWords()
{
    // the sum may change many times in one turn (every line of a kit): the words once
    if (m_wordsQueued)
        return;
    // A zero timer runs once control is back in the event loop, so ten changes in one turn give
    // one conversion. The card is the timer's context object, so nothing runs after it is
    // destroyed. RecomputeAmountInWords clears the flag, and a direct call in the meantime makes
    // the queued one do nothing.
    m_wordsQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_wordsQueued)
            RecomputeAmountInWords();
    });
}

void Tfrm_StockDocCard::RecomputeAmountInWords()
{
    m_wordsQueued = false;
    QString sum = ui->cxCurrencyEditSummDoc->text();
    // The displayed sum may carry grouping spaces, plain or no-break, and a decimal comma: "1
    // 234,50" becomes "1234.50". An empty box counts as 0.
    sum.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).replace(QLatin1Char(','), QLatin1Char('.'));
    if (sum.isEmpty())
        sum = QStringLiteral("0");
    quietly([&] {
        ui->Edit_summa_propis->setText(DataModule1->AmountInWords(sum, SelectedKey(ui->cxLookupComboBoxCurrency)));
    });
}

// --- state of the frame ---

void Tfrm_StockDocCard::MarkHeaderModified()
{
    if (Loading)
        return;
    HeaderModified = true;
    SetSaveAndCloseEnabled(true);
}

void Tfrm_StockDocCard::SetSaveAndCloseEnabled(bool Enabled)
{
    // A new document is stored with the add button, so the save button is left alone until the
    // document exists.
    if (ui->cxButtonAddTitleStockDoc->isVisible() || IsNew)
        return;
    // A request to enable does not override missing rights or design mode, so handlers can call
    // this without testing either.
    ui->ButtonSaveDoc->setEnabled(Enabled && CanEdit && !DesignMode);
}

void Tfrm_StockDocCard::UpdateNewDocButtons()
{
    // Both the layout item and the button inside it are switched, so that no empty place or
    // caption is left behind. Printing is offered only for a document already stored.
    quietly([&] { dxLayoutControlStockDoc->item(QStringLiteral("cxButtonAddTitleStockDoc"))->setVisible(IsNew); });
    ui->cxButtonAddTitleStockDoc->setVisible(IsNew);
    ui->ButtonPrintDoc->setEnabled(!IsNew && !DesignMode);
}

// --- show ---

void Tfrm_StockDocCard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt can send a show event more than once in a dialog's life, so m_shown is passed along to
    // keep the loading from being repeated.
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

void Tfrm_StockDocCard::FormShow()
{
    m_shown = true;
    frm_StockDocCard = this;
    // 1.
    Loading = true;
    // Loading stays true until step 9, so the handlers connected in BuildEditors ignore the values
    // filled in below.
    RefreshLineRemains();
    ui->cxPageControl1->setCurrentIndex(0);
    cxDBButtonEditCompany->setFocus();
    // 2. design mode: the layout only
    if (BeginCardFormShow(*this, dxLayoutControlStockDoc, QStringLiteral("FORM_STOCKDOCCARD_DEFAULT_LAYOUT"),
                          ui->GroupBoxConig, nullptr)) {
        // The early return leaves Loading set, so nothing done in design mode marks the header
        // modified. No document is read, and only the configuration button is enabled again.
        ui->cxTabSheetAdd->setEnabled(false);
        DisableEditors(dxLayoutControlStockDoc);
        ui->ButtonSaveDoc->setEnabled(false);
        ui->ButtonPrintDoc->setEnabled(false);
        ui->ConfigButton->setEnabled(true);
        return;
    }
    // 3.
    CanEdit = true;
    const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    if (!IsNew && StockDocId > 0)
        quietly([&] {
            // a stored document shows its own counterparty, whatever the caller passed
            ado::Query q(DataModule1->ADOConnection1);
            q.setSql(QStringLiteral("SELECT ID_COMPANY FROM LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"));
            q.paramByName(DocKey).setValue(StockDocId);
            q.open();
            if (!q.isEmpty() && !q.fieldByName(CompanyKey).isNull())
                CompanyId = q.fieldByName(CompanyKey).asInteger();
        });
    // CompanyAfterOpen picks default requisites only when the key changes. A new card preset with
    // 15 goes from 0 to 15 and gets them. A stored document already has 15 here, so nothing is
    // preselected and LoadStockDocHeader sets the saved requisites.
    const int presetCompany = CompanyId;
    if (IsNew)
        CompanyId = 0;   // the first open counts as a change: the default requisites come
    for (ado::Query* q : {DataModule1->ADOQueryStockDocState, ADOQueryStock, ADOQueryCurrency, ADOQueryRequisite,
                          ADOQueryActionOnBase})
        quietly([&] {
            // Lists that are already open are used as they stand, including the states query,
            // which belongs to the data module and not to this card.
            if (!q->active())
                q->open();
        });
    FillHeaderLists();
    quietly([&] { DataModule1->FillComboFromQuery(ADOQueryActionOnBase, ui->cxComboActionBaseOn, QStringLiteral("LIST_OSNOV")); });
    ui->cxComboActionBaseOn->setEditText(QStringLiteral("Устава"));
    // This must come before LoadStockDocHeader: opening the counterparty fills the requisite and
    // contact boxes, and the saved keys can be selected only once those rows exist.
    quietly([&] { OpenCompany(presetCompany); });

    if (IsNew) {
        // 4.
        if (StockDocId != 0) {
            // A new document with a key set is made from an existing one, whose header fields are
            // used as starting values.
            LoadStockDocHeader();
        } else {
            // The count includes the blank row, so 2 means a single warehouse, which is then
            // chosen at once.
            if (ui->cxLookupComboBoxStock->count() == 2)
                ui->cxLookupComboBoxStock->setCurrentIndex(1);
            // Own requisites are sorted with the default first, so row 1, just below the blank, is
            // the default.
            if (ui->cxLookupComboBoxRequisite->count() > 1)
                ui->cxLookupComboBoxRequisite->setCurrentIndex(1);
            quietly([&] {
                reg::Registry r(reg::Root::CurrentUser);
                // The currency comes from the user's own registry settings. Without that key the
                // box stays blank.
                if (r.keyExists(FormsKey + QStringLiteral("\\SETTINGS")) && r.openKey(FormsKey + QStringLiteral("\\SETTINGS"), false))
                    SelectKey(ui->cxLookupComboBoxCurrency, r.readInteger(QStringLiteral("curence_default")));
            });
            ButtonLastNumber->setEnabled(true);
        }
        quietly([&] {
            ADOQueryManagers->close();
            // The manager named by the caller wins. Otherwise the current user becomes the
            // manager.
            ADOQueryManagers->paramByName(QStringLiteral("ID_MANAGER")).setValue(ManagerId > 0 ? ManagerId : userId);
            ADOQueryManagers->open();
        });
        ReloadDocTypes();
        if (ui->cxLookupComboBoxDocType->count() == 2)
            ui->cxLookupComboBoxDocType->setCurrentIndex(1);
        // Runs after the single-choice rule above, so a type given by the caller overrides it.
        if (DocTypeId > 0)
            SelectKey(ui->cxLookupComboBoxDocType, DocTypeId);
        if (!DocNumber.isEmpty())
            cxButtonEditDocNum->setText(DocNumber);
        if (DocStateId > 0)
            SelectKey(ui->cxLookupComboBoxState, DocStateId);
    } else {
        // 5.
        LoadStockDocHeader();
        // The header has to be loaded first, because the rights check below needs the counterparty
        // stored in the row.
        const int company = ADOQueryStockDoc->isEmpty() ? 0 : ADOQueryStockDoc->fieldByName(CompanyKey).asInteger();
        try {
            CanEdit = DataModule1->CanEditRecord(6, userId, frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                                 company, StockDocId);
        } catch (const std::exception& e) {
            // the right could not be read: nothing is editable
            DataModule1->ShowInfoMessage(
                QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ") + ExceptionText(e));
            CanEdit = false;
        }
        setWindowTitle(QStringLiteral("Складской документ ID: ") + QString::number(StockDocId));
        if (!ADOQueryStockDoc->isEmpty()) {
            ui->dxDateEditDateDoc->setDate(ADOQueryStockDoc->fieldByName(QStringLiteral("DATE_DOC")).value().toDate());
            // The types are loaded twice. The first pass uses whatever kind the caller set, or all
            // kinds if none. Once the stored type has given the kind, the second pass narrows the
            // list to it: type 12 of kind 2 leaves only the types of kind 2.
            ReloadDocTypes();
            const int type = ADOQueryStockDoc->fieldByName(QStringLiteral("ID_STOCK_DOC_TYPE")).asInteger();
            if (type < 1) {
                ui->cxLookupComboBoxDocType->setCurrentIndex(0);
            } else {
                if (ADOQueryDocTypes->locate(QStringLiteral("ID_STOCK_DOC_TYPE"), type))
                    Entity = ADOQueryDocTypes->fieldByName(QStringLiteral("ID_STOCK_DOC_ENTITY")).asInteger();
                else
                    quietly([&] {
                        // a type no longer enabled still gives the document its kind
                        ado::Query q(DataModule1->ADOConnection1);
                        q.setSql(QStringLiteral("SELECT ID_STOCK_DOC_ENTITY FROM LIST_SPR_STOCK_DOC_TYPE "
                                                "WHERE ID_STOCK_DOC_TYPE = :ID_STOCK_DOC_TYPE"));
                        q.paramByName(QStringLiteral("ID_STOCK_DOC_TYPE")).setValue(type);
                        q.open();
                        if (!q.isEmpty())
                            Entity = q.fieldByName(QStringLiteral("ID_STOCK_DOC_ENTITY")).asInteger();
                    });
                ReloadDocTypes();
                // A type that is no longer enabled is not in the list, so the box stays blank,
                // while Entity still gives the right captions.
                SelectKey(ui->cxLookupComboBoxDocType, type);
            }
            // the stored state is accepted without a check
            StateId = 0;
            SelectKey(ui->cxLookupComboBoxState, ADOQueryStockDoc->fieldByName(QStringLiteral("ID_STOCK_DOC_STATE")).value());
            // Called directly because the signal comes only when the index moves. A document with
            // no state leaves the box on its blank row, and no signal would be sent.
            StateChanged();
            quietly([&] {
                ADOQueryManagers->close();
                ADOQueryManagers->paramByName(QStringLiteral("ID_MANAGER"))
                    .setValue(ADOQueryStockDoc->fieldByName(QStringLiteral("ID_MANAGER")).value());
                ADOQueryManagers->open();
            });
            cxButtonEditDocNum->setText(ADOQueryStockDoc->fieldByName(QStringLiteral("NUM_DOC")).asString());
        }
        // A stored document already has its number, and its key exists, so the goods lines can now
        // be attached to it.
        ButtonLastNumber->setEnabled(false);
        SetLinesEnabled(true);
        ui->cxButtonAddTitleStockDoc->setText(QStringLiteral("Сохранить"));
        ui->cxButtonCreateOnBase->setEnabled(false);
    }
    cxDBButtonEditManager->setText(ADOQueryManagers->active() && !ADOQueryManagers->isEmpty()
                                       ? ADOQueryManagers->fieldByName(QStringLiteral("MANAGER_NAME")).asString()
                                       : QString());
    // 6. custom fields
    if (!DataModule1->AddCustomFieldCardRows(6, GridDBCardView_ADD_FIELD))
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
    // 7. the user's layout
    if (IsNew) {
        // New and stored documents keep separate default layouts, under 13 and 12.
        quietly([&] { DataModule1->LoadDefaultFormConfig(13, this); });
    } else {
        try {
            if (DataModule1->UserHasDefaultFormConfig(userId)) {
                // The custom-field items are added before the layout is loaded, so they already
                // exist when it is applied.
                DataModule1->AddCustomFieldItems(dxLayoutControlStockDoc, CanEdit, 6, DataModule1->ADOQuery_select_add_fields,
                                                 DataSourceStockDoc, ADOQueryStockDoc,
                                                 QStringLiteral("Поля складских документов"));
                DataModule1->LoadDefaultFormConfig(12, this);
            }
        } catch (const std::exception&) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
        }
    }
    // 8.
    quietly([&] { cxGridTovarDBTableView->restoreFromRegistry(GridStorage, GridViewName); });
    // Done after the layout is loaded, so the visibility and captions set here have the last word
    // over anything the layout brought with it.
    UpdateNewDocButtons();
    SetWarehouseCaptions();
    // 9.
    Loading = false;
    // Repeated now that Loading is off and the document's date, warehouse and lines are in place.
    RefreshLineRemains();
    ApplyFinalStateLock();
    if (!CanEdit)
        ApplyReadOnly();
    // Cleared as late as possible, so anything the steps after Loading was switched off may have
    // marked does not count as the user's change.
    HeaderModified = false;
    // 10.
    Loading = false;
}

// Locks the card on two levels: the editors and buttons on the form, and the datasets themselves,
// so that an edit reaching a query by another way is still refused.
void Tfrm_StockDocCard::ApplyReadOnly()
{
    DataModule1->MakeLayoutReadOnly(dxLayoutControlStockDoc);
    for (QWidget* w : {static_cast<QWidget*>(ui->cxButtonAddTitleStockDoc), static_cast<QWidget*>(ui->cxButtonCreateOnBase),
                       static_cast<QWidget*>(ui->ButtonSaveDoc), static_cast<QWidget*>(ButtonLastNumber),
                       static_cast<QWidget*>(ButtonAddLine), static_cast<QWidget*>(ButtonDeleteLine),
                       static_cast<QWidget*>(ButtonSaveLines)})
        w->setEnabled(false);
    // The first button stays usable because it only shows the counterparty's card, which has its
    // own check for the right to read.
    for (QAbstractButton* b : cxDBButtonEditCompany->buttons().mid(1))
        b->setEnabled(false);
    cxDBButtonEditManager->setEnabled(false);
    cxGridTovarDBTableView->setEditing(false);
    GridDBCardView_ADD_FIELD->setEnabled(false);
    ADOQueryStockDoc->setReadOnly(true);
    ADOQueryAddFileds->setReadOnly(true);
    ADOQueryStockDocTovar->setReadOnly(true);
    ui->cxGroupBoxReadOnly->show();
}

// Serves both a stored document and the base of a new one, so it fills only the fields that both
// share. The date, number, type, state and manager are left to FormShow. On an error or a missing
// row the editors keep their present values.
void Tfrm_StockDocCard::LoadStockDocHeader()
{
    try {
        ADOQueryStockDoc->close();
        ADOQueryStockDoc->paramByName(DocKey).setValue(StockDocId);
        ADOQueryStockDoc->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    if (ADOQueryStockDoc->isEmpty())
        return;
    auto v = [&](const char* f) { return ADOQueryStockDoc->fieldByName(QLatin1String(f)).value(); };
    // The previous value is saved and put back, not simply cleared. FormShow calls this in the
    // middle of its own loading, which must go on being treated as loading.
    const bool loading = Loading;
    Loading = true;
    SelectKey(ui->cxLookupComboBoxStock, v("ID_STOCK"));
    SelectKey(ui->cxLookupComboBoxStockTarget, v("ID_STOCK_TARGET"));
    SelectKey(ui->cxLookupComboBoxCurrency, v("ID_CURRENCY"));
    SelectKey(ui->cxLookupComboBoxRequisite, v("ID_SPR_REQUIS"));
    ui->cxComboActionBaseOn->setEditText(v("NA_OSNOV_COMPANY").toString());
    SelectKey(cxLookupComboBoxRequisiteYur, v("ID_REQUIS_COMPANY"));
    SelectKey(cxLookupComboBoxRequisiteFiz, v("ID_LIST_REQUIS_FIZ"));
    cxComboBoxCompanyActionBasedOn->setEditText(v("NA_OSNOV_CLIENT").toString());
    SelectKey(cxLookupComboBoxCompanyContactMan, v("ID_CONTACT_MAN"));
    ui->MemoComment->setPlainText(v("COMMENT").toString());
    Loading = loading;
    ReopenLines();
}

void Tfrm_StockDocCard::PageChanged(int Index)
{
    // The custom fields belong to a stored row, so on a new document the page only explains when
    // they become available.
    if (Index == 1 && IsNew && !DesignMode)
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Закладка [Дополнительно] доступна после добавления складского документа в базу CRM. Добавьте, далее "
            "вновь откройте карточку подробней. В закладке дополнительно содержатся созданные ранее Вами "
            "дополнительные поля данных."));
}

void Tfrm_StockDocCard::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// --- closing ---

void Tfrm_StockDocCard::ButtonSaveDocClick()
{
    // If the save fails, the card stays open with its changes. After a successful one
    // HeaderModified is cleared, so the closing check does not ask about a header that has just
    // been written.
    if (UpdateStockDocHeader()) {
        m_closed = false;
        HeaderModified = false;
        done(QDialog::Accepted);
    }
}

// Every way of closing passes through here. The question about unsaved data comes first and may
// stop the close, and the shared closing step may stop it too. The dialog really ends only after
// both agree. Design mode skips the question, as it has no document to save.
void Tfrm_StockDocCard::done(int Result)
{
    if (!m_closed && !DesignMode && !FormCloseQuery())
        return;
    if (!CloseCardForm(*this, ui->ConfigButton, m_closed, [this] { FormClose(); }))
        return;
    QDialog::done(Result);
}

bool Tfrm_StockDocCard::FormCloseQuery()
{
    // A new document always counts as pending, even if nothing was typed, because none of it is
    // stored yet. A card without the right to edit never asks.
    const bool pending = IsDataSetModified(ADOQueryStockDoc) || LinesModified() || IsDataSetModified(ADOQueryAddFileds)
                         || IsNew || HeaderModified;
    if (!pending || !CanEdit)
        return true;
    if (!DataModule1->AskYesNo(QStringLiteral("В документе есть несохраненные данные. Сохранить изменения ?"))) {
        // On "no", unposted edits are cancelled so that they cannot be written later, and closing
        // goes on.
        for (ado::DataSet* ds : {static_cast<ado::DataSet*>(ADOQueryStockDoc),
                                 static_cast<ado::DataSet*>(ADOQueryStockDocTovar),
                                 static_cast<ado::DataSet*>(ADOQueryAddFileds)})
            quietly([&] {
                if (IsDataSetModified(ds))
                    ds->cancel();
            });
        return true;
    }
    // The result of the save decides the close: a failed save returns false and keeps the card
    // open.
    return IsNew ? SaveNewStockDoc() : UpdateStockDocHeader();
}

void Tfrm_StockDocCard::FormClose()
{
    // Design mode skips both the list refresh and the storing of the grid settings, since no
    // document was loaded.
    if (!DesignMode && ListQuery) {
        quietly([&] {
            if (IsNew) {
                // the header was never stored
                if ((CallerKind == 1 || CallerKind == 2) && ListQuery->active()) {
                    // Only callers of kind 1 or 2 with an open list get it read again, and it is
                    // then placed on its last row.
                    ListQuery->close();
                    ListQuery->open();
                    ListQuery->last();
                }
            } else if (!ListQuery->readOnly()) {
                // Reopening loses the current row, so the list is moved back to this document by
                // its key. A read-only list is left as it is.
                ListQuery->close();
                ListQuery->open();
                ListQuery->locate(DocKey, StockDocId);
            }
        });
        // Saved under the same names that FormShow restores from, so the user's columns return
        // with the next card.
        quietly([&] { cxGridTovarDBTableView->storeToRegistry(GridStorage, GridViewName); });
    }
    HideFormConfigurator();
}
