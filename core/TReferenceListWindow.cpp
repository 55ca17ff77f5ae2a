/*
 * Drives one editable reference list from opening to close. The constructor builds the query and
 * its signals; the member window then runs its own setupUi and BindControls, which must come
 * before the first show because FormShow and ApplyGate use the grid view unchecked. The first show
 * opens the query and applies the rights gate. Dataset signals then keep the save button, the
 * empty-list label and the folded search texts in step with the rows. Picking, Esc and closing all
 * end in done(), which saves pending work and removes added rows left unnamed.
 */
#include "TReferenceListWindow.h"
#include "TApplication.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/AdoError.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>

// A null Control is ignored, so WriteChoice can pass TargetEdit without checking it: the QPointer
// turns null when the caller's control is destroyed. A combo box that is not editable changes only
// if it has an item with this text. The last branch sets a property by name, which shows on screen
// only if the widget really has a "text" property.
void SetControlText(QWidget* Control, const QString& Text)
{
    if (!Control)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(Control))
        edit->setText(Text);
    else if (auto* combo = qobject_cast<QComboBox*>(Control))
        combo->setCurrentText(Text);
    else if (auto* label = qobject_cast<QLabel*>(Control))
        label->setText(Text);
    else if (auto* button = qobject_cast<QAbstractButton*>(Control))
        button->setText(Text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(Control))
        plain->setPlainText(Text);
    else if (auto* rich = qobject_cast<QTextEdit*>(Control))
        rich->setPlainText(Text);
    else
        Control->setProperty("text", Text);
}

// Null gives an empty string, and so does a widget of another kind without a "text" property,
// since an invalid QVariant converts to an empty QString.
QString ControlText(const QWidget* Control)
{
    if (!Control)
        return {};
    if (auto* edit = qobject_cast<const QLineEdit*>(Control))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(Control))
        return combo->currentText();
    if (auto* label = qobject_cast<const QLabel*>(Control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(Control))
        return button->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(Control))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(Control))
        return rich->toPlainText();
    return Control->property("text").toString();
}

// Without a primary screen the window keeps its size and place.
void CentreInsideScreen(QWidget* Window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The resize comes before the move because the move uses the window's new centre. With an
        // available area of 1920x1040 at 0,0 and a window of 800x600, the centres are (959,519)
        // and (399,299), so the window goes to (560,220).
        Window->resize(Window->size().boundedTo(area.size()));
        Window->move(area.center() - Window->rect().center());
    }
}

// The flag belongs to the caller, one per window. showEvent uses the answer to run FormShow once,
// so showing the window again neither moves it nor reopens the list.
bool CentreOnFirstShow(QWidget* Window, bool& Shown)
{
    if (Shown)
        return false;
    Shown = true;
    CentreInsideScreen(Window);
    return true;
}

