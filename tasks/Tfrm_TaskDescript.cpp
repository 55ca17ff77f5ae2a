// The task card: construction, the show in normal and design mode, the binding to the
// caller's row, the save and the close.
#include "Tfrm_TaskDescript.h"
#include "CardDialogSupport.h"
#include "ChannelListSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TaskCardPage.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "layout/DataEditor.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_TaskDescript.h"
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

Tfrm_TaskDescript* frm_TaskDescript = nullptr;

namespace {
const QString SizeKey = FormsKey;

// a memo bound by hand to a column of the caller's row: the rights display sets its
// read-only state, which a data-aware editor would reset at every reload
void loadMemo(QPlainTextEdit* Memo, ado::DataSet* List, const QString& Column)
{
    // setPlainText emits textChanged, and the handler made in BuildEditors would take the loaded
    // text for typing and write it back to the row.
    const QSignalBlocker block(Memo);
    QString text;
    // A row being inserted counts even when recNo is negative; in other states a current row is
    // required, otherwise the memo is shown empty.
    if (List && List->active() && (List->recNo() >= 0 || List->state() == ado::DataSetState::Insert)
        && List->fieldIndex(Column) >= 0)
        text = List->fieldByName(Column).asString();
    // Setting equal text again would move the cursor to the start and drop the undo history, which
    // matters when the row is shown again while the user is typing.
    if (Memo->toPlainText() != text)
        Memo->setPlainText(text);
}
} // namespace

