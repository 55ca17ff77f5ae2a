// The payment editing card: construction, show and design mode, the edit right, the
// load of the payment row, the pickers and the amounts. The save and the close are in
// Tfrm_UpdateMany_Save.cpp.
#include "Tfrm_UpdateMany.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "PaymentRules.h"
#include "TDataModule1.h"
#include "TPaymentLookups.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_UpdateMany.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <exception>

// Set in FormShow, not in the constructor, so it refers to the card shown last; the destructor
// clears it only if it still refers to the card being destroyed.
Tfrm_UpdateMany* frm_UpdateMany = nullptr;

using finance::TPaymentLookups;

namespace {

const QString PaymentKey = QStringLiteral("ID_MANY");
const QString CurrencyField = QStringLiteral("ID_VALUTA");

// Changing the text of a picker editor isn't tracked by BuildChangeTracking, so whoever calls this
// must also call Changed when the new name is the user's doing.
void ShowName(grid::ButtonEditor* Editor, ado::Query* Query, const char* Field)
{
    Editor->setText(TPaymentLookups::Value(Query, QLatin1String(Field)).toString());
}

// Without the connection window the user counts as 0.
int CurrentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

QString DecimalText(const QVariant& Value) { return ado::Decimal::fromVariant(Value).toShortString(); }

} // namespace

