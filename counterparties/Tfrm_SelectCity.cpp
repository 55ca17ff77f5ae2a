/*
 * Lists the cities for editing and, in PickMode 1, hands the current one to the caller. ListShape
 * describes the list to the base window, which calls back into AfterOpen, CheckRow, ApplyKeyword
 * and the row gestures. The name filter and the country filter share m_filter, so one replaces the
 * other, and CheckRow reads it to decide whether a row gets the country box's text. Caller
 * properties such as PickMode and Country are to be set before the show, because the button
 * caption and the first filtering are worked out then.
 */
#include "Tfrm_SelectCity.h"
#include "ErrorText.h"
#include "Geography.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectCity.h"
#include <QAbstractButton>
#include <QLineEdit>

Tfrm_SelectCity* frm_SelectCity = nullptr;

// Static because the constructor passes its result to the base class, before any member of this
// class exists.
TReferenceListShape Tfrm_SelectCity::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Города");
    s.SelectSql = QStringLiteral("SELECT * FROM S_CITY");
    s.UpdateTable = QStringLiteral("S_CITY");
    s.KeyField = QStringLiteral("ID");
    s.NameField = QStringLiteral("NAME");
    s.Columns = {{s.NameField, QStringLiteral("ГОРОД"), 220, 30},
                 {QStringLiteral("COUNTRY"), QStringLiteral("СТРАНА"), 180, 100, true, false,
                  int(grid::EditorKind::ButtonEdit)},
                 {QStringLiteral("TIMEZONE_OFFSET"), QStringLiteral("Часовой пояс"), 220}};
    s.ContextMenu = false;
    s.FooterCount = false;
    s.DoubleClick = TReferenceListShape::Gesture::Always;   // the mode decides (OnDoubleClick)
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    return s;
}

Tfrm_SelectCity::Tfrm_SelectCity(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectCity>())
{
    ui->setupUi(this);
    BindControls();
    ButtonEdit_find->setClearButtonEnabled(false);
    connect(ui->ButtonCountryApply, &QAbstractButton::clicked, this, [this] { ApplyCountryFilter(); });
    connect(ui->ButtonCountryClear, &QAbstractButton::clicked, this, [this] { ClearCountryFilter(); });
    connect(ui->ButtonEdit_COUNTRY, &QLineEdit::returnPressed, this, [this] { ApplyCountryFilter(); });
    if (grid::Column* c = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("COUNTRY"))) {
        grid::EditorProperties e = c->editor();
        // The properties are changed in a local copy, so the handler reaches the column only
        // through setEditor. Both arguments of the click are ignored, since CountryButtonClick
        // works on the query's current row.
        e.onButtonClick = [this](QObject*, int) { CountryButtonClick(); };
        c->setEditor(e);
    }
}

Tfrm_SelectCity::~Tfrm_SelectCity()
{
    // The global is cleared only if it names this window, so destroying a second instance leaves
    // the first one reachable.
    if (frm_SelectCity == this)
        frm_SelectCity = nullptr;
}

QObject* Tfrm_SelectCity::cityFieldDataSet() const { return CityFieldDataSet.data(); }
void Tfrm_SelectCity::setCityFieldDataSet(QObject* o) { CityFieldDataSet = qobject_cast<ado::DataSet*>(o); }
QObject* Tfrm_SelectCity::countryFieldDataSet() const { return CountryFieldDataSet.data(); }
void Tfrm_SelectCity::setCountryFieldDataSet(QObject* o) { CountryFieldDataSet = qobject_cast<ado::DataSet*>(o); }
QString Tfrm_SelectCity::country() const { return ui->ButtonEdit_COUNTRY->text(); }
void Tfrm_SelectCity::setCountry(const QString& Text) { ui->ButtonEdit_COUNTRY->setText(Text); }

void Tfrm_SelectCity::showEvent(QShowEvent* event)
{
    // The caption is chosen here and not in the constructor because PickMode is a property that
    // gets its value after construction.
    ChoiceButton->setText(PickMode == 1 ? QStringLiteral("Выбрать") : QStringLiteral("Закрыть"));
    TReferenceListWindow::showEvent(event);
}

void Tfrm_SelectCity::LoadTimeZones()
{
    // the zone drop-down shows the label and stores the offset
    QList<views::LookupItem> items;
    ado::Query zones(DataModule1->ADOConnection1);
    // OFFSET is quoted because it is also an SQL keyword.
    zones.setSql(QStringLiteral("SELECT NAME, \"OFFSET\" FROM LIST_TIMEZONE"));
    zones.open();
    for (zones.first(); !zones.eof(); zones.next()) {
        // A zone without an offset has no value to store in TIMEZONE_OFFSET, and reading it as an
        // integer could pass it off as a real offset, so it gets no entry.
        if (zones.fieldByName(QStringLiteral("OFFSET")).isNull())
            continue;
        const int offset = zones.fieldByName(QStringLiteral("OFFSET")).asInteger();
        items.append({offset, TimeZoneLabel(offset, zones.fieldByName(QStringLiteral("NAME")).asString())});
    }
    if (grid::Column* c = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("TIMEZONE_OFFSET"))) {
        grid::EditorProperties e = c->editor();
        e.lookupItems = items;
        c->setEditor(e);
    }
}