// The caller's row is bound in FormShow, not here, so CallerDataSource and CallerDataSet have to
// be set between construction and the first show.
Tfrm_TaskDescript::Tfrm_TaskDescript(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_TaskDescript>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    dxLayoutControl1 = ui->dxLayoutControl1;
    PageGeneral = ui->cxTabSheet_general;
    PageAddFields = ui->cxTabSheet_add;
    PageHistory = ui->cxTabSheet_history;
    PageScripts = ui->cxTabSheet_scripts;
    PageFiles = ui->cxTabSheet_files;
    PageNotes = ui->cxTabSheet_notes;
    ui->cxPageControl1->tabBar()->hide();

    BuildMenu();
    BuildEditors();
    BuildDetails();
    BuildChannels();

    // the page bar
    const QList<QToolButton*> pageButtons{ui->ButtonPageGeneral, ui->ButtonPageAdd,   ui->ButtonPageHistory,
                                          ui->ButtonPageScripts, ui->ButtonPageFiles, ui->ButtonPageNotes};
    // A button's position in the list is its page index in cxPageControl1. SelectPage holds the
    // same list, so a new or moved page must be changed in both places and in the form.
    for (int i = 0; i < pageButtons.size(); ++i)
        connect(pageButtons[i], &QToolButton::clicked, this, [this, i] { SelectPage(i); });
    ui->ButtonPageGeneral->setChecked(true);

    connect(ui->ToolButton1_SAVE, &QPushButton::clicked, this, [this] { ToolButton1_SAVEClick(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { DataModule1->ShowFormConfigurator(this); });
    connect(ui->TypeCaption, &QToolButton::clicked, this, [this] { TypeCaptionClick(); });

    TimerCompanyTime = new QTimer(this);
    TimerCompanyTime->setObjectName(QStringLiteral("TimerCompanyTime"));
    TimerCompanyTime->setInterval(30000);
    connect(TimerCompanyTime, &QTimer::timeout, this, [this] { TimerCompanyTimeTimer(); });

    BuildPages();
    ui->cxPageControl1->setCurrentIndex(0);
}

Tfrm_TaskDescript::~Tfrm_TaskDescript()
{
    // the deal made from this task opens as the card goes
    if (OpenDealOnClose)
        quietly([this] {
            if (CallerDataSet && CallerDataSet->active() && !CallerDataSet->isEmpty()) {
                // The deal is read from the row that is current at destruction, not from the one
                // the card was opened on; an id of 0 or less opens nothing.
                const int deal = CallerDataSet->fieldByName(QStringLiteral("ID_DEAL")).asInteger();
                if (deal > 0)
                    DataModule1->OpenDealCard(deal, MainWindowLink ? MainWindowLink->DealListDataSet() : nullptr);
            }
        });
    if (frm_TaskDescript == this)
        frm_TaskDescript = nullptr;
}

void Tfrm_TaskDescript::BuildMenu()
{
    auto* menu = new QMenu(ui->ButtonManage);
    // The object name lets an action be found by name later; the two move actions are also kept as
    // members because FormShow switches them by whether there is a view.
    auto add = [&](const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    connect(add("dxBarButton5", "Поручить"), &QAction::triggered, this, [this] { dxBarButton5Click(); });
    connect(add("dxBarButton4", "Перенести"), &QAction::triggered, this, [this] { dxBarButton4Click(); });
    menu->addSeparator();
    connect(add("dxBarButton32", "Создать новую"), &QAction::triggered, this, [this] { dxBarButton32Click(); });
    menu->addSeparator();
    ActionPrior = add("dxBarButtonPrior", "Предыдущий");
    ActionNext = add("dxBarButtonNext", "Следующий");
    connect(ActionPrior, &QAction::triggered, this, [this] { PriorClick(); });
    connect(ActionNext, &QAction::triggered, this, [this] { NextClick(); });
    ui->ButtonManage->setMenu(menu);
}

void Tfrm_TaskDescript::BuildEditors()
{
    auto editor = [this](grid::EditorKind Kind, const char* Name, QWidget* Panel, int Position = 0,
                         const QString& Format = QString()) {
        grid::EditorProperties p = grid::EditorProperties::ofKind(Kind);
        // Each editor starts read-only, and nothing in this method unlocks it.
        p.readOnly = true;
        p.displayFormat = Format;
        if (Kind == grid::EditorKind::HyperLink) {
            p.prefix = QStringLiteral("http://");
            p.allowedSchemes = {QStringLiteral("http"), QStringLiteral("https")};
        }
        auto* e = new layout::DataEditor(p, Panel);
        e->setObjectName(QLatin1String(Name));
        // The cast relies on the panel having a horizontal layout in the form. Position orders
        // editors that share a panel: DBEdit_step passes 1 to stand to the right of DBEdit_step_n
        // at 0.
        static_cast<QHBoxLayout*>(Panel->layout())->insertWidget(Position, e, 1);
        return e;
    };
    DBButtonEdit_company = editor(grid::EditorKind::ButtonEdit, "DBButtonEdit_company", ui->PanelCompany);
    if (auto* b = EditorButtonOf(DBButtonEdit_company, 0)) {
        b->setToolTip(QStringLiteral("Карточка контрагента"));
        connect(b, &QAbstractButton::clicked, this, [this] { CompanyButtonClick(); });
    }
    DBHyperLinkEdit_web = editor(grid::EditorKind::HyperLink, "DBHyperLinkEdit_web", ui->PanelWeb);
    DBDateEdit_start = editor(grid::EditorKind::DateTime, "DBDateEdit_start", ui->PanelStart, 0,
                              QStringLiteral("dd.MM.yyyy HH:mm"));
    DBDateEdit_finish = editor(grid::EditorKind::DateTime, "DBDateEdit_finish", ui->PanelFinish, 0,
                               QStringLiteral("dd.MM.yyyy HH:mm"));
    DBEdit_project = editor(grid::EditorKind::Text, "DBEdit_project", ui->PanelProject);
    DBEdit_step_n = editor(grid::EditorKind::Text, "DBEdit_step_n", ui->PanelStep);
    DBEdit_step_n->setMaximumWidth(50);
    DBEdit_step = editor(grid::EditorKind::Text, "DBEdit_step", ui->PanelStep, 1);
    DBEdit_retime = editor(grid::EditorKind::Text, "DBEdit_retime", ui->PanelRetime);
    DBEdit_retime->setToolTip(QStringLiteral("Количество раз переносилась"));
    DBEdit_retime->setMaximumWidth(80);
    static_cast<QHBoxLayout*>(ui->PanelRetime->layout())->addStretch(1);
    ui->TabChannels->setMinimumWidth(400);

    // goal and result: bound by hand (see loadMemo)
    auto* memos = static_cast<QVBoxLayout*>(ui->PanelGoalMemos->layout());
    for (const char* name : {"DBMemo_cel", "DBMemo_rezul"}) {
        auto* memo = new QPlainTextEdit(ui->PanelGoalMemos);
        memo->setObjectName(QLatin1String(name));
        memo->setPlaceholderText(QLatin1String(name) == QLatin1String("DBMemo_cel") ? QStringLiteral("Цель задачи")
                                                                                    : QStringLiteral("Результат задачи"));
        memos->addWidget(memo);
        const QString column = QLatin1String(name) == QLatin1String("DBMemo_cel") ? QStringLiteral("PRIMECHANIE")
                                                                                  : QStringLiteral("REZULTAT_CONTACT");
        // memo and column are captured by value because both locals end with this pass of the loop
        // while the handler lives as long as the memo.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, column] {
            // Text set by ShowLookupValues is not user input and must not put the caller's row
            // into edit; m_showingRow marks that time.
            if (m_showingRow || memo->isReadOnly() || !CallerDataSet || !CallerDataSet->active()
                || CallerDataSet->isEmpty())
                return;
            try {
                // The first change puts the row into edit and later ones find it there. The
                // stateChanged handler in BindEditors skips reloading while editing; otherwise
                // edit() would put the old text back before it is read on the next line.
                if (!channels::Editing(CallerDataSet))
                    CallerDataSet->edit();
                const QString text = memo->toPlainText();
                // A cleared memo is stored as null, not as an empty string.
                CallerDataSet->fieldByName(column).setValue(text.isEmpty() ? QVariant() : QVariant(text));
            } catch (const std::exception& e) {
                DataModule1->ShowPlainMessage(ExceptionText(e));
            }
        });
    }

    // activated fires only on a choice by the user, not on setCurrentIndex, so showing a row in
    // the boxes never writes to it.
    connect(ui->DBLookupComboBox_tip, &QComboBox::activated, this,
            [this] { LookupChosen(ui->DBLookupComboBox_tip, QStringLiteral("ID_VID_CONTACT")); });
    connect(ui->DBLookupComboBox_priznak, &QComboBox::activated, this,
            [this] { LookupChosen(ui->DBLookupComboBox_priznak, QStringLiteral("ID_PRIZNAK_CONTACT")); });
    connect(ui->DBLookupComboBox_kl, &QComboBox::activated, this,
            [this] { LookupChosen(ui->DBLookupComboBox_kl, QStringLiteral("ID_CONTACT_MAN")); });
}

// --- the caller ---

QObject* Tfrm_TaskDescript::callerDataSource() const { return CallerDataSource.data(); }
// An object of another class becomes null through the cast, which the later checks treat as no
// caller at all.
void Tfrm_TaskDescript::setCallerDataSource(QObject* Source) { CallerDataSource = qobject_cast<ado::DataSource*>(Source); }
QObject* Tfrm_TaskDescript::callerDataSet() const { return CallerDataSet.data(); }
void Tfrm_TaskDescript::setCallerDataSet(QObject* DataSet) { CallerDataSet = qobject_cast<ado::DataSet*>(DataSet); }

// Gives an invalid QVariant when there is no open dataset, no row or no such column. The id
// getters below turn that into 0, so 0 from them means no id.
QVariant Tfrm_TaskDescript::RowValue(const QString& Column) const
{
    if (!CallerDataSet || !CallerDataSet->active() || CallerDataSet->isEmpty() || CallerDataSet->fieldIndex(Column) < 0)
        return {};
    return CallerDataSet->fieldByName(Column).value();
}

int Tfrm_TaskDescript::TaskId() const { return RowValue(QStringLiteral("ID_CONTACT")).toInt(); }
int Tfrm_TaskDescript::CompanyId() const { return RowValue(QStringLiteral("ID_COMPANY")).toInt(); }
int Tfrm_TaskDescript::ContactManId() const { return RowValue(QStringLiteral("ID_CONTACT_MAN")).toInt(); }

void Tfrm_TaskDescript::RegisterPage(TTaskCardPage* Page)
{
    // Pages are notified in the order of registration, and a null page is ignored.
    if (Page)
        m_pages.push_back(Page);
}

// Switches the page, checks its button and lets the registered pages inside that container load.
// The range check uses the page control's count, so the control must not have more pages than the
// six buttons listed below.
void Tfrm_TaskDescript::SelectPage(int Index)
{
    if (Index < 0 || Index >= ui->cxPageControl1->count())
        return;
    ui->cxPageControl1->setCurrentIndex(Index);
    const QList<QToolButton*> buttons{ui->ButtonPageGeneral, ui->ButtonPageAdd,   ui->ButtonPageHistory,
                                      ui->ButtonPageScripts, ui->ButtonPageFiles, ui->ButtonPageNotes};
    buttons[Index]->setChecked(true);
    // the page whose widget is this container loads itself
    for (TTaskCardPage* page : m_pages)
        if (auto* w = dynamic_cast<QWidget*>(page); w && ui->cxPageControl1->widget(Index)->isAncestorOf(w))
            page->PageShown();
    // Emitted after the pages have had their PageShown call, so a listener runs once they have
    // reacted.
    Q_EMIT pageShown(Index);
}

QPlainTextEdit* Tfrm_TaskDescript::memo(const char* Name) const
{
    return findChild<QPlainTextEdit*>(QLatin1String(Name));
}

bool Tfrm_TaskDescript::SaveEnabled() const { return ui->ToolButton1_SAVE->isEnabled(); }

// --- show ---

void Tfrm_TaskDescript::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (m_shown)
        return;
    // Set before FormShow so that a show event raised from within it cannot start it again. A
    // second run would also connect the dataset signals twice, and each row change would then be
    // handled twice.
    m_shown = true;
    FormShow();
}