// The order matters: BuildDataSets attaches handlers to the queries in Lookups, so Lookups must
// exist first, and change tracking is connected last, when all the editors are in place.
Tfrm_UpdateMany::Tfrm_UpdateMany(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_UpdateMany>())
{
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;
    // The pages are switched by the two bar buttons through ShowPage, so the tabs themselves stay
    // hidden.
    ui->cxPageControl1->tabBar()->hide();
    ui->LabelReadOnly->hide();
    Lookups = new TPaymentLookups(this, false, false);
    BuildDataSets();
    BuildEditors();
    connect(ui->ToolButton1, &QPushButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    connect(ui->dxBarButton1, &QToolButton::clicked, this, [this] { dxBarButton1Click(); });
    connect(ui->dxBarButton2, &QToolButton::clicked, this, [this] { dxBarButton2Click(); });
    connect(ui->ButtonKursPick, &QToolButton::clicked, this, [this] { ButtonEdit_kurs_rPropertiesButtonClick(); });
    connect(ui->cxGridDBCardView1NavigatorPost, &QToolButton::clicked, this, [this] { CustomFieldsPost(); });
    BuildChangeTracking();
}

Tfrm_UpdateMany::~Tfrm_UpdateMany()
{
    // Child queries are deleted by the QObject base, after ui and the other members of this class
    // are gone. Their handlers use those members, so they are detached first, and a late close or
    // scroll can't call into a half-destroyed card.
    for (ado::Query* q : findChildren<ado::Query*>()) {
        q->AfterOpen = nullptr;
        q->AfterScroll = nullptr;
        q->AfterEdit = nullptr;
        q->AfterPost = nullptr;
        q->AfterCancel = nullptr;
    }
    if (frm_UpdateMany == this)
        frm_UpdateMany = nullptr;
}

QObject* Tfrm_UpdateMany::callerQuery() const { return CallerQuery.data(); }
// An object that isn't an ado::DataSet becomes null here.
void Tfrm_UpdateMany::setCallerQuery(QObject* Query) { CallerQuery = qobject_cast<ado::DataSet*>(Query); }

// The hidden-state of the card is this text field: the COMPANY query fills it on opening. An empty
// text converts to 0, which the callers take as no counterparty.
int Tfrm_UpdateMany::CompanyId() const { return ui->cxDBTextEdit_ID_COMPANY->text().toInt(); }

void Tfrm_UpdateMany::BuildDataSets()
{
    // COMPANY is the only inner join, so a payment without a matching counterparty gives no row at
    // all, while the other references may be missing. The month name comes from a PostgreSQL
    // array, which counts from 1: a date in March gives 3 and so 'Март'.
    ADOQuery_many = NewCardQuery(this, "ADOQuery_many", QStringLiteral(
        "SELECT LIST_MANYS.*, COMPANY.COMPANY_NAME, PRIZNAK_MANYS.DISCRIPTION, SUB_PRIZNAK_MANY.DISCRIPTION_SUB_MANY,\n"
        " SUB_PRIZNAK_MANY.color_status, LIST_VALUTA.NAME_VALUTA, LIST_SPR_NAPR_MONY.NAPR_MONY, TIP_DOCUMENTS.TIP_DOCUMENT,\n"
        " LIST_DOCUMENTS.NUMBER_DOC, LIST_DOCUMENTS.SUMMA, LIST_DOCUMENTS.DATA_DOC, LIST_SPR_STAT_MONY.STAT_NAME_MONY,\n"
        " LIST_SPR_SCHETS_MONY.NAME_SCHET, LIST_SPR_AGENT_MONY.AGENT_NAME, MANAGERS.MANAGER_NAME,\n"
        " (ARRAY['Январь','Февраль','Март','Апрель','Май','Июнь','Июль','Август','Сентябрь','Октябрь','Ноябрь',\n"
        "  'Декабрь'])[extract(month FROM LIST_MANYS.DATE_MANY)::integer] AS month,\n"
        " GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, LIST_SPR_PROJECT.NAME_PROJECT\n"
        "FROM LIST_MANYS\n"
        " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_MANYS.ID_COMPANY)\n"
        " LEFT JOIN PRIZNAK_MANYS ON (PRIZNAK_MANYS.ID_PRIZNAK_MANY = LIST_MANYS.ID_PRIZNAK_MANY)\n"
        " LEFT JOIN SUB_PRIZNAK_MANY ON (SUB_PRIZNAK_MANY.ID_SUB_PRIZNAK_MANY = LIST_MANYS.ID_SUB_PRIZNAK_MANY)\n"
        " LEFT JOIN LIST_VALUTA ON (LIST_VALUTA.ID_VALUTA = LIST_MANYS.ID_VALUTA)\n"
        " LEFT JOIN LIST_SPR_NAPR_MONY ON (LIST_SPR_NAPR_MONY.ID_NAPR_MONY = LIST_MANYS.ID_NAPR)\n"
        " LEFT JOIN LIST_DOCUMENTS ON (LIST_DOCUMENTS.ID_DOC = LIST_MANYS.ID_DOC)\n"
        " LEFT JOIN TIP_DOCUMENTS ON (TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC)\n"
        " LEFT JOIN LIST_SPR_STAT_MONY ON (LIST_SPR_STAT_MONY.ID_LIST_SPR_STAT_MONY = LIST_MANYS.ID_LIST_SPR_STAT_MONY)\n"
        " LEFT JOIN LIST_SPR_SCHETS_MONY\n"
        "  ON (LIST_SPR_SCHETS_MONY.ID_LIST_SPR_LIST_SCHETS_MONY = LIST_MANYS.ID_LIST_SPR_LIST_SCHETS_MONY)\n"
        " LEFT JOIN LIST_SPR_AGENT_MONY ON (LIST_SPR_AGENT_MONY.ID_LIST_SPR_AGENT_MONY = LIST_MANYS.ID_LIST_SPR_AGENT_MONY)\n"
        " LEFT JOIN MANAGERS ON (MANAGERS.ID_MANAGER = LIST_MANYS.ID_MANAGER)\n"
        " LEFT JOIN GROUPS_COMPANY ON (GROUPS_COMPANY.id_group_company = COMPANY.id_group_company)\n"
        " LEFT JOIN LIST_PROJECT_COMPANY\n"
        "  ON (LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = LIST_MANYS.ID_LIST_PROJECT_COMPANY)\n"
        " LEFT JOIN LIST_SPR_PROJECT ON (LIST_SPR_PROJECT.ID_LIST_SPR_PROJECT = LIST_PROJECT_COMPANY.ID_LIST_SPR_PROJECT)\n"
        "WHERE LIST_MANYS.ID_MANY = :ID_MANY"), false);
    ADOQuery_many->paramByName(PaymentKey).setDataType(QMetaType::Int);
    // The select joins many tables, so the table and key to write to are named explicitly; edits
    // go to LIST_MANYS alone.
    ADOQuery_many->setUpdateTable(QStringLiteral("LIST_MANYS"));
    ADOQuery_many->setKeyFields({PaymentKey});
    DataSource_many = new ado::DataSource(ADOQuery_many, this);
    DataSource_many->setObjectName(QStringLiteral("DataSource_many"));
    ADOQuery_many->AfterOpen = [this](ado::DataSet&) { ADOQuery_manyAfterOpen(); };
    // Custom fields placed on the first page edit this query directly, and this is how such an
    // edit enables the save button.
    ADOQuery_many->AfterEdit = [this](ado::DataSet&) { Changed(); };

    // A second query on the same payment row, for the custom fields on the second page. It has its
    // own edit state and its own post button, so posting there is separate from saving the card.
    ADOQuery_ADD_FIELD = NewCardQuery(this, "ADOQuery_ADD_FIELD",
                                      QStringLiteral("SELECT * FROM LIST_MANYS WHERE ID_MANY = :ID_MANY"), false);
    ADOQuery_ADD_FIELD->paramByName(PaymentKey).setDataType(QMetaType::Int);
    ADOQuery_ADD_FIELD->setUpdateTable(QStringLiteral("LIST_MANYS"));
    ADOQuery_ADD_FIELD->setKeyFields({PaymentKey});
    // The post button follows the edit state: on when an edit begins, off again after a post or a
    // cancel.
    ADOQuery_ADD_FIELD->AfterEdit = [this](ado::DataSet&) { ui->cxGridDBCardView1NavigatorPost->setEnabled(true); };
    ADOQuery_ADD_FIELD->AfterPost = [this](ado::DataSet&) { ui->cxGridDBCardView1NavigatorPost->setEnabled(false); };
    ADOQuery_ADD_FIELD->AfterCancel = [this](ado::DataSet&) { ui->cxGridDBCardView1NavigatorPost->setEnabled(false); };
    ui->cxGridDBCardView1NavigatorPost->setEnabled(false);
    auto* g = new grid::Grid(ui->cxTabSheet2);
    g->setObjectName(QStringLiteral("cxGrid1"));
    ui->cxTabSheet2Layout->addWidget(g);
    cxGridDBCardView1 = g->addView<grid::CardView>(QStringLiteral("cxGridDBCardView1"));
    cxGridDBCardView1->setDataSource(new ado::DataSource(ADOQuery_ADD_FIELD, this));
    RunOnCardViewEnter(cxGridDBCardView1, this, [this] { CustomFieldsPost(); });

    ADOStoredProc_UPDATE_LIST_MANY2 = new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOStoredProc_UPDATE_LIST_MANY2->setObjectName(QStringLiteral("ADOStoredProc_UPDATE_LIST_MANY2"));
    ADOStoredProc_UPDATE_LIST_MANY2->setProcedureName(QStringLiteral("UPDATE_LIST_MANY2"));

    // Puts both the name and the ID on the card, as CompanyId reads the ID back from the text
    // field. It doesn't call Changed; the counterparty picker compares the IDs itself.
    Lookups->ADOQuery_COMPANY->AfterOpen = [this](ado::DataSet&) {
        ShowName(cxDBButtonEdit1, Lookups->ADOQuery_COMPANY, "COMPANY_NAME");
        const int id = TPaymentLookups::IntOf(Lookups->ADOQuery_COMPANY, QStringLiteral("ID_COMPANY"));
        ui->cxDBTextEdit_ID_COMPANY->setText(id > 0 ? QString::number(id) : QString());
    };
    // The account reacts to scrolling, not opening, because a different row also means a different
    // currency and rate.
    Lookups->ADOQuery_schets->AfterScroll = [this](ado::DataSet&) { ADOQuery_schetsAfterScroll(); };
    // Attaches the usual handler to a lookup: when it is reopened, by the load or by a picker, the
    // name appears in its editor and the card counts as changed. During the load Changed does
    // nothing, so only the user's picks enable saving.
    auto shown = [this](ado::Query* q, grid::ButtonEditor* editor, const char* field) {
        q->AfterOpen = [this, q, editor, field](ado::DataSet&) {
            ShowName(editor, q, field);
            Changed();
        };
    };
    // The handlers below copy the editor pointers as they are at this moment, so the editors must
    // already exist or null would be captured. The later call from the constructor then finds them
    // built and returns.
    BuildEditors();
    shown(Lookups->ADOQuery_STAT, cxDBButtonEdit_STAT, "STAT_NAME_MONY");
    shown(Lookups->ADOQuery_AGENT, cxDBButtonEdit_AGENT, "AGENT_NAME");
    shown(Lookups->ADOQuery_NA_OASNOV_DOC, DBButtonEdit_doc, "doc");
    shown(Lookups->ADOQuery_PROJECT, cxDBButtonEdit_ZAKAZ, "NAME");
    shown(Lookups->ADOQuery_Deal, cxDBButtonEdit_deal, "NAME_1");
    shown(Lookups->ADOQuery_MANAGERS, DBEdit_manager_ved_progect, "MANAGER_NAME");
}

void Tfrm_UpdateMany::BuildEditors()
{
    // The first editor created marks the whole set as built, which makes a repeated call harmless.
    if (cxDBButtonEdit1)
        return;
    const grid::EditorButton e;
    cxDBButtonEdit1 = PlaceButtonEditor(ui->cxDBButtonEdit1, {e, e});
    cxDBButtonEdit1->buttons()[0]->setToolTip(QStringLiteral("Открыть карточку"));
    cxDBButtonEdit1->buttons()[1]->setToolTip(QStringLiteral("Выбрать из списка"));
    connect(cxDBButtonEdit1, &grid::ButtonEditor::buttonClicked, this, [this](int i) { cxDBButtonEdit1PropertiesButtonClick(i); });
    // Binds a single-button picker to a member function, so each line below needs only the
    // placeholder widget and the method to call.
    auto one = [this](QWidget* Holder, void (Tfrm_UpdateMany::*Click)()) {
        return finance::PlacePickerEditor(Holder, [this, Click] { (this->*Click)(); });
    };
    cxDBButtonEdit_SCHETS = one(ui->cxDBButtonEdit_SCHETS, &Tfrm_UpdateMany::cxDBButtonEdit_SCHETSPropertiesButtonClick);
    cxDBButtonEdit_STAT = one(ui->cxDBButtonEdit_STAT, &Tfrm_UpdateMany::cxDBButtonEdit_STATPropertiesButtonClick);
    DBButtonEdit_doc = one(ui->DBButtonEdit_doc, &Tfrm_UpdateMany::DBButtonEdit_docPropertiesButtonClick);
    cxDBButtonEdit_ZAKAZ = one(ui->cxDBButtonEdit_ZAKAZ, &Tfrm_UpdateMany::cxDBButtonEdit_ZAKAZPropertiesButtonClick);
    cxDBButtonEdit_deal = one(ui->cxDBButtonEdit_deal, &Tfrm_UpdateMany::cxDBButtonEdit_dealPropertiesButtonClick);
    cxDBButtonEdit_AGENT = one(ui->cxDBButtonEdit_AGENT, &Tfrm_UpdateMany::cxDBButtonEdit_AGENTPropertiesButtonClick);
    DBEdit_manager_ved_progect = one(ui->DBEdit_manager_ved_progect,
                                     &Tfrm_UpdateMany::DBEdit_manager_ved_progectPropertiesButtonClick);
}

void Tfrm_UpdateMany::BuildChangeTracking()
{
    connect(ui->cxDateEdit1, &QDateTimeEdit::dateTimeChanged, this, [this] { Changed(); });
    connect(ui->cxTimeEdit1, &QTimeEdit::timeChanged, this, [this] { Changed(); });
    connect(ui->ComboBox_forma, &QComboBox::currentTextChanged, this, [this] { Changed(); });
    connect(ui->ComboBox_priznak, &QComboBox::currentTextChanged, this, [this] { Changed(); });
    connect(ui->Memo_prim, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    // Texts set by the load are ignored. A change by the user, or by a picker writing into the
    // field, marks the amount and recalculates the total.
    connect(ui->Edit_rub, &QLineEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        m_amountChanged = true;
        ButtonEdit_kurs_rPropertiesChange();
    });
    connect(ui->ButtonEdit_kurs_r, &QLineEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        m_rateChanged = true;
        ButtonEdit_kurs_rPropertiesChange();
    });
    // The rate is checked when editing ends, not on each keystroke, so a half-typed number brings
    // no message. An unreadable rate is replaced by 1, which fires textChanged and so recalculates
    // the total.
    connect(ui->ButtonEdit_kurs_r, &QLineEdit::editingFinished, this, [this] {
        if (m_loading || finance::ReadRate(ui->ButtonEdit_kurs_r->text()))
            return;
        DataModule1->ShowPlainMessage(finance::WrongRateText);
        ui->ButtonEdit_kurs_r->setText(QStringLiteral("1"));
    });
    // This also fires when the total is set by the recalculation, so m_totalChanged doesn't by
    // itself mean that the user typed a total.
    connect(ui->Edit_itog, &QLineEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        m_totalChanged = true;
        Changed();
    });
    for (QLineEdit* e : {ui->Edit_rub, ui->Edit_itog})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            // Only a readable amount is rewritten in the standard form; other text stays as typed
            // for the user to correct.
            if (const auto amount = finance::ReadAmount(e->text()))
                e->setText(finance::AmountText(*amount));
        });
}

