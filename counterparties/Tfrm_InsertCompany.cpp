/*
 * Runs the dialog in which a new counterparty is entered: it fills the lists and defaults,
 * switches between legal entity and private person, and ties the fields to searches and pick
 * windows. The constructor creates the queries and connections; showing the window leads through
 * ShowCardFormOnce to FormShow, which either stops in design mode or loads the kind, the
 * responsible user, the lists, the phone and the layout in that order. Pick windows run modally
 * and are handed pointers to this dialog's fields, or to the dialog itself. The kind is read
 * through LegalEntityChosen, and KindChanged brings the visible rows in line with it.
 */
#include "Tfrm_InsertCompany.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_InsertCompany.h"
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <functional>

Tfrm_InsertCompany* frm_InsertCompany = nullptr;

namespace {
const QString SettingsKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS");

// shows the keyword chooser the first time the user clicks into or types in the keyword box
class TKeywordBoxWatcher : public QObject {
public:
    // The callback is moved in because the watcher keeps it for as long as it lives; as a child of
    // its parent it ends with the dialog.
    TKeywordBoxWatcher(QObject* parent, std::function<void()> onUse) : QObject(parent), m_onUse(std::move(onUse)) {}
    // Clearing this silences the watcher without removing the event filter from the box.
    bool Attached = true;
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The callback runs at each press while Attached is set, not just at the first; showing a
        // chooser that is already visible changes nothing.
        if (Attached && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            m_onUse();
        // The base class returns false, so the click or key still reaches the keyword box and the
        // first character typed is not lost.
        return QObject::eventFilter(watched, event);
    }
private:
    std::function<void()> m_onUse;
};

// Makes a query that only reads, owned by the given object. An empty text is allowed, but one has
// to be set before the query is opened.
ado::Query* NewQuery(QObject* Owner, const char* Name, const QString& Sql)
{
    auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, Owner);
    q->setObjectName(QLatin1String(Name));
    q->setSql(Sql);
    q->setReadOnly(true);
    return q;
}

// Gives 0 when there is no login window, so callers always get an id they can bind.
int CurrentUser() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
} // namespace