// The named controls do not exist yet here: the member's setupUi runs after this constructor.
// Dataset signals may therefore arrive before BindControls, which is why UpdateSaveButton and
// UpdateEmptyText check their pointers first.
TReferenceListWindow::TReferenceListWindow(TReferenceListShape Shape, QWidget* Owner)
    : QDialog(Owner), m_shape(std::move(Shape))
{
    ADOQuery_SELECT = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    ADOQuery_SELECT->setSql(m_shape.SelectSql);
    ADOQuery_SELECT->setUpdateTable(m_shape.UpdateTable);
    ADOQuery_SELECT->setKeyFields({m_shape.KeyField});
    DataSource1 = new ado::DataSource(ADOQuery_SELECT, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The three hooks call virtual methods through this when the event happens, not now, so the
    // overrides of the member window are reached although it is not constructed yet.
    ADOQuery_SELECT->OnNewRecord = [this](ado::DataSet& d) { OnNewRow(d); };
    ADOQuery_SELECT->BeforePost = [this](ado::DataSet& d) { CheckRow(d); };
    ADOQuery_SELECT->AfterPost = [this](ado::DataSet&) { AfterRowPosted(); };
    connect(ADOQuery_SELECT, &ado::DataSet::stateChanged, this, [this] { UpdateSaveButton(); });
    connect(ADOQuery_SELECT, &ado::DataSet::opened, this, [this] { UpdateEmptyText(); });
    connect(ADOQuery_SELECT, &ado::DataSet::closed, this, [this] { UpdateEmptyText(); });
    // Row numbers may mean other rows after a reset, and FoldedTexts only compares counts, so the
    // cache has to be emptied here.
    connect(ADOQuery_SELECT, &ado::DataSet::rowsReset, this, [this] {
        m_folded.clear();
        UpdateEmptyText();
    });
    // a row written or read again: the folded texts are taken anew at the next keystroke,
    // and a filter in force sees the new text
    connect(ADOQuery_SELECT, &ado::DataSet::rowChanged, this, [this](int row) {
        // One changed row is patched in place to avoid folding the whole list again. If the row
        // lies outside the cache or the field is not found, the cache is dropped and FoldedTexts
        // rebuilds it on the next use.
        const int column = ADOQuery_SELECT->fieldIndex(m_foldedField);
        if (row >= 0 && row < m_folded.size() && column >= 0)
            m_folded[row] = ADOQuery_SELECT->value(row, column).toString().toCaseFolded();
        else
            m_folded.clear();
    });
    // A reopened list may have as many rows as before, which the count check in FoldedTexts would
    // take for an unchanged list.
    connect(ADOQuery_SELECT, &ado::DataSet::opened, this, [this] { m_folded.clear(); });
}

TReferenceListWindow::~TReferenceListWindow() = default;

// Looks the controls up by object name in the member's form. A control that is missing or of the
// wrong class stays null and its feature is left out; later code tests these pointers before use.
// Call it once, since each call builds another grid and connects the buttons again.
void TReferenceListWindow::BindControls()
{
    setWindowTitle(m_shape.Caption);
    auto find = [this](const QString& name) { return findChild<QWidget*>(name); };
    dxBarButton1 = qobject_cast<QAbstractButton*>(find(QStringLiteral("dxBarButton1")));
    BarButton_save = qobject_cast<QAbstractButton*>(find(QStringLiteral("BarButton_save")));
    dxBarButton4 = qobject_cast<QAbstractButton*>(find(QStringLiteral("dxBarButton4")));
    dxBarButton3 = qobject_cast<QAbstractButton*>(find(QStringLiteral("dxBarButton3")));
    ChoiceButton = qobject_cast<QAbstractButton*>(find(m_shape.ChoiceButton));
    ButtonEdit_find = qobject_cast<QLineEdit*>(find(QStringLiteral("ButtonEdit_find")));
    CHOICE_PANEL = find(QStringLiteral("CHOICE_PANEL"));
    ToolBarPanel = find(QStringLiteral("dxBarDockControl1"));

    if (dxBarButton1) {
        dxBarButton1->setText(m_shape.AddCaption);
        connect(dxBarButton1, &QAbstractButton::clicked, this, [this] { AddClick(); });
    }
    if (BarButton_save)
        connect(BarButton_save, &QAbstractButton::clicked, this, [this] { SaveClick(); });
    if (dxBarButton4)
        connect(dxBarButton4, &QAbstractButton::clicked, this, [this] { RefreshClick(); });
    if (dxBarButton3)
        connect(dxBarButton3, &QAbstractButton::clicked, this, [this] { DeleteClick(); });
    if (ChoiceButton)
        connect(ChoiceButton, &QAbstractButton::clicked, this, [this] { ChooseClick(); });
    if (ButtonEdit_find) {
        ButtonEdit_find->setPlaceholderText(m_shape.FindHint);
        ButtonEdit_find->setClearButtonEnabled(false);
        ButtonEdit_find->setVisible(m_shape.Search);
        ButtonEdit_find->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition);
        connect(ButtonEdit_find, &QLineEdit::textChanged, this, [this](const QString& t) { KeywordChanged(t); });
    }
    if (CHOICE_PANEL)
        CHOICE_PANEL->setVisible(m_shape.ChoicePanel);

    // Without a PanelGrid the grid becomes a direct child of the window. With a panel that has no
    // layout, it is parented there but not placed.
    QWidget* panel = find(QStringLiteral("PanelGrid"));
    cxGrid1 = new grid::Grid(panel ? panel : this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    if (panel && panel->layout())
        panel->layout()->addWidget(cxGrid1);
    grid::TableView* view = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1 = view;
    // The key column is hidden and kept out of column customizing, but it must exist: RecordKey
    // reads the key through it, and without it every record would answer 0.
    grid::Column* key = view->addColumn(QStringLiteral("cxGrid1DBTableView1") + m_shape.KeyField);
    key->setFieldName(m_shape.KeyField);
    key->setVisible(false);
    key->setCustomizable(false);
    for (const TReferenceListColumn& c : m_shape.Columns) {
        grid::Column* column = view->addColumn(QStringLiteral("cxGrid1DBTableView1") + c.Field);
        column->setFieldName(c.Field);
        column->setCaption(c.Caption);
        column->setWidth(c.Width);
        column->setVisible(c.Visible);
        column->setReadOnly(c.ReadOnly);
        column->setEditor(grid::EditorProperties::ofKind(grid::EditorKind(c.Kind)));
        // The row count sits under the name column alone; the field names are compared without
        // regard to case.
        if (m_shape.FooterCount && c.Field.compare(m_shape.NameField, Qt::CaseInsensitive) == 0) {
            column->setFooterSummary(grid::SummaryKind::Count);
            column->setFooterFormat(m_shape.FooterFormat);
        }
    }
    // Runs after the loop above so that the columns, including the hidden key, already exist.
    if (!m_shape.HeaderFilters)
        for (int i = 0; i < view->columnCount(); ++i)
            view->column(i)->setFilteringAllowed(false);
    view->setFooter(m_shape.FooterCount);
    view->setFilterBox(true);
    view->setGroupByBox(m_shape.GroupByBox);
    view->setColumnAutoWidth(true);
    view->setDataSource(DataSource1);
    if (!m_shape.IncrementalSearch)
        view->tableWidget()->setProperty("keyboardSearchOff", true);
    view->setOwnEditErrorHandler([this](const QString& message) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(message);
    });
    view->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        // Enter in a cell editor: the grid writes the value and posts the row itself
        Q_UNUSED(key);
    };
    // The double click is marked handled whenever the shape gives it a meaning, even if
    // OnDoubleClick then picks nothing because the choice button is off.
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        if (m_shape.DoubleClick != TReferenceListShape::Gesture::None) {
            handled = true;
            OnDoubleClick();
        }
    };
    // Enter, Insert and typed characters on the rows are caught in eventFilter through this.
    view->tableWidget()->installEventFilter(this);
    // Moving to another row can change whether deleting is allowed only when the shape has
    // built-in rows; otherwise ApplyGate alone sets the button.
    if (!m_shape.BuiltInKeys.isEmpty())
        connect(view, &grid::TableView::focusedRecordChanged, this, [this] { UpdateDeleteButton(); });

    m_emptyLabel = new QLabel(m_shape.EmptyText, view->tableWidget()->viewport());
    m_emptyLabel->setObjectName(QStringLiteral("LabelEmptyList"));
    // The label lies over the grid's viewport, so mouse events must pass through it to the rows
    // area below.
    m_emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: gray;"));
    m_emptyLabel->hide();

    if (m_shape.ContextMenu) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        for (QAbstractButton* b : {dxBarButton1, BarButton_save, dxBarButton4, dxBarButton3}) {
            if (!b)
                continue;
            QAction* a = PopupMenu1->addAction(b->text());
            a->setObjectName(b->objectName() + QStringLiteral("Menu"));
            // The menu action clicks the button instead of calling the handler, so both take the
            // same path, and a disabled button ignores the click.
            connect(a, &QAction::triggered, b, &QAbstractButton::click);
            a->setEnabled(b->isEnabled());
            a->setVisible(b->isVisibleTo(this) || !b->parentWidget() || b->parentWidget()->isVisibleTo(this));
            // The action goes away with its button, so the menu keeps no entry whose button is
            // gone.
            connect(b, &QObject::destroyed, a, &QObject::deleteLater);
            b->installEventFilter(this);
            // The button carries its action in this property. ApplyGate, UpdateSaveButton,
            // UpdateDeleteButton and eventFilter read it and cast to QAction without a check, so
            // nothing but a QAction may be stored here.
            b->setProperty("menuAction", QVariant::fromValue<QObject*>(a));
        }
        view->tableWidget()->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area the requested position is in viewport coordinates, hence the mapping
        // through the viewport.
        connect(view->tableWidget(), &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu1->popup(cxGrid1DBTableView1->tableWidget()->viewport()->mapToGlobal(p)); });
    }
    // Nothing is pending yet; UpdateSaveButton turns the button on when the dataset enters Edit or
    // Insert.
    if (BarButton_save)
        BarButton_save->setEnabled(false);
}