void Tfrm_TaskDescript::FormShow()
{
    frm_TaskDescript = this;
    // 1. the general page, the result memo focused, the page tabs hidden
    SelectPage(0);
    ui->cxPageControl1->tabBar()->hide();
    // 2. the designed arrangement, which the configurator can return to; design mode
    if (BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM4_DEFAULT_LAYOUT"), ui->GroupBoxConig,
                          ui->ADD_PANEL)) {
        // Design mode leaves before anything is bound: TaskCardOpen stays untouched and the timer
        // is not started. done skips FormClose in this mode for the same reason.
        ApplyDesignMode();
        FitInsideScreen(this);
        return;
    }
    memo("DBMemo_rezul")->setFocus();
    // 3. the update dataset; the card is open
    DataModule1->TaskCardOpen = true;
    // 4. the editors and the detail lists follow the caller's row
    BindEditors();
    // Comes after BindEditors, and CallerRowChanged calls it again at each later move of the row.
    OpenDetails();
    // 5. no view, no moves
    ActionPrior->setEnabled(CallerView != nullptr);
    ActionNext->setEnabled(CallerView != nullptr);
    // 7. the rights display (6, the custom-field rows, belongs to their page)
    ApplyRightsDisplay();
    ColourState();
    // 8. the stored size
    quietly([this] {
        reg::Registry r;
        if (!r.openKeyReadOnly(SizeKey))
            return;
        const int w = r.readInteger(QStringLiteral("task_card_width"));
        const int h = r.readInteger(QStringLiteral("task_card_height"));
        // Both numbers must be positive; if either is not, the card keeps the size it has from the
        // form.
        if (w > 0 && h > 0)
            resize(w, h);
    });
    // 9. the user's default layout, with the task's custom fields available to it
    try {
        // Without a connection window the user id is 0, and the default layout is looked up for
        // that id.
        const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
        if (DataModule1->UserHasDefaultFormConfig(user)) {
            DataModule1->AddCustomFieldItems(dxLayoutControl1, true, 2, DataModule1->ADOQuery_select_add_fields,
                                             CallerDataSource, CallerDataSet, QStringLiteral("Поля задач"));
            DataModule1->LoadDefaultFormConfig(4, this);
        }
    } catch (const std::exception&) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
    }
    // 10. the counterparty's local time, now and every 30 s
    TimerCompanyTime->start();
    TimerCompanyTimeTimer();
    // Runs after the stored size and the user's layout, since either can make the card larger than
    // the present screen.
    FitInsideScreen(this);
    // The pages come last, so CardShown finds the row bound, the rights applied and the layout
    // loaded.
    for (TTaskCardPage* page : m_pages)
        page->CardShown();
}

