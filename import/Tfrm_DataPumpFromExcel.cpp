/*
 * Drives a counterparty import from an Excel workbook. Opening a workbook reads its heading row
 * into ColumnByCaption and offers the captions in the mapping boxes; PrepareRun then turns the
 * state of the window into one settings object, which both the preview and the real run take as
 * input. The run works on a TProcess with copies of what it needs, and reaches the window again
 * through a guarded pointer, queued progress calls and a final call to RunEnded. A non-null
 * m_worker marks a run in progress, and m_cancel is the stop flag that window and worker share.
 * FormShow has to fill the database lists before PrepareRun can find the names chosen in them.
 */
#include "Tfrm_DataPumpFromExcel.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "ImportErrorList.h"
#include "TDataModule1.h"
#include "TProcess.h"
#include "ado/Query.h"
#include "ui_Tfrm_DataPumpFromExcel.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

// The constructor does not set this pointer; the destructor clears it if it still points to the
// window being destroyed.
Tfrm_DataPumpFromExcel* frm_DataPumpFromExcel = nullptr;

namespace {

// PrepareRun cuts this prefix off a control's object name and uses the rest as the key in Columns,
// so CommonComboBox_NAME becomes "NAME". Renaming such a control in the form changes the key that
// the import receives.
const QString MappingPrefix = QStringLiteral("CommonComboBox_");
const int PreviewRows = 20;
const int WheelStep = 5;

const QString HelpText1 = QStringLiteral(
    "Если вы указываете по умолчанию [Юридическое лицо], то столбец Excel файла, определяющий [Наименование], "
    "обязательно должен содержать значение, иначе контрагент будет пропущен. Если вы указываете по умолчанию "
    "[Физическое лицо], то столбцы Excel файла, определяющие поля [Фамилия] и [Имя], обязательно должны содержать "
    "значение, иначе контрагент будет пропущен.");
const QString HelpText2 = QStringLiteral(
    "Выберите столбец, определяющий признак импортируемого контрагента. Если в этом столбце в файле Excel "
    "содержится подстрока, введенная в поле юр., то контрагент будет занесен в базу CRM как юридическое лицо. Если в "
    "этом столбце в файле Excel содержится подстрока, введенная в поле физ., то контрагент будет занесен в базу CRM "
    "как физическое лицо. Если соответсвие не будет найдено, то контрагент будет занесен в базу CRM под тем "
    "признаком, который указан Вами в выпадающем списке слева.");

// the items of a list of the database: an empty item first, for "nothing chosen"
void fillList(QComboBox* box, const QStringList& items)
{
    // Clearing drops the current choice and can fire currentIndexChanged. A caller that wants the
    // choice kept must read it first and select it again afterwards, as OpenWorkbook does.
    box->clear();
    box->addItem(QString());
    box->addItems(items);
}

// Reads the letters as a base-26 number with digits 1 to 26, giving a 1-based column: "A" is 1,
// "AB" is 1 * 26 + 2 = 28, "CZ" is 3 * 26 + 26 = 104. Empty text gives 0, which the callers take
// as "no column". Only capital Latin letters are expected, as ColumnLetters produces them.
int lettersToColumn(const QString& letters)
{
    int column = 0;
    for (const QChar ch : letters)
        column = column * 26 + (ch.unicode() - u'A' + 1);
    return column;
}

} // namespace

const QStringList& Tfrm_DataPumpFromExcel::ColumnLetters()
{
    // Built once, on first use. Up to index 25 there is one letter; after that the first letter is
    // i / 26 - 1 and the second i % 26. Index 26 gives 0 and 0, so "AA"; index 103 gives 2 and 25,
    // so "CZ". The formula makes at most two letters, which limits how far MaxColumns can be
    // raised.
    static const QStringList letters = [] {
        QStringList l;
        for (int i = 0; i < MaxColumns; ++i)
            l << (i < 26 ? QString(QChar(u'A' + i)) : QString(QChar(u'A' + i / 26 - 1)) + QChar(u'A' + i % 26));
        return l;
    }();
    return letters;
}

const QStringList& Tfrm_DataPumpFromExcel::HeaderCells()
{
    // Derived from ColumnLetters, so both lists share their indexes: entry 27 is "AB" there and
    // "AB1" here. OpenWorkbook relies on this when it reads a heading by one list and stores its
    // letters from the other.
    static const QStringList cells = [] {
        QStringList l;
        for (const QString& letters : ColumnLetters())
            l << letters + QStringLiteral("1");
        return l;
    }();
    return cells;
}