void Tfrm_UpdateMany::Changed()
{
    // The one place that enables saving. It stays silent during the load and in design mode, so
    // handlers can call it without checking for either.
    if (!m_loading && !DesignMode)
        ui->ToolButton1->setEnabled(true);
}

// --- show ---

void Tfrm_UpdateMany::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

// Keeps the page and the checked state of both buttons together, whichever way the page is
// changed.
void Tfrm_UpdateMany::ShowPage(int Index)
{
    ui->cxPageControl1->setCurrentIndex(Index);
    ui->dxBarButton1->setChecked(Index == 0);
    ui->dxBarButton2->setChecked(Index == 1);
}

void Tfrm_UpdateMany::dxBarButton1Click() { ShowPage(0); }
void Tfrm_UpdateMany::dxBarButton2Click() { ShowPage(1); }

// Prepares the card in a fixed order: lists, payment, right, custom fields, layout. m_loading
// stays on from the first list to the last step, so that filling the editors isn't taken for the
// user's work.
void Tfrm_UpdateMany::FormShow()
{
    frm_UpdateMany = this;
    // 1. the first page; the built-in layout kept
    ShowPage(0);
    if (BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM10_DEFAULT_LAYOUT"), ui->GroupBoxConig,
                          ui->PanelBottom)) {
        // 2. design mode: the layout only
        ApplyDesignMode();
        return;
    }
    // 3. the lists of the combos, the payment (its load runs now), its custom fields
    m_loading = true;
    // The lists are filled before the payment because its load selects the form and the status by
    // name, and a combo that isn't editable can select only an item it already has.
    quietly([this] { Lookups->FillFormAndStatus(ui->ComboBox_forma, ui->ComboBox_priznak); });
    try {
        // Opening fires ADOQuery_manyAfterOpen, which fills the editors. After a failure the card
        // still goes on, with no active row, and the next step leaves it read-only.
        TPaymentLookups::Reopen(ADOQuery_many, PaymentId);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия платежа: ") + ExceptionText(e));
    }
    // 4. the edit right
    m_canEdit = false;
    try {
        if (ADOQuery_many->active() && !ADOQuery_many->isEmpty())
            m_canEdit = DataModule1->CanEditRecord(5, CurrentUserId(), frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                                   ADOQuery_many->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(),
                                                   ADOQuery_many->fieldByName(PaymentKey).asInteger());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ")
                                     + ExceptionText(e));
        m_canEdit = false;
    }
    quietly([this] {
        // The query is closed first so that the read-only state and the payment ID are both in
        // place before it opens again.
        ADOQuery_ADD_FIELD->close();
        ADOQuery_ADD_FIELD->setReadOnly(!m_canEdit);
        ADOQuery_ADD_FIELD->paramByName(PaymentKey).setValue(PaymentId);
        ADOQuery_ADD_FIELD->open();
    });
    // 5. what the right allows
    ApplyRight();
    // 6. the custom fields as rows of the second page
    if (!DataModule1->AddCustomFieldCardRows(5, cxGridDBCardView1))
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
    // 8. the user's layout with the custom fields on the first page
    try {
        if (DataModule1->UserHasDefaultFormConfig(CurrentUserId())) {
            // The custom field items are added before the configuration is loaded, so they are
            // already in the layout when the user's arrangement is applied. They work on
            // ADOQuery_many, unlike the rows of the second page.
            DataModule1->AddCustomFieldItems(dxLayoutControl1, m_canEdit, 5, DataModule1->ADOQuery_select_add_fields,
                                             DataSource_many, ADOQuery_many, QStringLiteral("Поля финансов"));
            DataModule1->LoadDefaultFormConfig(10, this);
        }
    } catch (const std::exception&) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
    }
    // 7. nothing changed yet
    m_loading = false;
    ui->ToolButton1->setEnabled(false);
}

