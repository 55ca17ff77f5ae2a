/*
 * Merges several counterparty cards into one target card, moving the kinds of data whose boxes are
 * ticked. SourceCompanyList is the state behind both lists: the chooser shows all its ids, the
 * grid all but the target, and changes to the list or the target go through SetTarget. The merge
 * button checks the edit rights, copies the grid's rows and calls MergeOne for one source after
 * another, each in its own transaction. Refusals and errors are collected on the way and reported
 * together at the end.
 */
#include "Tfrm_MergeCompanies.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MergeCompanies.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <algorithm>

Tfrm_MergeCompanies* frm_MergeCompanies = nullptr;

namespace {

// the check boxes and the flags of MERGE_COMPANIES they stand for, in the procedure's order
const struct {
    const char* name;
    const char* caption;
    // Used both as the placeholder in the SQL text and as the name under which the value is set,
    // so it must be a valid parameter name.
    const char* parameter;
} MergeKinds[] = {
    {"cxCheckBoxContactMen", "Контактные лица:", "MERGE_CONTACT_MEN"},
    {"cxCheckBoxContactInfo", "Контактная информация:", "MERGE_CONTACT_INFO"},
    {"cxCheckBoxRequiz", "Реквизиты:", "MERGE_REQUIZ"},
    {"cxCheckBoxCurator", "Кураторы:", "MERGE_CURATOR"},
    {"cxCheckBoxTask", "Задачи:", "MERGE_TASK"},
    {"cxCheckBoxDeal", "Сделки:", "MERGE_DEAL"},
    {"cxCheckBoxProject", "Проекты:", "MERGE_PROJECT"},
    {"cxCheckBoxFiles", "Файлы:", "MERGE_FILES"},
    {"cxCheckBoxMoney", "Финансы:", "MERGE_MONEY"},
    {"cxCheckBoxStock", "Склад:", "MERGE_STOCK"},
    {"cxCheckBoxMail", "Почта:", "MERGE_MAIL"},
    {"cxCheckBoxPhoneCall", "Звонки:", "MERGE_PHONECALL"},
    {"cxCheckBoxComments", "Примечания:", "MERGE_COMMENTS"},
    {"cxCheckBoxDocs", "Документы:", "MERGE_DOCS"},
};

// These values are the item positions in cxComboBoxSourceCardAction, whose current index is passed
// to MergeOne as the action; reordering the items changes what happens to the source cards.
enum { ActionTrash = 0, ActionDelete = 1, ActionNothing = 2 };

const QString MergeError = QStringLiteral("Ошибка, объединения карточек компаний: ");

// Gives 0 when the connection window does not exist, so callers need no null test of their own.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }
bool mayEdit(int companyId)
{
    return DataModule1->CanEditRecord(1, currentUserId(), currentGroupId(), companyId, companyId);
}
QString cardLine(int id, const QString& name) { return QStringLiteral("ID%1,%2").arg(id).arg(name); }

} // namespace

