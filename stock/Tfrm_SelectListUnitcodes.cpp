/*
 * Shows the measurement units as a tree and writes the chosen unit's symbol and id into two fields
 * of the caller's dataset. On the first show the units are read once, Rebuild makes the tree from
 * them, and the unit already in the caller's field is focused. Typing in the search box rebuilds
 * the tree from the same rows without a new query. Each tree item carries its record number in
 * ADOQuery_SELECT, which ties the focus and the final choice back to the data. The caller has to
 * set the dataset and the field names before the dialog is shown.
 */
#include "Tfrm_SelectListUnitcodes.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_SelectListUnitcodes.h"
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>

Tfrm_SelectListUnitcodes* frm_SelectListUnitcodes = nullptr;

namespace {
// the tree's columns: field, caption, shown
struct UnitColumn {
    const char* field;
    const char* caption;
    bool visible;
};
// The order matters: the name must stay first, since its item holds a row's children, and UNITID
// must stay last, since Locate and FocusedUnitId take the last column as the id. The two
// UNITCalcSmb columns are not read from the query but made in Rebuild from UNITSmbNat and
// UNITSmbInt.
const UnitColumn Columns[] = {
    {"UNITDecl", "Наименование", true},
    {"UNITCodNat", "Код. об.  нац.", true},
    {"UNITCodInt", "Код. об. межд.", true},
    {"UNITCalcSmbNat", "Усл. об. нац.", true},
    {"UNITCalcSmbInt", "Усл. об. межд.", true},
    {"UNITCode", "Код", false},
    {"UNITParnt", "Группа", false},
    {"UNITType", "Тип", false},
    {"UNITSmbNat", "UNITSmbNat", false},
    {"UNITSmbInt", "UNITSmbInt", false},
    {"UNITID", "UNITID", false},
};
// The record number in ADOQuery_SELECT, counted from 0. It holds only until the query is opened
// again, after which the tree must be rebuilt.
constexpr int RecordRole = Qt::UserRole + 1;
} // namespace

Tfrm_SelectListUnitcodes::Tfrm_SelectListUnitcodes(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectListUnitcodes>())
{
    ui->setupUi(this);
    // Without the data module the query is made with no connection, so the dialog can still be
    // constructed.
    ADOQuery_SELECT = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    ADOQuery_SELECT->setSql(QStringLiteral("SELECT * FROM LIST_UNITCODES ORDER BY UNITID"));
    ADOQuery_SELECT->setReadOnly(true);
    ADOQueryUnitTypes = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQueryUnitTypes->setObjectName(QStringLiteral("ADOQueryUnitTypes"));
    ADOQueryUnitTypes->setSql(QStringLiteral("SELECT * FROM LIST_UNITCODES_TYPES"));
    ADOQueryUnitTypes->setReadOnly(true);

    cxDBTreeList1 = ui->cxDBTreeList1;
    Model = new QStandardItemModel(this);
    QStringList captions;
    for (const UnitColumn& c : Columns)
        captions << QString::fromUtf8(c.caption);
    Model->setHorizontalHeaderLabels(captions);
    cxDBTreeList1->setModel(Model);
    cxDBTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxDBTreeList1->setUniformRowHeights(true);
    for (int i = 0; i < int(std::size(Columns)); ++i)
        cxDBTreeList1->setColumnHidden(i, !Columns[i].visible);
    // the name takes what the codes and symbols leave
    cxDBTreeList1->header()->setStretchLastSection(false);
    // This call sets the mode of all columns, so it has to come before the one for column 0, which
    // it would otherwise undo.
    cxDBTreeList1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxDBTreeList1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxDBTreeList1->installEventFilter(this);
    // setModel gives the tree a new selection model, so this connection must be made after it.
    connect(cxDBTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(cxDBTreeList1, &QTreeView::doubleClicked, this, [this] { ToolButton1Click(); });
    connect(ui->ToolButton1, &QPushButton::clicked, this, [this] { ToolButton1Click(); });
    ui->ButtonEdit_find->setPlaceholderText(QStringLiteral("<Ключевое слово для поиска>"));
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this,
            [this](const QString& t) { ButtonEdit_findPropertiesChange(t); });
}

Tfrm_SelectListUnitcodes::~Tfrm_SelectListUnitcodes()
{
    // The global pointer is cleared only if it points to this dialog; another instance may have
    // taken its place.
    if (frm_SelectListUnitcodes == this)
        frm_SelectListUnitcodes = nullptr;
}

QObject* Tfrm_SelectListUnitcodes::fieldsDataSet() const { return FieldsDataSet.data(); }
// An object that is not an ado::DataSet becomes null here, and the choice is then not written
// anywhere.
void Tfrm_SelectListUnitcodes::setFieldsDataSet(QObject* o) { FieldsDataSet = qobject_cast<ado::DataSet*>(o); }