QObject* TReferenceListWindow::targetFieldDataSet() const { return TargetFieldDataSet.data(); }
// An object that is not an ado::DataSet leaves the target null, and WriteChoice then skips the
// field.
void TReferenceListWindow::setTargetFieldDataSet(QObject* o) { TargetFieldDataSet = qobject_cast<ado::DataSet*>(o); }

bool TReferenceListWindow::ChoiceEnabled() const { return ChoiceButton && ChoiceButton->isEnabled(); }

// A negative record or a missing key column gives 0, and so does a key that does not convert to a
// number. A real row with key 0 cannot be told from no row.
int TReferenceListWindow::RecordKey(int Record) const
{
    grid::Column* key = cxGrid1DBTableView1->columnByFieldName(m_shape.KeyField);
    if (Record < 0 || !key)
        return 0;
    return cxGrid1DBTableView1->value(Record, key).toInt();
}

// With no row focused the key is 0, so the answer is false unless the shape lists 0 among its
// built-in keys.
bool TReferenceListWindow::FocusedRowBuiltIn() const
{
    return m_shape.BuiltInKeys.contains(RecordKey(cxGrid1DBTableView1->focusedRecord()));
}

void TReferenceListWindow::UpdateDeleteButton()
{
    if (!dxBarButton3 || m_shape.BuiltInKeys.isEmpty())
        return;
    // Both conditions must hold: the rights gate is open and the focused row is not built in. With
    // built-in keys 1 and 2, focusing row 2 turns deleting off and row 3 turns it on again if the
    // gate allows.
    const bool enabled = m_editAllowed && !FocusedRowBuiltIn();
    dxBarButton3->setEnabled(enabled);
    if (auto* a = dxBarButton3->property("menuAction").value<QObject*>())
        static_cast<QAction*>(a)->setEnabled(enabled);
}

