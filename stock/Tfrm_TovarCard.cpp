// The goods card: construction, show, the goods row and its editors, the unit,
// manufacturer and picture commands, saving and closing; ShowGoodsCard and
// CheckUnitIsNotGroup.
#include "Tfrm_TovarCard.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_TovarCard.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QValidator>
#include <algorithm>

// Edits one goods row in a modal card. FormShow opens a joined query on GoodId, ShowGoodsRow
// copies its row into the editors, and edits go back into that dataset through WriteField until a
// post stores them. m_filling marks the time when the card itself fills the editors, so that this
// is not taken for typing. The constructor has to build the datasets before the pages that use
// them. On the way out, done asks about unsaved edits first, and then FormClose reopens the
// caller's list if Changed was set by a post.
Tfrm_TovarCard* frm_TovarCard = nullptr;

namespace {

// Serves as the column name and as the query parameter name, so the SQL texts must keep ID_TOVAR
// and :ID_TOVAR alike. FormClose also finds the good in the caller's list by it.
const QString GoodKey = QStringLiteral("ID_TOVAR");
const QString FormsRegistryKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");
// the card's grids as the layouts name them, in the order of GridViews()
const QString GridViewNames[] = {QStringLiteral("MainGridSupplier_card_tovar"),
                                 QStringLiteral("MainGridComposition_card_tovar"),
                                 QStringLiteral("MainGridRemains_card_tovar"),
                                 QStringLiteral("MainGridReserveDocs_card_tovar"),
                                 QStringLiteral("MainGridStockDocs_card_tovar")};
// All the grids share this one key; the entry of GridViewNames passed with it tells their layouts
// apart.
const QString GridsRegistryKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\Supplier_card_tovar");
// A threshold for a warning, not a cut: a note of 1000 characters passes silently, one of 1001
// brings the message and is still written to the field.
constexpr int NoteLimit = 1000;

// a number typed with the point or the comma, blanks between digit groups; anything
// else is refused as it is typed
class TNumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Answers only Acceptable or Invalid, so half-typed forms such as an empty text, "-" or "12,"
    // must match the pattern too, or the user could not type past them. "1 234,5" is tested as
    // "1234,5" and passes; "1,23456" has five decimals and is refused. The input itself is not
    // changed.
    State validate(QString& input, int&) const override
    {
        static const QRegularExpression number(QStringLiteral("^-?\\d{0,15}([.,]\\d{0,4})?$"));
        QString plain = input;
        // Besides the plain blank, the no-break space and the narrow no-break space are dropped,
        // because some locales put these between digit groups.
        plain.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
        return number.match(plain).hasMatch() ? Acceptable : Invalid;
    }
};

// the value of a number editor's text (NULL when empty)
QVariant numberOfText(const QString& text)
{
    // Turns what TNumberValidator lets through into a value: "1 234,5" becomes "1234.5" and then a
    // Decimal.
    QString plain = text;
    plain.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    // A lone minus is a number just begun; it counts as empty until a digit follows.
    if (plain.isEmpty() || plain == QLatin1String("-"))
        return {};
    // "12," has become "12." by now and is read as 12, so the field has a value while the decimals
    // are still being typed.
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    // Text that does not parse gives the same invalid QVariant as an empty editor, which
    // WriteField passes on as NULL.
    const std::optional<ado::Decimal> d = ado::Decimal::fromString(plain);
    return d ? d->toVariant() : QVariant();
}

// ",0.00;-,0.00": digit groups, two decimals
QString numberText(const ado::Field& field)
{
    // An empty text keeps NULL distinct from a stored zero, which is shown with its two decimals.
    if (field.isNull())
        return {};
    // Only the shown text is rounded: a stored 1.2345 appears as 1.23 with the locale's separator,
    // and the field keeps all four decimals until the user types.
    return QLocale().toString(field.asDecimal().toDouble(), 'f', 2);
}

// Compares a combo's item key with a field value. NULL equals only NULL, which lets an empty field
// match the blank item of a lookup.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && !b.isValid();
    // The list and the goods row may deliver the same key in different variant types, for example
    // an integer 5 and a Decimal 5, so whatever can be a Decimal is compared as a number.
    if (ado::Decimal::canConvert(a) && ado::Decimal::canConvert(b))
        return ado::Decimal::fromVariant(a) == ado::Decimal::fromVariant(b);
    return a == b;
}

// a text editor with a button into a holder of the form
QLineEdit* buttonEdit(QWidget* Holder, QAbstractButton*& Button, const QString& Name)
{
    // Holder must already have a layout, since both controls are added to it without a check. The
    // editor is returned and the button comes back through the reference.
    auto* edit = new QLineEdit(Holder);
    edit->setObjectName(Name + QStringLiteral("Text"));
    // The text is a name looked up by the query, while the field behind it is an id. Typing could
    // not change that id, so the value is changed only with the button.
    edit->setReadOnly(true);
    auto* button = new QToolButton(Holder);
    button->setObjectName(Name + QStringLiteral("Button"));
    button->setText(QStringLiteral("..."));
    Holder->layout()->addWidget(edit);
    Holder->layout()->addWidget(button);
    Button = button;
    return edit;
}

} // namespace

// BuildDataSets must run before the other builders, because the editors and views are connected to
// its queries. Nothing is opened here; that waits for FormShow, when GoodId and DesignMode have
// been set.
Tfrm_TovarCard::Tfrm_TovarCard(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_TovarCard>())
{
    ui->setupUi(this);
    dxLayoutControlTovar = ui->dxLayoutControlTovar;
    dxLayoutControlAddInfo = ui->dxLayoutControlAddInfo;
    ui->LabelReadOnly->hide();
    BuildDataSets();
    BuildEditors();
    BuildCustomFieldsPage();
    BuildKitPages();
    BuildStockPages();
}

