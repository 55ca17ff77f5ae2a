/*
 * Produces one text value for a parameter from whichever page is current: the stored values, a
 * date, free text or a number. The caller sets ParameterId, CallerKind and CallerDataSet before
 * showing, because the first show runs FormShow, which loads the values for that parameter. The
 * buttons, a double click and Enter all lead to SelectClick, which checks where the value goes,
 * asks PageValue for the text, and then either writes it into the project card's row or leaves it
 * in SelectedValue and ends as accepted. Every way out passes through done, which drops an
 * unposted row and closes the query.
 */
#include "Tfrm_SelectValuePrametrs.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_Project.h"
#include "ado/AdoError.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectValuePrametrs.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>

Tfrm_SelectValuePrametrs* frm_SelectValuePrametrs = nullptr;

const QString Tfrm_SelectValuePrametrs::TooLongText = QStringLiteral(" STOP ! больше чем 255 знаков .. ");

namespace {

const QString ValueField = QStringLiteral("VALUES_PROPERTIES_PROGECT");
const QString ParameterField = QStringLiteral("ID_LIST_PROPERTIES_PROGECT");
// Counted in QString units; it serves both the refusal in BeforePost and the warning in
// TextChanged.
constexpr int ValueLimit = 255;

// "0.00": the typed number with two places, written as its digits (nothing rounded
// through a floating type)
QString TwoPlaces(QString Text)
{
    // The validator lets a comma or a point be typed, so both are brought to a point before the
    // text is split.
    Text = Text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (Text.isEmpty() || Text == QLatin1String("-"))
        return QStringLiteral("0.00");
    // Without a point the second section is empty, so "12" gives whole "12" and part "".
    QString whole = Text.section(QLatin1Char('.'), 0, 0);
    QString part = Text.section(QLatin1Char('.'), 1, 1);
    const bool negative = whole.startsWith(QLatin1Char('-'));
    if (negative)
        whole.remove(0, 1);
    // Stops at the last digit, so "007" becomes "7" and "000" keeps one "0".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Reached for input such as ",5", which ends as "0.50".
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Pads and cuts in one step: "" gives "00", "5" gives "50", and a third digit would be
    // dropped, not rounded.
    part = (part + QStringLiteral("00")).left(2);
    // The sign was taken off before the zeros were stripped and returns here: "-007,5" gives
    // "-7.50".
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + part;
}

// A value cell of Target being edited in place in some window shows Value: leaving the
// cell then keeps the chosen value instead of writing back the text the editor held.
void ShowInOpenEditors(ado::DataSet* Target, const QString& Value)
{
    // A caller of kind 2 may come without a dataset; then there is no editor to refresh.
    if (!Target)
        return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // findChildren leaves out the window it is called on, so a table view that is itself a
        // top-level window is added separately below.
        QList<grid::TableView*> views = top->findChildren<grid::TableView*>();
        if (auto* own = qobject_cast<grid::TableView*>(top))
            views << own;
        for (grid::TableView* view : std::as_const(views)) {
            // The column is tested for null before its field name is read, so the order of these
            // conditions matters. Editors on other columns or other datasets keep their text.
            if (view->dataSet() != Target || view->editorRecord() < 0 || !view->editorColumn()
                || view->editorColumn()->fieldName().compare(ValueField, Qt::CaseInsensitive) != 0)
                continue;
            QWidget* editor = view->activeEditor();
            if (auto* buttons = qobject_cast<grid::ButtonEditor*>(editor))
                buttons->setText(Value);
            else if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->setText(Value);
        }
    }
}

} // namespace

