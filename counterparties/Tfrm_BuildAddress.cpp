/*
 * Composes an address line from classifier drop-downs and the house details, and passes it to the
 * caller's controls. Enum value, Info row, query and combo box name share one index, so a new
 * classifier has to take the same position in each. FormShow opens the queries on the first show
 * and binds them to the boxes; after that a change of choice or of a house detail rebuilds the
 * memo through Recompose, and BuildClick hands over the memo as it stands. New classifier values
 * are posted through the same queries.
 */
#include "Tfrm_BuildAddress.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_BuildAddress.h"
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

Tfrm_BuildAddress* frm_BuildAddress = nullptr;

namespace {

// Table and field names are used as they stand, so they have to match the database.
struct ClassifierInfo {
    const char* table;
    const char* key;
    const char* name;
    int width;               // characters a new value may hold (0: a whole number)
    const char* emptyText;   // said when the add box is empty
};
// in the order of Tfrm_BuildAddress::Classifier
const ClassifierInfo Info[] = {
    {"S_COUNTRY", "ID", "NAME", 100, "Укажите наименование страны .."},
    {"s_index_rus", "id", "ind", 0, "Укажите новый индекс."},
    {"S_CITY", "ID", "NAME", 30, "Укажите наименование города .."},
    {"S_REGION", "ID", "NAME", 50, "Укажите наименование области .."},
    {"s_area", "id", "name", 50, "Укажите наименование района .."},
    {"s_ulic", "id", "name", 60, "Укажите наименование улицы .."},
    {"s_type_adress", "id", "name", 10, "Укажите наименование типа .."},
};

} // namespace

Tfrm_BuildAddress::Tfrm_BuildAddress(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_BuildAddress>())
{
    ui->setupUi(this);
    for (int c = 0; c < ClassifierCount; ++c) {
        const ClassifierInfo& info = Info[c];
        auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
        q->setObjectName(QStringLiteral("ADOQuery_") + QLatin1String(info.table));
        q->setSql(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(info.table)));
        // Update table and key field are set because AddClassifierValue inserts and posts through
        // this query.
        q->setUpdateTable(QLatin1String(info.table));
        q->setKeyFields({QLatin1String(info.key)});
        m_lists[c] = q;
        QComboBox* box = Box(Classifier(c));
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Recompose(); });
        // mid(9) cuts off "ComboBox_", so ComboBox_city leads to Button_add_city; renaming one
        // widget in the form breaks the pair.
        auto* add = findChild<QToolButton*>(QStringLiteral("Button_add_") + box->objectName().mid(9));
        connect(add, &QToolButton::clicked, this, [this, c] { AddClassifierValue(Classifier(c)); });
    }
    for (QLineEdit* e : {ui->Edit_dom, ui->Edit_korp, ui->Edit_drob, ui->Edit_litera, ui->Edit_kv})
        connect(e, &QLineEdit::textChanged, this, [this] { Recompose(); });
    connect(ui->Button_build, &QPushButton::clicked, this, [this] { BuildClick(); });
}

Tfrm_BuildAddress::~Tfrm_BuildAddress()
{
    if (frm_BuildAddress == this)
        frm_BuildAddress = nullptr;
}

QComboBox* Tfrm_BuildAddress::Box(Classifier c) const
{
    static const char* names[] = {"country", "index", "city", "region", "area", "ulic", "type"};
    return findChild<QComboBox*>(QStringLiteral("ComboBox_") + QLatin1String(names[c]));
}

QLineEdit* Tfrm_BuildAddress::NewValueBox(Classifier c) const
{
    return findChild<QLineEdit*>(QStringLiteral("Edit_new_") + Box(c)->objectName().mid(9));
}

// The combo box shows the query's rows in place, so its current index is also the row number in
// the query. 0 stands for nothing chosen or a list that is not open.
int Tfrm_BuildAddress::ChosenKey(Classifier c) const
{
    QComboBox* box = Box(c);
    if (box->currentIndex() < 0 || !m_lists[c]->active())
        return 0;
    return m_lists[c]->value(box->currentIndex(), m_lists[c]->fieldIndex(QLatin1String(Info[c].key))).toInt();
}

void Tfrm_BuildAddress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(size().boundedTo(area.size()));
        move(area.center() - rect().center());
    }
    if (!m_opened)
        FormShow();
}

