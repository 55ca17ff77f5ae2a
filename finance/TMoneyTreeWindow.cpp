/*
 * Shows a self-referencing table as a tree and writes cell and memo edits back through one dataset
 * cursor. ADOQuery1 holds the records; Rebuild turns them into item rows that carry the record
 * key, and CurrentChanged and ItemChanged use that key to bring the query's current record in line
 * with the tree. An edit leaves the query outside the Browse state until SaveClick posts it,
 * RefreshClick, DeleteClick or a refused save on closing cancels it, or a move to another row
 * makes locate post it. m_building mutes the change handlers while code fills the model or the
 * memo. BindControls has to run before the window is shown, because FormShow uses the controls and
 * the model it sets up.
 */
#include "TMoneyTreeWindow.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "ado/AdoError.h"
#include "ado/Query.h"
#include <QAbstractButton>
#include <functional>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>

namespace {
// The record key, put on every cell of a row, so that whichever cell is current or changed leads
// back to its record.
const int KeyRole = Qt::UserRole + 1;
const int IdRole = Qt::UserRole + 2;   // the currency id of a currency cell

// the currency cell: a drop-down over every classifier currency
class CurrencyDelegate : public QStyledItemDelegate {
public:
    // The query is borrowed, not owned. It is read anew each time an editor opens, so currencies
    // reloaded by RefreshClick appear in the next drop-down.
    CurrencyDelegate(ado::Query* Currencies, QObject* Parent) : QStyledItemDelegate(Parent), m_currencies(Currencies) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        const int id = m_currencies->fieldIndex(QStringLiteral("CURRENCYID"));
        const int name = m_currencies->fieldIndex(QStringLiteral("CURRENCYNomSg"));
        // A query that isn't open gives an empty list, since active() is tested before the record
        // count is asked.
        for (int r = 0; m_currencies->active() && r < m_currencies->recordCount(); ++r)
            combo->addItem(m_currencies->value(r, name).toString(), m_currencies->value(r, id));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // An id that isn't in the list gives index -1, so a cell without a currency opens with
        // nothing chosen.
        combo->setCurrentIndex(combo->findData(index.data(IdRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // With nothing chosen the cell keeps its old id and text; going on would overwrite both
        // with empty values.
        if (combo->currentIndex() < 0)
            return;
        // Each of these two calls can raise itemChanged, and ItemChanged takes the currency from
        // IdRole. With the id written first, the pass caused by the text already stores the new
        // currency.
        model->setData(index, combo->currentData(), IdRole);
        model->setData(index, combo->currentText(), Qt::EditRole);
    }

private:
    ado::Query* m_currencies;
};
} // namespace

// Only the queries are made here and nothing is opened; the controls come with BindControls and
// the data with FormShow. Both queries are children of the window and go with it.
TMoneyTreeWindow::TMoneyTreeWindow(TMoneyTreeShape Shape, QWidget* Owner) : QDialog(Owner), m_shape(std::move(Shape))
{
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // Table and key names are identifiers, which a bound parameter can't stand for, so they are
    // put into the text itself.
    ADOQuery1->setSql(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(m_shape.Table, m_shape.KeyField));
    ADOQuery1->setUpdateTable(m_shape.Table);
    ADOQuery1->setKeyFields({m_shape.KeyField});
    connect(ADOQuery1, &ado::DataSet::stateChanged, this, [this] { UpdateSaveButton(); });
    // The currency query exists only when some column is of kind Currency. Rebuild and
    // RefreshClick therefore test the pointer before using it.
    for (const TMoneyTreeShape::Column& c : m_shape.Columns)
        if (c.Type == TMoneyTreeShape::Kind::Currency) {
            ADOQuery_SELECT_VALUTA = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
            ADOQuery_SELECT_VALUTA->setObjectName(QStringLiteral("ADOQuery_SELECT_VALUTA"));
            ADOQuery_SELECT_VALUTA->setSql(
                QStringLiteral("SELECT CURRENCYID, CURRENCYNomSg FROM LIST_CURRENCY ORDER BY CURRENCYNomSg"));
        }
}

TMoneyTreeWindow::~TMoneyTreeWindow() = default;

QObject* TMoneyTreeWindow::targetQuery() const { return TargetQuery.data(); }
// An object that is no ado::DataSet becomes null here, and FormShow then opens the window as an
// editor rather than a picker. The QPointer also turns null by itself if the caller's query is
// destroyed first.
void TMoneyTreeWindow::setTargetQuery(QObject* o) { TargetQuery = qobject_cast<ado::DataSet*>(o); }

void TMoneyTreeWindow::BindControls()
{
    setWindowTitle(m_shape.Caption);
    BarButton_save = findChild<QAbstractButton*>(QStringLiteral("BarButton_save"));
    ButtonCreate = findChild<QAbstractButton*>(QStringLiteral("dxBarSubItemCreate"));
    ButtonRefresh = findChild<QAbstractButton*>(QStringLiteral("dxBarButtonRefresh"));
    ButtonDelete = findChild<QAbstractButton*>(QStringLiteral("dxBarButtonDelete"));
    ButtonSelect = findChild<QAbstractButton*>(QStringLiteral("ToolButtonSelect"));
    MemoNote = findChild<QPlainTextEdit*>(QStringLiteral("MemoNote"));

    auto* createMenu = new QMenu(this);
    dxBarButtonRazdel = createMenu->addAction(QStringLiteral("Раздел"));
    dxBarButtonRazdel->setObjectName(QStringLiteral("dxBarButtonRazdel"));
    dxBarButtonPodrazdel = createMenu->addAction(QStringLiteral("Подраздел"));
    dxBarButtonPodrazdel->setObjectName(QStringLiteral("dxBarButtonPodrazdel"));
    connect(dxBarButtonRazdel, &QAction::triggered, this, [this] { AddSection(); });
    connect(dxBarButtonPodrazdel, &QAction::triggered, this, [this] { AddSubsection(); });
    if (auto* tool = qobject_cast<QToolButton*>(ButtonCreate)) {
        tool->setMenu(createMenu);
        tool->setPopupMode(QToolButton::InstantPopup);
    }
    connect(BarButton_save, &QAbstractButton::clicked, this, [this] { SaveClick(); });
    connect(ButtonRefresh, &QAbstractButton::clicked, this, [this] { RefreshClick(); });
    connect(ButtonDelete, &QAbstractButton::clicked, this, [this] { DeleteClick(); });
    connect(ButtonSelect, &QAbstractButton::clicked, this, [this] { ChooseClick(); });

    QWidget* panel = findChild<QWidget*>(QStringLiteral("PanelGrid"));
    cxDBTreeList1 = new QTreeView(panel);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    panel->layout()->addWidget(cxDBTreeList1);
    Model = new QStandardItemModel(this);
    QStringList captions;
    for (const TMoneyTreeShape::Column& c : m_shape.Columns)
        captions << c.Caption;
    // The labels also give the model its columns. They must be there before the loop below sets
    // widths and hides columns, as the header has no sections to act on until then.
    Model->setHorizontalHeaderLabels(captions);
    cxDBTreeList1->setModel(Model);
    cxDBTreeList1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
    for (int i = 0; i < m_shape.Columns.size(); ++i) {
        cxDBTreeList1->setColumnWidth(i, m_shape.Columns[i].Width);
        if (m_shape.Columns[i].Type == TMoneyTreeShape::Kind::Currency)
            cxDBTreeList1->setItemDelegateForColumn(i, new CurrencyDelegate(ADOQuery_SELECT_VALUTA, this));
        // the balance columns stay hidden unless the opener shows them
        if (i >= 2)
            cxDBTreeList1->setColumnHidden(i, true);
    }
    connect(Model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) { ItemChanged(item); });
    // The selection model is created by setModel, so this connection has to come after it.
    connect(cxDBTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CurrentChanged(); });
    // Two filters are needed because key presses arrive at the tree widget while mouse double
    // clicks arrive at its viewport.
    cxDBTreeList1->installEventFilter(this);
    cxDBTreeList1->viewport()->installEventFilter(this);
    if (MemoNote)
        connect(MemoNote, &QPlainTextEdit::textChanged, this, [this] {
            // Only typing by the user may open an edit: m_building is set while CurrentChanged
            // loads the memo, text set without focus is ignored too, and with key 0 there is no
            // record to write to.
            if (m_building || !MemoNote->hasFocus() || FocusedKey() == 0)
                return;
            try {
                // edit() is called only from Browse, so a row already being edited or inserted
                // just takes the next value.
                if (ADOQuery1->state() == ado::DataSetState::Browse)
                    ADOQuery1->edit();
                ADOQuery1->fieldByName(m_shape.NoteField).setValue(MemoNote->toPlainText());
            } catch (const std::exception& e) {
                // The exception has to end here, because Qt doesn't support exceptions that leave
                // a slot.
                TApplication::ShowException(ExceptionText(e));
            }
        });