Tfrm_MergeCompanies::Tfrm_MergeCompanies(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_MergeCompanies>())
{
    ui->setupUi(this);
    // The ids travel as one text such as "3,8,15", which the query splits into an integer array,
    // so a single parameter serves any number of cards. An empty list finds no rows.
    const QString select = QStringLiteral(
        "SELECT * FROM COMPANY WHERE ID_COMPANY = ANY (string_to_array(CAST(:IDS AS text), ',')::integer[]) "
        "ORDER BY ID_COMPANY");
    ADOQueryCompanyTarget = counterparties::NewListQuery(this, QStringLiteral("ADOQueryCompanyTarget"), select);
    DataSourceCompanyTarget = new ado::DataSource(ADOQueryCompanyTarget, this);
    ADOQueryCompanySource = counterparties::NewListQuery(this, QStringLiteral("ADOQueryCompanySource"), select);
    DataSourceCompanySource = new ado::DataSource(ADOQueryCompanySource, this);

    SourceList = counterparties::AddAdminList(
        ui->PanelSourceGrid, QStringLiteral("cxGrid1"), QStringLiteral("cxGrid1DBTableView1"), DataSourceCompanySource,
        {{"cxGrid1DBTableView1ID_COMPANY", "ID_COMPANY", "Код", 80},
         {"cxGrid1DBTableView1COMPANY_NAME", "COMPANY_NAME", "Наименование", 420}},
        QString());

    PopupMenuSource = new QMenu(this);
    PopupMenuSource->setObjectName(QStringLiteral("PopupMenuSource"));
    PopupMenuSource->addAction(QStringLiteral("Добавить"), this, &Tfrm_MergeCompanies::dxBarButtonAddClick);
    PopupMenuSource->addAction(QStringLiteral("Удалить"), this, &Tfrm_MergeCompanies::dxBarButtonDeleteClick);
    SourceList.View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SourceList.View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuSource->popup(SourceList.View->mapToGlobal(at)); });

    auto* flags = static_cast<QGridLayout*>(ui->PanelFlags->layout());
    int i = 0;
    for (const auto& kind : MergeKinds) {
        auto* box = new QCheckBox(QString::fromUtf8(kind.caption), ui->PanelFlags);
        box->setObjectName(QLatin1String(kind.name));
        // The parameter name travels with the box, so MergeOne can build its call from m_flags
        // without going back to MergeKinds.
        box->setProperty("MergeParameter", QLatin1String(kind.parameter));
        box->setChecked(true);
        // Fills the grid column by column, seven boxes to a column: the box with i = 9 goes to row
        // 2, column 1.
        flags->addWidget(box, i % 7, i / 7);
        m_flags << box;
        ++i;
    }

    connect(ui->cxButtonMerge, &QPushButton::clicked, this, &Tfrm_MergeCompanies::cxButtonMergeClick);
    connect(ui->cxButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cxButtonPickTarget, &QPushButton::clicked, this, &Tfrm_MergeCompanies::cxButtonPickTargetClick);
    connect(ui->dxBarButtonAdd, &QPushButton::clicked, this, &Tfrm_MergeCompanies::dxBarButtonAddClick);
    connect(ui->dxBarButtonDelete, &QPushButton::clicked, this, &Tfrm_MergeCompanies::dxBarButtonDeleteClick);
    connect(ui->cxButtonSelectAll, &QPushButton::clicked, this, &Tfrm_MergeCompanies::SelectAllClick);
    connect(ui->cxButtonUnselectAll, &QPushButton::clicked, this, &Tfrm_MergeCompanies::UnselectAllClick);
    // a target chosen in the chooser leaves the sources
    connect(ui->cxLookupComboBoxMainCompany, &QComboBox::currentIndexChanged, this, [this] {
        // SetTarget changes the chooser's index itself while refilling it; the flag keeps those
        // changes from starting another rebuild in the middle of the first.
        if (!m_rebuilding)
            Rebuild();
    });
}

Tfrm_MergeCompanies::~Tfrm_MergeCompanies()
{
    if (frm_MergeCompanies == this)
        frm_MergeCompanies = nullptr;
}

// Without a current item the data is invalid and converts to 0, which cxButtonMergeClick takes as
// no target chosen.
int Tfrm_MergeCompanies::TargetId() const { return ui->cxLookupComboBoxMainCompany->currentData().toInt(); }

// With ids 3, 8 and 15 and target 8 the result is "3,15" when WithoutTarget is set and "3,8,15"
// otherwise. The target is read from the chooser, so the chooser must be up to date first.
QString Tfrm_MergeCompanies::IdsText(bool WithoutTarget) const
{
    const int target = TargetId();
    QStringList ids;
    for (int id : SourceCompanyList)
        if (!WithoutTarget || id != target)
            ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

void Tfrm_MergeCompanies::Rebuild() { SetTarget(TargetId()); }

// both lists read again: every id for the chooser, every id but the target for the grid
void Tfrm_MergeCompanies::SetTarget(int CompanyId)
{
    // Held from before the chooser is cleared until its new index is set, because clear, the first
    // addItem and setCurrentIndex can each signal a change of index.
    m_rebuilding = true;
    ADOQueryCompanyTarget->close();
    ADOQueryCompanyTarget->paramByName(QStringLiteral("IDS")).setValue(IdsText(false));
    ADOQueryCompanyTarget->open();
    QComboBox* chooser = ui->cxLookupComboBoxMainCompany;
    chooser->clear();
    const int idField = ADOQueryCompanyTarget->fieldIndex(QStringLiteral("ID_COMPANY"));
    const int nameField = ADOQueryCompanyTarget->fieldIndex(QStringLiteral("COMPANY_NAME"));
    ADOQueryCompanyTarget->forEachRow([&](int row) {
        chooser->addItem(ADOQueryCompanyTarget->value(row, nameField).toString(),
                         ADOQueryCompanyTarget->value(row, idField).toInt());
    });
    // An id that the query did not return gives index -1, which leaves the chooser without a
    // selection and TargetId at 0.
    chooser->setCurrentIndex(chooser->findData(CompanyId));
    m_rebuilding = false;
    ADOQueryCompanySource->close();
    // Has to come after setCurrentIndex: IdsText(true) leaves out the chooser's current target,
    // and read any earlier it would leave out the wrong card.
    ADOQueryCompanySource->paramByName(QStringLiteral("IDS")).setValue(IdsText(true));
    ADOQueryCompanySource->open();
}

void Tfrm_MergeCompanies::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    counterparties::KeepInsideScreen(this);
    FormShow();
}