void Tfrm_TaskDescript::ApplyDesignMode()
{
    DisableEditors(dxLayoutControl1);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ToolButton1_SAVE, ui->ButtonManage, ui->cxButtonToDeal,
                                                       ui->cxButtonOpenDeal, ui->ButtonPageAdd, ui->ButtonPageHistory,
                                                       ui->ButtonPageScripts, ui->ButtonPageFiles, ui->ButtonPageNotes,
                                                       ui->TabChannels, ui->TypeCaption, ui->LinkStandardAnswer,
                                                       ui->ButtonRetimeHistory, memo("DBMemo_cel"), memo("DBMemo_rezul")})
        w->setEnabled(false);
    for (QAction* a : ui->ButtonManage->menu()->actions())
        a->setEnabled(false);
    for (auto& c : m_channels)
        c->Bar->setEnabled(false);
    // Pages get DesignModeShow in place of CardShown, because no row is bound for them to load.
    for (TTaskCardPage* page : m_pages)
        page->DesignModeShow();
}

void Tfrm_TaskDescript::BindEditors()
{
    const std::pair<layout::DataEditor*, const char*> bound[] = {
        {DBButtonEdit_company, "company_name"},  {DBDateEdit_start, "DATA_CONTACT"},
        {DBDateEdit_finish, "DATA_CONTACT_FINAL"}, {DBEdit_project, "NAME_PROJECT"},
        {DBEdit_step_n, "STEPS_N_PP"},          {DBEdit_step, "STEPS_PROGECT"},
        {DBEdit_retime, "COUNT_RE_TIME"}};
    // The editors bind to the data source, while the boxes and memos are filled by hand from
    // CallerDataSet; both have to stand for the same list or the card would show two different
    // rows.
    for (const auto& [editor, column] : bound)
        editor->setDataBinding(CallerDataSource, QLatin1String(column));
    connect(DBEdit_retime, &layout::DataEditor::valueEdited, this, [this] { ShowRetimeBorder(); });
    if (!CallerDataSet)
        return;
    // the row shown again whenever the caller moves, posts, cancels or reopens
    connect(CallerDataSet, &ado::DataSet::currentRowChanged, this, [this] { CallerRowChanged(); });
    connect(CallerDataSet, &ado::DataSet::rowsReset, this, [this] { CallerRowChanged(); });
    // A change in another row of the caller's list is ignored, since the card shows only the
    // current one.
    connect(CallerDataSet, &ado::DataSet::rowChanged, this, [this](int Row) {
        if (CallerDataSet && Row == CallerDataSet->recNo())
            ShowLookupValues();
    });
    // Leaving edit, by post or by cancel, shows the stored values again. While the row is in edit
    // nothing is reloaded, so typed text is kept.
    connect(CallerDataSet, &ado::DataSet::stateChanged, this, [this] {
        if (CallerDataSet && !channels::Editing(CallerDataSet))
            ShowLookupValues();
    });
    ShowLookupValues();
}