int TReferenceListWindow::VisibleRowCount() const { return cxGrid1DBTableView1->rowCount(); }

void TReferenceListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CentreOnFirstShow(this, m_shown))
        FormShow();
}

// A failed open is reported but does not stop the rest: AfterOpen, the gate and the empty-list
// label still run, so an AfterOpen override must cope with a closed query. RefreshClick comes back
// here when the list is not open.
void TReferenceListWindow::FormShow()
{
    try {
        if (!ADOQuery_SELECT->active())
            ADOQuery_SELECT->open();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    AfterOpen();
    // Without a data module the right counts as missing, so a gated list cannot be edited; a list
    // that is not gated is open to everyone.
    const bool useSpr = DataModule1 && DataModule1->GeneralRights.UseSpr;
    ApplyGate(!m_shape.Gated || useSpr);
    UpdateEmptyText();
}

void TReferenceListWindow::ApplyGate(bool Allowed)
{
    m_editAllowed = Allowed;
    for (QAbstractButton* b : {dxBarButton1, dxBarButton3})
        if (b) {
            b->setEnabled(Allowed);
            if (auto* a = b->property("menuAction").value<QObject*>())
                static_cast<QAction*>(a)->setEnabled(Allowed);
        }
    cxGrid1DBTableView1->setEditing(Allowed);
    // Must follow the loop, which has just enabled the delete button from the rights alone; this
    // turns it off again on a built-in row.
    UpdateDeleteButton();
}

// Follows the dataset's state. With SaveButton false in the shape the button stays off, so done()
// cannot rely on it there and looks at the state itself.
void TReferenceListWindow::UpdateSaveButton()
{
    if (!BarButton_save)
        return;
    if (!m_shape.SaveButton) {
        BarButton_save->setEnabled(false);
        return;
    }
    const auto state = ADOQuery_SELECT->state();
    const bool pending = state == ado::DataSetState::Edit || state == ado::DataSetState::Insert;
    BarButton_save->setEnabled(pending);
    if (auto* a = BarButton_save->property("menuAction").value<QObject*>())
        static_cast<QAction*>(a)->setEnabled(pending);
}

// A closed query counts as empty. The test looks at the dataset and not at the grid's filter, so a
// keyword that matches no row does not bring up the label.
void TReferenceListWindow::UpdateEmptyText()
{
    if (!m_emptyLabel)
        return;
    const bool empty = !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty();
    m_emptyLabel->setVisible(empty && !m_shape.EmptyText.isEmpty());
    if (QWidget* vp = m_emptyLabel->parentWidget())
        m_emptyLabel->setGeometry(vp->rect());
}

// Runs before a post and throws for the first column whose text is too long. The length is counted
// in QChar units: with MaxLength 50, a text of 50 passes and one of 51 throws. Columns without a
// limit or without a matching field are skipped.
void TReferenceListWindow::CheckRow(ado::DataSet& Data)
{
    for (const TReferenceListColumn& c : m_shape.Columns) {
        if (c.MaxLength <= 0)
            continue;
        const int i = Data.fieldIndex(c.Field);
        if (i < 0)
            continue;
        const QString text = Data.field(i).asString();
        if (text.size() > c.MaxLength)
            throw ado::Error(QStringLiteral("Значение поля \"%1\" длиннее %2 знаков (%3).")
                                 .arg(c.Caption.isEmpty() ? c.Field : c.Caption)
                                 .arg(c.MaxLength)
                                 .arg(text.size()));
    }
}

// Writes a row before the user has typed anything, so values the table requires have to be
// supplied by the member's hooks, such as OnNewRow.
void TReferenceListWindow::AddClick()
{
    if (dxBarButton1 && !dxBarButton1->isEnabled())
        return;
    try {
        // Another row's pending edit is saved first; if that fails, SaveClick has reported it and
        // no row is added.
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse && !SaveClick())
            return;
        // the grid has no line of its own for a row not yet written: the new row is
        // written at once and its name opened for typing
        ADOQuery_SELECT->insert();
        ADOQuery_SELECT->post();
        // Read after the post, once the row is written. DropUnnamedAddedRows uses the key at
        // closing to find the row again.
        m_added << ADOQuery_SELECT->fieldByName(m_shape.KeyField).value();
    } catch (const std::exception& e) {
        // Only a row still being inserted is cancelled; if the failure came in another state there
        // is no new row to give up.
        if (ADOQuery_SELECT->state() == ado::DataSetState::Insert)
            ADOQuery_SELECT->cancel();
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    grid::TableView* view = cxGrid1DBTableView1;
    view->setFocusedRecord(ADOQuery_SELECT->recNo());
    if (grid::Column* name = view->columnByFieldName(m_shape.NameField)) {
        view->setFocusedColumn(name);
        if (isVisible() && m_editAllowed) {
            view->setFocus();
            view->showEditor();
        }
    }
    UpdateEmptyText();
}

// Used by the button, by AddClick before a new row and by done() at closing; both callers stop on
// false, which leaves the edit pending. Without a data module the failure shows only in the return
// value.
bool TReferenceListWindow::SaveClick()
{
    try {
        // From Browse the row is put into Edit first, so the post below starts from an editing
        // state in either case.
        if (ADOQuery_SELECT->state() == ado::DataSetState::Browse)
            ADOQuery_SELECT->edit();
        ADOQuery_SELECT->post();
    } catch (const std::exception& e) {
        const QString text = ExceptionText(e);
        if (DataModule1) {
            if (m_shape.SaveFailureMessage)
                DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + text);
            else
                DataModule1->ShowPlainMessage(text);
        }
        return false;
    }
    UpdateSaveButton();
    return true;
}