// Turns stored powers into superscripts for display: "m^2" becomes "m²" and "^18" becomes "¹⁸".
// Powers outside the table keep their caret.
QString Tfrm_SelectListUnitcodes::ToSuperscriptSymbols(const QString& Symbol)
{
    // in this order: "^12" and "^18" hold no "^2", "^3", "^6" or "^9" of their own
    static const std::pair<const char*, const char*> replacements[] = {
        {"^2", "\u00B2"}, {"^3", "\u00B3"}, {"^6", "\u2076"}, {"^9", "\u2079"},
        {"^12", "\u00B9\u00B2"}, {"^18", "\u00B9\u2078"}};
    QString out = Symbol;
    for (const auto& [from, to] : replacements)
        out.replace(QLatin1String(from), QString::fromUtf8(to));
    return out;
}

void Tfrm_SelectListUnitcodes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again keeps its place, its rows and its focus; reading and
    // centring belong to the first show only.
    if (!m_shown) {
        m_shown = true;
        CentreInsideScreen(this);
        FormShow();
    }
}

void Tfrm_SelectListUnitcodes::FormShow()
{
    try {
        ADOQuery_SELECT->close();
        ADOQuery_SELECT->open();
        ADOQueryUnitTypes->close();
        ADOQueryUnitTypes->open();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // Comes before Locate, which searches the model. If the units could not be opened, Rebuild
    // leaves the tree empty.
    Rebuild(QString());
    if (FieldsDataSet && !UnitIdField.isEmpty()) {
        const ado::Field id = FieldsDataSet->fieldByName(UnitIdField);
        // Null and ids below 1 mean that no unit was chosen yet. The focus then stays on the first
        // row, where Rebuild put it, as it does when Locate finds nothing.
        if (!id.isNull() && id.asInteger() >= 1)
            Locate(id.asInteger());
    }
}

void Tfrm_SelectListUnitcodes::Rebuild(const QString& Keyword)
{
    // The old rows go before the test of the query, so a closed query leaves an empty tree and not
    // stale records.
    Model->removeRows(0, Model->rowCount());
    if (!ADOQuery_SELECT->active())
        return;
    const int idColumn = ADOQuery_SELECT->fieldIndex(QStringLiteral("UNITID"));
    const int parentColumn = ADOQuery_SELECT->fieldIndex(QStringLiteral("UNITParnt"));
    const int nameColumn = ADOQuery_SELECT->fieldIndex(QStringLiteral("UNITDecl"));
    const int natColumn = ADOQuery_SELECT->fieldIndex(QStringLiteral("UNITSmbNat"));
    // the rows kept by the keyword; a row whose group is not kept stands at the top
    QList<int> rows;
    QHash<int, QStandardItem*> itemOfId;
    // The keyword is looked for in the name and in the national symbol as stored, so with "^2" in
    // it and not the superscript the tree shows.
    for (int r = 0; r < ADOQuery_SELECT->recordCount(); ++r)
        if (Keyword.isEmpty() || TReferenceListWindow::ContainsLiterally(ADOQuery_SELECT->value(r, nameColumn), Keyword)
            || TReferenceListWindow::ContainsLiterally(ADOQuery_SELECT->value(r, natColumn), Keyword))
            rows << r;
    QHash<int, QList<QStandardItem*>> lineOf;
    // All items are made first and joined in a second pass, because the rows come ordered by
    // UNITID and a child may precede its group.
    for (int r : rows) {
        QList<QStandardItem*> line;
        for (const UnitColumn& c : Columns) {
            const QString field = QString::fromLatin1(c.field);
            QVariant v;
            if (field == QLatin1String("UNITCalcSmbNat") || field == QLatin1String("UNITCalcSmbInt")) {
                // a symbol that cannot be made shows empty
                try {
                    v = ToSuperscriptSymbols(
                        ADOQuery_SELECT->value(r, ADOQuery_SELECT->fieldIndex(field == QLatin1String("UNITCalcSmbNat")
                                                                                  ? QStringLiteral("UNITSmbNat")
                                                                                  : QStringLiteral("UNITSmbInt")))
                            .toString());
                } catch (const std::exception&) {
                }
            } else {
                v = ADOQuery_SELECT->value(r, ADOQuery_SELECT->fieldIndex(field));
            }
            auto* item = new QStandardItem(v.isNull() ? QString() : v.toString());
            item->setData(r, RecordRole);
            line << item;
        }
        lineOf.insert(r, line);
        itemOfId.insert(ADOQuery_SELECT->value(r, idColumn).toInt(), line[0]);
    }
    for (int r : rows) {
        const int parent = ADOQuery_SELECT->value(r, parentColumn).toInt();
        // A parent of -1 marks a top row. If a row has parent 5 and the keyword dropped unit 5,
        // the lookup gives null and the row also goes to the top, so no match is lost.
        QStandardItem* holder = parent != -1 ? itemOfId.value(parent) : nullptr;
        // A row named as its own parent would otherwise be appended to itself; it is put at the
        // top.
        if (holder && holder != lineOf[r][0])
            holder->appendRow(lineOf[r]);
        else
            Model->appendRow(lineOf[r]);
    }
    // Matches inside closed groups would stay out of sight. The full tree, without a keyword, is
    // left collapsed.
    if (!Keyword.isEmpty())
        cxDBTreeList1->expandAll();
    if (Model->rowCount() > 0)
        cxDBTreeList1->setCurrentIndex(Model->index(0, 0));
}

// Keeps the query on the record of the focused tree row. The current index turns invalid while
// Rebuild empties the model, and that call is ignored.
void Tfrm_SelectListUnitcodes::OnCurrentChanged(const QModelIndex& Current)
{
    if (!Current.isValid() || !ADOQuery_SELECT->active())
        return;
    const int record = Current.siblingAtColumn(0).data(RecordRole).toInt();
    if (record >= 0 && record < ADOQuery_SELECT->recordCount())
        ADOQuery_SELECT->setRecNo(record);
}

bool Tfrm_SelectListUnitcodes::Locate(int UnitId)
{
    // Searches the hidden UNITID column through all levels for the exact text of the id, so 1 does
    // not find 10 or 21, and stops at the first hit.
    const QModelIndexList found = Model->match(Model->index(0, int(std::size(Columns)) - 1), Qt::DisplayRole,
                                               QString::number(UnitId), 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    const QModelIndex at = found.first().siblingAtColumn(0);
    cxDBTreeList1->scrollTo(at);
    cxDBTreeList1->setCurrentIndex(at);
    return true;
}

// Gives 0 when no row is current, the same value that ToolButton1Click writes for an empty tree.
int Tfrm_SelectListUnitcodes::FocusedUnitId() const
{
    const QModelIndex current = cxDBTreeList1->currentIndex();
    if (!current.isValid())
        return 0;
    return current.siblingAtColumn(int(std::size(Columns)) - 1).data().toInt();
}

// Counts the rows at all levels of the model, those in collapsed groups included, so the number
// shows what the keyword kept and not what is on screen.
int Tfrm_SelectListUnitcodes::VisibleRowCount() const
{
    int n = 0;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < Model->rowCount(parent); ++r) {
            ++n;
            walk(Model->index(r, 0, parent));
        }
    };
    walk(QModelIndex());
    return n;
}