Tfrm_InsertCompany::Tfrm_InsertCompany(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_InsertCompany>())
{
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;
    ADOQuery_sech = NewQuery(this, "ADOQuery_sech", QString());
    // named columns only: the password column stays unread
    ADOQuery_MANAGERS = NewQuery(this, "ADOQuery_MANAGERS",
                                 QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME, ID_GROUP_COMPANY FROM MANAGERS "
                                                "WHERE ID_MANAGER = :ID_MANAGER"));
    // The type is declared once here; later calls such as OpenResponsible only set the value.
    ADOQuery_MANAGERS->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    ADOQuery_groups_company = NewQuery(this, "ADOQuery_groups_company",
                                       QStringLiteral("SELECT id_group_company, DISCRIPT_GROUP_COMPANY FROM GROUPS_COMPANY "
                                                      "WHERE id_group_company = :id_group_company"));
    ADOQuery_groups_company->paramByName(QStringLiteral("id_group_company")).setDataType(QMetaType::Int);
    ADOQuery_select_form_sobst = NewQuery(this, "ADOQuery_select_form_sobst",
                                          QStringLiteral("SELECT * FROM LIST_SPR_FORM_SOBST"));
    ADOQuery_select_company_to_id = NewQuery(this, "ADOQuery_select_company_to_id",
                                             QStringLiteral("SELECT * FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_select_company_to_id->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    DataSource_select_company_to_id = new ado::DataSource(ADOQuery_select_company_to_id, this);
    DataSource_select_company_to_id->setObjectName(QStringLiteral("DataSource_select_company_to_id"));
    // Made directly and not through NewQuery, which would mark it read-only.
    ADOCommandInsertCompany = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOCommandInsertCompany->setObjectName(QStringLiteral("ADOCommandInsertCompany"));

    // the responsible user's name in its box
    ADOQuery_MANAGERS->AfterOpen = [this](ado::DataSet& ds) {
        // An id without a matching row empties the box, so the name of the user chosen before does
        // not stay behind.
        ui->cxDBTextEdit1->setText(ds.isEmpty() ? QString() : ds.fieldByName(QStringLiteral("MANAGER_NAME")).asString());
    };
    // OpenResponsible closes before it opens, so if the opening fails the box is already blank and
    // shows no outdated name.
    ADOQuery_MANAGERS->AfterClose = [this](ado::DataSet&) { ui->cxDBTextEdit1->clear(); };

    // The radio buttons stay hidden but are kept in step by KindChanged, so their checked state
    // still tells the kind.
    ui->RadioButton_Yur->setVisible(false);
    ui->RadioButton_Fiz->setVisible(false);
    ui->suiComboBox1->setVisible(false);
    // The keyword search takes its kind as index plus 1, so index 0 makes it search by kind 1
    // until the user picks another.
    ui->suiComboBox1->setCurrentIndex(0);
    ConnectSearches();
    ConnectPickers();

    connect(ui->Button_Add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(ui->dxBarButtonAdd, &QToolButton::clicked, this, [this] { AddClick(); });
    connect(ui->dxBarButtonCancel, &QToolButton::clicked, this, [this] { close(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    // Fires only when the index really changes, which is why the constructor and FormShow also
    // call KindChanged themselves.
    connect(ui->ImageComboBox_YUR_FIZ, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { KindChanged(); });
    connect(ui->Edit_name, &QLineEdit::textChanged, this, [this] { ComposePrivateName(); });
    connect(ui->Edit_otch, &QLineEdit::textChanged, this, [this] { ComposePrivateName(); });
    // clicked comes from the user's action, whereas setChecked in code does not raise it, so
    // setting one of these boxes from code copies nothing.
    connect(ui->CheckBox_tel1, &QCheckBox::clicked, this, [this] { CheckBox_tel1Click(); });
    connect(ui->CheckBox_email1, &QCheckBox::clicked, this, [this] { CheckBox_email1Click(); });
    connect(ui->CheckBox_tel2, &QCheckBox::clicked, this, [this] { CheckBox_tel2Click(); });
    connect(ui->checkBoxFio, &QCheckBox::clicked, this, [this] { checkBoxFioClick(); });
    // Brings the rows in line with the index set in the form, for which no change signal has
    // reached the dialog.
    KindChanged();
}

Tfrm_InsertCompany::~Tfrm_InsertCompany()
{
    // The global may already name a newer dialog, which must not lose its pointer when this one
    // goes.
    if (frm_InsertCompany == this)
        frm_InsertCompany = nullptr;
}

bool Tfrm_InsertCompany::LegalEntityChosen() const
{
    // Only index 1 means a private person; any other index, including -1 for no choice, counts as
    // a legal entity.
    return ui->ImageComboBox_YUR_FIZ->currentIndex() != 1;
}

void Tfrm_InsertCompany::ShowKeywordChooser()
{
    ui->suiComboBox1->setVisible(true);
}

void Tfrm_InsertCompany::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

// --- show ---

void Tfrm_InsertCompany::FormShow()
{
    // 1. the designed arrangement, which the configurator can return to;
    // 2. design mode: the window serves the form configurator only
    if (BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM3_DEFAULT_LAYOUT"), ui->GroupBoxConig,
                          ui->ADD_PANEL)) {
        // In design mode none of the steps below run: no stored kind, no queries, no preset phone,
        // and the editors are disabled.
        ApplyDesignMode();
        return;
    }
    // 3.1 the kind chosen when the dialog last closed; 3.2 its layout
    quietly([this] { ReadKindDefault(); });
    // Needed even after the stored kind was read: when it equals the index already set, the combo
    // box sends no signal and the rows would not be refreshed.
    KindChanged();
    // 3.3 the current user starts as the responsible user
    quietly([this] {
        // Closed before the new department id is bound, since the query takes its parameters at
        // opening. Without a login window the id is 0.
        ADOQuery_groups_company->close();
        ADOQuery_groups_company->paramByName(QStringLiteral("id_group_company"))
            .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentDepartmentId : 0);
        ADOQuery_groups_company->open();
    });
    // The user's name reaches its box through the AfterOpen hook set in the constructor, not from
    // here.
    quietly([this] { OpenResponsible(CurrentUser()); });
    // 3.4 the phone types and the forms of ownership
    quietly([this] { FillLists(); });
    // 3.5 the caller's number
    ui->Edit_telepone->setText(PresetPhone);
    // 3.6 the user's layout of this form
    LoadUserFormConfig(3, this);
    (LegalEntityChosen() ? ui->Memo_name : ui->Edit_fam)->setFocus();
}

void Tfrm_InsertCompany::ReadKindDefault()
{
    reg::Registry r(reg::Root::CurrentUser);
    // If the key or the value is missing, or the key cannot be opened, the combo box keeps the
    // index it has.
    if (!r.keyExists(SettingsKey) || !r.openKeyReadOnly(SettingsKey) || !r.valueExists(QStringLiteral("yur_default")))
        return;
    const bool legal = r.readBool(QStringLiteral("yur_default"));
    // The indexes must agree with LegalEntityChosen: true gives 0, a legal entity, and false gives
    // 1, a private person.
    ui->ImageComboBox_YUR_FIZ->setCurrentIndex(legal ? 0 : 1);
}

void Tfrm_InsertCompany::FillLists()
{
    QStringList types;
    // A local query is enough, because the types are copied into a string list and the rows are
    // not needed afterwards.
    ado::Query phoneTypes(DataModule1->ADOConnection1);
    phoneTypes.setSql(QStringLiteral("SELECT TIP_TELEPHONES FROM LIST_TIP_TELEPHONES ORDER BY ID_LIST_TIP_LELEPHONES"));
    phoneTypes.open();
    for (phoneTypes.first(); !phoneTypes.eof(); phoneTypes.next())
        types << phoneTypes.fieldByName(QStringLiteral("TIP_TELEPHONES")).asString();
    // The four phone type boxes get the same texts in the same order, which lets the copy boxes
    // carry a type over by its text.
    for (QComboBox* box : {ui->ComboBox_tip_tel1, ui->ComboBox_tip_tel2, ui->ComboBox_tip_tel_cl_l1,
                           ui->ComboBox_tip_tel_cl_l2}) {
        box->clear();
        box->addItems(types);
        // Filling an empty combo box selects its first entry; -1 takes that back, so no type
        // counts as chosen until the user picks one.
        box->setCurrentIndex(-1);
    }
    // Cleared before the query runs, so a failed opening leaves the box empty and a repeated call
    // does not double its entries.
    ui->ComboBox_FORM_YUR->clear();
    ADOQuery_select_form_sobst->close();
    ADOQuery_select_form_sobst->open();
    for (ADOQuery_select_form_sobst->first(); !ADOQuery_select_form_sobst->eof(); ADOQuery_select_form_sobst->next())
        ui->ComboBox_FORM_YUR->addItem(
            ADOQuery_select_form_sobst->fieldByName(QStringLiteral("FORM_SOBST_COMPANY")).asString());
    // As with the phone types, the first entry must not pass for a choice.
    ui->ComboBox_FORM_YUR->setCurrentIndex(-1);
}

void Tfrm_InsertCompany::OpenResponsible(int ManagerId)
{
    // The order matters for the name box: close clears it through AfterClose, the new id is bound,
    // and open fills it through AfterOpen.
    ADOQuery_MANAGERS->close();
    ADOQuery_MANAGERS->paramByName(QStringLiteral("ID_MANAGER")).setValue(ManagerId);
    ADOQuery_MANAGERS->open();
}

void Tfrm_InsertCompany::ApplyDesignMode()
{
    // The kind box and the three keyword controls are then disabled by name, in addition to what
    // this call covers.
    DisableEditors(dxLayoutControl1);
    for (QWidget* w : {static_cast<QWidget*>(ui->ImageComboBox_YUR_FIZ), static_cast<QWidget*>(ui->Edit1_key),
                       static_cast<QWidget*>(ui->suiComboBox1), static_cast<QWidget*>(ui->SearchButton_Edit1_key)})
        w->setEnabled(false);
    // the keyword box no longer shows its chooser
    if (m_keywordWatcher)
        static_cast<TKeywordBoxWatcher*>(m_keywordWatcher)->Attached = false;
}

void Tfrm_InsertCompany::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// --- kind, composed name, copy boxes ---

void Tfrm_InsertCompany::SetNodeVisible(const QString& Name, bool Visible)
{
    quietly([&] {
        // A name with no node in the layout gives null and is skipped, so a layout lacking that
        // row does not stop the rest of KindChanged.
        if (layout::LayoutNode* node = dxLayoutControl1->node(Name))
            node->setVisible(Visible);
    });
}

void Tfrm_InsertCompany::KindChanged()
{
    // Choosing index 1 makes this false: TabContact2, KlPosRow1 and NameRow are hidden, FioRow and
    // checkBoxFio appear. Hiding leaves the contents alone, so text typed under one kind is still
    // there after switching back.
    const bool legal = LegalEntityChosen();
    ui->RadioButton_Yur->setChecked(legal);
    ui->RadioButton_Fiz->setChecked(!legal);
    SetNodeVisible(QStringLiteral("TabContact2"), legal);
    SetNodeVisible(QStringLiteral("KlPosRow1"), legal);
    ui->checkBoxFio->setVisible(!legal);
    SetNodeVisible(QStringLiteral("NameRow"), legal);
    SetNodeVisible(QStringLiteral("FioRow"), !legal);
}

void Tfrm_InsertCompany::ComposePrivateName()
{
    // Writes the full name into the same box that a legal entity's name is typed into. The spaces
    // are added even for empty parts: "А", "Б" and no patronymic give "А Б " with a space at the
    // end.
    ui->Memo_name->setText(ui->Edit_fam->text() + QLatin1Char(' ') + ui->Edit_name->text() + QLatin1Char(' ')
                           + ui->Edit_otch->text());
}

// Targets and sources are paired by position, so both arrays must keep the same order: country
// code, city code, number. The values are taken at the moment of the click. Unticking empties the
// contact person's fields and opens them for typing.
void Tfrm_InsertCompany::CheckBox_tel1Click()
{
    QLineEdit* const targets[] = {ui->Edit_code_cont_kl_1, ui->Edit_code_citi_kl_1, ui->Edit_tel_kl1};
    QLineEdit* const sources[] = {ui->Edit_code_cont_1, ui->Edit_code_citi_1, ui->Edit_telepone};
    const bool on = ui->CheckBox_tel1->isChecked();
    for (int i = 0; i < 3; ++i) {
        targets[i]->setText(on ? sources[i]->text() : QString());
        targets[i]->setEnabled(!on);
    }
    // The type is carried over as text, which matches because FillLists gave both boxes the same
    // entries.
    ui->ComboBox_tip_tel_cl_l1->setCurrentText(on ? ui->ComboBox_tip_tel1->currentText() : QString());
    ui->ComboBox_tip_tel_cl_l1->setEnabled(!on);
}

void Tfrm_InsertCompany::CheckBox_email1Click()
{
    const bool on = ui->CheckBox_email1->isChecked();
    // The address is copied at the click and the field locked; unticking clears it and makes it
    // editable.
    ui->Edit_email_cl1->setText(on ? ui->Edit_email->text() : QString());
    ui->Edit_email_cl1->setEnabled(!on);
}

void Tfrm_InsertCompany::CheckBox_tel2Click()
{
    // unticked, the copied values stay and can be edited
    const bool on = ui->CheckBox_tel2->isChecked();
    QLineEdit* const targets[] = {ui->Edit_code_cont_kl_2, ui->Edit_code_citi_kl_2, ui->Edit_tel_kl2};
    QLineEdit* const sources[] = {ui->Edit_code_cont_2, ui->Edit_code_citi_2, ui->Edit_telepone2};
    for (int i = 0; i < 3; ++i) {
        // Not tied to the tick: unticking writes the second number as it then stands once more and
        // only unlocks the fields, where CheckBox_tel1Click would empty them.
        targets[i]->setText(sources[i]->text());
        targets[i]->setEnabled(!on);
    }
    ui->ComboBox_tip_tel_cl_l2->setCurrentText(ui->ComboBox_tip_tel2->currentText());
    ui->ComboBox_tip_tel_cl_l2->setEnabled(!on);
}

void Tfrm_InsertCompany::checkBoxFioClick()
{
    const bool on = ui->checkBoxFio->isChecked();
    // The three parts are kept apart from the joined text in the box because PickContactName fills
    // its window from them. Unticking empties the parts and the box together, so the two do not
    // disagree.
    ContactPerson1Surname = on ? ui->Edit_fam->text() : QString();
    ContactPerson1Name = on ? ui->Edit_name->text() : QString();
    ContactPerson1Patronymic = on ? ui->Edit_otch->text() : QString();
    ui->Memo_Contact_men->setText(on ? ContactPerson1Surname + QLatin1Char(' ') + ContactPerson1Name + QLatin1Char(' ')
                                           + ContactPerson1Patronymic
                                     : QString());
    // A disabled box gets no key presses, so while the tick is set typing in it cannot open the
    // name entry through eventFilter.
    ui->Memo_Contact_men->setEnabled(!on);
}

// --- searches ---

void Tfrm_InsertCompany::ConnectSearches()
{
    // each searchable field: its glyph button and Enter run the search of its kind
    struct Entry { QLineEdit* field; QToolButton* button; int kind; std::function<QString()> text; };
    // Joins the city code and the number without a separator, so "12" and "345678" are searched as
    // "12345678". The returned lambda reads the fields when the search runs, not when it is
    // connected.
    auto cityAndNumber = [](QLineEdit* city, QLineEdit* number) {
        return [city, number] { return city->text() + number->text(); };
    };
    auto own = [](QLineEdit* e) { return [e] { return e->text(); }; };
    // The third value is the kind passed to SearchCounterparties: here 1 goes with the names, 3
    // with phones, 4 with e-mail, 10 with Edit_www and 11 with textEditInn. The contact persons'
    // phones are searched without their city code.
    const Entry entries[] = {
        {ui->Memo_name, ui->SearchButton_Memo_name, 1, own(ui->Memo_name)},
        {ui->Edit_fam, ui->SearchButton_Edit_fam, 1, own(ui->Edit_fam)},
        {ui->Edit_telepone, ui->SearchButton_Edit_telepone, 3, cityAndNumber(ui->Edit_code_citi_1, ui->Edit_telepone)},
        {ui->Edit_telepone2, ui->SearchButton_Edit_telepone2, 3, cityAndNumber(ui->Edit_code_citi_2, ui->Edit_telepone2)},
        {ui->Edit_tel_kl1, ui->SearchButton_Edit_tel_kl1, 3, own(ui->Edit_tel_kl1)},
        {ui->Edit_tel_kl2, ui->SearchButton_Edit_tel_kl2, 3, own(ui->Edit_tel_kl2)},
        {ui->Edit_email, ui->SearchButton_Edit_email, 4, own(ui->Edit_email)},
        {ui->Edit_email_cl1, ui->SearchButton_Edit_email_cl1, 4, own(ui->Edit_email_cl1)},
        {ui->Edit_email_cl2, ui->SearchButton_Edit_email_cl2, 4, own(ui->Edit_email_cl2)},
        {ui->Edit_www, ui->SearchButton_Edit_www, 10, own(ui->Edit_www)},
        {ui->textEditInn, ui->SearchButton_textEditInn, 11, own(ui->textEditInn)},
    };
    for (const Entry& e : entries) {
        // The entry is captured by copy, because the table is a local array that is gone when this
        // method returns; a reference would dangle at the first click.
        auto run = [this, e] { SearchCounterparties(e.kind, e.text()); };
        connect(e.button, &QToolButton::clicked, this, run);
        connect(e.field, &QLineEdit::returnPressed, this, run);
    }
    // the keyword box searches in the field chosen beside it
    auto keyword = [this] { SearchCounterparties(ui->suiComboBox1->currentIndex() + 1, ui->Edit1_key->text()); };
    connect(ui->SearchButton_Edit1_key, &QToolButton::clicked, this, keyword);
    connect(ui->Edit1_key, &QLineEdit::returnPressed, this, keyword);
    m_keywordWatcher = new TKeywordBoxWatcher(this, [this] { ShowKeywordChooser(); });
    // The filter only watches the box; the member pointer is kept so that ApplyDesignMode can
    // switch the watcher off.
    ui->Edit1_key->installEventFilter(m_keywordWatcher);
    // closing the chooser's list puts the focus back into the keyword box
    connect(ui->suiComboBox1, qOverload<int>(&QComboBox::activated), this,
            [this](int) { ui->Edit1_key->setFocus(); });
}

// --- pickers ---

void Tfrm_InsertCompany::ConnectPickers()
{
    connect(ui->ButtonRod, &QToolButton::clicked, this,
            [this] { PickReferenceList(QStringLiteral("Tfrm_ListSprRodDeayt"), ui->Memo_rod, true); });
    connect(ui->ButtonInform, &QToolButton::clicked, this,
            [this] { PickReferenceList(QStringLiteral("Tfrm_ListSprInformInCompany"), ui->Edit_INFORM, true); });
    // Both position buttons open the same list and differ only in the field handed over as the
    // target.
    connect(ui->ButtonPos1, &QToolButton::clicked, this,
            [this] { PickReferenceList(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), ui->Memo_men_par, false); });
    connect(ui->ButtonPos2, &QToolButton::clicked, this,
            [this] { PickReferenceList(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), ui->Memo_men_par2, false); });
    connect(ui->ButtonManager, &QToolButton::clicked, this, [this] { PickResponsible(); });
    connect(ui->ButtonFio1, &QToolButton::clicked, this, [this] { PickContactName(1); });
    connect(ui->ButtonFio2, &QToolButton::clicked, this, [this] { PickContactName(2); });
    // the location fields carry their pick buttons inside
    auto addPick = [this](QLineEdit* edit, const QString& tip, std::function<void()> pick) {
        // The action belongs to its field and is named after it, for example Edit_countryPick.
        QAction* a = edit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        a->setObjectName(edit->objectName() + QStringLiteral("Pick"));
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, std::move(pick));
    };
    addPick(ui->Memo_adres, QStringLiteral("Составить адрес"), [this] { PickAddress(); });
    addPick(ui->Edit_country, QStringLiteral("Выбрать страну"),
            [this] { PickReferenceList(QStringLiteral("Tfrm_SelectCountry"), ui->Edit_country, false); });
    addPick(ui->cxButtonEdit1, QStringLiteral("Выбрать регион"),
            [this] { PickReferenceList(QStringLiteral("Tfrm_SelectRegion"), ui->cxButtonEdit1, false); });
    addPick(ui->Edit1_CITY, QStringLiteral("Выбрать город"), [this] { PickCity(); });
    // Enter in a position field picks; any key in a contact person's name opens the name entry
    for (QWidget* w : {static_cast<QWidget*>(ui->Memo_men_par), static_cast<QWidget*>(ui->Memo_men_par2),
                       static_cast<QWidget*>(ui->Memo_Contact_men), static_cast<QWidget*>(ui->Memo_Contact_men2)})
        w->installEventFilter(this);
}