Tfrm_DataPumpFromExcel::Tfrm_DataPumpFromExcel(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_DataPumpFromExcel>())
{
    ui->setupUi(this);
    setFixedSize(824, 637);
    ui->Button_open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    // Item order matters: index 0 means a legal entity and index 1 a private person in the
    // enabling rules and in PrepareRun. The items are added before the signals are connected, so
    // no handler runs here and the matching enabled states are set by hand below.
    ui->ComboBox_YUR_FIZ->addItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")});
    ui->ComboBox_YUR_FIZ->setCurrentIndex(0);
    ui->suiProgressBar1->setRange(0, 1);
    ui->suiProgressBar1->setValue(0);
    ui->suiProgressBar1->setFormat(QStringLiteral("%v"));
    ui->YurFizGroupBox->setEnabled(false);
    ui->TextEditYUR->setEnabled(false);
    ui->TextEditFIZ->setEnabled(false);
    SetPrivateEnabled(false);
    ui->PreviewTable->verticalHeader()->hide();

    connect(ui->Button_open, &QToolButton::clicked, this, &Tfrm_DataPumpFromExcel::Button_openClick);
    connect(ui->cxButton2, &QPushButton::clicked, this, &Tfrm_DataPumpFromExcel::BitBtn1Click);
    connect(ui->ButtonPreview, &QPushButton::clicked, this, &Tfrm_DataPumpFromExcel::ButtonPreviewClick);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &Tfrm_DataPumpFromExcel::ButtonCancelClick);
    connect(ui->ButtonSaveErrors, &QPushButton::clicked, this, &Tfrm_DataPumpFromExcel::ButtonSaveErrorsClick);
    connect(ui->ComboBox_YUR_FIZ, &QComboBox::currentIndexChanged, this,
            &Tfrm_DataPumpFromExcel::ComboBox_YUR_FIZPropertiesEditValueChanged);
    connect(ui->CommonComboBox_YUR_FIZ, &QComboBox::currentIndexChanged, this,
            &Tfrm_DataPumpFromExcel::CommonComboBox_YUR_FIZ_PropertiesEditValueChanged);
    connect(ui->TextEditYUR, &QLineEdit::textChanged, this,
            &Tfrm_DataPumpFromExcel::TextEditYURPropertiesEditValueChanged);
    connect(ui->TextEditFIZ, &QLineEdit::textChanged, this,
            &Tfrm_DataPumpFromExcel::TextEditFIZPropertiesEditValueChanged);
    connect(ui->cxLabel1, &QToolButton::clicked, this, &Tfrm_DataPumpFromExcel::cxLabel1Click);
    connect(ui->cxLabel2, &QToolButton::clicked, this, &Tfrm_DataPumpFromExcel::cxLabel2Click);
    // Wheel events of a scroll area arrive at its viewport, so the filter is installed there and
    // not on ScrollBox1 itself.
    ui->ScrollBox1->viewport()->installEventFilter(this);
}

Tfrm_DataPumpFromExcel::~Tfrm_DataPumpFromExcel()
{
    // The worker may outlive the window. It holds its own reference to the flag, so the flag stays
    // valid after this object is gone, and setting it asks the run to stop.
    if (m_cancel)
        m_cancel->store(true);
    if (frm_DataPumpFromExcel == this)
        frm_DataPumpFromExcel = nullptr;
}

QList<QComboBox*> Tfrm_DataPumpFromExcel::MappingControls() const
{
    // Finds the boxes by object name, at whatever depth they sit in the form. The result includes
    // CommonComboBox_YUR_FIZ and the value boxes of the custom fields, which PrepareRun has to
    // leave out of Columns. The cb_ lists and the ComboBox_ID_ lists do not match.
    QList<QComboBox*> out;
    for (QComboBox* box : findChildren<QComboBox*>())
        if (box->objectName().contains(QStringLiteral("CommonComboBox")))
            out << box;
    return out;
}

// ---------------------------------------------------------------- the lists

void Tfrm_DataPumpFromExcel::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. Refilling the lists then would throw away what the user has already chosen.
    if (!Event->spontaneous())
        FormShow();
}