void Tfrm_SelectCity::AfterOpen()
{
    // A failure to read the zones is reported and goes no further, so the country filter below is
    // still applied and the list remains usable without the zone names.
    try {
        LoadTimeZones();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // a country filter given before the show stays in force
    if (m_filter == 2)
        SetFieldFilter(QStringLiteral("COUNTRY"), ui->ButtonEdit_COUNTRY->text());
}

void Tfrm_SelectCity::ApplyCountryFilter()
{
    const QString text = ui->ButtonEdit_COUNTRY->text();
    if (text.isEmpty())
        return;
    {
        // The keyword box is emptied silently: its change signal must not start a keyword search
        // that would compete with the country filter being set.
        const QSignalBlocker block(ButtonEdit_find);
        ButtonEdit_find->clear();
    }
    // The state is recorded even while the query is closed. AfterOpen finds the 2 and applies the
    // filter then, which is how a country set before the show takes effect.
    m_filter = 2;
    if (ADOQuery_SELECT->active())
        SetFieldFilter(QStringLiteral("COUNTRY"), text);
}

void Tfrm_SelectCity::ClearCountryFilter()
{
    ui->ButtonEdit_COUNTRY->clear();
    m_filter = 0;
    SetFieldFilter(QString(), QString());
}

void Tfrm_SelectCity::ApplyKeyword(const QString& Text)
{
    // A keyword takes over from a country filter but leaves the country box's text alone. With a
    // country in the box and a keyword typed, m_filter is 1 and CheckRow still fills in that
    // country; once the keyword is emptied, m_filter is 0 and it no longer does.
    m_filter = Text.isEmpty() ? 0 : 1;
    SetFieldFilter(QStringLiteral("NAME"), Text);
}

void Tfrm_SelectCity::CheckRow(ado::DataSet& Data)
{
    TReferenceListWindow::CheckRow(Data);
    // a city written under a filter gets the country box's country, unless it has one
    const QString countryText = ui->ButtonEdit_COUNTRY->text();
    if (m_filter != 0 && !countryText.isEmpty()) {
        try {
            ado::Field f = Data.fieldByName(QStringLiteral("COUNTRY"));
            // A country made only of spaces counts as empty and is replaced. An exception from
            // reading or writing the field stays inside this block, so a failed fill does not by
            // itself reject the row.
            if (f.asString().trimmed().isEmpty())
                f.setValue(countryText);
        } catch (const std::exception&) {
        }
    }
}

void Tfrm_SelectCity::CountryButtonClick()
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    try {
        // Text still open in a cell editor is posted first, so that it is in the dataset before
        // the countries window writes to the same row.
        if (cxGrid1DBTableView1->editorRecord() >= 0)
            cxGrid1DBTableView1->postEditor();
        // The row must be in an editing state to take the country. A row already being inserted or
        // edited is left as it is, so its other changes stay pending.
        if (ADOQuery_SELECT->state() == ado::DataSetState::Browse)
            ADOQuery_SELECT->edit();
        TModalWindow w(QStringLiteral("Tfrm_SelectCountry"), true);
        w.Set("TargetField", QStringLiteral("COUNTRY")).SetObject("TargetFieldDataSet", ADOQuery_SELECT);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// Writes the current city to the caller and closes. Outside PickMode 1, or with no row to choose,
// it only closes. The caller's datasets are put into edit state but not posted here, so saving or
// cancelling stays with the caller.
void Tfrm_SelectCity::ChooseClick()
{
    if (PickMode == 1 && ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()) {
        try {
            const QString name = ADOQuery_SELECT->fieldByName(QStringLiteral("NAME")).asString();
            const QString countryName = ADOQuery_SELECT->fieldByName(QStringLiteral("COUNTRY")).asString();
            SetControlText(CityEdit, name);
            if (CityFieldDataSet && !CityField.isEmpty()) {
                if (CityFieldDataSet->state() == ado::DataSetState::Browse)
                    CityFieldDataSet->edit();
                CityFieldDataSet->fieldByName(CityField).setValue(name);
            }
            // a country the caller already has is never overwritten
            if (CountryEdit && ControlText(CountryEdit).isEmpty())
                SetControlText(CountryEdit, countryName);
            if (CountryFieldDataSet && !CountryField.isEmpty()) {
                if (CountryFieldDataSet->state() == ado::DataSetState::Browse)
                    CountryFieldDataSet->edit();
                ado::Field f = CountryFieldDataSet->fieldByName(CountryField);
                if (f.asString().isEmpty())
                    f.setValue(countryName);
            }
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
            // On an error the window stays open for another try. Nothing is rolled back: if the
            // country field fails, the city already written to the edit and field remains.
            return;
        }
    }
    close();
}

void Tfrm_SelectCity::OnDoubleClick()
{
    // ListShape asks for this gesture in every mode, so the mode is tested here; outside PickMode
    // 1 a double click does nothing and must not fall through to the close in ChooseClick.
    if (PickMode == 1)
        ChooseClick();
}

void Tfrm_SelectCity::OnEnterOnRow()
{
    if (PickMode == 1)
        ChooseClick();
}