bool Tfrm_InsertCompany::eventFilter(QObject* Watched, QEvent* Event)
{
    // In design mode the keys go straight to the base class, so no pick window opens from a field
    // being arranged.
    if (Event->type() == QEvent::KeyPress && !DesignMode) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // Qt reports the main Enter key and the one on the keypad as different keys.
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && (Watched == ui->Memo_men_par || Watched == ui->Memo_men_par2)) {
            PickReferenceList(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), static_cast<QLineEdit*>(Watched), false);
            // Returning true consumes Enter, so it reaches neither the field nor the dialog, where
            // it could press the default button.
            return true;
        }
        // a key that types, not one that moves the focus on
        const bool moves = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift
                           || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
        // Any key outside the list opens the name entry, Backspace included. For a capital letter
        // Shift arrives first and is let through, then the letter opens the window.
        if (!moves && (Watched == ui->Memo_Contact_men || Watched == ui->Memo_Contact_men2)) {
            // The key itself is consumed and not typed into the box, which holds only the joined
            // name.
            PickContactName(Watched == ui->Memo_Contact_men ? 1 : 2);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Opens the named window with the field attached as TargetEdit. Target has to outlive the modal
// loop, which holds for fields of this dialog. ChoiceEnabled switches on the window's ToolButton1
// command before it is shown.
void Tfrm_InsertCompany::PickReferenceList(const QString& Window, QLineEdit* Target, bool ChoiceEnabled)
{
    try {
        TModalWindow w(Window, true);
        if (ChoiceEnabled)
            w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        w.SetObject("TargetEdit", Target);
        w.ShowModal();
    } catch (const std::exception& e) {
        // An error while creating, preparing or showing the window ends here as a message, and the
        // entry dialog stays open with its contents.
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_InsertCompany::PickAddress()
{
    try {
        TModalWindow w(QStringLiteral("Tfrm_BuildAddress"), true);
        // The window gets four fields, so one address can be exchanged together with its city,
        // country and region.
        w.SetObject("AddressEdit", ui->Memo_adres)
            .SetObject("CityEdit", ui->Edit1_CITY)
            .SetObject("CountryEdit", ui->Edit_country)
            .SetObject("RegionEdit", ui->cxButtonEdit1);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_InsertCompany::PickCity()
{
    try {
        TModalWindow w(QStringLiteral("Tfrm_SelectCity"), true);
        w.Set("PickMode", 1).SetObject("CityEdit", ui->Edit1_CITY).SetObject("CountryEdit", ui->Edit_country);
        // the cities of the country typed
        if (!ui->Edit_country->text().isEmpty()) {
            // The country has to be set before ApplyCountryFilter is invoked, which takes no
            // argument. With the country field empty, neither happens.
            w.Set("Country", ui->Edit_country->text());
            w.Invoke("ApplyCountryFilter");
        }
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_InsertCompany::PickResponsible()
{
    const int chosen = PickUserFor(ADOQuery_MANAGERS);
    // An id of 0 or less leaves the present responsible user in place; a positive one is reopened
    // through OpenResponsible, which also renews the name shown.
    if (chosen > 0)
        quietly([this, chosen] { OpenResponsible(chosen); });
}

void Tfrm_InsertCompany::PickContactName(int Slot)
{
    try {
        TModalWindow w(QStringLiteral("Tfrm_SetFIO"), true);
        // The slot goes along with the dialog pointer so that the window can tell which of the two
        // contact persons it is working for.
        w.Set("ContactSlot", Slot).SetObject("CallerDialog", this);
        const bool first = Slot == 1;
        // The parts stored for the slot are put in before ShowModal, so a name entered earlier can
        // be corrected instead of typed again. A Slot other than 1 is treated as the second
        // person.
        w.Component<QLineEdit>(QStringLiteral("F"))->setText(first ? ContactPerson1Surname : ContactPerson2Surname);
        w.Component<QLineEdit>(QStringLiteral("N"))->setText(first ? ContactPerson1Name : ContactPerson2Name);
        w.Component<QLineEdit>(QStringLiteral("O"))->setText(first ? ContactPerson1Patronymic : ContactPerson2Patronymic);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}