// Builds the query, the grid and the wiring but loads nothing, since ParameterId is set only after
// construction.
Tfrm_SelectValuePrametrs::Tfrm_SelectValuePrametrs(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectValuePrametrs>())
{
    ui->setupUi(this);
    ADOQuery_SPR_VALUES_PROPERTIES = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_SPR_VALUES_PROPERTIES->setObjectName(QStringLiteral("ADOQuery_SPR_VALUES_PROPERTIES"));
    ADOQuery_SPR_VALUES_PROPERTIES->setSql(QStringLiteral(
        "SELECT * FROM LIST_SPR_VALUES_PROPERTIES_PROGECT WHERE ID_LIST_PROPERTIES_PROGECT = :ID_LIST_PROPERTIES_PROGECT"));
    ADOQuery_SPR_VALUES_PROPERTIES->paramByName(ParameterField).setDataType(QMetaType::Int);
    ADOQuery_SPR_VALUES_PROPERTIES->setUpdateTable(QStringLiteral("LIST_SPR_VALUES_PROPERTIES_PROGECT"));
    ADOQuery_SPR_VALUES_PROPERTIES->setKeyFields({QStringLiteral("ID_LIST_SPR_VALUES_PROPERTIES_PROGECT")});
    // a value written here belongs to the parameter being chosen for
    ADOQuery_SPR_VALUES_PROPERTIES->BeforePost = [this](ado::DataSet& d) {
        // Runs on each post of this query, also for the blank row of the insert button, and
        // overwrites whatever parameter key the row held.
        d.fieldByName(ParameterField).setValue(ParameterId);
        // 255 characters pass and 256 throw before anything is written; the navigator buttons and
        // SelectClick catch the error and show its text.
        if (d.fieldByName(ValueField).asString().size() > ValueLimit)
            throw ado::Error(QStringLiteral("Значение длиннее 255 знаков."));
    };
    DataSource_SPR_VALUES = new ado::DataSource(ADOQuery_SPR_VALUES_PROPERTIES, this);
    DataSource_SPR_VALUES->setObjectName(QStringLiteral("DataSource_SPR_VALUES"));

    auto* g = new grid::Grid(ui->PanelGrid);
    g->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(g);
    cxGrid1DBTableView1 = g->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    grid::Column* value = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1VALUES_PROPERTIES_PROGECT"));
    value->setFieldName(ValueField);
    value->setCaption(QStringLiteral("Варианты значений параметра"));
    value->setWidth(400);
    cxGrid1DBTableView1->setColumnAutoWidth(true);
    cxGrid1DBTableView1->setEditing(true);
    cxGrid1DBTableView1->setDataSource(DataSource_SPR_VALUES);
    cxGrid1DBTableView1->setOwnEditErrorHandler([](const QString& message) { DataModule1->ShowPlainMessage(message); });
    cxGrid1DBTableView1->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        SelectClick();
    };
    // Key presses arrive at the inner table widget, not at the dialog, so eventFilter has to be
    // installed there to see Enter.
    cxGrid1DBTableView1->tableWidget()->installEventFilter(this);
    ui->NavigatorInsert->setToolTip(QStringLiteral("Новая запись"));

    // the navigator
    connect(ui->NavigatorInsert, &QAbstractButton::clicked, this, [this] {
        try {
            if (!ADOQuery_SPR_VALUES_PROPERTIES->active())
                return;
            // A row still being edited is written first; if that fails, no new row is begun.
            PostValueRow();
            ADOQuery_SPR_VALUES_PROPERTIES->insert();
            // The blank row is stored at once, so recNo can place the focus on it and typing the
            // value is then an ordinary edit of an existing row.
            ADOQuery_SPR_VALUES_PROPERTIES->post();
            cxGrid1DBTableView1->setFocusedRecord(ADOQuery_SPR_VALUES_PROPERTIES->recNo());
            cxGrid1DBTableView1->setFocus();
            cxGrid1DBTableView1->showEditor();
        } catch (const std::exception& e) {
            // A row that never got past insert is dropped, while an edited row that could not be
            // posted stays in edit with its text.
            if (ADOQuery_SPR_VALUES_PROPERTIES->state() == ado::DataSetState::Insert)
                ADOQuery_SPR_VALUES_PROPERTIES->cancel();
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    });
    connect(ui->NavigatorDelete, &QAbstractButton::clicked, this, [this] {
        ado::Query* q = ADOQuery_SPR_VALUES_PROPERTIES;
        // The question comes last, so it is asked only when there is a row to delete.
        if (!q->active() || q->isEmpty() || !DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
            return;
        try {
            if (q->state() != ado::DataSetState::Browse)
                q->cancel();
            q->deleteRecord();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    });
    connect(ui->NavigatorPost, &QAbstractButton::clicked, this, [this] {
        try {
            // Text still in the open editor must reach the dataset first, or the post would write
            // the row without it.
            if (cxGrid1DBTableView1->editorRecord() >= 0)
                cxGrid1DBTableView1->postEditor();
            PostValueRow();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    });
    connect(ui->NavigatorCancel, &QAbstractButton::clicked, this, [this] {
        if (ADOQuery_SPR_VALUES_PROPERTIES->state() != ado::DataSetState::Browse)
            ADOQuery_SPR_VALUES_PROPERTIES->cancel();
    });

    // the text page: the count beside its limit
    auto* limit = new QLabel(QStringLiteral("Не более 255:"), ui->dxStatusBar1);
    limit->setObjectName(QStringLiteral("LabelLimit"));
    auto* count = new QLabel(QStringLiteral("0"), ui->dxStatusBar1);
    // TextChanged finds the label by this name, so the two must change together.
    count->setObjectName(QStringLiteral("LabelCount"));
    ui->dxStatusBar1->addWidget(limit);
    ui->dxStatusBar1->addWidget(count);
    connect(ui->cxMemo1, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });

    // the number page: 15 digits, two after the point
    ui->cxCurrencyEdit1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,13}([.,]\\d{0,2})?")), ui->cxCurrencyEdit1));
    // Fires on Enter or when the focus leaves. The validator also accepts "", "-" and "12,", which
    // MoneyEdited turns into "0.00", "0.00" and "12.00".
    connect(ui->cxCurrencyEdit1, &QLineEdit::editingFinished, this, [this] { MoneyEdited(); });
    ui->cxDateEdit1->setDate(QDate::currentDate());

    connect(ui->cxButton1, &QAbstractButton::clicked, this, [this] { SelectClick(); });
    connect(ui->dxBarButtonSelect, &QAbstractButton::clicked, this, [this] { SelectClick(); });
    connect(ui->dxBarButtonClose, &QAbstractButton::clicked, this, [this] { close(); });
    ui->cxPageControl1->setCurrentIndex(0);
}

Tfrm_SelectValuePrametrs::~Tfrm_SelectValuePrametrs()
{
    // Cleared only if it points to this instance, so destroying one dialog does not lose track of
    // another.
    if (frm_SelectValuePrametrs == this)
        frm_SelectValuePrametrs = nullptr;
}

QObject* Tfrm_SelectValuePrametrs::callerDataSet() const { return CallerDataSet.data(); }
// An object that is not a dataset becomes null here, which SelectClick treats for kind 3 as having
// no destination.
void Tfrm_SelectValuePrametrs::setCallerDataSet(QObject* DataSet) { CallerDataSet = qobject_cast<ado::DataSet*>(DataSet); }

void Tfrm_SelectValuePrametrs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show event must not reset the page or reload the list. To load again after done has
    // closed the query, FormShow has to be called directly.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_SelectValuePrametrs::FormShow()
{
    ui->cxPageControl1->setCurrentIndex(0);
    ADOQuery_SPR_VALUES_PROPERTIES->close();
    ADOQuery_SPR_VALUES_PROPERTIES->paramByName(ParameterField).setValue(ParameterId);
    ADOQuery_SPR_VALUES_PROPERTIES->open();
}

// Does nothing in browse state. A failed post leaves as an exception, which each caller catches or
// passes on to SelectClick.
void Tfrm_SelectValuePrametrs::PostValueRow()
{
    if (ADOQuery_SPR_VALUES_PROPERTIES->state() != ado::DataSetState::Browse)
        ADOQuery_SPR_VALUES_PROPERTIES->post();
}

void Tfrm_SelectValuePrametrs::MoneyEdited()
{
    ui->cxCurrencyEdit1->setText(TwoPlaces(ui->cxCurrencyEdit1->text()));
}

void Tfrm_SelectValuePrametrs::TextChanged()
{
    // Line breaks count as well. At 255 only the count changes; from 256 on the message appears
    // too.
    const int length = int(ui->cxMemo1->toPlainText().size());
    if (auto* count = findChild<QLabel*>(QStringLiteral("LabelCount")))
        count->setText(QString::number(length));
    // said on every change while too long; the text is kept as typed
    if (length > ValueLimit)
        DataModule1->ShowPlainMessage(TooLongText);
}

// Not a plain read: on the list page it may post a row, and so it can throw.
QString Tfrm_SelectValuePrametrs::PageValue()
{
    QWidget* page = ui->cxPageControl1->currentWidget();
    // The date's form follows the default locale, so the same day can be stored as different text
    // under different settings.
    if (page == ui->cxTabSheetDate)
        return QLocale().toString(ui->cxDateEdit1->date(), QLocale::ShortFormat);
    if (page == ui->cxTabSheetText)
        return ui->cxMemo1->toPlainText();
    // Normalised again because the field may never have been edited; left empty, it gives "0.00".
    if (page == ui->cxTabSheetMoney)
        return TwoPlaces(ui->cxCurrencyEdit1->text());
    // the list: a value typed and not yet written is written first
    if (cxGrid1DBTableView1->editorRecord() >= 0)
        cxGrid1DBTableView1->postEditor();
    PostValueRow();
    ado::Query* q = ADOQuery_SPR_VALUES_PROPERTIES;
    // A closed or empty list gives an empty string, which SelectClick passes on as the chosen
    // value.
    return q->active() && !q->isEmpty() ? q->fieldByName(ValueField).asString() : QString();
}

void Tfrm_SelectValuePrametrs::SelectClick()
{
    try {
        // Stays null except for kind 1; below, that decides between writing the row here and
        // handing the value back. The destination is settled before PageValue is called, since
        // that call can write to the database.
        ado::DataSet* target = nullptr;
        if (CallerKind == 1) {
            // Thrown inside the try, so the user sees the text and the dialog stays open.
            if (!frm_Project)
                throw ado::Error(QStringLiteral("Карточка проекта не открыта."));
            target = frm_Project->ADOQuery_PROPERTIES;
        }
        if (CallerKind == 3 && !CallerDataSet) {
            close();   // nowhere to write
            return;
        }
        if (CallerKind < 1 || CallerKind > 3) {
            close();
            return;
        }
        const QString value = PageValue();
        if (target) {
            // A row already in edit or insert keeps its other pending changes.
            if (target->state() == ado::DataSetState::Browse)
                target->edit();
            target->fieldByName(ValueField).setValue(value);
            ShowInOpenEditors(target, value);
            close();   // the card posts the row with its own save
            return;
        }
        // Must be set before done, because the caller reads it as soon as the modal call returns.
        SelectedValue = value;
        ShowInOpenEditors(CallerDataSet, value);
        done(QDialog::Accepted);
    } catch (const std::exception& e) {
        // said, and the dialog stays for another try
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// Closing a visible dialog also comes here through QDialog's reject. A chosen list value was
// already posted by PageValue, so only abandoned edits are cancelled.
void Tfrm_SelectValuePrametrs::done(int Result)
{
    if (ADOQuery_SPR_VALUES_PROPERTIES->state() != ado::DataSetState::Browse)
        ADOQuery_SPR_VALUES_PROPERTIES->cancel();
    ADOQuery_SPR_VALUES_PROPERTIES->close();
    QDialog::done(Result);
}

bool Tfrm_SelectValuePrametrs::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == cxGrid1DBTableView1->tableWidget() && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // While a cell editor is open, Enter belongs to the grid and finishes the edit; otherwise
        // it chooses the focused value.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cxGrid1DBTableView1->editorRecord() < 0) {
            SelectClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
