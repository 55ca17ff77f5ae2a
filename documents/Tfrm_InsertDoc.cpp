// The document card: construction, the header's datasets and editors, the set-up of
// each mode and the pages. The goods lines are in Tfrm_InsertDoc_Lines.cpp, save
// tracking and closing in Tfrm_InsertDoc_Close.cpp.
#include "Tfrm_InsertDoc.h"
#include "CardDialogSupport.h"
#include "DocumentCardLinks.h"
#include "DocumentLinesTable.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_SetDocNaOsnov.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

// The card opened last. Each card remembers the previous one in m_outer and puts it back when
// destroyed, so cards can be nested.
Tfrm_InsertDoc* frm_InsertDoc = nullptr;

namespace {

const QString DocKey = QStringLiteral("ID_DOC");
const QString FormsRegistryKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");
const QString SettingsRegistryKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS");
const QString AddText = QStringLiteral("Добавить и закрыть");
const QString SaveText = QStringLiteral("Сохранить и закрыть");
// The two page numbers are indexes into cxPageControl1 and must match the order of its pages.
constexpr int CommonPage = 0;
constexpr int CustomFieldsPage = 1;

// the combo's item whose key is Key made current (none: no item current)
void SelectByKey(QComboBox* Combo, const QVariant& Key)
{
    // Keys are compared as text, so an integer 5 from the registry matches a key read from the
    // database as "5". With duplicate keys the last item wins, and a null or invalid key leaves
    // -1, which clears the selection.
    int found = -1;
    if (Key.isValid() && !Key.isNull())
        for (int i = 0; i < Combo->count(); ++i)
            if (Combo->itemData(i).toString() == Key.toString())
                found = i;
    Combo->setCurrentIndex(found);
}

} // namespace

Tfrm_InsertDoc::Tfrm_InsertDoc(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_InsertDoc>())
{
    // While this is set, a toggle of the VAT direction box does not re-read the lines. FormShow
    // sets it again while the editors are being filled.
    m_loading = true;
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;
    ui->LabelReadOnly->hide();
    // The previous card has to be saved before the global is overwritten on the next line,
    // otherwise the destructor could not restore it.
    m_outer = frm_InsertDoc;
    frm_InsertDoc = this;
    if (frm_ConectWindow) {
        m_userId = frm_ConectWindow->CurrentUserId;
        m_groupId = frm_ConectWindow->CurrentGroupId;
    }
    m_lines = std::make_unique<documents::TDocumentLinesTable>(DataModule1 ? DataModule1->ADOConnection1 : nullptr);
    // the document's dates: today, valid for a year
    ui->dxDateEdit_date->setDate(QDate::currentDate());
    // Exactly 365 days, not a calendar year: from 1 January 2024, a leap year, it gives 31
    // December 2024. The dates are set before BuildHeader connects their signals, so they do not
    // count as changes.
    ui->cxDateEditDateClosing->setDate(QDate::currentDate().addDays(365));
    ui->cxCheckBoxNdsDirection->setChecked(false);
    // The datasets come first because the later steps bind to them: BuildCustomFieldsPage, for
    // example, creates its data source on ADOQuery_ADD_FIELD.
    BuildDataSets();
    BuildHeader();
    BuildLines();
    BuildCustomFieldsPage();
    BuildLinks();
    BuildPrinting();
    m_loading = false;
}

Tfrm_InsertDoc::~Tfrm_InsertDoc()
{
    // the datasets outlive the editors they fill
    for (ado::DataSet* ds : std::initializer_list<ado::DataSet*>{ADOQuery_select_tovar_temp, ADOQuery_SELECT_COMPANY,
                                                                ADOQuery_DOCUMENT}) {
        ds->AfterOpen = nullptr;
        ds->AfterPost = nullptr;
        ds->AfterEdit = nullptr;
        ds->AfterCancel = nullptr;
        ds->BeforePost = nullptr;
        ds->OnNewRecord = nullptr;
    }
    // The lines query is closed before the table object it works with is released on the next
    // line.
    quietly([this] { ADOQuery_select_tovar_temp->close(); });
    m_lines.reset();   // the card's lines table dropped
    // Another card may have become the current one meanwhile; in that case the global is left
    // alone.
    if (frm_InsertDoc == this)
        frm_InsertDoc = m_outer.data();
}

QObject* Tfrm_InsertDoc::listQuery() const { return ListQuery.data(); }
// An object that is not a DataSet is stored as null, and RowValue then returns invalid values
// instead of failing.
void Tfrm_InsertDoc::setListQuery(QObject* DataSet) { ListQuery = qobject_cast<ado::DataSet*>(DataSet); }

// --- datasets ---

