/*
 * Runs an editable pick list over one table of a counterparty's contact channels; the table, key,
 * SQL and texts come from the Shape given to Build. Build has to run before the window is shown,
 * because showEvent leads to FormShow, which reopens the queries for CompanyId. Edits wait in
 * ADOQuery1 until they are posted, and its BeforePost hook checks the edit right on the way.
 * Choose saves a pending edit, then binds the row to the open person card or passes it to
 * ChooseIntoCaller, and closes the window. Closing through reject first asks about a pending edit.
 */
#include "TChannelPicker.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Same wording as NoEditRightText of the requisites rules.
const QString NoRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");

// A new row and a changed row both count as unsaved; a null dataset does not.
bool editing(const ado::DataSet* ds)
{
    return ds && (ds->state() == ado::DataSetState::Edit || ds->state() == ado::DataSetState::Insert);
}
} // namespace

TChannelPicker::TChannelPicker(QWidget* Owner) : QDialog(Owner) {}

void TChannelPicker::Build(const Shape& S, QWidget* Grid, QVBoxLayout* Layout, QWidget* BottomPanel)
{
    // Copied first, because the handlers set up below read m_shape long after S may be gone.
    m_shape = S;
    ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery1 = new ado::Query(c, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setSql(S.SelectSql);
    ADOQuery1->setUpdateTable(S.Table);
    ADOQuery1->setKeyFields({S.KeyField});
    ADOQuery1->paramByName(QStringLiteral("id_company")).setDataType(QMetaType::Int);
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    ADOQuery_contact_man = new ado::Query(c, this);
    ADOQuery_contact_man->setObjectName(QStringLiteral("ADOQuery_contact_man"));
    // named columns: the person row holds the web-cabinet password. Persons in the
    // recycle bin stay in the list so that their phones still show whose they are.
    ADOQuery_contact_man->setSql(QStringLiteral("SELECT ID_CONTACT_MAN, contact_man_name, ID_COMPANY FROM list_contact_man "
                                                "WHERE ID_COMPANY = :ID_COMPANY ORDER BY ID_CONTACT_MAN"));
    ADOQuery_contact_man->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    // The persons serve as names for the ID_CONTACT_MAN column and are not edited here.
    ADOQuery_contact_man->setReadOnly(true);

    // every write asks the counterparty's edit right; a refusal writes nothing
    ADOQuery1->BeforePost = [this](ado::DataSet& ds) {
        if (!EditAllowed()) {
            DataModule1->ShowPlainMessage(NoRight);
            ds.cancel();
            return;
        }
        // Set on each post that is allowed, so a row cannot be saved under another counterparty.
        ds.fieldByName(m_shape.CompanyField).setValue(CompanyId);
    };
    // Covers each way out of editing, whether by post or by cancel, so the button needs no
    // separate reset after them.
    connect(ADOQuery1, &ado::DataSet::stateChanged, this, [this] {
        if (!editing(ADOQuery1))
            dxBarButtonSave->setEnabled(false);
    });
    connect(ADOQuery1, &ado::DataSet::rowsReset, this, [this] { UpdateEmptyText(); });

    dxBarManager1Bar1 = new QToolBar(QStringLiteral("Управление списком"), this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto command = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        dxBarManager1Bar1->addAction(a);
        return a;
    };
    dxBarButtonAdd = command("dxBarButtonAdd", QStringLiteral("Добавить"));
    dxBarButtonSave = command("dxBarButtonSave", QStringLiteral("Сохранить"));
    dxBarButtonRefresh = command("dxBarButtonRefresh", QStringLiteral("Обновить"));
    dxBarButtonSave->setEnabled(false);
    connect(dxBarButtonAdd, &QAction::triggered, this, [this] { AddClick(); });
    connect(dxBarButtonSave, &QAction::triggered, this, [this] { SaveClick(); });
    connect(dxBarButtonRefresh, &QAction::triggered, this, [this] { RefreshClick(); });
    Layout->insertWidget(0, dxBarManager1Bar1);

    cxGrid1DBTableView1 = new grid::TableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // replaceWidget returns the old layout item, which now belongs to the caller; deleting it
    // leaves the Grid widget itself alive, hence the hide() that follows.
    delete Layout->replaceWidget(Grid, cxGrid1DBTableView1);
    Grid->hide();
    cxGrid1DBTableView1->setDataSource(DataSource1);
    cxGrid1DBTableView1->setEditing(true);
    // Without this policy Qt does not emit customContextMenuRequested.
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addActions({dxBarButtonAdd, dxBarButtonSave, dxBarButtonRefresh});
        menu.exec(cxGrid1DBTableView1->mapToGlobal(at));
    });
    // a typed value waits for "Сохранить" (or Enter); the listed columns post at once
    cxGrid1DBTableView1->OnEditValuePosting = [this](grid::TableView*, grid::Column* column, bool& post) {
        post = column && m_shape.PostAtOnceFields.contains(column->fieldName(), Qt::CaseInsensitive);
    };
    cxGrid1DBTableView1->OnEditValueChanged = [this](grid::TableView*, grid::Column*) {
        // An at-once column has already been posted or not by the state of the dataset, so the
        // button follows that state and not the keystroke.
        dxBarButtonSave->setEnabled(editing(ADOQuery1));
    };
    cxGrid1DBTableView1->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        // Queued so that SaveClick, which posts the open editor, runs after the editor's key
        // handler has returned.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QMetaObject::invokeMethod(this, [this] { SaveClick(); }, Qt::QueuedConnection);
    };
    // a double click and Enter choose, whatever "Выбрать" says
    connect(cxGrid1DBTableView1, &grid::TableView::cellDoubleClicked, this, [this] { Choose(); });
    // Enter chooses only with no open editor and no unsaved row, so the Enter that ends an edit
    // does not also pick the row.
    connect(cxGrid1DBTableView1, &grid::TableView::keyPressed, this, [this](int key) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !cxGrid1DBTableView1->activeEditor()
            && !editing(ADOQuery1))
            Choose();
    });

    Label_empty = new QLabel(S.EmptyText, this);
    Label_empty->setObjectName(QStringLiteral("Label_empty"));
    Label_empty->setAlignment(Qt::AlignCenter);
    Layout->insertWidget(Layout->indexOf(cxGrid1DBTableView1) + 1, Label_empty);
    Label_empty->hide();

    ToolButton1 = BottomPanel->findChild<QToolButton*>(QStringLiteral("ToolButton1"));
    // A panel without ToolButton1 is accepted; the double click and Enter still choose.
    if (ToolButton1)
        connect(ToolButton1, &QToolButton::clicked, this, [this] { Choose(); });
}