void Tfrm_DataPumpFromExcel::FormShow()
{
    // Reads one field of all rows into a list. It runs before fillList touches the box, so a query
    // that throws leaves that box with its former items. The four lists below share one try block,
    // so the first failure also skips the lists after it.
    const auto column = [](const QString& sql, const QString& field) {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(field).asString();
        return out;
    };
    try {
        fillList(ui->ComboBox_ID_MANAGER,
                 column(QStringLiteral("SELECT ID_MANAGER,MANAGER_NAME FROM MANAGERS"), QStringLiteral("MANAGER_NAME")));
        fillList(ui->ComboBox_ID_VID_COMPANY, column(QStringLiteral("SELECT ID_VID_COMPANY, DISCRIPTION FROM VID_COMPANY"),
                                                     QStringLiteral("DISCRIPTION")));
        fillList(ui->ComboBox_ID_LIST_STATUS_COMPANY,
                 column(QStringLiteral("SELECT * FROM LIST_STATUS_COMPANY"), QStringLiteral("STATUS_COMPANY")));
        fillList(ui->ComboBox_ID_CATEGORY, column(QStringLiteral("SELECT * FROM LIST_SPR_CATEGORY"), QStringLiteral("NAME")));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }

    // address types: the first row of a name gives its id
    try {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT * FROM  LIST_SPR_TIP_ADDRESS"));
        q.open();
        // Cleared only after the query has opened, so a failed open leaves the old map together
        // with the old lists that match it.
        AddressTypeIdByName.clear();
        QStringList names;
        for (q.first(); !q.eof(); q.next()) {
            const QString name = q.fieldByName(QStringLiteral("TIP_ADDRESS")).asString();
            names << name;
            // insert would replace the value of an existing key, so this check is what makes the
            // first row win when a name occurs twice. The list still shows both entries, and both
            // lead to the same id.
            if (!AddressTypeIdByName.contains(name))
                AddressTypeIdByName.insert(name, QString::number(q.fieldByName(QStringLiteral("ID_TIP_ADDRESS")).asInteger()));
        }
        for (int n = 1; n <= 5; ++n)
            if (auto* box = findChild<QComboBox*>(QStringLiteral("cb_AddressType%1").arg(n)))
                fillList(box, names);
    } catch (const std::exception&) {
        // a list that cannot be filled stays as it is
    }

    // custom fields of the counterparties: live, enabled, not pictures
    try {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral(
            "SELECT ADD_FIELD_CAPTION, ADD_FIELD_NAME FROM SETTING_ADD_FIELDS_MODULE "
            "WHERE coalesce(IS_DELETED, 0) = 0 AND ID_MODULE = 1 AND ADD_FIELD_TYPE <> 'image' "
            "AND ENABLED_FILED = 'True' ORDER BY ID"));
        q.open();
        // As with the address types, the map is emptied only once the query has succeeded, so
        // captions and field names stay in step if it fails.
        AddFieldNameByCaption.clear();
        QStringList captions;
        for (q.first(); !q.eof(); q.next()) {
            const QString caption = q.fieldByName(QStringLiteral("ADD_FIELD_CAPTION")).asString();
            captions << caption;
            if (!AddFieldNameByCaption.contains(caption))
                AddFieldNameByCaption.insert(caption, q.fieldByName(QStringLiteral("ADD_FIELD_NAME")).asString());
        }
        for (int n = 1; n <= 10; ++n)
            if (auto* box = findChild<QComboBox*>(QStringLiteral("cb_AddFieldList%1").arg(n)))
                fillList(box, captions);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    ui->ScrollBox1->setFocus();
}

// ------------------------------------------------------------ the workbook

xlsx::CellRef Tfrm_DataPumpFromExcel::FindLastCell() const
{
    // With no workbook open this is a default CellRef; BitBtn1Click reads the row of the result to
    // size the progress bar.
    return m_book ? m_book->lastCell() : xlsx::CellRef();
}

QString Tfrm_DataPumpFromExcel::CellAddressFor(const QString& Caption, int Row) const
{
    // Joins the column letters of a caption to a row: a caption found in column C and row 5 give
    // "C5". An unknown caption gives an empty address, which ReadCellText answers with empty text,
    // so the calls can be chained without a check between them.
    const QString letters = ColumnByCaption.value(Caption);
    return letters.isEmpty() ? QString() : letters + QString::number(Row);
}

QString Tfrm_DataPumpFromExcel::ReadCellText(const QString& Address) const
{
    if (!m_book || Address.isEmpty())
        return QString();
    return m_book->cellText(Address);
}

bool Tfrm_DataPumpFromExcel::IsCellEmpty(const QString& Address) const
{
    return ReadCellText(Address).isEmpty();
}

void Tfrm_DataPumpFromExcel::Button_openClick()
{
    if (Running())
        return;
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = QStringLiteral("MS Office Excel 2010|*.xlsx|MS Office Excel|*.xls");
    if (dialog.Execute(this)) {
        try {
            OpenWorkbook(dialog.FileName);
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Файл MS Excel не открыт. ") + ExceptionText(e));
            return;
        }
    }
    ui->cxButton2->setEnabled(true);
}