void Tfrm_SelectListUnitcodes::ButtonEdit_findPropertiesChange(const QString& Text)
{
    Rebuild(Text);
}

void Tfrm_SelectListUnitcodes::ToolButton1Click()
{
    // Enter and double click call this method directly, so a disabled button has to be tested here
    // to stop them too.
    if (!ui->ToolButton1->isEnabled())
        return;
    // an empty tree gives an empty symbol and 0
    QString symbol;
    int id = 0;
    const QModelIndex current = cxDBTreeList1->currentIndex();
    if (current.isValid() && ADOQuery_SELECT->active()) {
        const int r = current.siblingAtColumn(0).data(RecordRole).toInt();
        // Types 1 and 2 give the national symbol, the others, an empty type included, the
        // international one. The symbol is written as stored, with "^2" and not the superscript
        // shown in the tree.
        const int type = ADOQuery_SELECT->value(r, ADOQuery_SELECT->fieldIndex(QStringLiteral("UNITType"))).toInt();
        symbol = ADOQuery_SELECT->value(r, ADOQuery_SELECT->fieldIndex(type == 1 || type == 2 ? QStringLiteral("UNITSmbNat")
                                                                                               : QStringLiteral("UNITSmbInt")))
                     .toString();
        id = ADOQuery_SELECT->value(r, ADOQuery_SELECT->fieldIndex(QStringLiteral("UNITID"))).toInt();
    }
    try {
        // Either field name may be empty, and then only the other field is filled. The values are
        // set without a post, which is left to the owner of the dataset.
        if (FieldsDataSet && !UnitNameField.isEmpty())
            FieldsDataSet->fieldByName(UnitNameField).setValue(symbol);
        if (FieldsDataSet && !UnitIdField.isEmpty())
            FieldsDataSet->fieldByName(UnitIdField).setValue(id);
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
        // The dialog stays open after a failed write. If the id failed, the symbol has already
        // been set.
        return;
    }
    done(QDialog::Accepted);
}

bool Tfrm_SelectListUnitcodes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxDBTreeList1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ToolButton1Click();
            // The key press is used up here, so that neither the tree nor the dialog handles the
            // same Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