void Tfrm_TaskDescript::CallerRowChanged()
{
    // The card's own fields and detail lists are brought to the new row first; the pages and then
    // the listeners of rowChanged are told after that.
    ShowLookupValues();
    quietly([this] { OpenDetails(); });
    TimerCompanyTimeTimer();
    for (TTaskCardPage* page : m_pages)
        page->RowChanged();
    Q_EMIT rowChanged();
}

// Refills a box from a list dataset. The box ends up empty when the list is closed or lacks either
// column, so an earlier list never stays behind.
void Tfrm_TaskDescript::FillLookup(QComboBox* Box, ado::DataSet* List, const QString& Key, const QString& Text)
{
    const QSignalBlocker block(Box);
    Box->clear();
    if (!List || !List->active())
        return;
    const int key = List->fieldIndex(Key);
    const int text = List->fieldIndex(Text);
    if (key < 0 || text < 0)
        return;
    // The key travels as item data, which ShowLookupValues searches with findData and LookupChosen
    // reads back with currentData.
    List->forEachRow([&](int row) { Box->addItem(List->value(row, text).toString(), List->value(row, key)); });
}

void Tfrm_TaskDescript::ShowLookupValues()
{
    m_showingRow = true;
    auto select = [this](QComboBox* Box, const char* Column) {
        const QSignalBlocker block(Box);
        const QVariant v = RowValue(QLatin1String(Column));
        // Null is tested first because toInt would turn it into 0 and could match an item with key
        // 0. A stored 3 selects the item with key 3; if the list has none, findData gives -1 and
        // the box is blank.
        Box->setCurrentIndex(v.isNull() || !v.isValid() ? -1 : Box->findData(v.toInt()));
    };
    select(ui->DBLookupComboBox_tip, "ID_VID_CONTACT");
    select(ui->DBLookupComboBox_priznak, "ID_PRIZNAK_CONTACT");
    select(ui->DBLookupComboBox_kl, "ID_CONTACT_MAN");
    loadMemo(memo("DBMemo_cel"), CallerDataSet, QStringLiteral("PRIMECHANIE"));
    loadMemo(memo("DBMemo_rezul"), CallerDataSet,
             QStringLiteral("REZULTAT_CONTACT"));
    ShowHotMark();
    ShowRetimeBorder();
    // Lowered only at the end, after the memos, the hot mark and the retime border have been
    // shown.
    m_showingRow = false;
}