void Tfrm_MergeCompanies::FormShow()
{
    // the smallest id is the first target; the lists are read once
    std::sort(SourceCompanyList.begin(), SourceCompanyList.end());
    SetTarget(SourceCompanyList.isEmpty() ? 0 : SourceCompanyList.first());
    // Without the right to use the trash the action is fixed at ActionNothing and the box
    // disabled, so MergeOne skips its trash step and only moves the data.
    if (!DataModule1->ModuleRights.value(1).UseTrash) {
        ui->cxComboBoxSourceCardAction->setCurrentIndex(ActionNothing);
        ui->cxComboBoxSourceCardAction->setEnabled(false);
    }
}

void Tfrm_MergeCompanies::SelectAllClick()
{
    for (QCheckBox* box : m_flags)
        box->setChecked(true);
}

void Tfrm_MergeCompanies::UnselectAllClick()
{
    for (QCheckBox* box : m_flags)
        box->setChecked(false);
}

// the pick dialog in its plain mode; the chosen id, 0 when none
int Tfrm_MergeCompanies::PickCompany()
{
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SerchCompanyInDoc"), true);
        picker.Set("PickMode", -1);
        picker.ShowModal();
        return picker.Get("SelectedCompanyId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + QString::fromUtf8(e.what()));
        // A window that fails to open ends like a pick without a choice, so both callers need only
        // test for id <= 0.
        return 0;
    }
}

void Tfrm_MergeCompanies::cxButtonPickTargetClick()
{
    const int id = PickCompany();
    if (id <= 0)
        return;
    // The chooser is filled from SourceCompanyList, so a target picked from outside must join the
    // list before SetTarget can select it; the test keeps it from being listed twice.
    if (!SourceCompanyList.contains(id))
        SourceCompanyList << id;
    // Rebuild would not do here, since it keeps the target that the chooser still shows.
    SetTarget(id);
}

void Tfrm_MergeCompanies::dxBarButtonAddClick()
{
    const int id = PickCompany();
    // A card already listed, the target included, is ignored, so no source is merged twice.
    if (id <= 0 || SourceCompanyList.contains(id))
        return;
    SourceCompanyList << id;
    Rebuild();
}

void Tfrm_MergeCompanies::dxBarButtonDeleteClick()
{
    const QVariant id = counterparties::FocusedValue(SourceList, QStringLiteral("ID_COMPANY"));
    if (!id.isValid())
        return;
    // The grid leaves out the target, so this takes only sources off the list; the card itself is
    // not touched.
    SourceCompanyList.removeAll(id.toInt());
    Rebuild();
}

// One source merged into the target in one transaction: the data moved, the action on the
// source under a savepoint (a failed action is undone alone: false), and the change stamp
// of the target. Any other failure undoes the whole source and reaches the caller.
bool Tfrm_MergeCompanies::MergeOne(int SourceId, int TargetId, int Action)
{
    ado::Connection& connection = *DataModule1->ADOConnection1;
    ado::Transaction transaction(connection);
    ado::Query merge(&connection);
    QStringList flags;
    // Turns each box into a placeholder such as ":MERGE_CONTACT_MEN", in the order of MergeKinds.
    // The arguments of MERGE_COMPANIES are positional, so changing that order would switch the
    // wrong kinds of data on and off.
    for (QCheckBox* box : m_flags)
        flags << QLatin1Char(':') + box->property("MergeParameter").toString();
    merge.setSql(QStringLiteral("SELECT MERGE_COMPANIES(:ID_COMPANY_SOURCE, :ID_COMPANY_TARGET, %1)")
                     .arg(flags.join(QStringLiteral(", "))));
    merge.paramByName(QStringLiteral("ID_COMPANY_SOURCE")).setValue(SourceId);
    merge.paramByName(QStringLiteral("ID_COMPANY_TARGET")).setValue(TargetId);
    // Unticked boxes are passed too, as false, because each placeholder in the call needs a value.
    for (QCheckBox* box : m_flags)
        merge.paramByName(box->property("MergeParameter").toString()).setValue(box->isChecked());
    merge.open();
    merge.close();

    bool done = true;
    if (Action == ActionTrash || Action == ActionDelete) {
        ado::Transaction savepoint(connection);
        {
            // Deleting is a move to the trash followed by a purge, so a refused SendToTrash stops
            // the purge as well.
            done = DataModule1->SendToTrash(1, SourceId);
            if (done && Action == ActionDelete) {
                // Caught here because an exception leaving the method would skip the outer commit
                // and undo the moved data along with the failed purge.
                try {
                    ado::Query purge(&connection);
                    purge.setSql(QStringLiteral("SELECT PURGE_TRASH_COMPANY(:ID_ROW)"));
                    purge.paramByName(QStringLiteral("ID_ROW")).setValue(SourceId);
                    purge.open();
                    purge.close();
                } catch (const std::exception& e) {
                    DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления контрагента из базы данных: ")
                                                 + QString::fromUtf8(e.what()));
                    done = false;
                }
            }
        }
        // Without this commit the savepoint is rolled back at the end of the block, so a card that
        // reached the trash but could not be purged comes out of it again, while the moved data
        // stays.
        if (done)
            savepoint.commit();
    }

    // Written even when the action on the source failed, since the target has received its data by
    // then. It belongs to the outer transaction, so an error here undoes the merge of this source.
    ado::Query stamp(&connection);
    stamp.setSql(QStringLiteral("SELECT update_company_value(:ID_COMPANY, :MANAGER_NAME, :ID_MANAGER)"));
    stamp.paramByName(QStringLiteral("ID_COMPANY")).setValue(TargetId);
    stamp.paramByName(QStringLiteral("MANAGER_NAME"))
        .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString());
    stamp.paramByName(QStringLiteral("ID_MANAGER")).setValue(currentUserId());
    stamp.open();
    stamp.close();
    transaction.commit();
    // False means that the data has moved but the source card was neither trashed nor deleted;
    // cxButtonMergeClick lists such cards separately.
    return done;
}