void Tfrm_DataPumpFromExcel::OpenWorkbook(const QString& FileName)
{
    // Opened into a local first: if open throws, m_book and the mapping still belong to the
    // previous workbook.
    std::unique_ptr<xlsx::Workbook> book = xlsx::Workbook::open(FileName);
    m_book = std::move(book);
    ui->LabelFile->setText(FileName);
    ui->ButtonPreview->setEnabled(true);
    ColumnByCaption.clear();
    QStringList master;
    const auto fillMaster = [&] {
        // Keeps CommonComboBox_NAME from signalling while it is refilled. This box does not get
        // its earlier choice back, as the loop further down skips it.
        QSignalBlocker block(ui->CommonComboBox_NAME);
        fillList(ui->CommonComboBox_NAME, master);
    };
    // Columns past CZ are not read, because the address tables end there: a sheet 120 columns wide
    // offers its first 104. The limit also keeps the at(i) calls below in range.
    const int lastColumn = std::min(m_book->lastCell().column, int(MaxColumns));
    try {
        for (int i = 0; i < lastColumn; ++i) {
            const QString caption = ReadCellText(HeaderCells().at(i));
            if (caption.isEmpty())
                continue;
            // A repeated caption is listed each time it occurs but maps to the leftmost column, so
            // picking either entry reads the same column.
            master << caption;
            if (!ColumnByCaption.contains(caption))
                ColumnByCaption.insert(caption, ColumnLetters().at(i));
        }
    } catch (...) {
        // When a heading cannot be read, the captions collected so far still go into the name box
        // before the exception travels on to Button_openClick, which shows it.
        fillMaster();
        throw;
    }
    fillMaster();
    // a caption chosen before stays chosen where the new workbook has it
    for (QComboBox* box : MappingControls()) {
        if (box == ui->CommonComboBox_NAME)
            continue;
        // Has to be read before fillList clears the box.
        const QString chosen = box->currentText();
        fillList(box, master);
        // Index 0 is the empty item and findText returns -1 for no match, so only an index above 0
        // counts as the caption found again. Otherwise the box falls back to "nothing chosen".
        const int again = chosen.isEmpty() ? -1 : box->findText(chosen);
        box->setCurrentIndex(again > 0 ? again : 0);
    }
}

int Tfrm_DataPumpFromExcel::ColumnOf(QComboBox* Control) const
{
    // A disabled box counts as unmapped even if it still shows a caption. This is how the enabling
    // rules reach the import: a field switched off for the chosen kind of counterparty is left out
    // of the settings.
    if (!Control || !Control->isEnabled() || Control->currentText().isEmpty())
        return 0;
    return lettersToColumn(ColumnByCaption.value(Control->currentText()));
}

// --------------------------------------------------------- enabling rules

void Tfrm_DataPumpFromExcel::SetLegalEnabled(bool On)
{
    // Legal-entity fields are meant to be usable when the default kind is a legal entity or when
    // TextEditYUR holds text, since rows of the file may then turn out to be legal entities. The
    // handlers below keep this rule, and SetPrivateEnabled follows the mirrored one with
    // TextEditFIZ.
    ui->CommonComboBox_NAME->setEnabled(On);
    ui->CommonComboBox_FORM_SOBST_COMPANY->setEnabled(On);
}

void Tfrm_DataPumpFromExcel::SetPrivateEnabled(bool On)
{
    for (QComboBox* box : {ui->CommonComboBox_FAM_FIZ, ui->CommonComboBox_NAME_FIZ, ui->CommonComboBox_OTCH_FIZ,
                           ui->CommonComboBox_FAM_LAT_FIZ, ui->CommonComboBox_NAME_LAT_FIZ,
                           ui->CommonComboBox_MESTO_RABOT_FIZ, ui->CommonComboBox_DOLGNOST_RABOT_FIZ,
                           ui->CommonComboBox_ADDRESS_RABOT_FIZ})
        box->setEnabled(On);
}

void Tfrm_DataPumpFromExcel::ComboBox_YUR_FIZPropertiesEditValueChanged()
{
    if (ui->ComboBox_YUR_FIZ->currentIndex() == 1) {
        SetPrivateEnabled(true);
        // The fields of the other kind are switched off only if no marker text could still select
        // that kind. With private person as default and a text in TextEditYUR, both groups stay
        // enabled.
        if (ui->TextEditYUR->text().isEmpty())
            SetLegalEnabled(false);
    } else {
        if (ui->TextEditFIZ->text().isEmpty())
            SetPrivateEnabled(false);
        SetLegalEnabled(true);
    }
}

void Tfrm_DataPumpFromExcel::CommonComboBox_YUR_FIZ_PropertiesEditValueChanged()
{
    const bool chosen = !ui->CommonComboBox_YUR_FIZ->currentText().isEmpty();
    if (!chosen) {
        // Clearing a text that was not empty fires textChanged, so the two text handlers run and
        // bring the field groups back in line with the default kind. Without a kind column the
        // marker texts have nothing to be compared with.
        ui->TextEditYUR->clear();
        ui->TextEditFIZ->clear();
    }
    ui->YurFizGroupBox->setEnabled(chosen);
    ui->TextEditYUR->setEnabled(chosen);
    ui->TextEditFIZ->setEnabled(chosen);
}