void Tfrm_UpdateMany::ApplyDesignMode()
{
    ui->cxTabSheet2->setEnabled(false);
    ui->dxBarButton2->setEnabled(false);
    DisableEditors(dxLayoutControl1);
    ui->cxDBTextEdit_ID_COMPANY->setEnabled(false);
    ui->ToolButton1->setEnabled(false);
}

void Tfrm_UpdateMany::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

void Tfrm_UpdateMany::ApplyRight()
{
    const bool edit = m_canEdit;
    // Only the second button, the choice from the list, depends on the right; the first one opens
    // the counterparty's card and stays available for reading.
    cxDBButtonEdit1->buttons()[1]->setEnabled(edit);
    for (grid::ButtonEditor* e : {cxDBButtonEdit_SCHETS, cxDBButtonEdit_STAT, DBButtonEdit_doc, cxDBButtonEdit_ZAKAZ,
                                  DBEdit_manager_ved_progect})
        for (QAbstractButton* b : e->buttons())
            b->setEnabled(edit);
    ui->cxDateEdit1->setReadOnly(!edit);
    ui->cxTimeEdit1->setReadOnly(!edit);
    ui->Edit_rub->setReadOnly(!edit);
    ui->ButtonEdit_kurs_r->setReadOnly(!edit);
    ui->ButtonKursPick->setEnabled(edit);
    ui->Edit_itog->setReadOnly(!edit);
    ui->ComboBox_forma->setEnabled(edit);
    ui->ComboBox_priznak->setEnabled(edit);
    ui->Memo_prim->setReadOnly(!edit);
    ui->LabelReadOnly->setVisible(!edit);
    // Without the right the save button is hidden, not just disabled, so a later Changed can't
    // bring it back into use.
    ui->ToolButton1->setVisible(edit);
    ui->cxGridDBCardView1NavigatorPost->setVisible(edit);
}