Tfrm_TovarCard::~Tfrm_TovarCard()
{
    // the datasets outlive the controls they fill
    for (ado::DataSet* ds : {static_cast<ado::DataSet*>(ADOQuery_Tovar), static_cast<ado::DataSet*>(ADOQuery_ADD_FIELD),
                             static_cast<ado::DataSet*>(ADOQuery_Composition), static_cast<ado::DataSet*>(ADOQuery_Supplier)}) {
        // The handlers capture this and use ui. They are taken off so that a dataset closed during
        // destruction cannot call into a card that is already partly gone.
        ds->AfterOpen = nullptr;
        ds->AfterScroll = nullptr;
        ds->AfterPost = nullptr;
        ds->AfterEdit = nullptr;
        ds->AfterCancel = nullptr;
    }
    // Another card may have put itself into the global pointer since, so the pointer is cleared
    // only if it still names this one.
    if (frm_TovarCard == this)
        frm_TovarCard = nullptr;
}

QObject* Tfrm_TovarCard::callerQuery() const { return CallerQuery.data(); }
// An object that is not a DataSet becomes null through qobject_cast, and FormClose then has no
// list to reopen.
void Tfrm_TovarCard::setCallerQuery(QObject* Query) { CallerQuery = qobject_cast<ado::DataSet*>(Query); }

// --- datasets ---

void Tfrm_TovarCard::BuildDataSets()
{
    // The joins are LEFT so that a good without a unit, measure or manufacturer still gives its
    // row. The joined names feed the read-only button editors, so they change only when the query
    // is opened again.
    ADOQuery_Tovar = NewCardQuery(this, "ADOQuery_Tovar", QStringLiteral(
        "SELECT LIST_TOVAR.*, U.UNITSmbNat AS ED_IZM_TOVAR_NAME, UW.UNITSmbNat AS MEASURE_WEIGHT,\n"
        " UV.UNITSmbNat AS MEASURE_VOLUME, dbo.GET_REMAINS_TOVAR(LIST_TOVAR.ID_TOVAR, NULL) AS REMAINS_TOVAR,\n"
        " dbo.GET_RESERVE_TOVAR(LIST_TOVAR.ID_TOVAR, NULL) AS RESERVE_TOVAR, COMPANY.COMPANY_NAME AS MANUFACTURER_NAME\n"
        "FROM LIST_TOVAR\n"
        " LEFT JOIN LIST_UNITCODES U ON (U.UNITID = LIST_TOVAR.UNITID)\n"
        " LEFT JOIN LIST_UNITCODES UW ON (UW.UNITID = LIST_TOVAR.ID_MEASURE_WEIGHT)\n"
        " LEFT JOIN LIST_UNITCODES UV ON (UV.UNITID = LIST_TOVAR.ID_MEASURE_VOLUME)\n"
        " LEFT JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_TOVAR.ID_MANUFACTURER)\n"
        "WHERE LIST_TOVAR.ID_TOVAR = :ID_TOVAR"), false);
    ADOQuery_Tovar->paramByName(GoodKey).setDataType(QMetaType::Int);
    // The select reads several tables, so posts must be told which one receives the changes, and
    // by which key its row is found.
    ADOQuery_Tovar->setUpdateTable(QStringLiteral("LIST_TOVAR"));
    ADOQuery_Tovar->setKeyFields({GoodKey});
    DataSource_Tovar = new ado::DataSource(ADOQuery_Tovar, this);
    DataSource_Tovar->setObjectName(QStringLiteral("DataSource_Tovar"));
    // GoodId follows the row actually found. If the good does not exist it becomes 0, and the page
    // lists opened later use that value.
    ADOQuery_Tovar->AfterOpen = [this](ado::DataSet& ds) {
        GoodId = ds.isEmpty() ? 0 : ds.fieldByName(GoodKey).asInteger();
    };
    ADOQuery_Tovar->AfterScroll = [this](ado::DataSet&) {
        ShowCaption();
        ShowGoodsRow();
    };
    // WriteField puts the row into edit at the first change, and that alone is enough to enable
    // Save.
    ADOQuery_Tovar->AfterEdit = [this](ado::DataSet&) { ui->ToolButtonSave->setEnabled(true); };
    // The editors are filled by hand, so after a cancel they would go on showing the dropped
    // values if the row were not shown again.
    ADOQuery_Tovar->AfterCancel = [this](ado::DataSet&) {
        ui->ToolButtonSave->setEnabled(false);
        ShowGoodsRow();
    };
    // Changed is never reset in these handlers: one successful post is enough for FormClose to
    // reopen the caller's list.
    ADOQuery_Tovar->AfterPost = [this](ado::DataSet&) {
        ui->ToolButtonSave->setEnabled(false);
        Changed = true;
        ShowCaption();
    };

    // the custom fields: the same row
    ADOQuery_ADD_FIELD = NewCardQuery(this, "ADOQuery_ADD_FIELD",
                                      QStringLiteral("SELECT * FROM LIST_TOVAR WHERE ID_TOVAR = :ID_TOVAR"), false);
    // This is a second dataset over the same table row, with an edit state of its own. Saving the
    // main row does not post it, so FormCloseQuery looks at it separately.
    ADOQuery_ADD_FIELD->paramByName(GoodKey).setDataType(QMetaType::Int);
    ADOQuery_ADD_FIELD->setUpdateTable(QStringLiteral("LIST_TOVAR"));
    ADOQuery_ADD_FIELD->setKeyFields({GoodKey});
    // A post of the custom fields alone must also bring the caller's list up to date.
    ADOQuery_ADD_FIELD->AfterPost = [this](ado::DataSet&) { Changed = true; };

    // The choice lists are only prepared here. FormShow opens them and copies their rows into the
    // combos.
    ADOQueryActiveCurrency = NewCardQuery(this, "ADOQueryActiveCurrency",
                                          QStringLiteral("SELECT * FROM VIEW_ACTIVE_CURRENCY"));
    ADOQueryBarcodeType = NewCardQuery(this, "ADOQueryBarcodeType",
                                       QStringLiteral("SELECT * FROM LIST_SPR_BARCODE_TYPE ORDER BY ID_BARCODE_TYPE"));
    ADOQueryGoodType = NewCardQuery(this, "ADOQueryGoodType", QStringLiteral("SELECT * FROM LIST_SPR_GOOD_TYPE"));
    ADOQueryNDS = NewCardQuery(this, "ADOQueryNDS", QStringLiteral("SELECT * FROM LIST_SPR_NDS ORDER BY NAME"));
}