void Tfrm_MergeCompanies::cxButtonMergeClick()
{
    // The checks up to the loop return without changing anything and leave the window open, so the
    // user can correct the selection and try again.
    if (!ADOQueryCompanySource->active() || ADOQueryCompanySource->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбраны добавляемые карточки компаний. "));
        return;
    }
    const int target = TargetId();
    if (target <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбрана карточка компании в которую будут добавляться данные. "));
        return;
    }
    QStringList refusedEdit, refusedTrash, failures;
    try {
        // The target's rights are tested once and stop the whole run, while a source without
        // rights is only skipped in the loop.
        if (!mayEdit(target)) {
            DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав на редактирование данного контрагента."));
            return;
        }
        const int action = ui->cxComboBoxSourceCardAction->currentIndex();
        // the sources as listed, read before anything changes
        QList<QPair<int, QString>> sources;
        const int idField = ADOQueryCompanySource->fieldIndex(QStringLiteral("ID_COMPANY"));
        const int nameField = ADOQueryCompanySource->fieldIndex(QStringLiteral("COMPANY_NAME"));
        ADOQueryCompanySource->forEachRow([&](int row) {
            sources.append({ADOQueryCompanySource->value(row, idField).toInt(),
                            ADOQueryCompanySource->value(row, nameField).toString()});
        });
        // Repainting is off while the sources are processed; both the normal path and the outer
        // catch must turn it on again, or the grid would stay frozen.
        SourceList.View->setUpdatesEnabled(false);
        for (const auto& [id, name] : sources) {
            if (!mayEdit(id)) {
                // a card deleted meanwhile is a failure, not a refusal
                if (counterparties::CompanyExists(id))
                    refusedEdit << cardLine(id, name);
                else
                    failures << MergeError << QStringLiteral("Контрагент с кодом %1 не найден.").arg(id);
                continue;
            }
            // Its own try keeps one failing source from stopping the rest: if the second of three
            // fails, the first stays committed and the third is still tried.
            try {
                if (!MergeOne(id, target, action))
                    refusedTrash << cardLine(id, name);
            } catch (const std::exception& e) {
                failures << MergeError << QString::fromUtf8(e.what());
            }
        }
        SourceList.View->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        // Reached when something outside MergeOne throws, for example a rights check. Sources
        // merged before that stay merged, the lists collected so far are not shown, and the window
        // stays open.
        SourceList.View->setUpdatesEnabled(true);
        SourceList.View->update();
        DataModule1->ShowPlainMessage(MergeError + QString::fromUtf8(e.what()));
        return;
    }
    QStringList report;
    if (!refusedEdit.isEmpty())
        report << QStringLiteral("У Вас недостаточно прав на редактирование следующих контрагентов:") << refusedEdit
               << QStringLiteral("Данные не были перенесены!") << QString();
    if (!refusedTrash.isEmpty())
        report << QStringLiteral("У Вас недостаточно прав на отправку в корзину следующих контрагентов:")
               << refusedTrash << QStringLiteral("Данные были перенесены, но удаления не произошло.") << QString();
    // A failure was added as two strings, the prefix and its text, so it takes two lines; the
    // blocks above end in an empty string, which leaves a blank line after them.
    report << failures;
    if (!report.isEmpty())
        DataModule1->ShowInfoMessage(report.join(QLatin1Char('\n')));
    // Accepted tells the caller that the run took place, not that every source was merged.
    done(QDialog::Accepted);
}