void Tfrm_InsertDoc::BuildDataSets()
{
    auto intParam = [](ado::Query* q, const char* name) { q->paramByName(QLatin1String(name)).setDataType(QMetaType::Int); };
    // The holding is read by a subquery with LIMIT 1 and not by a join, so a counterparty in
    // several holdings still gives one row. The link with the lowest ID_LIST_COMP_TO_HOLDING
    // supplies the name.
    ADOQuery_SELECT_COMPANY = NewCardQuery(this, "ADOQuery_SELECT_COMPANY", QStringLiteral(
        "SELECT COMPANY.*, (SELECT h.HOLDING_NAME FROM LIST_COMP_TO_HOLDING ch JOIN LIST_HOLDING h\n"
        "   ON h.ID_LIST_HOLDING = ch.ID_LIST_HOLDING WHERE ch.ID_COMPANY = COMPANY.ID_COMPANY\n"
        "   ORDER BY ch.ID_LIST_COMP_TO_HOLDING LIMIT 1) AS HOLDING_NAME\n"
        "FROM COMPANY WHERE COMPANY.ID_COMPANY = :ID_COMPANY"));
    intParam(ADOQuery_SELECT_COMPANY, "ID_COMPANY");
    DataSource_SELECT_COMPANY = new ado::DataSource(ADOQuery_SELECT_COMPANY, this);
    DataSource_SELECT_COMPANY->setObjectName(QStringLiteral("DataSource_SELECT_COMPANY"));
    // The set marked as default sorts first, and NULLS LAST keeps unmarked sets from coming before
    // it, as a descending order may put nulls first. The new document relies on this: it takes
    // item 0 of the combo filled from here.
    ADOQuery_select_requis_fill = NewCardQuery(this, "ADOQuery_select_requis_fill", QStringLiteral(
        "SELECT * FROM LIST_SPR_REQUIS ORDER BY USE_DEFAULT DESC NULLS LAST, ID_REQUIS"));
    ADOQuery_requis = NewCardQuery(this, "ADOQuery_requis",
                                   QStringLiteral("SELECT * FROM LIST_SPR_REQUIS WHERE ID_REQUIS = :ID_REQUIS"));
    intParam(ADOQuery_requis, "ID_REQUIS");
    ADOQuery_select_requis_client_FILL = NewCardQuery(this, "ADOQuery_select_requis_client_FILL", QStringLiteral(
        "SELECT * FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = :ID_COMPANY ORDER BY USE_DEFAULT DESC NULLS LAST, ID_REQUIS"));
    intParam(ADOQuery_select_requis_client_FILL, "ID_COMPANY");
    ADOQuery_select_requis_client_fiz_FILL = NewCardQuery(this, "ADOQuery_select_requis_client_fiz_FILL", QStringLiteral(
        "SELECT * FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = :ID_COMPANY\n"
        "ORDER BY USE_DEFAULT DESC NULLS LAST, ID_LIST_REQUIS_FIZ"));
    intParam(ADOQuery_select_requis_client_fiz_FILL, "ID_COMPANY");
    // The alias LIST_OSNOV gives the firm's bases and the counterparty's the same field name,
    // although their source columns differ.
    ADOQuery_FILL_OSNOV = NewCardQuery(this, "ADOQuery_FILL_OSNOV", QStringLiteral(
        "SELECT OSNOV_DOC AS LIST_OSNOV FROM LIST_SPR_OSNOV_DOC ORDER BY USE_DEFAULT DESC NULLS LAST, ID_LIST_SPR_OSNOV_DOC"));
    ADOQuery_FILL_OSNOV_COMPANY = NewCardQuery(this, "ADOQuery_FILL_OSNOV_COMPANY", QStringLiteral(
        "SELECT OSNOV_DOC_COMPANY AS LIST_OSNOV FROM LIST_SPR_OSNOV_DOC_COMPANY WHERE ID_COMPANY = :ID_COMPANY\n"
        "ORDER BY USE_DEFAULT DESC NULLS LAST, ID_LIST_SPR_OSNOV_DOC_COMPANY"));
    intParam(ADOQuery_FILL_OSNOV_COMPANY, "ID_COMPANY");
    // coalesce makes a null TRASH count as 0, so contact persons whose mark was never set are
    // listed too.
    ADOQuery_select_contact_man = NewCardQuery(this, "ADOQuery_select_contact_man", QStringLiteral(
        "SELECT * FROM LIST_CONTACT_MAN WHERE ID_COMPANY = :ID_COMPANY AND coalesce(TRASH, 0) = 0 ORDER BY CONTACT_MAN_NAME"));
    intParam(ADOQuery_select_contact_man, "ID_COMPANY");
    ADOQuery_select_priznak = NewCardQuery(this, "ADOQuery_select_priznak", QStringLiteral(
        "SELECT ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT FROM PRIZNAK_DOCUMENTS ORDER BY ID_PRIZNAK_DOCUMENT"));
    ADOQuery_Currency = NewCardQuery(this, "ADOQuery_Currency", QStringLiteral(
        "SELECT CURRENCYID AS ID_VALUTA, CURRENCYNomSg AS NAME_VALUTA FROM VIEW_ACTIVE_CURRENCY\n"
        "ORDER BY CURRENCYPriority, CURRENCYID"));
    ADOQuery_where_valuta = NewCardQuery(this, "ADOQuery_where_valuta",
                                         QStringLiteral(
        "SELECT CURRENCYID AS ID_VALUTA, CURRENCYCodeName AS CODE, LIST_CURRENCY.* FROM LIST_CURRENCY\n"
        "WHERE CURRENCYID = :CURRENCYID"));
    intParam(ADOQuery_where_valuta, "CURRENCYID");
    ADOQuery_MANAGERS = NewCardQuery(this, "ADOQuery_MANAGERS", QStringLiteral(
        "SELECT ID_MANAGER, MANAGER_NAME, DATA_INPUT, DATA_HAPY, TELEPHON_HOME, TELEPHON_JOB, ADRES_HOME, TIP, E_MAIL,\n"
        " ID_GROUP, SIP_LOGIN FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));
    intParam(ADOQuery_MANAGERS, "ID_MANAGER");
    ADOQuery_select_project = NewCardQuery(this, "ADOQuery_select_project", QStringLiteral(
        "SELECT p.*, s.NAME_PROJECT AS PROCESS_NAME FROM LIST_PROJECT_COMPANY p\n"
        " LEFT JOIN LIST_SPR_PROJECT s ON s.ID_LIST_SPR_PROJECT = p.ID_LIST_SPR_PROJECT\n"
        "WHERE p.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
    intParam(ADOQuery_select_project, "ID_LIST_PROJECT_COMPANY");
    ADOQuery_SELECT_PROPERTIES = NewCardQuery(this, "ADOQuery_SELECT_PROPERTIES", QStringLiteral(
        "SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY\n"
        "ORDER BY ID_LIST_PROPERTIES_PROGECT_COMPANY"));
    intParam(ADOQuery_SELECT_PROPERTIES, "ID_LIST_PROJECT_COMPANY");
    ADOQuery_NA_OASNOV_DOC = NewCardQuery(this, "ADOQuery_NA_OASNOV_DOC", QStringLiteral(
        "SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT FROM LIST_DOCUMENTS\n"
        " LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC\n"
        "WHERE LIST_DOCUMENTS.ID_DOC = :ID_DOC"));
    intParam(ADOQuery_NA_OASNOV_DOC, "ID_DOC");
    ADOQuery_NDS = NewCardQuery(this, "ADOQuery_NDS", QStringLiteral("SELECT ID, NAME FROM LIST_SPR_NDS ORDER BY NAME"));
    // the document's row, editable, with its custom columns
    for (auto [query, name] : {std::pair{&ADOQuery_DOCUMENT, "ADOQuery_DOCUMENT"}, std::pair{&ADOQuery_ADD_FIELD, "ADOQuery_ADD_FIELD"}}) {
        *query = NewCardQuery(this, name, QStringLiteral("SELECT * FROM LIST_DOCUMENTS WHERE ID_DOC = :ID_DOC"), false);
        intParam(*query, "ID_DOC");
        (*query)->setUpdateTable(QStringLiteral("LIST_DOCUMENTS"));
        (*query)->setKeyFields({DocKey});
    }
    DataSource_DOCUMENT = new ado::DataSource(ADOQuery_DOCUMENT, this);
    DataSource_DOCUMENT->setObjectName(QStringLiteral("DataSource_DOCUMENT"));
    // Custom fields placed on the main page are bound to this query, so editing one of them
    // enables saving. ADOQuery_ADD_FIELD has no such handler, because its page stores the row
    // itself on Enter.
    ADOQuery_DOCUMENT->AfterEdit = [this](ado::DataSet&) { SetSaveEnabled(true); };
    // the counterparty's bases and contact persons follow it
    ADOQuery_SELECT_COMPANY->AfterOpen = [this](ado::DataSet&) {
        // Runs whenever the counterparty query opens, both from OpenHeaderLists and after a picker
        // reopened it, so neither has to refresh these lists itself.
        const int company = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
        ui->DBEdit1->setText(ADOQuery_SELECT_COMPANY->isEmpty()
                                 ? QString()
                                 : ADOQuery_SELECT_COMPANY->fieldByName(QStringLiteral("COMPANY_NAME")).asString());
        quietly([&] {
            ADOQuery_FILL_OSNOV_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
            // Refilling the list may replace the combo's text, so the text is held and put back
            // afterwards, even when the new counterparty has no such base.
            const QString typed = ui->ComboBox_osnovanie_client->currentText();
            DataModule1->FillComboFromQuery(ADOQuery_FILL_OSNOV_COMPANY, ui->ComboBox_osnovanie_client,
                                            QStringLiteral("LIST_OSNOV"));
            ui->ComboBox_osnovanie_client->setCurrentText(typed);
        });
        quietly([&] {
            ADOQuery_select_contact_man->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
            const QString typed = ui->ComboBox_contact_man->currentText();
            DataModule1->FillComboFromQuery(ADOQuery_select_contact_man, ui->ComboBox_contact_man,
                                            QStringLiteral("CONTACT_MAN_NAME"));
            ui->ComboBox_contact_man->setCurrentText(typed);
        });
    };
}

// --- header editors ---

void Tfrm_InsertDoc::BuildHeader()
{
    connect(ui->ToolButton_cxTabSheetCommon, &QToolButton::clicked, this, [this] { ShowPage(CommonPage); });
    connect(ui->ToolButton_cxTabSheetCustomFields, &QToolButton::clicked, this, [this] { ShowPage(CustomFieldsPage); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    connect(ui->ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(ui->ButtonPrintDoc, &QPushButton::clicked, this, [this] { ButtonPrintDocClick(); });
    connect(ui->ButtonReserve, &QPushButton::clicked, this, [this] { ButtonReserveClick(); });
    connect(ui->cxButton2, &QToolButton::clicked, this, [this] { BaseDocumentClick(); });
    connect(ui->ButtonNumberReminder, &QToolButton::clicked, this, [this] { NumberReminderClick(); });
    TypeEditor = PlaceButtonEditor(ui->Edit_name_doc, {grid::EditorButton{}});
    TypeEditor->setObjectName(QStringLiteral("Edit_name_docEditor"));
    connect(TypeEditor, &grid::ButtonEditor::buttonClicked, this, [this](int) { OpenTypePicker(); });

    // every change of the header counts as a change of the document
    auto track = [this] { SetSaveEnabled(true); };
    connect(ui->dxDateEdit_date, &QDateEdit::dateChanged, this, [this, track] {
        track();
        RefreshLines();
    });
    connect(ui->cxDateEditDateClosing, &QDateEdit::dateChanged, this, track);
    // textEdited reports typing only, so filling the number from the list row does not mark the
    // document as changed. The combos below report changes made by code as well, which is why
    // FormShow turns saving off again once an existing document is filled.
    connect(ui->Edit_numb, &QLineEdit::textEdited, this, track);
    for (QComboBox* c : {ui->ComboBox_osnovanie, ui->ComboBox_osnovanie_client, ui->ComboBox_contact_man})
        connect(c, &QComboBox::currentTextChanged, this, track);
    for (QComboBox* c : {ui->suiComboBox_priznak_doc, ui->DBLookupComboBox_requis_client,
                         ui->DBLookupComboBox_requis_client_fiz})
        connect(c, &QComboBox::currentIndexChanged, this, track);
    connect(ui->dxMemo_prim, &QPlainTextEdit::textChanged, this, [this, track] {
        // the note holds 200 characters at most
        if (ui->dxMemo_prim->toPlainText().size() > 200) {
            // setPlainText emits textChanged again, so this handler is entered a second time with
            // the shortened text and calls track there. Pasting text that makes 230 characters
            // leaves the first 200; the outer call returns without tracking twice.
            QString text = ui->dxMemo_prim->toPlainText().left(200);
            ui->dxMemo_prim->setPlainText(text);
            return;
        }
        track();
    });
    // An existing document keeps the VAT direction stored with it, so choosing other requisites
    // changes the direction on a new document only.
    connect(ui->DBLookupComboBox_requis, &QComboBox::currentIndexChanged, this, [this, track] {
        if (IsNew)
            ApplyOwnRequisites();
        track();
    });
    connect(ui->cxLookupComboBoxCurrency, &QComboBox::currentIndexChanged, this, [this, track] {
        quietly([this] {
            ADOQuery_where_valuta->close();
            ADOQuery_where_valuta->paramByName(QStringLiteral("CURRENCYID")).setValue(ui->cxLookupComboBoxCurrency->currentData());
            ADOQuery_where_valuta->open();
        });
        // The words depend on the currency as well as on the sum, so they are rebuilt after the
        // currency's row has been re-read.
        UpdateAmountInWords();
        track();
    });
    // The words have to follow a sum set by code too, hence textChanged here, while only typing in
    // the field counts as a change of the document.
    connect(ui->Edit_summa, &QLineEdit::textChanged, this, [this] { UpdateAmountInWords(); });
    connect(ui->Edit_summa, &QLineEdit::textEdited, this, track);
    connect(ui->Edit_summa_propis, &QLineEdit::textEdited, this, track);
    connect(ui->cxCheckBoxNdsDirection, &QCheckBox::toggled, this, [this, track] {
        // the lines re-read with the new direction, on the same line
        if (!m_loading)
            dxBarButtonRefreshListTovarClick();
        track();
    });
}

// the own requisites chosen on a new document: their VAT direction becomes the document's
void Tfrm_InsertDoc::ApplyOwnRequisites()
{
    quietly([this] {
        ADOQuery_requis->close();
        ADOQuery_requis->paramByName(QStringLiteral("ID_REQUIS")).setValue(ui->DBLookupComboBox_requis->currentData());
        ADOQuery_requis->open();
        // If the direction differs from the current one, the check box emits toggled, and its
        // handler re-reads the lines unless the card is loading. When the set is not found, the
        // direction stays as it was.
        if (!ADOQuery_requis->isEmpty())
            SetNdsDirection(ADOQuery_requis->fieldByName(QStringLiteral("NDS_DIRECTION")).asBoolean());
    });
}

void Tfrm_InsertDoc::FillCombo(ado::Query* Query, QComboBox* Combo, const QString& Field, const QString& KeyField)
{
    // Signals are blocked during the filling, so the handlers connected in BuildHeader do not
    // react to the first item becoming current. A caller that needs their effect has to ask for
    // it, as SetUpNewDocument does with ApplyOwnRequisites.
    const QSignalBlocker block(Combo);
    Combo->clear();
    Query->close();
    Query->open();
    for (Query->first(); !Query->eof(); Query->next())
        Combo->addItem(Query->fieldByName(Field).asString(), Query->fieldByName(KeyField).value());
    // An empty result leaves nothing selected, and currentData then gives an invalid value.
    Combo->setCurrentIndex(Combo->count() > 0 ? 0 : -1);
}

bool Tfrm_InsertDoc::NdsDirection() const { return ui->cxCheckBoxNdsDirection->isChecked(); }
void Tfrm_InsertDoc::SetNdsDirection(bool On) { ui->cxCheckBoxNdsDirection->setChecked(On); }

void Tfrm_InsertDoc::SetIsRound4(bool On)
{
    // The flag is stored before the refresh, so that the lines are read again with the new
    // setting.
    m_isRound4 = On;
    RefreshLines();
}

bool Tfrm_InsertDoc::TypeIsRound4(int TypeId) const
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral("SELECT IS_ROUND4 FROM TIP_DOCUMENTS WHERE ID_TIP_DOCUMENT = :ID_TIP_DOCUMENT"));
    q.paramByName(QStringLiteral("ID_TIP_DOCUMENT")).setValue(TypeId);
    q.open();
    // A type that does not exist gives false. A failing query throws, so callers wrap the call.
    return !q.isEmpty() && q.fieldByName(QStringLiteral("IS_ROUND4")).asBoolean();
}

void Tfrm_InsertDoc::SetSumText(const QString& Text)
{
    ui->Edit_summa->setText(Text);
    // Called explicitly because setText emits no textChanged when the text is the same, and the
    // words would then stay as they were.
    UpdateAmountInWords();
}

void Tfrm_InsertDoc::UpdateAmountInWords()
{
    quietly([this] {
        // The words are cut to 100 characters, and the cursor is moved to the start so that a long
        // text shows its beginning.
        ui->Edit_summa_propis->setText(
            DataModule1->AmountInWords(ui->Edit_summa->text(), ui->cxLookupComboBoxCurrency->currentData()).left(100));
        ui->Edit_summa_propis->setCursorPosition(0);
    });
}

// --- set-up ---

void Tfrm_InsertDoc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

QVariant Tfrm_InsertDoc::RowValue(const QString& Field) const
{
    // Without an open list, a row or the field, the result is an invalid QVariant. It converts to
    // 0 or an empty text, so the filling code needs no checks of its own.
    if (!ListQuery || !ListQuery->active() || ListQuery->isEmpty() || ListQuery->fieldIndex(Field) < 0)
        return {};
    return ListQuery->fieldByName(Field).value();
}

void Tfrm_InsertDoc::FormShow()
{
    // The set-up runs once: a second pass would open the type picker again and overwrite what the
    // user has entered.
    if (m_setUp)
        return;
    m_setUp = true;
    // Claimed again, because another card may have been constructed between this card's
    // constructor and its showing.
    frm_InsertDoc = this;
    // 1. the first page, the counterparty editor focused
    ShowPage(CommonPage);
    ui->DBEdit1->setFocus();
    // 2, 3. the form's own layout kept; design mode stops here
    if (BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM8_9_DEFAULT_LAYOUT"), ui->GroupBoxConig,
                          ui->PanelBottom)) {
        // Design mode ends before any header list or document row is opened, so only the
        // arrangement of the editors is available.
        ApplyDesignMode();
        return;
    }
    // 4.
    m_canEdit = true;
    // 5. the mode's buttons, then the lines table anew
    if (IsNew) {
        ui->ButtonSave->setText(AddText);
        ui->ButtonNumberReminder->setEnabled(true);
        OpenTypePicker();
        // A new document is given the current user as the responsible one; for an existing
        // document FillFromListRow reads the user named in the row.
        quietly([this] {
            ADOQuery_MANAGERS->close();
            ADOQuery_MANAGERS->paramByName(QStringLiteral("ID_MANAGER")).setValue(m_userId);
            ADOQuery_MANAGERS->open();
        });
    } else {
        ui->ButtonSave->setText(SaveText);
        ui->ButtonNumberReminder->setEnabled(false);
    }
    // The table must be ready before the next steps put lines into it: stored lines for an
    // existing document, the project's goods for a new one.
    CreateLinesTable();
    // 6. the header's lists
    OpenHeaderLists();
    // 7. the editors filled
    m_loading = true;
    // The header lists have to be filled by now, since SelectByKey and findText search the items
    // already in the combos.
    if (!IsNew)
        FillFromListRow();
    else
        SetUpNewDocument();
    // 8. the lines; their total becomes the sum
    m_loading = false;
    RefreshLines();
    // 9. the custom columns of the lines
    if (!DataModule1->AddCustomFieldColumns(15, dxDBGridTovarDBBandedTableView1))
        DataModule1->ShowInfoMessage(
            QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Список товаров и услуг в документе] ")
            + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
    // 10. the grid's layouts and the card's size
    quietly([this] {
        // Done after the custom columns were added, because a saved layout can only be applied to
        // columns that exist. Both layouts go to the same view, the second over the first.
        RestoreGridLayout(dxDBGridTovarDBBandedTableView1, QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\4_card_doc"),
                          QStringLiteral("MainGrid_doc"));
        RestoreGridLayout(dxDBGridTovarDBBandedTableView1, QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\15"),
                          QStringLiteral("MainGrid15"));
        reg::Registry r(reg::Root::CurrentUser);
        // The size is taken only when both values are stored; with one of them missing the card
        // keeps its designed size.
        if (r.openKey(FormsRegistryKey, true) && r.valueExists(QStringLiteral("doc_width"))
            && r.valueExists(QStringLiteral("doc_height")))
            resize(r.readInteger(QStringLiteral("doc_width")), r.readInteger(QStringLiteral("doc_height")));
    });
    // 11. the report functions of the printing
    if (documents::DocumentCardLinks().RegisterReportFunctions)
        quietly([this] { documents::DocumentCardLinks().RegisterReportFunctions(*this); });
    // 12. the user's layout of card form 9 (new) or 8 (existing)
    if (IsNew) {
        LoadUserFormConfig(9, this);
    } else {
        // Filling the combos and the note has enabled saving through their change handlers. It is
        // turned off here, so that an untouched document does not appear changed.
        SetSaveEnabled(false);
        try {
            if (DataModule1->UserHasDefaultFormConfig(m_userId)) {
                // The custom fields are added before the configuration is loaded, so that it can
                // place them like the built-in ones.
                DataModule1->AddCustomFieldItems(dxLayoutControl1, true, 4, DataModule1->ADOQuery_select_add_fields,
                                                 DataSource_DOCUMENT, ADOQuery_DOCUMENT, QStringLiteral("Поля документа"));
                DataModule1->LoadDefaultFormConfig(8, this);
            }
        } catch (const std::exception&) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
        }
    }
    // 13. read only
    if (!m_canEdit)
        ApplyReadOnly();
}

void Tfrm_InsertDoc::OpenHeaderLists()
{
    quietly([this] {
        // The parameter is set while the query is closed, and opening it also fills the
        // counterparty's bases and contact persons through AfterOpen.
        ADOQuery_SELECT_COMPANY->close();
        ADOQuery_SELECT_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        ADOQuery_SELECT_COMPANY->open();
    });
    quietly([this] { FillCombo(ADOQuery_select_requis_fill, ui->DBLookupComboBox_requis, QStringLiteral("KR_NAME"),
                               QStringLiteral("ID_REQUIS")); });
    quietly([this] {
        ADOQuery_select_requis_client_FILL->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        FillCombo(ADOQuery_select_requis_client_FILL, ui->DBLookupComboBox_requis_client, QStringLiteral("KR_NAME"),
                  QStringLiteral("ID_REQUIS"));
    });
    quietly([this] {
        ADOQuery_select_requis_client_fiz_FILL->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        FillCombo(ADOQuery_select_requis_client_fiz_FILL, ui->DBLookupComboBox_requis_client_fiz,
                  QStringLiteral("FIO_REQUIS_FIZ"), QStringLiteral("ID_LIST_REQUIS_FIZ"));
    });
    quietly([this] {
        ADOQuery_select_project->close();
        ADOQuery_select_project->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
        ADOQuery_select_project->open();
    });
    // the lines' VAT rates to choose from
    quietly([this] {
        ADOQuery_NDS->close();
        ADOQuery_NDS->open();
        // NAME serves as both key and shown text, so a line keeps the rate's name and not its ID.
        FillLookupColumn(dxDBGridTovarDBBandedTableView1->columnByFieldName(QStringLiteral("NDS")), ADOQuery_NDS,
                         QStringLiteral("NAME"), QStringLiteral("NAME"));
    });
    {
        const QSignalBlocker block(ui->ComboBox_osnovanie);
        quietly([this] { DataModule1->FillComboFromQuery(ADOQuery_FILL_OSNOV, ui->ComboBox_osnovanie, QStringLiteral("LIST_OSNOV")); });
        // "Устава" is offered even when the reference table does not contain it and becomes the
        // initial choice. For an existing document the stored base replaces it later in
        // FillFromListRow.
        if (ui->ComboBox_osnovanie->findText(QStringLiteral("Устава")) < 0)
            ui->ComboBox_osnovanie->insertItem(0, QStringLiteral("Устава"));
        ui->ComboBox_osnovanie->setCurrentText(QStringLiteral("Устава"));
    }
    quietly([this] { FillCombo(ADOQuery_select_priznak, ui->suiComboBox_priznak_doc, QStringLiteral("PRIZNAK_DOCUMENT"),
                               QStringLiteral("ID_PRIZNAK_DOCUMENT")); });
    quietly([this] { FillCombo(ADOQuery_Currency, ui->cxLookupComboBoxCurrency, QStringLiteral("NAME_VALUTA"),
                               QStringLiteral("ID_VALUTA")); });
}

void Tfrm_InsertDoc::FillFromListRow()
{
    // 1. the right to edit; a read-only list allows reading only
    try {
        m_canEdit = DataModule1->CanEditRecord(4, m_userId, m_groupId, CompanyId, RowValue(DocKey).toInt());
        if (ListQuery && ListQuery->readOnly())
            m_canEdit = false;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ")
                                     + ExceptionText(e));
    }
    // 2. the responsible user; the type and the base are fixed
    quietly([this] {
        // The responsible user comes from the document's row, which need not be the user who has
        // the card open.
        ADOQuery_MANAGERS->close();
        ADOQuery_MANAGERS->paramByName(QStringLiteral("ID_MANAGER")).setValue(RowValue(QStringLiteral("ID_MANAGER_EXE")));
        ADOQuery_MANAGERS->open();
    });
    TypeEditor->setEnabled(false);
    ui->cxButton2->setEnabled(false);
    ui->ButtonSave->setText(SaveText);
    // 3. the document's row
    m_documentId = RowValue(DocKey).toInt();
    quietly([this] {
        ADOQuery_DOCUMENT->close();
        ADOQuery_DOCUMENT->paramByName(DocKey).setValue(m_documentId);
        ADOQuery_DOCUMENT->open();
    });
    // 4. the editors from the row
    TypeEditor->setText(RowValue(QStringLiteral("TIP_DOCUMENT")).toString());
    DocTypeId = RowValue(QStringLiteral("ID_TIP_DOC")).toInt();
    // The field is set directly and not through SetIsRound4, because that would refresh the lines
    // before the stored ones are loaded below.
    quietly([this] { m_isRound4 = TypeIsRound4(DocTypeId); });
    SetNdsDirection(grid::isChecked(RowValue(QStringLiteral("NDS_DIRECTION"))));
    // This list is matched by name, since the row is read for the name here and not the key. A
    // name no longer in the list gives -1 and leaves the combo without a selection.
    ui->suiComboBox_priznak_doc->setCurrentIndex(
        ui->suiComboBox_priznak_doc->findText(RowValue(QStringLiteral("PRIZNAK_DOCUMENT")).toString()));
    ui->Edit_numb->setText(RowValue(QStringLiteral("NUMBER_DOC")).toString());
    const QDateTime date = RowValue(QStringLiteral("DATA_DOC")).toDateTime();
    // An empty or invalid date in the row leaves the one from the constructor: today here, and
    // today plus 365 days for the closing date below.
    if (date.isValid())
        ui->dxDateEdit_date->setDate(date.date());
    const QDateTime closing = RowValue(QStringLiteral("DATE_CLOSING")).toDateTime();
    if (closing.isValid())
        ui->cxDateEditDateClosing->setDate(closing.date());
    SelectByKey(ui->cxLookupComboBoxCurrency, RowValue(QStringLiteral("ID_VALUTA")));
    ui->ComboBox_contact_man->setCurrentText(RowValue(QStringLiteral("CONTACT_MAN_NAME")).toString());
    quietly([this] {
        ADOQuery_NA_OASNOV_DOC->close();
        ADOQuery_NA_OASNOV_DOC->paramByName(DocKey).setValue(RowValue(QStringLiteral("ID_DOC_OSNOV")));
        ADOQuery_NA_OASNOV_DOC->open();
        // Type "Договор" with number 15 is shown as "Договор № 15"; a document without a base, or
        // with a deleted one, shows nothing.
        ui->Edit_na_osnov->setText(ADOQuery_NA_OASNOV_DOC->isEmpty()
            ? QString()
            : ADOQuery_NA_OASNOV_DOC->fieldByName(QStringLiteral("TIP_DOCUMENT")).asString() + QStringLiteral(" № ")
                  + ADOQuery_NA_OASNOV_DOC->fieldByName(QStringLiteral("NUMBER_DOC")).asString());
    });
    quietly([this] {
        ADOQuery_select_project->close();
        ADOQuery_select_project->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY"))
            .setValue(RowValue(QStringLiteral("ID_LIST_PROJECT_COMPANY")));
        ADOQuery_select_project->open();
        // The id is taken from the row found and not from the list, so a project that no longer
        // exists becomes 0, and the properties below are then read for 0.
        ProjectId = ADOQuery_select_project->isEmpty()
            ? 0 : ADOQuery_select_project->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
        ADOQuery_SELECT_PROPERTIES->close();
        ADOQuery_SELECT_PROPERTIES->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
        ADOQuery_SELECT_PROPERTIES->open();
    });
    ui->ComboBox_osnovanie->setCurrentText(RowValue(QStringLiteral("NA_OSNOV_COMPANY")).toString());
    ui->ComboBox_osnovanie_client->setCurrentText(RowValue(QStringLiteral("NA_OSNOV_CLIENT")).toString());
    // IsNew is false here, so this selection does not run ApplyOwnRequisites and the stored VAT
    // direction set above survives. A set that has been deleted leaves the combo empty.
    SelectByKey(ui->DBLookupComboBox_requis, RowValue(QStringLiteral("ID_SPR_REQUIS")));
    SelectByKey(ui->DBLookupComboBox_requis_client, RowValue(QStringLiteral("ID_REQUIS_COMPANY")));
    SelectByKey(ui->DBLookupComboBox_requis_client_fiz, RowValue(QStringLiteral("ID_LIST_REQUIS_FIZ")));
    ui->dxMemo_prim->setPlainText(RowValue(QStringLiteral("PRIM_DOC")).toString());
    // 5. the stored lines
    LoadStoredLines(m_documentId);
    if (!m_canEdit)
        ADOQuery_select_tovar_temp->setReadOnly(true);
    // 6. the stored sum and its words
    const QVariant sum = RowValue(QStringLiteral("SUMMA"));
    ui->Edit_summa->setText(sum.isNull() || !sum.isValid() ? QString() : ado::Decimal::fromVariant(sum).toString(2));
    // Written after the sum, because setting the sum regenerates the words through textChanged. In
    // the reverse order the stored wording would be replaced at once.
    ui->Edit_summa_propis->setText(RowValue(QStringLiteral("SUM_PROPIS")).toString());
    // 7. the custom fields' page
    quietly([this] {
        ADOQuery_ADD_FIELD->close();
        // Set before the opening, so a user without the right to edit gets the custom fields for
        // reading only.
        ADOQuery_ADD_FIELD->setReadOnly(!m_canEdit);
        ADOQuery_ADD_FIELD->paramByName(DocKey).setValue(m_documentId);
        ADOQuery_ADD_FIELD->open();
    });
    if (!DataModule1->AddCustomFieldCardRows(4, cxGridDBCardView_ADD_FIELD))
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
}

void Tfrm_InsertDoc::SetUpNewDocument()
{
    // 1.
    ui->ButtonSave->setText(AddText);
    // 2. the project's goods
    if (ProjectId > 0) {
        try {
            // The goods are copied here, before FormShow refreshes the lines, so they are already
            // part of the total. A failure is reported and the card opens all the same.
            CopyProjectGoods(ProjectId);
            ADOQuery_select_project->close();
            ADOQuery_select_project->open();
            ADOQuery_SELECT_PROPERTIES->close();
            ADOQuery_SELECT_PROPERTIES->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
            ADOQuery_SELECT_PROPERTIES->open();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления товарных позиций проeкта в документ: ")
                                         + ExceptionText(e));
        }
    }
    // 3. the first own requisites, their VAT direction
    if (ui->DBLookupComboBox_requis->count() > 0) {
        ui->DBLookupComboBox_requis->setCurrentIndex(0);
        // FillCombo has already made item 0 current with its signals blocked, so
        // setCurrentIndex(0) emits nothing and the requisites have to be applied by hand.
        ApplyOwnRequisites();
    }
    // 4. the currency last used
    ReadCurrencyDefault();
}

void Tfrm_InsertDoc::ReadCurrencyDefault()
{
    quietly([this] {
        reg::Registry r(reg::Root::CurrentUser);
        // The key is tested first and opened with false, so reading the setting does not create
        // it. Without a stored value the first currency chosen by FillCombo stays.
        if (!r.keyExists(SettingsRegistryKey) || !r.openKey(SettingsRegistryKey, false)
            || !r.valueExists(QStringLiteral("curence_default")))
            return;
        // A stored currency that is not among the active ones finds no item and leaves the combo
        // without a selection.
        SelectByKey(ui->cxLookupComboBoxCurrency, r.readInteger(QStringLiteral("curence_default")));
    });
}

void Tfrm_InsertDoc::ApplyDesignMode()
{
    ui->ToolButton_cxTabSheetCustomFields->setEnabled(false);
    ui->cxTabSheetCustomFields->setEnabled(false);
    DisableEditors(dxLayoutControl1);
    TypeEditor->setEnabled(false);
    ui->cxGridTovar->setEnabled(false);
    // The tool bars are disabled child by child, not as whole widgets. The actions further down
    // are not widgets, so this search does not reach them and they need a loop of their own.
    for (QWidget* bar : {ui->dxBarManagerTovar, ui->dxBarManagerTovar2})
        for (QWidget* w : bar->findChildren<QWidget*>())
            w->setEnabled(false);
    for (QAction* a : {dxBarButtonNewField, dxBarButtonMarkAll, dxBarButtonUnmarkAll, dxBarButtonDeleteMarked,
                       dxBarButtonSetNDS, dxBarButtonSetDiscount})
        a->setEnabled(false);
}

void Tfrm_InsertDoc::ApplyReadOnly()
{
    // Runs last in FormShow, so custom fields added to the layout by the configuration step are
    // covered too. The grid, the custom fields' card view and the tool buttons are handled one by
    // one below.
    DataModule1->MakeLayoutReadOnly(dxLayoutControl1);
    cxGridDBCardView_ADD_FIELD->setEditing(false);
    ADOQuery_select_tovar_temp->setReadOnly(true);
    dxDBGridTovarDBBandedTableView1->setEditing(false);
    for (QToolButton* b : {ui->dxBarButtonAddTovar, ui->dxBarButtonCatalogue, ui->dxBarButtonSaveTovar,
                           ui->dxBarButtonDeleteTovar})
        b->setEnabled(false);
    // Marking and unmarking lines stays available here, unlike in design mode, because the
    // commands that would act on the marks or change lines are the ones disabled.
    for (QAction* a : {dxBarButtonNewField, dxBarButtonDeleteMarked, dxBarButtonSetNDS, dxBarButtonSetDiscount})
        a->setEnabled(false);
    ui->cxCheckBoxNdsDirection->setEnabled(false);
    ui->LabelReadOnly->show();
}

void Tfrm_InsertDoc::ShowPage(int Index)
{
    // A new document has no stored row for the custom fields: ADOQuery_ADD_FIELD is opened only in
    // FillFromListRow. Before the set-up and in design mode the page may be switched without this
    // message.
    if (Index == CustomFieldsPage && IsNew && m_setUp && !DesignMode) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Закладка [Дополнительно] доступна после добавления документа в базу CRM. Добавьте, далее вновь откройте "
            "карточку подробнее. В закладке дополнительно содержатся созданные Вами ранее дополнительные поля данных."));
        // the page buttons keep showing the page that stays
        Index = ui->cxPageControl1->currentIndex();
    }
    ui->cxPageControl1->setCurrentIndex(Index);
    // Both buttons are set each time, since a click may already have changed the checked state of
    // one of them even when the page stays.
    ui->ToolButton_cxTabSheetCommon->setChecked(Index == CommonPage);
    ui->ToolButton_cxTabSheetCustomFields->setChecked(Index == CustomFieldsPage);
}