void Tfrm_BuildAddress::FormShow()
{
    m_opened = true;
    try {
        for (int c = 0; c < ClassifierCount; ++c) {
            ado::Query* q = m_lists[c];
            q->open();
            QComboBox* box = Box(Classifier(c));
            // setModel can select a row by itself; blocking signals keeps that from running
            // Recompose while other lists are still unopened.
            const QSignalBlocker block(box);
            // the drop-down lists the classifier's rows in place (no copy): its name column
            auto* model = new ado::DataSetModel(q, box);
            box->setModel(model);
            box->setModelColumn(q->fieldIndex(QLatin1String(Info[c].name)));
            box->setCurrentIndex(-1);   // nothing chosen
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// Empty parts vanish with their prefix, and each kept part adds a trailing space: "Москва" at
// position 2, "5" at 7 and "12" at 11 give "Москва дом 5 кв./оф. 12 ".
QString Tfrm_BuildAddress::Compose(const QStringList& Parts)
{
    // country, code, city, region, district, street type, street, then the house details
    static const char* prefixes[] = {"", "", "", "", "", "", "", "дом ", "литера ", "корп. ", "дробь ", "кв./оф. "};
    QString text;
    for (int i = 0; i < Parts.size() && i < 12; ++i)
        if (!Parts[i].isEmpty())
            text += QString::fromUtf8(prefixes[i]) + Parts[i] + QLatin1Char(' ');
    return text;
}

void Tfrm_BuildAddress::Recompose()
{
    // The street type goes before the street here, the reverse of the enum; the order has to match
    // the prefixes in Compose. The memo's whole text is replaced.
    ui->Memo_address->setPlainText(Compose({
        Box(Country)->currentText(), Box(Index)->currentText(), Box(City)->currentText(), Box(Region)->currentText(),
        Box(Area)->currentText(), Box(StreetType)->currentText(), Box(Street)->currentText(), ui->Edit_dom->text(),
        ui->Edit_litera->text(), ui->Edit_korp->text(), ui->Edit_drob->text(), ui->Edit_kv->text()}));
}

void Tfrm_BuildAddress::BuildClick()
{
    SetControlText(AddressEdit, ui->Memo_address->toPlainText());
    // An unset target or an empty choice is skipped, so the caller's control keeps its earlier
    // text.
    const std::pair<Classifier, QWidget*> targets[] = {{City, CityEdit}, {Country, CountryEdit}, {Region, RegionEdit}};
    for (const auto& [c, target] : targets)
        if (target && !Box(c)->currentText().isEmpty())
            SetControlText(target, Box(c)->currentText());
    accept();
}

void Tfrm_BuildAddress::AddClassifierValue(Classifier c)
{
    const ClassifierInfo& info = Info[c];
    QLineEdit* box = NewValueBox(c);
    const QString text = box->text();
    if (text.isEmpty()) {
        DataModule1->ShowPlainMessage(QString::fromUtf8(info.emptyText));
        return;
    }
    QVariant value = text;
    // Width 0 marks the postal code, stored as a number: " 101000 " becomes 101000, while "10a" is
    // refused. A city may hold 30 characters, so 31 are refused.
    if (info.width == 0) {
        bool ok = false;
        const int code = text.trimmed().toInt(&ok);
        if (!ok) {
            DataModule1->ShowPlainMessage(QStringLiteral("Индекс должен быть целым числом: \"%1\".").arg(text));
            return;
        }
        value = code;
    } else if (text.size() > info.width) {
        DataModule1->ShowPlainMessage(
            QStringLiteral("Наименование длиннее %1 знаков: \"%2\".").arg(info.width).arg(text));
        return;
    }
    ado::Query* q = m_lists[c];
    QComboBox* drop = Box(c);
    // The key is remembered instead of the row number, since re-reading can shift rows: key 7 at
    // row 3 may come back at row 4.
    const int chosen = ChosenKey(c);
    try {
        q->insert();
        q->fieldByName(QLatin1String(info.name)).setValue(value);
        q->post();
    } catch (const std::exception& e) {
        // Drops the unposted row so the shared list does not stay in insert state; the typed text
        // remains for another try.
        q->cancel();
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    box->clear();
    // the list read again, standing on the new row; the drop-down keeps its choice
    const QSignalBlocker block(drop);
    try {
        q->requery();
        q->last();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // Stays -1 when nothing was chosen or the key is no longer in the list.
    int index = -1;
    if (chosen != 0) {
        const int keyField = q->fieldIndex(QLatin1String(info.key));
        for (int r = 0; r < q->recordCount(); ++r)
            if (q->value(r, keyField).toInt() == chosen)
                index = r;
    }
    drop->setCurrentIndex(index);
}