TChannelPicker::~TChannelPicker() = default;

void TChannelPicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Reloading then would close the query under an unsaved edit.
    if (!event->spontaneous())
        FormShow();
}

void TChannelPicker::FormShow()
{
    try {
        // Closed before the parameters change, so the same window can be shown again for another
        // counterparty.
        ADOQuery1->close();
        if (CompanyId > 0)
            ADOQuery1->paramByName(QStringLiteral("id_company")).setValue(CompanyId);
        ADOQuery1->open();
        ADOQuery_contact_man->close();
        ADOQuery_contact_man->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        ADOQuery_contact_man->open();
        if (grid::Column* owner = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ID_CONTACT_MAN"))) {
            // p is a copy of the column's editor settings, so the filled list takes effect through
            // setEditor. Value 0 is the person's id and value 1 the name, following the order of
            // the SELECT in Build.
            grid::EditorProperties p = owner->editor();
            p.lookupItems.clear();
            for (int row = 0; ADOQuery_contact_man->hasRecord(row); ++row)
                p.lookupItems.append(views::LookupItem{ADOQuery_contact_man->value(row, 0),
                                                       ADOQuery_contact_man->value(row, 1).toString()});
            owner->setEditor(p);
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Also reached after a failed open, when the inactive query makes the empty text appear.
    UpdateEmptyText();
}

void TChannelPicker::UpdateEmptyText() { Label_empty->setVisible(!ADOQuery1->active() || ADOQuery1->isEmpty()); }

bool TChannelPicker::EditAllowed()
{
    // The user and group fall back to 0 without the connection window. A check that throws is
    // shown to the user and counts as a refusal.
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    try {
        return CompanyId > 0 && DataModule1->CanEditRecord(1, user, group, CompanyId, CompanyId);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return false;
    }
}

void TChannelPicker::AddClick()
{
    if (!ADOQuery1->active())
        return;
    // Asked before the row is appended, so the user learns of a refusal before typing anything.
    if (!EditAllowed()) {
        DataModule1->ShowPlainMessage(NoRight);
        return;
    }
    try {
        // A row still being edited is posted first, so that append() starts from a dataset with
        // nothing pending.
        if (editing(ADOQuery1))
            ADOQuery1->post();
        ADOQuery1->append();
        ADOQuery1->fieldByName(m_shape.CompanyField).setValue(CompanyId);
        // Depending on the shape, the empty row is stored now and filled in later, or stays
        // pending with the save button enabled.
        if (m_shape.PostNewRowAtOnce)
            ADOQuery1->post();
        else
            dxBarButtonSave->setEnabled(true);
    } catch (const std::exception& e) {
        // Leaves Edit or Insert state after a failure, so no half-made row stays in the list.
        if (editing(ADOQuery1))
            ADOQuery1->cancel();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
    UpdateEmptyText();
    cxGrid1DBTableView1->setFocus();
}

bool TChannelPicker::SaveClick()
{
    // Nothing to save counts as success, which lets Choose and ConfirmPending go on.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return true;
    try {
        // Moves the value still in the cell editor into the dataset; otherwise post() would store
        // the row without it.
        if (cxGrid1DBTableView1->activeEditor())
            cxGrid1DBTableView1->postEditor();
        // post() needs a row in edit state, and the save command can also be used on an unchanged
        // row.
        if (!editing(ADOQuery1))
            ADOQuery1->edit();
        ADOQuery1->post();
        dxBarButtonSave->setEnabled(false);
        return !editing(ADOQuery1);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
}

void TChannelPicker::RefreshClick()
{
    try {
        // Cancelled before the key is read, so the key comes from a stored row and not from a new
        // one that may have none.
        if (editing(ADOQuery1))
            ADOQuery1->cancel();
        // On an empty list CurrentValue gives an invalid value, which toInt turns into 0.
        const int key = CurrentValue(m_shape.KeyField).toInt();
        DataModule1->ReopenAndLocate(key, ADOQuery1, m_shape.KeyField);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

QVariant TChannelPicker::CurrentValue(const QString& Field) const
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return {};
    return ADOQuery1->fieldByName(Field).value();
}

bool TChannelPicker::WriteTargetField(const QVariant& Value)
{
    // The cast gives null for a missing target as well as for an object that is no ado::DataSet.
    // The value is set without a post, so storing it remains with the owner of that dataset.
    auto* ds = qobject_cast<ado::DataSet*>(TargetFieldDataSet);
    if (TargetField.isEmpty() || !ds)
        return false;
    ds->fieldByName(TargetField).setValue(Value);
    return true;
}

// Modes 0 and 1: the chosen row becomes the open card's person's, and the card's list
// of this channel is read again.
bool TChannelPicker::BindToOpenCard(QString& Error)
{
    // Each refusal below fills Error, which Choose shows after its own prefix.
    QDialog* card = WindowGlobal(m_shape.PersonCardClass);
    if (!card) {
        Error = QStringLiteral("карточка контактного лица не открыта.");
        return false;
    }
    // A card without this property gives an invalid value, so person becomes 0 and is refused
    // below.
    const int person = card->property("ContactManId").toInt();
    if (person <= 0) {
        Error = QStringLiteral("в карточке не указано контактное лицо.");
        return false;
    }
    // The update below goes straight to the table and does not pass ADOQuery1's BeforePost, so the
    // right has to be asked here.
    if (!EditAllowed()) {
        Error = NoRight;
        return false;
    }
    ado::Command bind(DataModule1->ADOConnection1);
    bind.setCommandText(QStringLiteral("UPDATE %1 SET ID_CONTACT_MAN = :ID_CONTACT_MAN WHERE %2 = :KEY")
                            .arg(m_shape.Table, m_shape.KeyField));
    bind.paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(person);
    bind.paramByName(QStringLiteral("KEY")).setValue(CurrentValue(m_shape.KeyField).toInt());
    bind.execute();
    // the card reads its list of this channel again
    if (!QMetaObject::invokeMethod(card, m_shape.CardReopen.toLatin1().constData(), Qt::DirectConnection))
        DataModule1->ShowInfoMessage(QStringLiteral("Список карточки контактного лица не обновлён: нет обработчика ")
                                     + m_shape.CardReopen + QLatin1Char('.'));
    // True even if the card could not reread its list: the row is already stored, and the message
    // only reports the stale display.
    return true;
}

bool TChannelPicker::Choose()
{
    // An unsaved row is stored before it is chosen; if that fails, the window stays open on it.
    if (editing(ADOQuery1) && !SaveClick())
        return false;
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return false;
    QString error;
    try {
        if (PickMode == 0 || PickMode == 1) {
            if (!BindToOpenCard(error)) {
                DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выбора ") + error);
                return false;
            }
        } else if (!ChooseIntoCaller(PickMode, error)) {
            // A false result has two meanings: with an error text the window stays open, with an
            // empty one it closes as rejected. It closes through done(), which bypasses reject()
            // and its question.
            if (!error.isEmpty()) {
                DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выбора ") + error);
                return false;
            }
            // any other mode closes without writing
            done(QDialog::Rejected);
            return false;
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выбора ") + ExceptionText(e));
        return false;
    }
    done(QDialog::Accepted);
    return true;
}

// A row typed but not saved: the user is asked; yes saves it (a failure keeps the
// window open), no drops it.
bool TChannelPicker::ConfirmPending()
{
    // Done before the state is tested, so that a value still in the cell editor counts as a
    // pending change.
    if (cxGrid1DBTableView1->activeEditor())
        cxGrid1DBTableView1->postEditor();
    if (!editing(ADOQuery1))
        return true;
    if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?")))
        return SaveClick();
    ADOQuery1->cancel();
    return true;
}

// QDialog sends both Escape and the window's close button here, so neither can drop a pending edit
// without the question.
void TChannelPicker::reject()
{
    if (ConfirmPending())
        QDialog::reject();
}