void Tfrm_InsertDoc::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

void Tfrm_InsertDoc::BuildCustomFieldsPage()
{
    auto* g = new grid::Grid(ui->cxTabSheetCustomFields);
    g->setObjectName(QStringLiteral("cxGridAddField"));
    ui->cxTabSheetCustomFieldsLayout->addWidget(g);
    cxGridDBCardView_ADD_FIELD = g->addView<grid::CardView>(QStringLiteral("cxGridDBCardView_ADD_FIELD"));
    cxGridDBCardView_ADD_FIELD->setDataSource(new ado::DataSource(ADOQuery_ADD_FIELD, this));
    // Enter in a row's editor stores the row
    RunOnCardViewEnter(cxGridDBCardView_ADD_FIELD, this, [this] {
        try {
            // Posts only when there are changes, so Enter on an untouched row writes nothing.
            PostIfModified(ADOQuery_ADD_FIELD);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
    });
}

// --- commands waiting for other parts of the documents subsystem ---

void Tfrm_InsertDoc::OpenTypePicker()
{
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetTipDocument"), true);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        // If the picker could not be opened, the type and its rounding stay as they were.
        return;
    }
    // the picker wrote DocTypeId and the type's name into the card
    quietly([this] { SetIsRound4(TypeIsRound4(DocTypeId)); });
}