void Tfrm_TaskDescript::LookupChosen(QComboBox* Box, const QString& Column)
{
    // Same row checks as for the memos, with the disabled state of the box taking the place of
    // read-only.
    if (!Box->isEnabled() || !CallerDataSet || !CallerDataSet->active() || CallerDataSet->isEmpty())
        return;
    try {
        if (!channels::Editing(CallerDataSet))
            CallerDataSet->edit();
        const QVariant key = Box->currentData();
        CallerDataSet->fieldByName(Column).setValue(key.isValid() ? key : QVariant());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        // The box already shows the refused choice, so the row's real value is put back.
        ShowLookupValues();
    }
}

// --- save and close ---

bool Tfrm_TaskDescript::SaveRow(bool& Failed)
{
    Failed = false;
    // The main list's scroll handler is off during the post. Both ways out turn it on again, the
    // failing one before its message appears; a new return in between would leave it off.
    if (MainWindowLink)
        MainWindowLink->SetMainTaskListScrollHandler(false);
    try {
        // With no writable, open, non-empty dataset there is nothing to post, and the method still
        // reports success so that a close is not blocked.
        if (CallerDataSet && !CallerDataSet->readOnly() && CallerDataSet->active() && !CallerDataSet->isEmpty()) {
            // The row is put into edit even when nothing was changed, so a save always ends in a
            // post.
            if (!channels::Editing(CallerDataSet))
                CallerDataSet->edit();
            CallerDataSet->post();
        }
    } catch (const std::exception& e) {
        Failed = true;
        if (MainWindowLink)
            MainWindowLink->SetMainTaskListScrollHandler(true);
        DataModule1->ShowInfoMessage(QStringLiteral("Не удается сохранить данные:") + ExceptionText(e));
        return false;
    }
    if (MainWindowLink)
        MainWindowLink->SetMainTaskListScrollHandler(true);
    return true;
}