// --- the load ---

void Tfrm_UpdateMany::ADOQuery_manyAfterOpen()
{
    if (!ADOQuery_many->active() || ADOQuery_many->isEmpty())
        return;
    // The old value is restored at the end instead of false: within FormShow the flag must stay on
    // for the steps that follow this load.
    const bool loading = m_loading;
    m_loading = true;
    auto field = [this](const char* name) { return ADOQuery_many->fieldByName(QLatin1String(name)); };
    // 1. the arrangement by direction
    const bool income = field("ID_NAPR").asInteger() == 1;
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_SCHETS"))
        ->setCaption(income ? QStringLiteral("На счет*:") : QStringLiteral("Со счета*:"));
    dxLayoutControl1->item(QStringLiteral("PanelSumma"))->setCaption(QStringLiteral("Сумма"));
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_AGENT"))->setVisible(!income);
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_STAT"))->setVisible(true);
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_ZAKAZ"))->setVisible(true);
    ui->Memo_prim->clear();
    // 2. counterparty, date, time
    Lookups->ADOQuery_COMPANY->paramByName(QStringLiteral("id_company")).setValue(field("ID_COMPANY").value());
    ui->cxDateEdit1->setDateTime(field("DATE_MANY").asDateTime());
    if (!field("TIME_MONY").asString().isEmpty()) {
        // A time such as "9:05" is accepted; one that doesn't fit the pattern leaves the time
        // editor as it was.
        const QTime time = QTime::fromString(field("TIME_MONY").asString().trimmed(), QStringLiteral("H:mm"));
        if (time.isValid())
            ui->cxTimeEdit1->setTime(time);
    }
    // 3-5. account, article, agent, document, project, deal
    Lookups->ADOQuery_schets->paramByName(QStringLiteral("ID_LIST_SPR_LIST_SCHETS_MONY")).setValue(field("ID_LIST_SPR_LIST_SCHETS_MONY").value());
    Lookups->ADOQuery_STAT->paramByName(QStringLiteral("ID_LIST_SPR_STAT_MONY")).setValue(field("ID_LIST_SPR_STAT_MONY").value());
    Lookups->ADOQuery_NA_OASNOV_DOC->paramByName(QStringLiteral("ID_DOC")).setValue(field("ID_DOC").value());
    Lookups->ADOQuery_PROJECT->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(field("ID_LIST_PROJECT_COMPANY").value());
    Lookups->ADOQuery_Deal->paramByName(QStringLiteral("ID_DEAL")).setValue(field("ID_DEAL").value());
    // 6, 7. amount and rate; the total as stored
    const bool noCurrencyAmount = field("SUM_VALUTA").isNull() || field("SUM_VALUTA").asDecimal() == ado::Decimal();
    m_loadedAmount = noCurrencyAmount ? field("SUM_RUB").asDecimal() : field("SUM_VALUTA").asDecimal();
    // Total and rate are kept as raw values, so a null in the row stays distinguishable from the 0
    // or 1 shown in the editor.
    m_storedTotal = field("SUM_RUB").value();
    m_storedRate = field("KURS_RUR").value();
    m_amountChanged = m_rateChanged = m_totalChanged = false;
    // The textChanged handlers return while loading, so the three flags stay false and the stored
    // total isn't replaced by a recalculated one.
    ui->Edit_rub->setText(finance::AmountText(m_loadedAmount));
    ui->ButtonEdit_kurs_r->setText(field("KURS_RUR").isNull() ? QStringLiteral("1") : DecimalText(m_storedRate));
    ui->Edit_itog->setText(finance::AmountText(field("SUM_RUB").asDecimal()));
    // 8. responsible, form, status, note
    Lookups->ADOQuery_MANAGERS->paramByName(QStringLiteral("ID_MANAGER")).setValue(field("ID_MANAGER").value());
    ui->ComboBox_forma->setCurrentText(field("DISCRIPTION").asString());
    ui->ComboBox_priznak->setCurrentText(field("DISCRIPTION_SUB_MANY").asString());
    QString note = field("DOP_PRIM").asString();
    // Just one trailing line break is removed: a note ending in two keeps the first of them.
    if (note.endsWith(QLatin1Char('\n')))
        note.chop(1);
    ui->Memo_prim->setPlainText(note);
    // 9. the lookups; the agent's rebuilt for its pair
    for (ado::Query* q : {Lookups->ADOQuery_COMPANY, Lookups->ADOQuery_schets, Lookups->ADOQuery_STAT,
                          Lookups->ADOQuery_NA_OASNOV_DOC, Lookups->ADOQuery_PROJECT, Lookups->ADOQuery_Deal,
                          Lookups->ADOQuery_MANAGERS})
        quietly([q] { q->close(); q->open(); });
    quietly([this, &field] { Lookups->ShowAgent(field("ID_LIST_SPR_AGENT_MONY").value(), field("ID_AGENT").asInteger()); });
    m_loading = loading;
}