    PopupMenu1 = new QMenu(this);
    // This is the same menu object the create button uses, so the two share their actions and the
    // enabled state that FormShow gives them.
    if (m_shape.CreateInPopup)
        PopupMenu1->addMenu(createMenu)->setText(QStringLiteral("Создать"));
    PopupMenu1->addAction(QStringLiteral("Сохранить"), this, [this] { SaveClick(); });
    PopupMenu1->addAction(QStringLiteral("Удалить"), this, [this] { DeleteClick(); });
    PopupMenu1->addAction(QStringLiteral("Обновить"), this, [this] { RefreshClick(); });
    cxDBTreeList1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxDBTreeList1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(cxDBTreeList1->viewport()->mapToGlobal(p)); });
    BarButton_save->setEnabled(false);
    ButtonSelect->setEnabled(false);
}

void TMoneyTreeWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CentreOnFirstShow(this, m_shown))
        FormShow();
}

void TMoneyTreeWindow::FormShow()
{
    // A target query alone decides the mode; a picker stays read-only even for a user who holds
    // the UseSpr right.
    const bool picker = TargetQuery != nullptr;
    ButtonSelect->setEnabled(picker);
    if (QWidget* bar = findChild<QWidget*>(QStringLiteral("dxBarDockControl1")))
        bar->setVisible(!picker);
    RefreshClick();
    // The flag is also tested in AddNode and DeleteClick. That matters for the context menu, whose
    // delete action stays enabled for read-only users and relies on the test in DeleteClick.
    m_editAllowed = !picker && DataModule1 && DataModule1->GeneralRights.UseSpr;
    ButtonCreate->setEnabled(m_editAllowed);
    ButtonDelete->setEnabled(m_editAllowed);
    dxBarButtonRazdel->setEnabled(m_editAllowed);
    dxBarButtonPodrazdel->setEnabled(m_editAllowed);
    if (MemoNote)
        MemoNote->setReadOnly(!m_editAllowed);
    if (!m_editAllowed)
        cxDBTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// An edited row and a newly inserted one both count as unsaved. The active test comes first so
// that a closed query isn't taken for unsaved work.
bool TMoneyTreeWindow::Pending() const
{
    return ADOQuery1->active() && ADOQuery1->state() != ado::DataSetState::Browse;
}

void TMoneyTreeWindow::UpdateSaveButton()
{
    // The query's stateChanged signal is connected in the constructor, so it may come before
    // BindControls has found the button.
    if (BarButton_save)
        BarButton_save->setEnabled(Pending());
}

// Rebuilds the tree in three steps: it makes a row of items for each record, hangs each row under
// its parent, then puts the focus back on the key that had it. Only the records already in the
// query are used; nothing is read from the database.
void TMoneyTreeWindow::Rebuild()
{
    m_building = true;
    // The key must be read before the rows go, since their removal invalidates the current index.
    // m_building is already set, so the focus changes caused by the removal don't move the query's
    // cursor.
    const int focused = FocusedKey();
    // Removing the rows, rather than clearing the model, keeps the header labels and with them the
    // column widths, delegates and hidden columns.
    Model->removeRows(0, Model->rowCount());
    QHash<int, QList<QStandardItem*>> rows;
    QHash<int, int> parents;
    QList<int> order;
    const int key = ADOQuery1->fieldIndex(m_shape.KeyField);
    const int razdel = ADOQuery1->fieldIndex(QStringLiteral("RAZDEL"));
    QHash<int, QString> currencyNames;
    // Columns 0 and 1 are read by position and must stay the id and the name in the SELECT of the
    // constructor.
    if (ADOQuery_SELECT_VALUTA)
        for (int r = 0; r < ADOQuery_SELECT_VALUTA->recordCount(); ++r)
            currencyNames.insert(ADOQuery_SELECT_VALUTA->value(r, 0).toInt(),
                                 ADOQuery_SELECT_VALUTA->value(r, 1).toString());
    for (int r = 0; r < ADOQuery1->recordCount(); ++r) {
        const int id = ADOQuery1->value(r, key).toInt();
        QList<QStandardItem*> items;
        for (const TMoneyTreeShape::Column& c : m_shape.Columns) {
            const QVariant v = ADOQuery1->value(r, ADOQuery1->fieldIndex(c.Field));
            auto* item = new QStandardItem;
            item->setData(id, KeyRole);
            switch (c.Type) {
            case TMoneyTreeShape::Kind::Currency:
                // A null currency leaves the role empty instead of holding 0, so ItemChanged can
                // write null back.
                item->setData(v.isNull() ? QVariant() : QVariant(v.toInt()), IdRole);
                item->setText(v.isNull() ? QString() : currencyNames.value(v.toInt()));
                break;
            case TMoneyTreeShape::Kind::Number:
                // The value is stored as a number, not as text, so the cell gets a numeric editor.
                // A null leaves the cell without data, which ItemChanged reads back as null.
                if (!v.isNull())
                    item->setData(ado::Decimal::fromVariant(v).toDouble(), Qt::EditRole);
                break;
            case TMoneyTreeShape::Kind::Date:
                if (!v.isNull())
                    item->setData(v.toDateTime().date(), Qt::EditRole);
                break;
            default:
                item->setText(v.toString());
            }
            items << item;
        }
        rows.insert(id, items);
        // A null RAZDEL is treated like -1, a row of the top level.
        parents.insert(id, ADOQuery1->value(r, razdel).isNull() ? -1 : ADOQuery1->value(r, razdel).toInt());
        order << id;
    }
    // a row whose parent names no row stands at the top
    std::function<void(int)> place = [&](int id) {
        // An item has a model as soon as its row is in the tree, so this test marks rows already
        // placed, for instance by the recursive call for one of their children.
        if (!rows.contains(id) || rows.value(id).first()->model())
            return;
        const int parent = parents.value(id);
        // A parent is placed before its child, whatever the record order. With row 3 under row 7
        // and row 7 at the top, place(3) first runs place(7), then appends row 3 to it; the later
        // place(7) finds the row done. A row that names itself as parent goes to the top level.
        if (parent != id && rows.contains(parent)) {
            place(parent);
            if (rows.value(parent).first()->model()) {
                rows.value(parent).first()->appendRow(rows.value(id));
                return;
            }
        }
        Model->appendRow(rows.value(id));
    };
    for (int id : std::as_const(order))
        place(id);
    cxDBTreeList1->expandAll();
    m_building = false;
    // m_building is cleared before this, so that the focus change runs CurrentChanged and the
    // query's cursor follows. With no earlier focus, or with its row gone, the first row is taken.
    if (!FocusKey(focused) && Model->rowCount() > 0)
        cxDBTreeList1->setCurrentIndex(Model->index(0, 0));
    // An empty tree raises no focus signal, and the memo must still be emptied, hence the direct
    // call.
    CurrentChanged();
}

int TMoneyTreeWindow::FocusedKey() const
{
    // The tree is null until BindControls has run; that case gives 0 as well.
    const QModelIndex i = cxDBTreeList1 ? cxDBTreeList1->currentIndex() : QModelIndex();
    return i.isValid() ? i.data(KeyRole).toInt() : 0;
}

bool TMoneyTreeWindow::FocusKey(int Key)
{
    if (Key == 0)
        return false;
    // The search compares the first column only, at every depth, and stops at one hit. The focus
    // thus lands on the name cell, the one AddNode opens for typing.
    const QModelIndexList found = Model->match(Model->index(0, 0), KeyRole, Key, 1, Qt::MatchRecursive | Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    cxDBTreeList1->setCurrentIndex(found.first());
    return true;
}

void TMoneyTreeWindow::CurrentChanged()
{
    if (m_building)
        return;
    const int key = FocusedKey();
    try {
        // The cursor is moved only when it stands on another record. Stepping between the cells of
        // one row therefore leaves its edit pending instead of posting it through locate.
        if (key != 0 && ADOQuery1->active()
            && ADOQuery1->fieldByName(m_shape.KeyField).asInteger() != key)
            ADOQuery1->locate(m_shape.KeyField, key);   // posts a pending row first
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения:") + ExceptionText(e));
    }
    if (MemoNote) {
        // The flag keeps the memo's textChanged handler from taking the loaded note for typing and
        // opening an edit.
        m_building = true;
        MemoNote->setPlainText(key != 0 ? ADOQuery1->fieldByName(m_shape.NoteField).asString() : QString());
        m_building = false;
    }
}

// Writes one changed cell into the query's current record without posting it. The value is taken
// from the role that Rebuild filled for that kind of column.
void TMoneyTreeWindow::ItemChanged(QStandardItem* Item)
{
    if (m_building)
        return;
    const int key = Item->data(KeyRole).toInt();
    const TMoneyTreeShape::Column& c = m_shape.Columns.at(Item->column());
    try {
        // The cursor must stand on the item's own record before the value is set, otherwise the
        // value would go into another row.
        if (ADOQuery1->fieldByName(m_shape.KeyField).asInteger() != key)
            ADOQuery1->locate(m_shape.KeyField, key);
        if (ADOQuery1->state() == ado::DataSetState::Browse)
            ADOQuery1->edit();
        QVariant v;
        switch (c.Type) {
        case TMoneyTreeShape::Kind::Currency: v = Item->data(IdRole); break;
        case TMoneyTreeShape::Kind::Number:
            // The double passes through text with four decimals, so the stored Decimal carries no
            // binary remainder: 0.1 becomes "0.1000", and 12.34567 becomes "12.3457".
            v = Item->data(Qt::EditRole).isNull()
                    ? QVariant()
                    : QVariant::fromValue(ado::Decimal::fromStringOrZero(
                          QString::number(Item->data(Qt::EditRole).toDouble(), 'f', 4)));
            break;
        case TMoneyTreeShape::Kind::Date:
            // The date is stored as the start of its day; Rebuild takes only the date part back.
            v = Item->data(Qt::EditRole).isNull() ? QVariant() : QVariant(Item->data(Qt::EditRole).toDate().startOfDay());
            break;
        default: v = Item->text();
        }
        ADOQuery1->fieldByName(c.Field).setValue(v);
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
    UpdateSaveButton();
}

// Nothing to save counts as success, so AddNode can call this unconditionally. A false result
// makes AddNode stop and done discard the change.
bool TMoneyTreeWindow::SaveClick()
{
    if (!Pending())
        return true;
    try {
        ADOQuery1->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения:") + ExceptionText(e));
        return false;
    }
    UpdateSaveButton();
    return true;
}

// Unsaved changes are dropped without a question, then both queries are read anew. The currencies
// need to be open before Rebuild, which looks their names up.
void TMoneyTreeWindow::RefreshClick()
{
    try {
        if (Pending())
            ADOQuery1->cancel();
        if (ADOQuery_SELECT_VALUTA) {
            if (ADOQuery_SELECT_VALUTA->active())
                ADOQuery_SELECT_VALUTA->close();
            ADOQuery_SELECT_VALUTA->open();
        }
        if (ADOQuery1->active())
            ADOQuery1->close();
        ADOQuery1->open();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
    // This runs after a failed open too, so the tree shows what the query holds now rather than
    // the old rows.
    Rebuild();
    UpdateSaveButton();
}

// The new record is posted at once with only its parent set, and its name is typed afterwards into
// the cell opened below. A pending row is saved first, and if that fails no record is added.
void TMoneyTreeWindow::AddNode(int Parent)
{
    if (!m_editAllowed || !SaveClick())
        return;
    try {
        ADOQuery1->insert();
        ADOQuery1->fieldByName(QStringLiteral("RAZDEL")).setValue(Parent);
        ADOQuery1->post();
    } catch (const std::exception& e) {
        // A failed post must not leave the half-made record pending, or the save button and the
        // closing question would still refer to it.
        if (Pending())
            ADOQuery1->cancel();
        TApplication::ShowException(ExceptionText(e));
        return;
    }
    // The key is read after the post because this code never sets it itself. It has to be taken
    // before Rebuild, which moves the cursor.
    const int key = ADOQuery1->fieldByName(m_shape.KeyField).asInteger();
    Rebuild();
    if (FocusKey(key) && isVisible())
        cxDBTreeList1->edit(cxDBTreeList1->currentIndex());
}

void TMoneyTreeWindow::AddSection()
{
    int parent = -1;
    const int key = FocusedKey();
    if (key != 0 && ADOQuery1->locate(m_shape.KeyField, key)) {
        // The new row takes the focused row's parent: beside a row with RAZDEL 7 it gets 7, beside
        // a top-level row -1. A 0 is turned into -1, and with no focused row the new one goes to
        // the top level.
        const int razdel = ADOQuery1->fieldByName(QStringLiteral("RAZDEL")).asInteger();
        parent = razdel == 0 ? -1 : razdel;
    }
    AddNode(parent);
}

void TMoneyTreeWindow::AddSubsection()
{
    const int key = FocusedKey();
    // Without a focused row there is no parent to name, so nothing is added, whereas AddSection
    // falls back to the top level.
    if (key == 0)
        return;
    AddNode(key);
}

void TMoneyTreeWindow::DeleteClick()
{
    const int key = FocusedKey();
    if (!m_editAllowed || key == 0)
        return;
    if (!m_shape.UsageSql.isEmpty()) {
        // a check that fails refuses as a use does: nothing is deleted on a guess
        bool used = true;
        try {
            ado::Query check(DataModule1->ADOConnection1);
            check.setSql(m_shape.UsageSql);
            // The parameter is looked up under the key field's own name, so UsageSql has to use
            // that name for it.
            check.paramByName(m_shape.KeyField).setValue(key);
            check.open();
            used = !check.isEmpty();
        } catch (const std::exception& e) {
            TApplication::ShowException(ExceptionText(e));
            return;
        }
        if (used) {
            DataModule1->ShowInfoMessage(m_shape.UsageRefusal);
            return;
        }
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        // The pending edit is cancelled first because locate would post it. The key was read at
        // the start, so the right record is found again after the cancel, and a record no longer
        // in the query is passed over.
        if (Pending())
            ADOQuery1->cancel();
        if (ADOQuery1->locate(m_shape.KeyField, key))
            ADOQuery1->deleteRecord();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
    // The deleted key isn't found again, so the focus goes to the first row. Records that named
    // the deleted one as parent now stand at the top level.
    Rebuild();
}

void TMoneyTreeWindow::ChooseClick()
{
    if (!ButtonSelect->isEnabled() || !TargetQuery)
        return;
    const int key = FocusedKey();
    if (key == 0) {
        // an empty list or no row under the cursor: say so rather than do nothing
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбрано ни одной позиции."));
        return;
    }
    try {
        // TargetQuery may hold any ado::DataSet, but only an ado::Query takes a parameter here;
        // another kind ends in the error message below.
        auto* target = qobject_cast<ado::Query*>(TargetQuery.data());
        if (!target)
            throw ado::Error(QStringLiteral("Запрос вызывающего окна другого вида."));
        target->close();
        target->paramByName(m_shape.KeyField).setValue(key);
        target->open();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        // On failure the window stays open, so another row can be chosen.
        return;
    }
    close();
}

// QDialog brings accept, reject and the closing of a visible window here, so one question about
// unsaved changes covers them all.
void TMoneyTreeWindow::done(int result)
{
    if (!m_closing && Pending()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?"))) {
            // The window closes in any case: a change that can't be saved is cancelled after
            // SaveClick has shown the reason, just as after the answer "no".
            if (!SaveClick())
                ADOQuery1->cancel();
        } else {
            ADOQuery1->cancel();
        }
    }
    // While the flag is set, a nested call of done doesn't ask again.
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

bool TMoneyTreeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // keys typed in an open cell editor go to the editor, not to the tree
    if (cxDBTreeList1 && watched == cxDBTreeList1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The choose button is enabled only in picker mode, so when editing these keys go on to
        // the tree. Returning true keeps them from being handled a second time.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ButtonSelect && ButtonSelect->isEnabled()) {
            ChooseClick();
            return true;
        }
    }
    // In a picker the double click chooses the focused row; otherwise it passes through and opens
    // the cell editor.
    if (cxDBTreeList1 && watched == cxDBTreeList1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && ButtonSelect && ButtonSelect->isEnabled()) {
        ChooseClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