void Tfrm_DataPumpFromExcel::TextEditYURPropertiesEditValueChanged()
{
    if (!ui->TextEditYUR->text().isEmpty())
        SetLegalEnabled(true);
    else if (ui->ComboBox_YUR_FIZ->currentIndex() != 0)
        SetLegalEnabled(false);
}

void Tfrm_DataPumpFromExcel::TextEditFIZPropertiesEditValueChanged()
{
    if (!ui->TextEditFIZ->text().isEmpty())
        SetPrivateEnabled(true);
    else if (ui->ComboBox_YUR_FIZ->currentIndex() != 1)
        SetPrivateEnabled(false);
}

void Tfrm_DataPumpFromExcel::cxLabel1Click()
{
    DataModule1->ShowPlainMessage(HelpText1);
}

void Tfrm_DataPumpFromExcel::cxLabel2Click()
{
    DataModule1->ShowPlainMessage(HelpText2);
}

bool Tfrm_DataPumpFromExcel::eventFilter(QObject* Watched, QEvent* Event)
{
    // Replaces the scroll area's own wheel handling with a fixed step of 5 for an event, however
    // large its delta. A negative delta raises the bar's value and so moves down; setValue keeps
    // the result inside the bar's range.
    if (Watched == ui->ScrollBox1->viewport() && Event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(Event);
        QScrollBar* bar = ui->ScrollBox1->verticalScrollBar();
        if (wheel->angleDelta().y() < 0)
            bar->setValue(bar->value() + WheelStep);
        else if (wheel->angleDelta().y() > 0)
            bar->setValue(bar->value() - WheelStep);
        // Consumes the event, including one with no vertical movement; otherwise the scroll area
        // would add its own scrolling on top.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// ------------------------------------------------------------------- the run

int Tfrm_DataPumpFromExcel::LookupId(const QString& Sql, const QString& Param, const QString& Value)
{
    // Returns the first field of the first row, or 0 when nothing matches. The statements passed
    // in sort by id, so the lowest id is taken when a name occurs more than once. PrepareRun
    // treats 0 as "not determined", which assumes that no real record has id 0.
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(Sql);
    q.paramByName(Param).setValue(Value);
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

// Collects the settings in two stages: ids and the default kind first, then, once the checks pass,
// the duplicate mode and the column mapping. On false the settings are only partly filled and must
// not be used. Failure has to be empty on entry, because its being empty is what signals success.
// Database errors leave as exceptions, so callers need a try block.
bool Tfrm_DataPumpFromExcel::PrepareRun(imports::TCounterpartyImportSettings* s, QString* Failure)
{
    *s = imports::TCounterpartyImportSettings();
    s->FileName = m_book ? m_book->fileName() : QString();
    s->ManagerId = LookupId(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME = :MANAGER_NAME "
                                           "ORDER BY ID_MANAGER"),
                            QStringLiteral("MANAGER_NAME"), ui->ComboBox_ID_MANAGER->currentText());
    s->TypeId = LookupId(QStringLiteral("SELECT ID_VID_COMPANY FROM VID_COMPANY WHERE DISCRIPTION = :DISCRIPTION "
                                        "ORDER BY ID_VID_COMPANY"),
                         QStringLiteral("DISCRIPTION"), ui->ComboBox_ID_VID_COMPANY->currentText());
    s->StatusId = LookupId(QStringLiteral("SELECT ID_LIST_STATUS_COMPANY FROM LIST_STATUS_COMPANY "
                                          "WHERE STATUS_COMPANY = :STATUS_COMPANY ORDER BY ID_LIST_STATUS_COMPANY"),
                           QStringLiteral("STATUS_COMPANY"), ui->ComboBox_ID_LIST_STATUS_COMPANY->currentText());
    if (!ui->ComboBox_ID_CATEGORY->currentText().isEmpty())
        s->CategoryId = LookupId(QStringLiteral("SELECT ID FROM LIST_SPR_CATEGORY WHERE NAME = :CATEGORY_COMPANY ORDER BY ID"),
                                 QStringLiteral("CATEGORY_COMPANY"), ui->ComboBox_ID_CATEGORY->currentText());
    for (int n = 1; n <= 5; ++n) {
        const auto* box = findChild<QComboBox*>(QStringLiteral("cb_AddressType%1").arg(n));
        if (box && !box->currentText().isEmpty())
            s->AddressTypeIds[size_t(n - 1)] = AddressTypeIdByName.value(box->currentText()).toInt();
    }
    const int kindIndex = ui->ComboBox_YUR_FIZ->currentIndex();
    // Index 0 becomes kind 1, index 1 becomes kind 2, and no selection (-1) becomes 0, which is
    // refused below.
    s->DefaultKind = kindIndex == 0 ? 1 : kindIndex == 1 ? 2 : 0;

    const QString yur = ui->TextEditYUR->text();
    const QString fiz = ui->TextEditFIZ->text();
    // The order of the checks decides which message is shown, as only the first failure is
    // reported. The name is required under the same condition that enables its box: legal entity
    // as default, or a marker text that can turn a row into one. The next check does the same for
    // private persons.
    if ((s->DefaultKind == 1 || !yur.isEmpty()) && ui->CommonComboBox_NAME->currentText().isEmpty())
        *Failure = QStringLiteral("Не указано поле *НАИМЕНОВАНИЕ* ");
    else if ((s->DefaultKind == 2 || !fiz.isEmpty())
             && (ui->CommonComboBox_NAME_FIZ->currentText().isEmpty() || ui->CommonComboBox_FAM_FIZ->currentText().isEmpty()))
        *Failure = QStringLiteral("Не указаны поля *ФАМИЛИЯ* и/или *ИМЯ*");
    else if (s->ManagerId == 0)
        *Failure = QStringLiteral("Не определен *ОТВЕТСТВЕННЫЙ*");
    else if (s->TypeId == 0)
        *Failure = QStringLiteral("Не определен *ТИП КОМПАНИИ*");
    else if (s->DefaultKind == 0)
        *Failure = QStringLiteral("Не определен *ПРИЗНАК ЮР./ФИЗ. ЛИЦА*");
    else if (s->CategoryId == 0)
        *Failure = QStringLiteral("Не определена *КАТЕГОРИЯ* контрагента*");
    else if (s->StatusId == 0)
        *Failure = QStringLiteral("Не определен *СТАТУС* контрагента*");
    if (!Failure->isEmpty())
        return false;

    s->ByPhone = ui->RadioDuplicateByPhone->isChecked();
    // 1 skips duplicates, 2 updates them, and 0 stands for neither button being checked.
    s->Dup = ui->rgCheckDupSkip->isChecked() ? 1 : ui->rgCheckDupUpdate->isChecked() ? 2 : 0;
    s->KindColumn = ui->CommonComboBox_YUR_FIZ->currentText().isEmpty()
        ? 0 : lettersToColumn(ColumnByCaption.value(ui->CommonComboBox_YUR_FIZ->currentText()));
    s->YurText = yur;
    s->FizText = fiz;
    for (QComboBox* box : MappingControls()) {
        // The kind column has its own setting, KindColumn, and the custom-field boxes are handled
        // by number in the loop below. Both carry the common prefix, so without this test they
        // would also land in Columns. The second test looks at the direct parent, so those boxes
        // must sit immediately inside GroupAddFields.
        if (box == ui->CommonComboBox_YUR_FIZ || box->parentWidget() == ui->GroupAddFields)
            continue;
        if (const int column = ColumnOf(box))
            s->Columns.insert(box->objectName().mid(MappingPrefix.size()), column);
    }
    // A custom field needs a pair of boxes with the same number: cb_AddFieldListN names the field
    // and CommonComboBox_ADD_FIELDN_VALUE names the column. Half a pair is ignored without a
    // message, and its slot is left as it was.
    for (int n = 1; n <= 10; ++n) {
        auto* value = findChild<QComboBox*>(QStringLiteral("CommonComboBox_ADD_FIELD%1_VALUE").arg(n));
        auto* field = findChild<QComboBox*>(QStringLiteral("cb_AddFieldList%1").arg(n));
        const int column = ColumnOf(value);
        if (!field || field->currentText().isEmpty() || column == 0)
            continue;
        s->FieldNames[size_t(n - 1)] = AddFieldNameByCaption.value(field->currentText());
        s->FieldColumns[size_t(n - 1)] = column;
    }
    return true;
}

void Tfrm_DataPumpFromExcel::BitBtn1Click()
{
    if (Running())
        return;
    // FormClose drops the workbook but leaves the buttons as they are, so a window shown again can
    // get here without one.
    if (!m_book) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указан файл MS Excel источник данных."));
        return;
    }
    imports::TCounterpartyImportSettings settings;
    QString failure;
    QString key;
    try {
        if (!PrepareRun(&settings, &failure)) {
            DataModule1->ShowPlainMessage(failure);
            return;
        }
        // Requested only after PrepareRun has succeeded, so a refused run issues no key. It is
        // fetched here on the window's connection and then handed to the worker together with the
        // connection settings.
        ado::Query issue(DataModule1->ADOConnection1);
        issue.setSql(QStringLiteral("SELECT dbo.ISSUE_SESSION_HANDOVER() AS HANDOVER_KEY"));
        issue.open();
        key = issue.fieldByName(QStringLiteral("HANDOVER_KEY")).asString();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Импорт не запущен. ") + ExceptionText(e));
        return;
    }
    // Row 1 holds the headings: a last cell in row 101 means 100 data rows. The result is held at
    // 0 for an empty sheet, and the bar's maximum at 1, because a QProgressBar with the range 0 to
    // 0 shows an endless busy indicator.
    const int dataRows = std::max(FindLastCell().row - 1, 0);
    ui->suiProgressBar1->setRange(0, std::max(dataRows, 1));

    // A new flag for each run, since one that was cancelled stays true.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    auto outcome = std::make_shared<imports::TImportOutcome>();
    // Only the settings are copied; the connection object itself stays with the window's thread.
    const ado::ConnectionSettings connection = DataModule1->ADOConnection1->settings();
    QPointer<Tfrm_DataPumpFromExcel> self(this);
    auto cancel = m_cancel;
    // Captures by value, so the worker has its own copies of settings, key and connection data and
    // its own share of the flag and outcome. It must not touch widgets directly or use `this`,
    // since the window may be destroyed while it runs.
    m_worker = new TProcess(nullptr, [=](int*) {
        *outcome = imports::RunCounterpartyImport(connection, key, settings, *cancel, [self](int done) {
            // Queued to the application object, so the update runs on the main thread. The window
            // pointer is tested there, at the moment of use, as the window can vanish between
            // posting and running.
            QMetaObject::invokeMethod(qApp, [self, done] {
                if (!self)
                    return;
                self->ui->suiProgressBar1->setValue(std::min(done, self->ui->suiProgressBar1->maximum()));
                self->ui->LabelProcessed->setText(QString::number(done));
            }, Qt::QueuedConnection);
        });
    });
    // The process frees itself, so the window only forgets the pointer in RunEnded and must not
    // delete it. This and OnTerminate have to be set before Resume, as a short run could end at
    // once.
    m_worker->FreeOnTerminate = true;
    m_worker->OnTerminate = [self, outcome, dataRows](TProcess*) {
        if (!self)
            return;
        // Brings bar and counter to the full count after a completed run. After a failure or a
        // cancel they keep the last progress reported.
        if (outcome->Failure.isEmpty() && !outcome->Cancelled) {
            self->ui->suiProgressBar1->setValue(dataRows);
            self->ui->LabelProcessed->setText(QString::number(dataRows));
        }
        self->RunEnded(*outcome);
    };
    SetRunning(true);
    m_worker->Resume();
}

void Tfrm_DataPumpFromExcel::SetRunning(bool On)
{
    ui->cxButton2->setEnabled(!On);
    ui->Button_open->setEnabled(!On);
    // Preview needs an open workbook as well as an idle window; the other buttons depend on the
    // run alone.
    ui->ButtonPreview->setEnabled(!On && m_book);
    ui->ButtonCancel->setEnabled(On);
    ui->ScrollBox1->setEnabled(!On);
}

void Tfrm_DataPumpFromExcel::ButtonCancelClick()
{
    if (m_cancel)
        m_cancel->store(true);
    // Shows that the request was taken. The run goes on until the worker sees the flag, and
    // SetRunning enables the button again for the next run.
    ui->ButtonCancel->setEnabled(false);
}

void Tfrm_DataPumpFromExcel::RunEnded(const imports::TImportOutcome& Outcome)
{
    // Has to come first: Running() must be false before close() below, or closeEvent would refuse
    // again and merely repeat the cancel.
    m_worker = nullptr;
    SetRunning(false);
    if (!Outcome.Failure.isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Импорт не выполнен, ни одна запись не сохранена. ")
                                      + Outcome.Failure);
    } else if (Outcome.Cancelled) {
        DataModule1->ShowPlainMessage(QStringLiteral("Импорт отменен, ни одна запись не сохранена."));
    } else {
        ShowErrors(Outcome.Messages);
        DataModule1->ShowPlainMessage(QStringLiteral("Импорт данных завершен"));
    }
    // Emitted after the message and before a postponed close, so listeners still find the window
    // open.
    Q_EMIT RunFinished();
    if (m_closeAfterRun)
        close();
}