// --- pickers ---

void Tfrm_UpdateMany::cxDBButtonEdit1PropertiesButtonClick(int Index)
{
    if (Index == 0) {
        Lookups->OpenCompanyCard(false);
        return;
    }
    // The handler of the COMPANY query doesn't report a change, so the ID is compared before and
    // after; picking the same counterparty again leaves the card unchanged.
    const int before = CompanyId();
    Lookups->PickCompany();
    if (CompanyId() != before)
        Changed();
}

// These pickers work on the lookup queries, whose handlers show the name and report the change;
// project and deal are also given the current counterparty.
void Tfrm_UpdateMany::cxDBButtonEdit_SCHETSPropertiesButtonClick() { Lookups->PickAccount(Lookups->ADOQuery_schets, false); }
void Tfrm_UpdateMany::cxDBButtonEdit_STATPropertiesButtonClick() { Lookups->PickArticle(); }
void Tfrm_UpdateMany::cxDBButtonEdit_AGENTPropertiesButtonClick() { Lookups->PickAgent(); }
void Tfrm_UpdateMany::cxDBButtonEdit_ZAKAZPropertiesButtonClick() { Lookups->PickProject(CompanyId()); }
void Tfrm_UpdateMany::cxDBButtonEdit_dealPropertiesButtonClick() { Lookups->PickDeal(CompanyId()); }
void Tfrm_UpdateMany::DBEdit_manager_ved_progectPropertiesButtonClick() { Lookups->PickResponsible(); }
void Tfrm_UpdateMany::ButtonEdit_kurs_rPropertiesButtonClick() { Lookups->PickRate(ui->ButtonEdit_kurs_r); }