void Tfrm_InsertDoc::BaseDocumentClick()
{
    Tfrm_SetDocNaOsnov::PickFor(1, ChosenCompanyKey(ADOQuery_SELECT_COMPANY), ADOQuery_NA_OASNOV_DOC, ADOQuery_SELECT_COMPANY);
}

void Tfrm_InsertDoc::NumberReminderClick()
{
    // The command is a function that another part of the program registers in DocumentCardLinks.
    // While none is registered, the button explains this in a message, using its own caption.
    if (documents::DocumentCardLinks().RemindNumber)
        documents::DocumentCardLinks().RemindNumber(*this);
    else
        DataModule1->ShowPlainMessage(documents::NotConnectedText(ui->ButtonNumberReminder->text()));
}

void Tfrm_InsertDoc::ButtonPrintDocClick()
{
    if (documents::DocumentCardLinks().PrintDocument)
        documents::DocumentCardLinks().PrintDocument(*this);
    else
        DataModule1->ShowPlainMessage(documents::NotConnectedText(QStringLiteral("Печать")));
}

void Tfrm_InsertDoc::ButtonSaveClick()
{
    // Saving goes through the same kind of link, so this method neither closes the card nor clears
    // the changed state itself. The message takes the button's caption, which differs between new
    // and existing documents.
    if (documents::DocumentCardLinks().SaveDocument)
        documents::DocumentCardLinks().SaveDocument(*this);
    else
        DataModule1->ShowPlainMessage(documents::NotConnectedText(ui->ButtonSave->text()));
}