void Tfrm_DataPumpFromExcel::ShowErrors(const QStringList& Lines)
{
    imports::ShowImportErrors(ui->ErrorList, ui->ResultTabs, ui->TabErrors, Lines);
}

QStringList Tfrm_DataPumpFromExcel::ErrorLines() const { return imports::ImportErrorLines(ui->ErrorList); }

void Tfrm_DataPumpFromExcel::ButtonSaveErrorsClick()
{
    imports::SaveImportErrors(this, ui->ErrorList, QStringLiteral("Ошибки импорта.txt"));
}

void Tfrm_DataPumpFromExcel::ButtonPreviewClick()
{
    if (!m_book) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указан файл MS Excel источник данных."));
        return;
    }
    imports::TCounterpartyImportSettings settings;
    QString failure;
    QList<imports::TPreparedRow> rows;
    try {
        // Uses the same checks as the real run, so a mapping that the preview refuses would also
        // be refused there.
        if (!PrepareRun(&settings, &failure)) {
            DataModule1->ShowPlainMessage(failure);
            return;
        }
        // Starts below the heading row. The returned value turns false once the twentieth row has
        // been added, which ends the reading early on large files.
        m_book->readRows(2, [&](int row, const QList<xlsx::Cell>& cells) {
            rows << imports::PrepareRow(settings, row, cells);
            return rows.size() < PreviewRows;
        });
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    // the columns: the row, its state, then every parameter that some row fills
    const auto& params = imports::ImportParameters();
    QList<int> shown;
    for (int i = 0; i < int(params.size()); ++i) {
        const QString name = QString::fromLatin1(params[size_t(i)].Name);
        // Ids and the duplicate mode come from the window's settings, so they are kept out of the
        // table.
        if (name.startsWith(QLatin1StringView("ID_")) || name == QLatin1StringView("DUP"))
            continue;
        // One row with a value is enough to show the column. The size test allows for rows whose
        // Values list is shorter than the parameter list.
        for (const auto& r : rows)
            if (i < r.Values.size() && r.Values.at(i)) {
                shown << i;
                break;
            }
    }
    QTableWidget* table = ui->PreviewTable;
    // Removes items and headings but keeps the dimensions, which are therefore set anew. With 5
    // parameters shown the table gets 2 + 5 = 7 columns.
    table->clear();
    table->setRowCount(int(rows.size()));
    table->setColumnCount(2 + int(shown.size()));
    QStringList headers{QStringLiteral("Строка"), QStringLiteral("Состояние")};
    for (int i : shown)
        headers << QString::fromLatin1(params[size_t(i)].Name);
    table->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r) {
        const auto& row = rows.at(r);
        // Skipped takes precedence over an error, and warnings are appended to whichever state
        // applies. The shading below follows the same precedence.
        QString state = row.Skipped ? QStringLiteral("пропускается")
            : !row.Error.isEmpty()  ? QStringLiteral("ошибка: ") + row.Error
                                    : QStringLiteral("отправляется");
        if (!row.Warnings.isEmpty())
            state += QStringLiteral("; ") + row.Warnings.join(QStringLiteral("; "));
        table->setItem(r, 0, new QTableWidgetItem(QString::number(row.Row)));
        table->setItem(r, 1, new QTableWidgetItem(state));
        for (int c = 0; c < shown.size(); ++c) {
            // The conditional yields a temporary optional, which the const reference keeps alive
            // to the end of the loop body. A missing value appears as an empty cell.
            const auto& v = shown.at(c) < row.Values.size() ? row.Values.at(shown.at(c)) : std::nullopt;
            table->setItem(r, 2 + c, new QTableWidgetItem(v ? *v : QString()));
        }
        const QColor shade = row.Skipped ? QColor(230, 230, 230) : !row.Error.isEmpty() ? QColor(255, 205, 205)
                                         : !row.Warnings.isEmpty() ? QColor(255, 240, 190) : QColor();
        // A row with nothing to report has an invalid colour and keeps the default background. The
        // item(r, c) calls cannot return null here, since the loops above filled every column of
        // the row.
        if (shade.isValid())
            for (int c = 0; c < table->columnCount(); ++c)
                table->item(r, c)->setBackground(shade);
    }
    table->resizeColumnsToContents();
    ui->ResultTabs->setVisible(true);
    ui->ResultTabs->setCurrentWidget(ui->TabPreview);
}

// --------------------------------------------------------------- closing

void Tfrm_DataPumpFromExcel::FormClose()
{
    // Releases the workbook when the window closes, while the dialog object may live on. Calling
    // it again does no harm, which matters because QDialog::closeEvent itself calls reject() on a
    // visible dialog.
    m_book.reset();
}

void Tfrm_DataPumpFromExcel::closeEvent(QCloseEvent* Event)
{
    if (Running()) {
        // the run stops and rolls back; the window closes when it has ended
        m_closeAfterRun = true;
        ButtonCancelClick();
        // Keeps the window open for now; RunEnded calls close() again once the worker has
        // finished.
        Event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(Event);
}

void Tfrm_DataPumpFromExcel::reject()
{
    // Escape reaches a dialog through reject() and not through closeEvent, so the wait for a
    // running import is needed here too.
    if (Running()) {
        m_closeAfterRun = true;
        ButtonCancelClick();
        return;
    }
    FormClose();
    QDialog::reject();
}