void Tfrm_UpdateMany::DBButtonEdit_docPropertiesButtonClick()
{
    // The picker is given the counterparty's ID, so one must be chosen first.
    if (CompanyId() <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    // the base-document picker in its payment-card mode: the document and its sum
    finance::RunPicker("Tfrm_SetDocNaOsnov", [this](TModalWindow& picker) {
        picker.Set("Mode", 5);
        picker.Set("CompanyId", CompanyId());
        picker.SetObject("BaseDocQuery", Lookups->ADOQuery_NA_OASNOV_DOC);
        // A sum written into this editor fires its textChanged handler, so the total is
        // recalculated as if the amount had been typed.
        picker.SetObject("SumEdit", ui->Edit_rub);
    });
}

// --- amounts ---

void Tfrm_UpdateMany::ButtonEdit_kurs_rPropertiesChange()
{
    // The change is reported even if a number can't be read. The total is then left as it was, and
    // it follows again once both the amount and the rate are readable.
    Changed();
    const auto amount = finance::ReadAmount(ui->Edit_rub->text());
    const auto rate = finance::ReadRate(ui->ButtonEdit_kurs_r->text());
    if (amount && rate)
        ui->Edit_itog->setText(finance::AmountText(finance::TotalOf(*amount, *rate)));
}

// Shows the account and its currency, then brings the rate up to date for a newly picked account.
// The name and currency are written before the checks, so they are refreshed for an empty result
// too.
void Tfrm_UpdateMany::ADOQuery_schetsAfterScroll()
{
    ado::Query* account = Lookups->ADOQuery_schets;
    ShowName(cxDBButtonEdit_SCHETS, account, "NAME_SCHET");
    ui->cxDBLabel_valuta->setText(TPaymentLookups::Value(account, QStringLiteral("valuta_name")).toString());
    if (!account->active() || account->isEmpty())
        return;
    // Checked before m_loading, so the message about a missing currency appears for a stored
    // payment as well as for a new pick.
    if (TPaymentLookups::Value(account, CurrencyField).isNull()) {
        DataModule1->ShowInfoMessage(finance::NoCurrencyText());
        return;
    }
    // the stored row keeps its rate; a newly picked account takes the rate of its day
    if (m_loading)
        return;
    Changed();
    try {
        // The rate is looked up for the date on the card, not for today. If one is found, setting
        // the text marks the rate as changed and recalculates the total; if not, the previous rate
        // stays.
        if (const auto rate = Lookups->RateOfDay(TPaymentLookups::IntOf(account, CurrencyField), ui->cxDateEdit1->dateTime()))
            ui->ButtonEdit_kurs_r->setText(*rate);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}