// Reads the list again and returns to the same row by its key. A pending edit is discarded, not
// saved.
void TReferenceListWindow::RefreshClick()
{
    if (!ADOQuery_SELECT->active()) {
        FormShow();
        return;
    }
    try {
        // Taken before the requery, which may move the current row. An empty list gives an invalid
        // key and the search is skipped.
        const QVariant key = ADOQuery_SELECT->isEmpty() ? QVariant()
                                                       : ADOQuery_SELECT->fieldByName(m_shape.KeyField).value();
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse)
            ADOQuery_SELECT->cancel();
        ADOQuery_SELECT->requery();
        if (key.isValid())
            ADOQuery_SELECT->locate(m_shape.KeyField, key);
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

// The checks run in order: button and list state, the member's BeforeDelete, then the question to
// the user. Without a data module the question cannot be asked, so nothing is deleted.
void TReferenceListWindow::DeleteClick()
{
    if ((dxBarButton3 && !dxBarButton3->isEnabled()) || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    if (!BeforeDelete())
        return;
    if (!DataModule1 || !DataModule1->AskYesNo(m_shape.DeleteQuestion))
        return;
    try {
        // A half-edited row is put back first, so the delete does not start with an edit pending.
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse)
            ADOQuery_SELECT->cancel();
        DeleteRow();
    } catch (const ado::Error& e) {
        ReportDeleteFailure(ExceptionText(e), e.sqlState());
    } catch (const std::exception& e) {
        ReportDeleteFailure(ExceptionText(e), QString());
    }
    UpdateEmptyText();
    // After the delete another row may have the focus, and it may be a built-in one.
    UpdateDeleteButton();
}

void TReferenceListWindow::DeleteRow()
{
    ADOQuery_SELECT->deleteRecord();
}

void TReferenceListWindow::ReportDeleteFailure(const QString& Message, const QString&)
{
    if (m_shape.DeleteFailureErrorBox)
        TApplication::ShowException(Message);
    else if (DataModule1)
        DataModule1->ShowPlainMessage(Message);
}

// Takes the name from the query's current row. Either target may be unset, and both are written if
// both are given.
void TReferenceListWindow::WriteChoice()
{
    const QString name = ADOQuery_SELECT->fieldByName(m_shape.NameField).asString();
    SetControlText(TargetEdit, name);
    if (TargetFieldDataSet && !TargetField.isEmpty()) {
        // A caller's dataset already in Edit or Insert is left in that state, so the name joins
        // the caller's own pending changes.
        if (TargetFieldDataSet->state() == ado::DataSetState::Browse)
            TargetFieldDataSet->edit();
        TargetFieldDataSet->fieldByName(TargetField).setValue(name);
    }
}

bool TReferenceListWindow::TryWriteChoice()
{
    try {
        WriteChoice();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
        return false;
    }
    return true;
}

// An empty or closed list just closes without touching the targets; a failed write keeps the
// window open. The name is written before close() because closing leads to done(), where
// DropUnnamedAddedRows may move the query to other rows.
void TReferenceListWindow::ChooseClick()
{
    if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty() && !TryWriteChoice())
        return;
    close();
}