// --- editors ---

void Tfrm_TovarCard::BuildEditors()
{
    // the page buttons of the bar "Main"
    for (const auto& [button, page] : PageButtons())
        connect(button, &QAbstractButton::clicked, this, [this, p = page] { ShowPage(p); });
    connect(ui->ToolButtonSave, &QPushButton::clicked, this, [this] { ToolButtonSaveClick(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });

    // These pairs are used in both directions: ShowGoodsRow fills each editor from its field, and
    // the loops below send edits back to the same field. A new editor needs an entry here and its
    // column in the select of ADOQuery_Tovar.
    m_texts = {{ui->cxDBTextEditName, QStringLiteral("DISCRIPTION_TOVAT")},
               {ui->cxDBTextEditCode, QStringLiteral("CODE")},
               {ui->cxDBTextEditBarcode, QStringLiteral("BARCODE")},
               {ui->cxDBTextEditPartNumber, QStringLiteral("PART_NUMBER")}};
    m_numbers = {{ui->cxDBCurrencyEditPrimeCost, QStringLiteral("SS_PRICE_TOVAR")},
                 {ui->cxDBCurrencyEditPrice, QStringLiteral("PRICE_TOVAR")},
                 {ui->cxDBCurrencyEditMinPrice, QStringLiteral("MIN_PRICE")},
                 {ui->cxDBCurrencyEditMinQnt, QStringLiteral("MIN_QNT")},
                 {ui->cxDBCurrencyEditWeight, QStringLiteral("WEIGHT")},
                 {ui->cxDBCurrencyEditVolume, QStringLiteral("VOLUME")},
                 {ui->cxDBTextEditRemains, QStringLiteral("REMAINS_TOVAR")},
                 {ui->cxDBTextEditReserve, QStringLiteral("RESERVE_TOVAR")}};
    m_combos = {{ui->cxDBLookupComboBoxType, QStringLiteral("ID_GOOD_TYPE")},
                {ui->cxDBLookupComboBoxNds, QStringLiteral("NDS")},
                {ui->cxDBLookupComboBoxCurrency, QStringLiteral("CURRENCYID")},
                {ui->cxDBLookupComboBoxBarcodeType, QStringLiteral("ID_BARCODE_TYPE")}};

    // textEdited comes from typing and not from setText, so filling the editors does not write
    // back. A cleared editor stores NULL, not an empty string.
    for (const auto& [edit, field] : m_texts)
        connect(edit, &QLineEdit::textEdited, this,
                [this, f = field](const QString& text) { WriteField(f, text.isEmpty() ? QVariant() : QVariant(text)); });
    // The value is written at each keystroke, so Save needs no step to collect the editors first.
    for (const auto& [edit, field] : m_numbers) {
        edit->setValidator(new TNumberValidator(edit));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(edit, &QLineEdit::textEdited, this,
                [this, f = field](const QString& text) { WriteField(f, numberOfText(text)); });
    }
    // activated is sent for a user's choice and not for setCurrentIndex. Choosing the blank first
    // item writes its invalid key, which means NULL.
    for (const auto& [combo, field] : m_combos)
        connect(combo, &QComboBox::activated, this,
                [this, c = combo, f = field](int index) { WriteField(f, c->itemData(index)); });
    // The flag is written as the text "True" or "False"; ShowGoodsRow reads it back with
    // IsTrueFlag.
    connect(ui->cxDBCheckBoxEmbargo, &QCheckBox::clicked, this, [this](bool on) {
        WriteField(QStringLiteral("IS_SALE_EMBARGO"), on ? QStringLiteral("True") : QStringLiteral("False"));
    });
    // Unlike textEdited, textChanged is also sent by setPlainText. Without the m_filling test,
    // merely showing a good would put its row into edit, and a long stored note would bring up the
    // limit message.
    connect(ui->cxDBMemoNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling)
            return;
        const QString text = ui->cxDBMemoNote->toPlainText();
        WriteField(QStringLiteral("PRIM_TOVAR"), text.isEmpty() ? QVariant() : QVariant(text));
        // the text is kept as typed; the user is told each time it grows past the limit
        if (text.size() > NoteLimit)
            DataModule1->ShowPlainMessage(QStringLiteral(" STOP ! больше чем 1000 знаков .. "));
    });

    // "Внешний код:" and its "[?]"
    auto* extCode = new QLineEdit(ui->PanelExtCode);
    extCode->setObjectName(QStringLiteral("cxDBTextEditExtCode"));
    ui->PanelExtCode->layout()->addWidget(extCode);
    // The loop that connects m_texts has already run, so this editor gets its own connection
    // below. The entry is still needed for ShowGoodsRow to fill it.
    m_texts.append({extCode, QStringLiteral("EXT_CODE")});
    connect(extCode, &QLineEdit::textEdited, this,
            [this](const QString& text) { WriteField(QStringLiteral("EXT_CODE"), text.isEmpty() ? QVariant() : QVariant(text)); });
    auto* help = new QToolButton(ui->PanelExtCode);
    help->setObjectName(QStringLiteral("LabelExtCodeHelp"));
    help->setText(QStringLiteral("[?]"));
    help->setAutoRaise(true);
    help->setToolTip(QStringLiteral("Внешний код служит для связи с другими программами(например с 1С)"));
    ui->PanelExtCode->layout()->addWidget(help);
    ButtonExtCodeHelp = help;
    connect(help, &QToolButton::clicked, this, [this] { ExtCodeHelpClick(); });

    // the units and the manufacturer: a text with a button
    cxDBButtonEditUnit = buttonEdit(ui->cxDBButtonEditUnit, ButtonUnit, QStringLiteral("cxDBButtonEditUnit"));
    cxDBButtonEditWeightUnit = buttonEdit(ui->cxDBButtonEditWeightUnit, ButtonWeightUnit,
                                          QStringLiteral("cxDBButtonEditWeightUnit"));
    cxDBButtonEditVolumeUnit = buttonEdit(ui->cxDBButtonEditVolumeUnit, ButtonVolumeUnit,
                                          QStringLiteral("cxDBButtonEditVolumeUnit"));
    cxDBButtonEditManufacturer = buttonEdit(ui->cxDBButtonEditManufacturer, ButtonManufacturer,
                                            QStringLiteral("cxDBButtonEditManufacturer"));
    // The three unit buttons share one handler; the argument is the column that receives the
    // chosen unit's id.
    connect(ButtonUnit, &QAbstractButton::clicked, this, [this] { UnitButtonClick(QStringLiteral("UNITID")); });
    connect(ButtonWeightUnit, &QAbstractButton::clicked, this,
            [this] { UnitButtonClick(QStringLiteral("ID_MEASURE_WEIGHT")); });
    connect(ButtonVolumeUnit, &QAbstractButton::clicked, this,
            [this] { UnitButtonClick(QStringLiteral("ID_MEASURE_VOLUME")); });
    connect(ButtonManufacturer, &QAbstractButton::clicked, this, [this] { ManufacturerButtonClick(); });

    // the picture and its two buttons
    cxDBImagePicture = new QLabel(ui->PanelPicture);
    cxDBImagePicture->setObjectName(QStringLiteral("cxDBImagePicture"));
    // Pictures are scaled to the size of this label, so the size is fixed; otherwise the label
    // could grow or shrink with what it shows.
    cxDBImagePicture->setFixedSize(200, 150);
    cxDBImagePicture->setFrameShape(QFrame::StyledPanel);
    cxDBImagePicture->setAlignment(Qt::AlignCenter);
    auto* load = new QPushButton(QStringLiteral("Загрузить..."), ui->PanelPicture);
    load->setObjectName(QStringLiteral("ButtonLoadPicture"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in an editor
    // could open the file dialog.
    load->setAutoDefault(false);
    auto* clear = new QPushButton(QStringLiteral("Очистить"), ui->PanelPicture);
    clear->setObjectName(QStringLiteral("ButtonClearPicture"));
    clear->setAutoDefault(false);
    // The cast is not checked: the designed layout of PanelPicture has to be a horizontal box.
    auto* box = static_cast<QHBoxLayout*>(ui->PanelPicture->layout());
    box->addWidget(cxDBImagePicture);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    box->addLayout(buttons);
    box->addStretch(1);
    ButtonLoadPicture = load;
    ButtonClearPicture = clear;
    connect(load, &QPushButton::clicked, this, [this] { LoadPictureClick(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearPictureClick(); });
}

void Tfrm_TovarCard::BuildCustomFieldsPage()
{
    auto* g = new grid::Grid(ui->cxTabSheetCustomFields);
    g->setObjectName(QStringLiteral("cxGridAddField"));
    ui->cxTabSheetCustomFieldsLayout->addWidget(g);
    cxGridDBCardView_ADD_FIELD = g->addView<grid::CardView>(QStringLiteral("cxGridDBCardView_ADD_FIELD"));
    // Only the data source is attached here. The rows of the view, one for each custom field, are
    // added in FormShow.
    cxGridDBCardView_ADD_FIELD->setDataSource(new ado::DataSource(ADOQuery_ADD_FIELD, this));
    // A failed post throws. It is turned into a message here, so the exception does not travel on
    // through Qt's event handling.
    RunOnCardViewEnter(cxGridDBCardView_ADD_FIELD, this, [this] {
        try {
            PostIfModified(ADOQuery_ADD_FIELD);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
        }
    });
}

// Copies an opened list into a combo, with the key as item data and the text as caption. The combo
// is a snapshot: later changes in the list need another call.
void Tfrm_TovarCard::FillLookup(QComboBox* Combo, ado::Query* List, const QString& KeyField, const QString& TextField)
{
    Combo->clear();
    // The blank item must stay at index 0. It is how the user clears the field, and ShowGoodsRow
    // falls back to it when no key matches.
    Combo->addItem(QString(), QVariant());
    // A list that failed to open leaves the combo with the blank item alone, and the card stays
    // usable.
    if (!List->active())
        return;
    List->forEachRow([&](int row) {
        const QVariant key = List->value(row, List->fieldIndex(KeyField));
        QVariant text = List->value(row, List->fieldIndex(TextField));
        QString shown = text.toString();
        // Real Decimal values are shown without trailing zeros and with the locale's separator:
        // 20.00 appears as "20". The type test keeps ordinary text that merely looks like a number
        // as it is.
        if (ado::Decimal::canConvert(text) && text.metaType().id() == qMetaTypeId<ado::Decimal>())
            shown = QLocale().toString(ado::Decimal::fromVariant(text).toDouble(), 'g', 10);
        Combo->addItem(shown, key);
    });
}

// --- show ---

void Tfrm_TovarCard::showEvent(QShowEvent* event)
{
    // A dialog can receive several show events in its life; m_shown is handed over so that
    // FormShow runs for the first one only.
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

// The order of the steps matters. The default layouts are taken before anything is hidden or
// restored, rights are set before data arrives, and the combos are filled before the goods row
// selects items in them. The user's own layout comes late, over a card that is otherwise complete.
void Tfrm_TovarCard::FormShow()
{
    frm_TovarCard = this;
    // 1. the first page; both designed arrangements kept for the configurator
    ShowPage(MainPage);
    // Taken while the card is still as designed. Later steps hide items and load the user's
    // arrangement, which would otherwise end up in the defaults.
    quietly([this] { DataModule1->SaveFormDefaultLayouts(this); });
    ui->ToolButtonSave->setEnabled(false);
    if (DesignMode) {
        // 2. design mode: the main layout only, no data
        ui->GroupBoxConig->show();
        // Only the main page can be arranged, so the other pages and their bar buttons are
        // disabled.
        for (int i = 0; i < ui->cxPageControl1->count(); ++i)
            ui->cxPageControl1->widget(i)->setEnabled(i == MainPage);
        for (const auto& [button, page] : PageButtons())
            button->setEnabled(page == MainPage);
        ui->cxDBMemoNote->setEnabled(false);
        ui->ToolButtonSave->setEnabled(false);
        // Leaving here means that rights, lists and goods are never touched in design mode;
        // WriteField checks DesignMode as well.
        return;
    }
    // 3. the right, the good and the choice lists
    ApplyEditRights();
    ui->GroupBoxConig->hide();
    // Each list has its own try, so one that fails costs only its own combo and the rest still
    // open.
    for (ado::Query* list : {ADOQueryActiveCurrency, ADOQueryBarcodeType, ADOQueryGoodType, ADOQueryNDS})
        try {
            list->open();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    // The combos must be filled before OpenGoods: ShowGoodsRow looks for the row's keys among
    // their items and would select the blank one in an empty combo.
    FillLookup(ui->cxDBLookupComboBoxType, ADOQueryGoodType, QStringLiteral("ID_GOOD_TYPE"), QStringLiteral("NAME"));
    // NAME is both key and caption here, because the goods row keeps the NDS value itself and not
    // an id of the list.
    FillLookup(ui->cxDBLookupComboBoxNds, ADOQueryNDS, QStringLiteral("NAME"), QStringLiteral("NAME"));
    FillLookup(ui->cxDBLookupComboBoxCurrency, ADOQueryActiveCurrency, QStringLiteral("CURRENCYID"),
               QStringLiteral("CURRENCYNomSg"));
    FillLookup(ui->cxDBLookupComboBoxBarcodeType, ADOQueryBarcodeType, QStringLiteral("ID_BARCODE_TYPE"),
               QStringLiteral("NAME"));
    OpenGoods();
    // 4. the custom fields of the goods as rows of "ДОПОЛНИТЕЛЬНО"
    if (!DataModule1->AddCustomFieldCardRows(14, cxGridDBCardView_ADD_FIELD))
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ: ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
    // 5. the grids' layouts and the window's size as the user left them
    RestoreGridLayouts();
    // If the key cannot be opened, as before the first saved size, the card keeps its designed
    // size.
    quietly([this] {
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(FormsRegistryKey, false))
            resize(r.readInteger(QStringLiteral("card_tovar_width")), r.readInteger(QStringLiteral("card_tovar_height")));
    });
    // 6. the cost price out of sight for those who may not see it
    if (DataModule1->GeneralRights.NotShowPrimeCost)
        quietly([this] { dxLayoutControlTovar->item(QStringLiteral("cxDBCurrencyEditPrimeCost"))->setVisible(false); });
    // 7. the user's layout of card form 16, the goods' custom fields offered in it
    try {
        if (DataModule1->UserHasDefaultFormConfig(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0)) {
            // The custom fields are added as layout items before the configuration is loaded, so
            // that the saved arrangement can find and place them.
            DataModule1->AddCustomFieldItems(dxLayoutControlTovar, m_canEdit, 14,
                                             DataModule1->ADOQuery_select_add_fields, DataSource_Tovar, ADOQuery_Tovar,
                                             QStringLiteral("Поля карточки товара"));
            DataModule1->LoadDefaultFormConfig(16, this);
        }
    } catch (const std::exception&) {
        // A configuration that fails to load is reported, but showing the card goes on with the
        // steps below.
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
    }
    // 8. no group-by boxes on the lists
    for (grid::TableView* v : {cxGridDBTableViewSupplier, cxGridDBTableViewComposition, cxGridDBTableViewRemains,
                               cxGridDBTableViewReserveDocs})
        v->setGroupByBox(false);
}

void Tfrm_TovarCard::ApplyEditRights()
{
    // Without a data module the card is read-only.
    m_canEdit = DataModule1 && DataModule1->GeneralRights.UseAdminTovarList;
    ui->LabelReadOnly->setVisible(!m_canEdit);
    ui->PanelBottom->setVisible(!m_canEdit);
    // The right is applied twice: the controls are disabled here, and the datasets are made
    // read-only below. WriteField, Save and the pickers test the dataset's readOnly, so they stop
    // even if a control is left enabled.
    dxLayoutControlTovar->setEnabled(m_canEdit);
    dxLayoutControlAddInfo->setEnabled(m_canEdit);
    cxGridDBCardView_ADD_FIELD->setEnabled(m_canEdit);
    ADOQuery_Tovar->setReadOnly(!m_canEdit);
    ADOQuery_ADD_FIELD->setReadOnly(!m_canEdit);
    ApplyKitEditRights();
}

// All page changes should go through here, as this is what keeps the bar buttons in step with the
// page and opens the page's list.
void Tfrm_TovarCard::ShowPage(int Index)
{
    ui->cxPageControl1->setCurrentIndex(Index);
    for (const auto& [button, page] : PageButtons())
        button->setChecked(page == Index);
    // Design mode has no good to read, so no list is opened.
    if (DesignMode)
        return;
    // each page's list opens the first time the page shows
    if (Index == CustomFieldsPage)
        CustomFieldsPageShow();
    else if (Index == CompositionPage || Index == SuppliersPage)
        KitPageShow(Index);
    else if (Index == RemainsPage || Index == ReservesPage || Index == MovementsPage)
        StockPageShow(Index);
}

// The one place that ties bar buttons to pages. Click handlers, checked states and the design mode
// lock are all built from it, so a page left out here has a button that does nothing.
QList<std::pair<QAbstractButton*, int>> Tfrm_TovarCard::PageButtons() const
{
    return {{ui->dxBarButtonMain, MainPage},         {ui->dxBarButtonMore, AddInfoPage},
            {ui->dxBarButtonCustomFields, CustomFieldsPage}, {ui->dxBarButtonComposition, CompositionPage},
            {ui->dxBarButtonRemains, RemainsPage},   {ui->dxBarButtonReserves, ReservesPage},
            {ui->dxBarButtonMovements, MovementsPage}, {ui->dxBarButtonSuppliers, SuppliersPage}};
}

// The order must match GridViewNames entry for entry, because layouts are saved and restored by
// position. A view inserted in only one of the two would receive its neighbour's layout.
QList<grid::TableView*> Tfrm_TovarCard::GridViews() const
{
    return {cxGridDBTableViewSupplier, cxGridDBTableViewComposition, cxGridDBTableViewRemains,
            cxGridDBTableViewReserveDocs, cxGridDBTableViewStockDocs};
}

void Tfrm_TovarCard::RestoreGridLayouts()
{
    const QList<grid::TableView*> views = GridViews();
    for (int i = 0; i < views.size(); ++i)
        RestoreGridLayout(views[i], GridsRegistryKey, GridViewNames[i]);
}

void Tfrm_TovarCard::SaveGridLayouts() const
{
    const QList<grid::TableView*> views = GridViews();
    for (int i = 0; i < views.size(); ++i)
        quietly([&] { SaveGridLayout(views[i], GridsRegistryKey, GridViewNames[i]); });
}

void Tfrm_TovarCard::CustomFieldsPageShow() { OpenPageList(ADOQuery_ADD_FIELD); }

void Tfrm_TovarCard::OpenPageList(ado::Query* List)
{
    // opened the first time its page shows, on the card's good; shown again it stays as it is
    if (List->active())
        return;
    try {
        // Every list given here must have an ID_TOVAR parameter. GoodId is read at this moment, so
        // the goods row should have been opened before.
        List->paramByName(GoodKey).setValue(GoodId);
        // If opening fails the list stays inactive, and the next time its page shows it is tried
        // again.
        List->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// A list that was never opened is simply opened, which already reads current data; an open one is
// refreshed and returns to its row by KeyField.
void Tfrm_TovarCard::RefreshPageList(grid::TableView* View, ado::Query* List, const QString& KeyField)
{
    if (!List->active())
        OpenPageList(List);
    else
        RefreshKeepPosition(View, List, KeyField);
}

// Changes only the texts shown; the values in the dataset and the sums keep their full precision.
void Tfrm_TovarCard::ShowAsNumber(grid::Column* Column)
{
    // ",0.00;-,0.00", in the cells and in the sums
    Column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Column->OnGetDisplayText = [](grid::Column*, int, QString& text) {
        // Text that is not a number, such as that of an empty cell, stays as it was.
        if (const auto d = ado::Decimal::fromString(text))
            text = QLocale().toString(d->toDouble(), 'f', 2);
    };
    Column->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) {
        if (ado::Decimal::canConvert(value))
            text = QLocale().toString(ado::Decimal::fromVariant(value).toDouble(), 'f', 2);
    };
}

// Builds a page's grid from a table of columns and returns its view. Page must already have a
// layout. Column names are Name joined with the field, so a different Name for each grid keeps
// them distinct.
grid::TableView* Tfrm_TovarCard::AddPageGrid(QWidget* Page, const QString& Name, ado::Query* List,
                                             std::initializer_list<TPageColumn> Columns, const QString& EmptyText)
{
    auto* g = new grid::Grid(Page);
    g->setObjectName(Name + QStringLiteral("Grid"));
    Page->layout()->addWidget(g);
    auto* view = g->addView<grid::TableView>(Name);
    auto* source = new ado::DataSource(List, this);
    source->setObjectName(QStringLiteral("DataSource_") + List->objectName());
    view->setDataSource(source);
    view->setEmptyText(EmptyText);
    // Both switches belong to the whole view but depend on single columns: one summed column is
    // enough to show the footer, and one editable column turns editing on.
    bool footer = false;
    bool editable = false;
    for (const TPageColumn& c : Columns) {
        grid::Column* col = view->addColumn(Name + QLatin1String(c.Field));
        col->setFieldName(QLatin1String(c.Field));
        col->setCaption(QString::fromUtf8(c.Caption));
        col->setWidth(c.Width);
        // With editing on for the whole view, this is what still protects the other columns.
        col->setReadOnly(!c.Editable);
        editable = editable || c.Editable;
        if (c.Sum) {
            ShowAsNumber(col);
            col->setFooterSummary(grid::SummaryKind::Sum);
            col->setGroupSummary(grid::SummaryKind::Sum);
            footer = true;
        }
    }
    view->setEditing(editable);
    view->setFooter(footer);
    return view;
}

// --- the goods row ---

void Tfrm_TovarCard::OpenGoods()
{
    try {
        // Closed first so that opening runs the select again with the current GoodId. That is also
        // how newly chosen units get their joined names.
        ADOQuery_Tovar->close();
        ADOQuery_Tovar->paramByName(GoodKey).setValue(GoodId);
        ADOQuery_Tovar->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Called even when opening failed, so the editors go blank instead of keeping the values of an
    // earlier row.
    ShowGoodsRow();
}

void Tfrm_TovarCard::ShowCaption()
{
    // With no row the title stays as it was.
    if (ADOQuery_Tovar->active() && !ADOQuery_Tovar->isEmpty())
        setWindowTitle(QStringLiteral("Товар ID: ") + QString::number(ADOQuery_Tovar->fieldByName(GoodKey).asInteger()));
}

void Tfrm_TovarCard::ShowGoodsRow()
{
    const bool row = ADOQuery_Tovar->active() && !ADOQuery_Tovar->isEmpty();
    // Raised for the whole filling, because setPlainText below sends textChanged and the note
    // would otherwise be written back.
    m_filling = true;
    // Without a row every text is empty, so the same code also clears the card.
    auto text = [&](const QString& field) { return row ? ADOQuery_Tovar->fieldByName(field).asString() : QString(); };
    for (const auto& [edit, field] : m_texts)
        edit->setText(text(field));
    for (const auto& [edit, field] : m_numbers)
        edit->setText(row ? numberText(ADOQuery_Tovar->fieldByName(field)) : QString());
    for (const auto& [combo, field] : m_combos) {
        const QVariant value = row && !ADOQuery_Tovar->fieldByName(field).isNull()
                                   ? ADOQuery_Tovar->fieldByName(field).value()
                                   : QVariant();
        // Index 0, the blank item, stays selected when the field is NULL or its key is not in the
        // list. In the second case the field itself is not changed, since setCurrentIndex does not
        // send activated.
        int index = 0;
        for (int i = 0; i < combo->count(); ++i)
            if (sameKey(combo->itemData(i), value))
                index = i;
        combo->setCurrentIndex(index);
    }
    ui->cxDBCheckBoxEmbargo->setChecked(row && DataModule1->IsTrueFlag(ADOQuery_Tovar->fieldByName(QStringLiteral("IS_SALE_EMBARGO"))));
    ui->cxDBMemoNote->setPlainText(text(QStringLiteral("PRIM_TOVAR")));
    cxDBButtonEditUnit->setText(text(QStringLiteral("ED_IZM_TOVAR_NAME")));
    cxDBButtonEditWeightUnit->setText(text(QStringLiteral("MEASURE_WEIGHT")));
    cxDBButtonEditVolumeUnit->setText(text(QStringLiteral("MEASURE_VOLUME")));
    cxDBButtonEditManufacturer->setText(text(QStringLiteral("MANUFACTURER_NAME")));
    // A missing picture and bytes that cannot be decoded both leave this pixmap null, and the
    // label is then cleared.
    QPixmap picture;
    if (row)
        picture.loadFromData(ADOQuery_Tovar->fieldByName(QStringLiteral("PICTURE")).value().toByteArray());
    // The proportions are kept: a picture of 800 by 400 is shown as 200 by 100 in the label of 200
    // by 150.
    if (picture.isNull())
        cxDBImagePicture->clear();
    else
        cxDBImagePicture->setPixmap(
            picture.scaled(cxDBImagePicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_filling = false;
}

// The way from the editors to the goods row. The value stays in the dataset until Save, a picker
// or closing posts it.
void Tfrm_TovarCard::WriteField(const QString& Field, const QVariant& Value)
{
    // Covers the calls that must not write: filling by the card itself, design mode, no row, and a
    // user without the edit right.
    if (m_filling || DesignMode || !ADOQuery_Tovar->active() || ADOQuery_Tovar->isEmpty() || ADOQuery_Tovar->readOnly())
        return;
    try {
        // edit is called only for the first change; AfterEdit then enables Save. Later changes
        // join the same pending edit.
        if (!IsDataSetModified(ADOQuery_Tovar))
            ADOQuery_Tovar->edit();
        ADOQuery_Tovar->fieldByName(Field).setValue(Value);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
    }
}

// True means that nothing is left to save, which includes having no row or no right to edit. False
// is returned only after a failed post.
bool Tfrm_TovarCard::ToolButtonSaveClick()
{
    ado::Query* d = ADOQuery_Tovar;
    if (!d->active() || d->isEmpty() || d->readOnly())
        return true;
    try {
        // stored even when nothing was changed
        if (!IsDataSetModified(d))
            d->edit();
        // On success AfterPost disables Save and sets Changed, so neither is done here.
        d->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
        // The user can correct the value and try again with the same button.
        ui->ToolButtonSave->setEnabled(true);
        return false;
    }
    return true;
}

// --- commands ---

void Tfrm_TovarCard::UnitButtonClick(const QString& Field)
{
    if (!ADOQuery_Tovar->active() || ADOQuery_Tovar->isEmpty() || ADOQuery_Tovar->readOnly())
        return;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectListUnitcodes"), true);
        picker.Set("UnitNameField", QString());
        // Names the column of FieldsDataSet that the choice is meant for, so one picker serves all
        // three units.
        picker.Set("UnitIdField", Field);
        picker.SetObject("FieldsDataSet", ADOQuery_Tovar);
        // The picker works on the card's own dataset, so the row has to be in edit before it
        // opens.
        if (!IsDataSetModified(ADOQuery_Tovar))
            ADOQuery_Tovar->edit();
        // Only the result 1 counts as a choice. If other fields had been edited before, the row
        // stays in edit with them.
        if (picker.ShowModal() != 1) {
            // nothing chosen: a row put into edit only for the picker goes back
            if (ADOQuery_Tovar->modifiedFields().isEmpty())
                ADOQuery_Tovar->cancel();
            return;
        }
        // When a group was chosen, CheckUnitIsNotGroup has already told the user and cancelled the
        // row, and AfterCancel has shown the stored values again.
        if (!CheckUnitIsNotGroup(ADOQuery_Tovar, Field))
            return;
        // Posts the whole row, so other edits still pending on the card are stored along with the
        // unit.
        PostIfModified(ADOQuery_Tovar);
        // The unit's name comes from a join and not from the field just written, so the row must
        // be read again to show it.
        OpenGoods();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_TovarCard::ManufacturerButtonClick()
{
    if (!ADOQuery_Tovar->active() || ADOQuery_Tovar->isEmpty() || ADOQuery_Tovar->readOnly())
        return;
    try {
        // the picker writes ID_MANUFACTURER, posts the row and reopens it
        TModalWindow picker(QStringLiteral("Tfrm_SerchCompanyInDoc"), true);
        picker.Set("PickMode", 6);
        picker.SetObject("TargetQuery", ADOQuery_Tovar);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
    // Run after a choice, a refusal and an error alike, so the editors show whatever the dataset
    // now holds.
    ShowGoodsRow();
}

void Tfrm_TovarCard::LoadPictureClick()
{
    TFileDialog dialog(TFileDialog::Open, this);
    // The second filter admits any file, so LoadPictureFile judges by the content and not by the
    // extension.
    dialog.Filter = QStringLiteral("Изображения|*.jpg;*.jpeg;*.png;*.bmp;*.gif|Все файлы|*.*");
    if (dialog.Execute(this))
        LoadPictureFile(dialog.FileName);
}

void Tfrm_TovarCard::LoadPictureFile(const QString& FileName)
{
    QFile file(FileName);
    // A large file is turned away before it is read. A missing file has size 0 here and is caught
    // by the failed open below.
    if (QFileInfo(FileName).size() > MaxPictureBytes) {
        DataModule1->ShowInfoMessage(QStringLiteral("Изображение не загружено: файл больше 5 МБ."));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        DataModule1->ShowInfoMessage(QStringLiteral("Изображение не загружено: не удалось прочитать файл ") + FileName);
        return;
    }
    // One byte more than allowed is requested, so a file that is longer than its reported size is
    // noticed without reading all of it: a file of exactly MaxPictureBytes passes, and a single
    // extra byte exceeds the limit.
    const QByteArray data = file.read(MaxPictureBytes + 1);
    QImage image;
    // Decoding serves as the check that this is a picture. What goes into the field is the file's
    // own bytes, not the decoded image.
    if (data.size() > MaxPictureBytes || !image.loadFromData(data)) {
        DataModule1->ShowInfoMessage(data.size() > MaxPictureBytes
                                         ? QStringLiteral("Изображение не загружено: файл больше 5 МБ.")
                                         : QStringLiteral("Изображение не загружено: файл не является изображением."));
        return;
    }
    // stored by the next save
    WriteField(QStringLiteral("PICTURE"), data);
    // WriteField does not redraw anything, so the new picture is put on the label here.
    cxDBImagePicture->setPixmap(QPixmap::fromImage(image).scaled(cxDBImagePicture->size(), Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation));
}

void Tfrm_TovarCard::ClearPictureClick()
{
    // The picture becomes NULL in the dataset only; a cancel brings it back on the label, because
    // AfterCancel shows the row again.
    WriteField(QStringLiteral("PICTURE"), QVariant());
    cxDBImagePicture->clear();
}

void Tfrm_TovarCard::ExtCodeHelpClick()
{
    DataModule1->ShowInfoMessage(QStringLiteral("Внешний код служит для связи с другими программами (например с 1С)."));
}

void Tfrm_TovarCard::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// --- closing ---

void Tfrm_TovarCard::done(int Result)
{
    // Accept, reject and closing the window all arrive at done, so this is where unsaved data is
    // asked about. Once m_closed is set the question is not repeated.
    if (!m_closed && !FormCloseQuery())
        return;
    // A refusal here leaves the card open, because the base done is not reached.
    if (!CloseCardForm(*this, ui->ConfigButton, m_closed, [this] { FormClose(); }))
        return;
    // Must come last: it hides the dialog and ends the modal loop, so the caller continues after
    // it.
    QDialog::done(Result);
}

// Both answers let the card close; they only decide whether pending edits are posted or dropped.
bool Tfrm_TovarCard::FormCloseQuery()
{
    // design mode: the configuration question comes with the close itself
    if (DesignMode)
        return true;
    // the goods row, its custom fields, the composition and the suppliers, in that order
    const QList<ado::DataSet*> datasets = {ADOQuery_Tovar, ADOQuery_ADD_FIELD, ADOQuery_Composition, ADOQuery_Supplier};
    // A cell still being edited holds its text in the editor. It is passed to the dataset first,
    // or the test below would miss that change.
    for (grid::TableView* v : {cxGridDBTableViewComposition, cxGridDBTableViewSupplier})
        quietly([v] { v->postEditor(); });
    // One question covers all the datasets, and it is asked only if at least one has pending
    // changes.
    if (std::any_of(datasets.begin(), datasets.end(), [](ado::DataSet* d) { return IsDataSetModified(d); })) {
        const bool save = DataModule1->AskYesNo(QStringLiteral("В карточке есть несохраненные данные. Сохранить изменения ?"));
        for (ado::DataSet* d : datasets)
            quietly([d, save] {
                // Datasets without changes are left alone in both branches.
                if (save)
                    PostIfModified(d);
                else if (IsDataSetModified(d))
                    d->cancel();
            });
    }
    return true;
}

void Tfrm_TovarCard::FormClose()
{
    if (!DesignMode) {
        // 1. the caller's list again, on this very good (its key, not a text like it)
        if (Changed && CallerQuery && CallerQuery->active())
            quietly([this] {
                // Closing and opening runs the caller's query again so that it shows the saved
                // values. That loses the current row, and locate goes back to the good by its key.
                CallerQuery->close();
                CallerQuery->open();
                CallerQuery->locate(GoodKey, GoodId);
            });
        // 2. the grids' layouts and the card's size
        SaveGridLayouts();
        quietly([this] {
            reg::Registry r(reg::Root::CurrentUser);
            // Here the second argument is true, unlike in FormShow, where a missing key just means
            // that no size was saved.
            if (r.openKey(FormsRegistryKey, true)) {
                r.writeInteger(QStringLiteral("card_tovar_width"), width());
                r.writeInteger(QStringLiteral("card_tovar_height"), height());
            }
        });
    }
    // 3. the configurator out of sight
    HideFormConfigurator();
}

// --- free functions of the goods unit ---

void ShowGoodsCard(ado::DataSet* DataSet, const QString& IdField)
{
    // A dataset that is absent, closed or without a current row gives the same message, and no
    // card is created.
    if (!DataSet || !DataSet->active() || DataSet->recNo() < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не выбрано ни одной позиции."));
        return;
    }
    try {
        TModalWindow card(QStringLiteral("Tfrm_TovarCard"), true);
        // Handed over so that FormClose can reopen this list after a post.
        card.SetObject("CallerQuery", DataSet);
        // GoodId must be set before ShowModal, because FormShow opens the goods row on it.
        card.Set("GoodId", DataSet->fieldByName(IdField).asInteger());
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

// Returns true for a usable unit. In LIST_UNITCODES a group is told by its empty UNITCode.
// Database errors are not caught here, so the caller needs its own try, as UnitButtonClick has.
bool CheckUnitIsNotGroup(ado::DataSet* DataSet, const QString& UnitField)
{
    const ado::Field unit = DataSet->fieldByName(UnitField);
    // No unit at all is allowed; only a chosen group is refused.
    if (unit.isNull())
        return true;
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral("SELECT UNITCode FROM LIST_UNITCODES WHERE UNITID = :UNITID"));
    q.paramByName(QStringLiteral("UNITID")).setValue(unit.asInteger());
    q.open();
    // An id that is not found in the list is refused in the same way as a group.
    if (!q.isEmpty() && !q.fieldByName(QStringLiteral("UNITCode")).isNull())
        return true;
    DataModule1->ShowInfoMessage(QStringLiteral("Выберите единицу измерения, а не группу."));
    // The refused id is already in the row, so the pending edit is cancelled to remove it. The
    // state is tested because there is something to cancel only in Edit or Insert.
    if (DataSet->state() == ado::DataSetState::Edit || DataSet->state() == ado::DataSetState::Insert)
        DataSet->cancel();
    return false;
}