bool Tfrm_TaskDescript::ToolButton1_SAVEClick()
{
    bool failed = false;
    if (!SaveRow(failed))
        return false;   // the card stays open, the row in edit
    // Keeps CloseQuery from asking about saving again. close() reaches done through QDialog's
    // reject, and done clears the flag. The true returned below means that the row was saved, not
    // that the card has closed: done may still refuse.
    m_closingAfterCommand = true;
    close();
    return true;
}

// True means that the command may go on. That covers a disabled save button, the answer No and a
// successful save; only a failed save stops the command.
bool Tfrm_TaskDescript::AskSaveBeforeCommand()
{
    if (!SaveEnabled())
        return true;
    if (!DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в текущей задаче ?")))
        return true;   // the edit stays pending
    bool failed = false;
    return SaveRow(failed);
}

bool Tfrm_TaskDescript::CloseQuery()
{
    // The question is asked only when the row is really in edit and the user may save; a card that
    // was only looked at closes without it.
    if (DesignMode || m_closingAfterCommand || !SaveEnabled() || !channels::Editing(CallerDataSet))
        return true;
    if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?"))) {
        // a save that fails keeps the card open with its message, the edit kept
        bool failed = false;
        return SaveRow(failed);
    }
    // Here No discards the edit, unlike in AskSaveBeforeCommand, where the card stays open and the
    // edit can still be saved later.
    quietly([this] { CallerDataSet->cancel(); });
    return true;
}

bool Tfrm_TaskDescript::FormClose(QString& Error)
{
    // pending channel and page posts first: one that fails keeps the card open
    for (auto& c : m_channels) {
        // Stops at the first failing channel with its text in Error. Channels posted before it
        // stay posted, so a repeated close has only the rest to do.
        try {
            channels::PostPending(c->View, c->List);
        } catch (const std::exception& e) {
            Error = ExceptionText(e);
            return false;
        }
    }
    for (TTaskCardPage* page : m_pages)
        if (!page->PostPending(Error))
            return false;
    // From here on the close is no longer refused by this method. Because the posts come first, a
    // refused close leaves TaskCardOpen set and the timer running for the card that stays on
    // screen.
    DataModule1->TaskCardOpen = false;
    TimerCompanyTime->stop();
    quietly([this] {
        reg::Registry r;
        if (r.openKey(SizeKey, true)) {
            r.writeInteger(QStringLiteral("task_card_width"), width());
            r.writeInteger(QStringLiteral("task_card_height"), height());
            r.closeKey();
        }
    });
    HideFormConfigurator();
    return true;
}

// The common way out for the save button, Escape and the close box. The checks run in a fixed
// order: the question about the row, the configurator's confirmation, then the pending posts. Each
// can return early, and the window then stays open because QDialog::done was not reached.
void Tfrm_TaskDescript::done(int Result)
{
    // Once closed, a repeated call goes straight to QDialog and does not ask, post or store the
    // size a second time.
    if (m_closed) {
        QDialog::done(Result);
        return;
    }
    if (!DesignMode && !CloseQuery()) {
        m_closingAfterCommand = false;
        return;
    }
    // Cleared before the next checks, so if one of them keeps the card open, a later close asks
    // about new edits again.
    m_closingAfterCommand = false;
    if (!ConfirmCardFormClose(*this, ui->ConfigButton))
        return;
    if (!DesignMode) {
        QString error;
        if (!FormClose(error)) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + error);
            return;
        }
    } else {
        // Nothing was bound or started in design mode, so hiding the configurator is all the
        // cleanup that is needed.
        HideFormConfigurator();
    }
    // Set only after every check has passed, and before QDialog::done, so that a close triggered
    // from there takes the short path at the top.
    m_closed = true;
    QDialog::done(Result);
}