// With WhileChoiceEnabled the choice button must both exist and be enabled; a form without it
// picks nothing.
void TReferenceListWindow::OnDoubleClick()
{
    using G = TReferenceListShape::Gesture;
    if (m_shape.DoubleClick == G::Always || (m_shape.DoubleClick == G::WhileChoiceEnabled && ChoiceEnabled()))
        ChooseClick();
}

void TReferenceListWindow::OnEnterOnRow()
{
    using G = TReferenceListShape::Gesture;
    if (m_shape.EnterOnRow == G::Always || (m_shape.EnterOnRow == G::WhileChoiceEnabled && ChoiceEnabled()))
        ChooseClick();
}

// Characters such as % or * have no special meaning, and an empty Text matches every value.
bool TReferenceListWindow::ContainsLiterally(const QVariant& Value, const QString& Text)
{
    return Value.toString().contains(Text, Qt::CaseInsensitive);
}

void TReferenceListWindow::SetFieldFilter(const QString& Field, const QString& Text)
{
    grid::TableView* view = cxGrid1DBTableView1;
    if (Text.isEmpty()) {
        view->setRecordFilter({});
        return;
    }
    // The cache holds one field's texts, so switching to another field makes it useless even when
    // the row count is the same.
    if (m_foldedField != Field) {
        m_folded.clear();
        m_foldedField = Field;
    }
    // Both sides are case-folded, so typing "ИВ" becomes "ив" and finds "Иванов", held as
    // "иванов". Spaces typed at either end are part of the search.
    const QString folded = Text.toCaseFolded();
    // The filter asks FoldedTexts for each record, so it sees later changes to the rows without
    // being set again. A record number without a cached text is hidden.
    view->setRecordFilter([this, folded](int record) {
        const QStringList& texts = FoldedTexts();
        return record >= 0 && record < texts.size() && texts.at(record).contains(folded);
    });
}

// Rebuilds the cache only when its size differs from the number of loaded rows; changes that keep
// the count are handled by the signals connected in the constructor. If the field is not found the
// list stays empty, and the filter hides every record.
const QStringList& TReferenceListWindow::FoldedTexts()
{
    // the field's texts folded once per reading of the list, not once per keystroke
    if (m_folded.size() != ADOQuery_SELECT->loadedRowCount()) {
        m_folded.clear();
        const int column = ADOQuery_SELECT->fieldIndex(m_foldedField);
        if (column >= 0 && ADOQuery_SELECT->active()) {
            m_folded.reserve(ADOQuery_SELECT->loadedRowCount());
            // The texts are appended, while the filter looks them up by record number, so the rows
            // must be visited in row order.
            ADOQuery_SELECT->forEachRow(
                [this, column](int row) { m_folded << ADOQuery_SELECT->value(row, column).toString().toCaseFolded(); });
        }
    }
    return m_folded;
}

void TReferenceListWindow::KeywordChanged(const QString& Text) { ApplyKeyword(Text); }

// A name made only of spaces counts as no name.
bool TReferenceListWindow::CurrentRowHasName()
{
    return !ADOQuery_SELECT->fieldByName(m_shape.NameField).asString().trimmed().isEmpty();
}

// Called from done() after the save, so a name just typed is already in the row. Keys that
// locate() does not find are passed over.
void TReferenceListWindow::DropUnnamedAddedRows()
{
    // rows "Добавить" wrote that the user left without a name
    for (const QVariant& key : std::as_const(m_added)) {
        // The try is inside the loop so that one refused delete does not keep the other unnamed
        // rows from being removed.
        try {
            if (ADOQuery_SELECT->active() && ADOQuery_SELECT->locate(m_shape.KeyField, key) && !CurrentRowHasName())
                ADOQuery_SELECT->deleteRecord();
        } catch (const std::exception&) {
            // a row another window already points to stays
        }
    }
    // The keys are forgotten even for rows that stayed, so the next showing starts with an empty
    // list.
    m_added.clear();
}

// The common end of accept, reject and close, since QDialog's close event goes through reject().
void TReferenceListWindow::done(int result)
{
    // A nested call during closing goes straight to QDialog, so the save and the clean-up are not
    // run twice.
    if (m_closing)
        return QDialog::done(result);
    // closing saves first; a save that fails keeps the window open with the edit
    const bool pending = BarButton_save && BarButton_save->isEnabled();
    // Covers lists whose save button stays off, where an unposted row would not show in the
    // button's state.
    const bool unposted = !m_shape.SaveButton && ADOQuery_SELECT->state() != ado::DataSetState::Browse;
    if ((pending || unposted) && ADOQuery_SELECT->active()) {
        // Text still in an open cell editor is handed over before the state is tested, because
        // posting the editor may itself change that state.
        if (cxGrid1DBTableView1->editorRecord() >= 0)
            cxGrid1DBTableView1->postEditor();
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse && !SaveClick())
            return;
    }
    m_closing = true;
    DropUnnamedAddedRows();
    QDialog::done(result);
    // Reset so that a window shown again gets the full closing steps next time.
    m_closing = false;
}

void TReferenceListWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc gives up the pending edit, then closes
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse)
            ADOQuery_SELECT->cancel();
        reject();
        return;
    }
    // Passed on, Enter would make QDialog click its default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;   // Enter in the keyword box and elsewhere has no effect of its own
    QDialog::keyPressEvent(event);
}

bool TReferenceListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (cxGrid1DBTableView1 && watched == cxGrid1DBTableView1->tableWidget() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // While a cell editor is open, Enter is left to the grid. Otherwise it is consumed here
        // even if OnEnterOnRow picks nothing because the choice button is off.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cxGrid1DBTableView1->editorRecord() < 0
            && m_shape.EnterOnRow != TReferenceListShape::Gesture::None) {
            OnEnterOnRow();
            return true;
        }
        if (key == Qt::Key_Insert && m_shape.InsertKeyAdds) {
            AddClick();
            return true;
        }
        // With incremental search off, keys that type a visible character or a space are
        // swallowed; keys without text still reach the grid.
        if (!m_shape.IncrementalSearch && !static_cast<QKeyEvent*>(event)->text().isEmpty()
            && static_cast<QKeyEvent*>(event)->text().at(0).isPrint())
            return true;
    }
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ShowToParent
        || event->type() == QEvent::HideToParent) {
        // Keeps the menu action in step when only the button was changed, as in UpdateSaveButton
        // when the shape has no save button.
        if (auto* b = qobject_cast<QAbstractButton*>(watched))
            if (auto* a = b->property("menuAction").value<QObject*>())
                static_cast<QAction*>(a)->setEnabled(b->isEnabled());
    }
    if (m_emptyLabel && watched == m_emptyLabel->parentWidget() && event->type() == QEvent::Resize)
        m_emptyLabel->setGeometry(static_cast<QWidget*>(watched)->rect());
    return QDialog::eventFilter(watched, event);
}
