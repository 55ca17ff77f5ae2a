// The project card's pages of free-form information: "ПАРАМЕТРЫ" (named parameters
// with values), "ПРИМЕЧАНИЯ" (dated comments), "СООБЩЕНИЯ" (the project's internal
// messages), "ДОПОЛНИТЕЛЬНО" (custom fields) and the link command of "ФАЙЛЫ".
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <exception>
#include <stdexcept>

namespace {

// Builds tab pages of a project dialog, each a tool bar over a grid bound to a query, and handles
// their commands. For parameters and comments a typed value goes from the cell editor into the row
// and on to the database through SaveTabList; the query callbacks check and stamp the row on its
// way and switch the save command on and off. Messages are not edited in their grid: they are
// composed in a modal window and the list is then reread. The pages share the project id, the
// right m_canEdit and the empty-list labels. BuildPages must run before the handlers, which use
// the views and actions it sets.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
// Checked in the parameters' BeforePost against QString::size(), which counts UTF-16 units: 255
// passes, 256 is refused.
constexpr int ParameterValueLimit = 255;

// The object name matters as much as the look: bars are found by name elsewhere in the card, so it
// has to stay unique within the dialog.
QToolBar* NewBar(QWidget* Page, const char* Name)
{
    auto* bar = new QToolBar(Page);
    bar->setObjectName(QLatin1String(Name));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

// Context is the receiver of the connection, so the handler stops being called once that object is
// destroyed. The wrapping lambda drops the checked flag that triggered carries, which lets
// handlers take no arguments.
QAction* AddCommand(QToolBar* Bar, const char* Name, const QString& Caption, QObject* Context, std::function<void()> Handler)
{
    QAction* a = Bar->addAction(Caption);
    a->setObjectName(QLatin1String(Name));
    QObject::connect(a, &QAction::triggered, Context, [h = std::move(Handler)] { h(); });
    return a;
}

// The column's object name is the view's name followed by the field, for example cxGridPrimView +
// PRIM_PROGECT gives cxGridPrimViewPRIM_PROGECT. A field can therefore be added only once per view
// without two columns sharing a name.
grid::Column* AddColumn(grid::TableView* View, const char* Field, const QString& Caption, bool ReadOnly, int Band = -1)
{
    grid::Column* c = View->addColumn(View->objectName() + QLatin1String(Field));
    c->setFieldName(QLatin1String(Field));
    c->setCaption(Caption);
    c->setReadOnly(ReadOnly);
    // Bands count from 0, so -1 is free to mean that the view has no bands.
    if (Band >= 0)
        c->setBand(Band);
    return c;
}

// an empty list's text, laid over the top of its grid
QLabel* EmptyLabel(QWidget* Grid, const char* Name, const QString& Text)
{
    auto* label = new QLabel(Text, Grid);
    label->setObjectName(QLatin1String(Name));
    // The label lies over the grid; without this it would swallow clicks meant for the grid
    // beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color: gray;"));
    // The label is a plain child of the grid and belongs to no layout, so its place and size have
    // to be set by hand.
    label->move(12, 34);
    label->adjustSize();
    return label;
}

// Gives 0 when the list is closed or empty, so a caller can test for a current row with "> 0" and
// needs no separate check before reading the field.
int KeyOf(ado::DataSet* List, const char* Field)
{
    return List->active() && !List->isEmpty() ? List->fieldByName(QLatin1String(Field)).asInteger() : 0;
}

} // namespace

// Meant to run once per card: each builder creates new widgets, puts a layout on its tab sheet and
// assigns the query callbacks, so a second run would leave duplicate widgets with the same object
// names.
void Tfrm_Project::BuildPages()
{
    BuildPropertiesPage();
    BuildCommentsPage();
    BuildMessagesPage();
    BuildCustomFieldsPage();
    BuildFilesPage();
    BuildGoodsPage();
    BuildListPages();
    BuildCardLists();
}

// --- "ПАРАМЕТРЫ" ---

void Tfrm_Project::BuildPropertiesPage()
{
    QWidget* page = ui->cxTabSheetProperties;
    auto* box = new QVBoxLayout(page);
    QToolBar* bar = NewBar(page, "dxBarProperties");
    box->addWidget(bar);
    auto* g = new grid::Grid(page);
    g->setObjectName(QStringLiteral("cxGridProperties"));
    auto* view = g->addView<grid::TableView>(QStringLiteral("cxGridPropertiesView"));
    cxGridPropertiesView = view;
    PropertiesAdd = AddCommand(bar, "PropertiesAdd", QStringLiteral("Добавить"), this, [this] { PropertiesAddClick(); });
    PropertiesSave = AddCommand(bar, "PropertiesSave", QStringLiteral("Сохранить"), this, [this] { PropertiesSaveClick(); });
    AddCommand(bar, "PropertiesRefresh", QStringLiteral("Обновить"), this, [this] { PropertiesRefreshClick(); });
    PropertiesDelete = AddCommand(bar, "PropertiesDelete", QStringLiteral("Удалить"), this, [this] { PropertiesDeleteClick(); });
    // With no main window to do the export, the command does nothing.
    AddCommand(bar, "PropertiesExcel", QStringLiteral("Excel"), this, [view] {
        if (MainWindowLink)
            MainWindowLink->ExportGridToExcel(view, QStringLiteral("ParametersProgect.xls"));
    });
    // Nothing is changed yet; from here on the query callbacks below and the click handlers decide
    // when saving is offered.
    PropertiesSave->setEnabled(false);
    AddColumn(view, "PROPERTIES_PROGECT", QStringLiteral("Параметр"), false);
    grid::Column* value = AddColumn(view, "VALUES_PROPERTIES_PROGECT", QStringLiteral("Значение"), false);
    // The value can be typed or picked: the button opens the value window through
    // PropertiesValueButtonClick, and both ways end in the same row and wait for the same save.
    grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    e.onButtonClick = [this](QObject*, int) { PropertiesValueButtonClick(); };
    e.alwaysShowButton = true;
    value->setEditor(e);
    view->setColumnAutoWidth(true);
    view->setEditing(false);
    view->setDataSource(new ado::DataSource(ADOQuery_PROPERTIES, this));
    box->addWidget(g, 1);
    LabelPropertiesEmpty = EmptyLabel(g, "LabelPropertiesEmpty", QStringLiteral("<Нет параметров>"));

    // a change waits for "Сохранить" or Enter
    view->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    // Key_Return is the main key and Key_Enter the one on the numeric keypad, so both are tested.
    // The editor's text is handed to the row before the save.
    view->OnEditKeyDown = [this](grid::TableView* v, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            v->postEditor();
            PropertiesSaveClick();
        }
    };
    ado::Query* list = ADOQuery_PROPERTIES;
    // Covers changes to an existing row; for a new row PropertiesAddClick enables the command
    // itself.
    list->AfterEdit = [this](ado::DataSet&) { PropertiesSave->setEnabled(true); };
    list->AfterCancel = [this](ado::DataSet&) { PropertiesSave->setEnabled(false); };
    // Runs only after a successful post, so a refused value leaves the save command enabled and
    // ProjectChanged as it was.
    list->AfterPost = [this](ado::DataSet&) {
        PropertiesSave->setEnabled(false);
        ProjectChanged = true;
    };
    list->AfterOpen = [this](ado::DataSet&) { UpdateEmptyLabels(); };
    // Runs before the row is written, and an exception here stops the post. A text of 256
    // characters is refused with both numbers, 255 and 256, in the message, which SaveTabList
    // shows to the user. The check comes first, so a refused row gets no stamps.
    list->BeforePost = [this](ado::DataSet& ds) {
        const QString text = ds.fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).asString();
        if (text.size() > ParameterValueLimit)
            throw std::runtime_error(QStringLiteral("значение параметра длиннее %1 знаков (%2), сократите его.")
                                         .arg(ParameterValueLimit)
                                         .arg(text.size())
                                         .toStdString());
        // Written on each post, which is what ties a row added by PropertiesAddClick to this
        // project; that method does not set the key itself.
        ds.fieldByName(ProjectKey).setValue(ProjectId);
        // the creator is who added the row; every post names the last editor
        if (ds.state() == ado::DataSetState::Insert)
            ds.fieldByName(QStringLiteral("MANAGER_NAME_CREATOR")).setValue(CurrentUserName());
        ds.fieldByName(QStringLiteral("MANAGER_NAME_CHANCH_VALUE")).setValue(CurrentUserName());
    };
}

// Leaves the new row unposted, so the user can fill it in before saving. The project key and the
// names of creator and editor are added later, in BeforePost. Without the right to edit, or with
// the list closed, the click is ignored.
void Tfrm_Project::PropertiesAddClick()
{
    if (!m_canEdit || !ADOQuery_PROPERTIES->active())
        return;
    try {
        ADOQuery_PROPERTIES->append();
        PropertiesSave->setEnabled(true);
        // The append made the new row current in the query; the grid's focus is moved to it by
        // record number so that typing goes into that row.
        cxGridPropertiesView->setFocusedRecord(ADOQuery_PROPERTIES->recNo());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

// Returns false when the row could not be stored; the user has then already seen the reason.
bool Tfrm_Project::PropertiesSaveClick() { return SaveTabList(cxGridPropertiesView, PropertiesSave); }

void Tfrm_Project::PropertiesRefreshClick()
{
    RefreshTabList(ADOQuery_PROPERTIES, QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY"), PropertiesSave);
}

void Tfrm_Project::PropertiesDeleteClick() { DeleteTabRow(ADOQuery_PROPERTIES); }

// --- what the lists of the pages share ---

bool Tfrm_Project::SaveTabList(grid::TableView* View, QAction* Save)
{
    try {
        // The order matters: text still sitting in an open cell editor is not yet part of the row,
        // so posting first would store the row without it.
        View->postEditor();
        PostIfModified(View->dataSet());
        // Reached only when nothing was thrown. After a failure the command stays enabled, and the
        // user can correct the value and save again.
        Save->setEnabled(false);
        // A row just stored may be the first of its list, in which case the empty-list text has to
        // go.
        UpdateEmptyLabels();
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
}

// Reopens a list and returns to the row that was current. Save may be null for a list without a
// save command, as MessagesRefreshClick passes it.
void Tfrm_Project::RefreshTabList(ado::Query* List, const QString& KeyField, QAction* Save)
{
    quietly([&] {
        // The key is read before the reopen, because afterwards the old position is lost. A closed
        // or empty list gives 0, which leaves no row to return to.
        const int key = List->active() && !List->isEmpty() ? List->fieldByName(KeyField).asInteger() : 0;
        DataModule1->ReopenAndLocate(key, List, KeyField);
    });
    if (Save)
        Save->setEnabled(false);
}

// Serves parameters and comments alike. The right, the open list and the current row are checked
// before the question, so the user is never asked about a deletion that cannot happen.
void Tfrm_Project::DeleteTabRow(ado::Query* List)
{
    if (!m_canEdit || !List->active() || List->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    List->deleteRecord();
    UpdateEmptyLabels();
}

void Tfrm_Project::PropertiesValueButtonClick()
{
    ado::Query* list = ADOQuery_PROPERTIES;
    if (!list->active() || list->isEmpty())
        return;
    // the value window writes into this list's focused row; its failures are left alone
    quietly([this, list] {
        TModalWindow values(QStringLiteral("Tfrm_SelectValuePrametrs"), true);
        values.Set("ParameterId", list->fieldByName(QStringLiteral("ID_LIST_PROPERTIES_PROGECT")).asInteger());
        values.Set("CallerKind", 1);
        values.ShowModal();
    });
    // Judged by the state of the row and not by how the window was closed: if the window changed
    // nothing, the save command keeps its state.
    if (IsDataSetModified(list))
        PropertiesSave->setEnabled(true);
}

// --- "ПРИМЕЧАНИЯ" ---

void Tfrm_Project::BuildCommentsPage()
{
    QWidget* page = ui->cxTabSheetPrim;
    auto* box = new QVBoxLayout(page);
    QToolBar* bar = NewBar(page, "dxBarPrim");
    box->addWidget(bar);
    auto* g = new grid::Grid(page);
    g->setObjectName(QStringLiteral("cxGridPrim"));
    auto* view = g->addView<grid::BandedTableView>(QStringLiteral("cxGridPrimView"));
    cxGridPrimView = view;
    CommentsAdd = AddCommand(bar, "CommentsAdd", QStringLiteral("Добавить"), this, [this] { CommentsAddClick(); });
    CommentsSave = AddCommand(bar, "CommentsSave", QStringLiteral("Сохранить"), this, [this] { CommentsSaveClick(); });
    AddCommand(bar, "CommentsRefresh", QStringLiteral("Обновить"), this, [this] { CommentsRefreshClick(); });
    CommentsDelete = AddCommand(bar, "CommentsDelete", QStringLiteral("Удалить"), this, [this] { CommentsDeleteClick(); });
    AddCommand(bar, "CommentsExport", QStringLiteral("Экспорт списка"), this, [view] {
        if (MainWindowLink)
            MainWindowLink->ExportGridToExcel(view, QStringLiteral("PrimProgect.xls"));
    });
    CommentsSave->setEnabled(false);
    // addBand returns the index that the columns below pass on; a column added without it would
    // not be placed in this band.
    const int band = view->addBand(QStringLiteral("Список примечаний"));
    AddColumn(view, "PRIM_PROGECT", QStringLiteral("Примечание"), false, band)
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    // The date and the two names are read-only because the OnNewRecord and BeforePost callbacks
    // fill them in, not the user.
    AddColumn(view, "DATE_PRIM_PROGECT", QStringLiteral("Добавлено"), true, band);
    AddColumn(view, "MANAGER_NAME_CREATOR", QStringLiteral("Кем"), true, band);
    AddColumn(view, "MANAGER_NAME_LAST_CHANCH", QStringLiteral("Изменено"), true, band);
    view->setColumnAutoWidth(true);
    view->setEditing(true);
    view->setDataSource(new ado::DataSource(ADOQuery_PRIM, this));
    box->addWidget(g, 1);
    LabelPrimEmpty = EmptyLabel(g, "LabelPrimEmpty", QStringLiteral("<Нет примечаний>"));

    // comments stay open to readers of the project; a reader changes only his own
    view->OnEditing = [this](grid::TableView*, grid::Column*, bool& allow) {
        // The key test comes before the creator's name is read, so an empty list answers "no"
        // without touching a field. Example: a reader on a comment by somebody else gets false, on
        // his own true; with m_canEdit the name is not looked at.
        allow = m_canEdit
                || (KeyOf(ADOQuery_PRIM, "ID_LIST_PRIM_PROJECT") > 0
                    && ADOQuery_PRIM->fieldByName(QStringLiteral("MANAGER_NAME_CREATOR")).asString() == CurrentUserName());
    };
    view->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    view->OnEditKeyDown = [this](grid::TableView* v, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            v->postEditor();
            CommentsSaveClick();
        }
    };
    ado::Query* list = ADOQuery_PRIM;
    list->AfterEdit = [this](ado::DataSet&) { CommentsSave->setEnabled(true); };
    list->AfterCancel = [this](ado::DataSet&) { CommentsSave->setEnabled(false); };
    // Unlike a stored parameter, a stored comment does not set ProjectChanged.
    list->AfterPost = [this](ado::DataSet&) { CommentsSave->setEnabled(false); };
    list->AfterOpen = [this](ado::DataSet&) { UpdateEmptyLabels(); };
    // The creator is set as the row is born, since OnEditing and BeforePost later compare this
    // name with the current user to decide who may change the comment.
    list->OnNewRecord = [this](ado::DataSet& ds) {
        ds.fieldByName(QStringLiteral("MANAGER_NAME_CREATOR")).setValue(CurrentUserName());
        ds.fieldByName(QStringLiteral("DATE_PRIM_PROGECT")).setValue(QDateTime::currentDateTime());
    };
    list->BeforePost = [this](ado::DataSet& ds) {
        // another user's comment is changed only with the right to edit the project
        if (ds.state() == ado::DataSetState::Edit && !m_canEdit
            && ds.fieldByName(QStringLiteral("MANAGER_NAME_CREATOR")).asString() != CurrentUserName())
            throw std::runtime_error("чужое примечание может изменить только пользователь с правом изменения проекта.");
        // The stamp is a readable text of date, time and user name, formatted by the default
        // locale, so its form differs between machines and it should not be parsed back. It is
        // wrapped in quietly so that a failing stamp does not keep the comment itself from being
        // stored.
        quietly([this, &ds] {
            const QDateTime now = QDateTime::currentDateTime();
            const QLocale locale;
            ds.fieldByName(QStringLiteral("MANAGER_NAME_LAST_CHANCH"))
                .setValue(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                          + locale.toString(now.time(), QLocale::LongFormat) + QLatin1Char(' ') + CurrentUserName());
        });
    };
}

// Does not ask for m_canEdit, so readers may add comments too. The row is posted at once, still
// without text, and the user then types into a row that already exists; this differs from
// PropertiesAddClick, which leaves its row open.
void Tfrm_Project::CommentsAddClick()
{
    ado::Query* list = ADOQuery_PRIM;
    if (!list->active())
        return;
    try {
        list->append();
        // OnNewRecord fills in the creator and the date but not the project, so the key has to be
        // set between append and post.
        list->fieldByName(ProjectKey).setValue(ProjectId);
        list->post();
        cxGridPrimView->setFocusedRecord(list->recNo());
        UpdateEmptyLabels();
    } catch (const std::exception& e) {
        // Drops the half-added row, which would otherwise stay pending in the list. The cancel is
        // quiet because the append itself may have failed, and the message below should still
        // report the first error.
        quietly([list] { list->cancel(); });
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

bool Tfrm_Project::CommentsSaveClick() { return SaveTabList(cxGridPrimView, CommentsSave); }

void Tfrm_Project::CommentsRefreshClick()
{
    RefreshTabList(ADOQuery_PRIM, QStringLiteral("ID_LIST_PRIM_PROJECT"), CommentsSave);
}

// DeleteTabRow asks for m_canEdit, so a reader can change his own comment here but cannot delete
// it.
void Tfrm_Project::CommentsDeleteClick() { DeleteTabRow(ADOQuery_PRIM); }

// --- "СООБЩЕНИЯ" ---

void Tfrm_Project::BuildMessagesPage()
{
    QWidget* page = ui->cxTabSheetMessages;
    auto* box = new QVBoxLayout(page);
    QToolBar* bar = NewBar(page, "dxBarMessages");
    box->addWidget(bar);
    auto* g = new grid::Grid(page);
    g->setObjectName(QStringLiteral("cxGridMessages"));
    auto* view = g->addView<grid::TableView>(QStringLiteral("cxGridMessagesView"));
    cxGridMessagesView = view;
    MessagesAdd = AddCommand(bar, "MessagesAdd", QStringLiteral("Добавить"), this, [this] { MessagesAddClick(); });
    MessagesAnswer = AddCommand(bar, "MessagesAnswer", QStringLiteral("Ответить"), this, [this] { MessagesAnswerClick(); });
    AddCommand(bar, "MessagesRefresh", QStringLiteral("Обновить"), this, [this] { MessagesRefreshClick(); });
    MessagesDelete = AddCommand(bar, "MessagesDelete", QStringLiteral("Удалить"), this, [this] { MessagesDeleteClick(); });
    AddCommand(bar, "MessagesExport", QStringLiteral("Экспорт списка"), this, [view] {
        if (MainWindowLink)
            MainWindowLink->ExportGridToExcel(view, QStringLiteral("MessageList.xls"));
    });
    QToolBar* newBar = NewBar(page, "dxBarNewMessage");
    newBar->setWindowTitle(QStringLiteral("Новое"));
    Button_new_message = AddCommand(newBar, "Button_new_message", QStringLiteral("Новое"), this,
                                    [this] { Button_new_messageClick(); });
    auto* bars = new QHBoxLayout;
    bars->addWidget(bar);
    bars->addWidget(newBar);
    bars->addStretch(1);
    box->removeWidget(bar);
    box->addLayout(bars);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    AddColumn(view, "DATA_TXT", QStringLiteral(" Дата "), true)->setEditor(date);
    grid::EditorProperties time = grid::EditorProperties::ofKind(grid::EditorKind::Time);
    time.displayFormat = QStringLiteral("HH:mm:ss");
    AddColumn(view, "TIME_TXT", QStringLiteral(" Время"), true)->setEditor(time);
    AddColumn(view, "MANAGER_NAME", QStringLiteral("Кому"), true);
    AddColumn(view, "MANAGER_NAME_SENDER", QStringLiteral("От"), true);
    AddColumn(view, "NAME_LOCAL_MESSAGE", QStringLiteral("Вид"), true);
    // Holds only the status key; the readable names come from the lookup items that AfterOpen
    // loads.
    grid::Column* status = AddColumn(view, "ID_PRIZNAK_NOTEPAD_MESSAGE", QStringLiteral(" Статус"), true);
    grid::Column* colour = AddColumn(view, "COLOR_SCHLURER", QString(), true);
    colour->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    view->setColumnAutoWidth(true);
    // The list is for reading only: messages are composed in a separate window and removed by
    // MessagesDeleteClick, so this page needs no save command.
    view->setEditing(false);
    view->setDataSource(new ado::DataSource(ADOQuery_MESSAGES, this));
    auto* split = new QVBoxLayout;
    // The list and the text box below it share the height 3 to 1.
    split->addWidget(g, 3);
    auto* textBox = new QGroupBox(QStringLiteral("Текст сообщения"), page);
    textBox->setObjectName(QStringLiteral("GroupBoxMessageText"));
    auto* textLayout = new QVBoxLayout(textBox);
    MemoMessageText = new QPlainTextEdit(textBox);
    MemoMessageText->setObjectName(QStringLiteral("MemoMessageText"));
    MemoMessageText->setReadOnly(true);
    textLayout->addWidget(MemoMessageText);
    split->addWidget(textBox, 1);
    box->addLayout(split, 1);
    LabelMessagesEmpty = EmptyLabel(g, "LabelMessagesEmpty", QStringLiteral(" <Нет сообщений>"));

    // the statuses' names, read again each time the list opens
    ADOQuery_MESSAGES->AfterOpen = [this, status](ado::DataSet&) {
        quietly([this, status] {
            // This query belongs to the data module, not to the card. Closing and opening it makes
            // changes to the status table visible.
            ado::Query* states = DataModule1->ADOQuery_PRZNAK_MESSAGE;
            states->close();
            states->open();
            // The settings are a copy: the old items are cleared so that names do not pile up with
            // each opening, and the column sees the result only after setEditor.
            grid::EditorProperties e = status->editor();
            e.lookupItems.clear();
            const int key = states->fieldIndex(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE"));
            const int name = states->fieldIndex(QStringLiteral("PRIZNAK_NOTEPAD_MESSAGE"));
            states->forEachRow([&](int r) { e.lookupItems.append({states->value(r, key), states->value(r, name).toString()}); });
            status->setEditor(e);
        });
        UpdateEmptyLabels();
        ShowMessageText();
        // the read mark once on the row current after opening (after the open is done)
        QTimer::singleShot(0, this, [this] { MarkMessageRead(); });
    };
    ADOQuery_MESSAGES->AfterScroll = [this](ado::DataSet&) {
        ShowMessageText();
        // Queued to the event loop so that the mark is made after the scroll has finished. Because
        // the card is the timer's context, a call still waiting is dropped when the card is
        // destroyed.
        QTimer::singleShot(0, this, [this] { MarkMessageRead(); });
    };
    // Without this the text of the last message would stay visible beside a closed list.
    ADOQuery_MESSAGES->AfterClose = [this](ado::DataSet&) { MemoMessageText->clear(); };
}

void Tfrm_Project::ShowMessageText()
{
    MemoMessageText->setPlainText(ADOQuery_MESSAGES->active() && !ADOQuery_MESSAGES->isEmpty()
                                      ? ADOQuery_MESSAGES->fieldByName(QStringLiteral("TEXT_MESSAGE")).asString()
                                      : QString());
}

// The window's result is not examined: the list is reread even if the user sent nothing. Only a
// window that failed with an exception ends the method early.
void Tfrm_Project::MessagesAddClick()
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_NewTxtNotePad"), true);
        dialog.Set("ChooseRecipients", 1);
        dialog.Set("ProjectId", ProjectId);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    quietly([this] {
        ADOQuery_MESSAGES->close();
        // The project is set while the query is closed, so the list is right even if it had never
        // been opened for this project.
        ADOQuery_MESSAGES->paramByName(ProjectKey).setValue(ProjectId);
        ADOQuery_MESSAGES->open();
        // Goes to the last row, unlike MessagesAnswerClick, which returns to the message being
        // answered.
        ADOQuery_MESSAGES->last();
    });
}

void Tfrm_Project::MessagesAnswerClick()
{
    ado::Query* list = ADOQuery_MESSAGES;
    if (!list->active() || list->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбрано сообщение."));
        return;
    }
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_NewTxtNotePad"), true);
        dialog.Set("RecipientName", list->fieldByName(QStringLiteral("MANAGER_NAME_SENDER")).asString());
        dialog.Set("ProjectId", ProjectId);
        dialog.Set("ChooseRecipients", 0);
        dialog.Set("ReplyToMessageId", list->fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger());
        // The cast gives null when the window has no such field or it is of another type; the
        // answer then simply starts without the quotation. Otherwise the memo holds a heading
        // line, the old text and a line after which the user writes.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(FindComponent(dialog.Window(), QStringLiteral("Memo_notepad")))) {
            memo->appendPlainText(QStringLiteral("Вы писали:"));
            memo->appendPlainText(list->fieldByName(QStringLiteral("TEXT_MESSAGE")).asString());
            memo->appendPlainText(QStringLiteral("Ответ:"));
        }
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // Keeps the position, so the answered message is still current afterwards.
    MessagesRefreshClick();
}

void Tfrm_Project::MessagesRefreshClick()
{
    // A closed list stays closed; without the test RefreshTabList would open it with key 0.
    if (ADOQuery_MESSAGES->active())
        RefreshTabList(ADOQuery_MESSAGES, QStringLiteral("ID_NOTEPAD_TXT"), nullptr);
}

void Tfrm_Project::MessagesDeleteClick()
{
    ado::Query* list = ADOQuery_MESSAGES;
    if (!m_canEdit || !list->active() || list->isEmpty())
        return;
    // Two conditions have to hold: the right to edit the project, tested above, and authorship,
    // compared by user id. Even a user with full rights cannot remove somebody else's message.
    if (list->fieldByName(QStringLiteral("ID_MANAGER_SEND")).asInteger() != CurrentUserId()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Удалить запись может только автор сообщения."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись?")))
        return;
    ado::Command remove(DataModule1->ADOConnection1);
    remove.setCommandText(QStringLiteral("DELETE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = :ID_NOTEPAD_TXT"));
    remove.paramByName(QStringLiteral("ID_NOTEPAD_TXT")).setValue(KeyOf(list, "ID_NOTEPAD_TXT"));
    remove.execute();
    // The row was deleted by a separate command, so the list does not know of it until reopened.
    // AfterOpen then also renews the message text and the empty-list label.
    list->close();
    list->open();
}

void Tfrm_Project::UpdateEmptyLabels()
{
    auto shown = [](QLabel* label, ado::DataSet* list) {
        // One list may open before the labels of other pages exist, hence the null test. A closed
        // list counts as empty.
        if (label)
            label->setVisible(!list->active() || list->isEmpty());
    };
    shown(LabelPropertiesEmpty, ADOQuery_PROPERTIES);
    shown(LabelPrimEmpty, ADOQuery_PRIM);
    shown(LabelMessagesEmpty, ADOQuery_MESSAGES);
}

// --- "ДОПОЛНИТЕЛЬНО" ---

void Tfrm_Project::BuildCustomFieldsPage()
{
    QWidget* page = ui->cxTabSheetCustomFields;
    auto* box = new QVBoxLayout(page);
    ADOQuery_ADD_FIELD = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_ADD_FIELD->setObjectName(QStringLiteral("ADOQuery_ADD_FIELD"));
    // Selecting * brings along custom columns whose names are not known here. The parameter
    // narrows the result to this project's row.
    ADOQuery_ADD_FIELD->setSql(QStringLiteral(
        "SELECT * FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
    // The table and the key tell the query where and by which row a change is written back.
    ADOQuery_ADD_FIELD->setUpdateTable(QStringLiteral("LIST_PROJECT_COMPANY"));
    ADOQuery_ADD_FIELD->setKeyFields({ProjectKey});
    ADOQuery_ADD_FIELD->AfterPost = [this](ado::DataSet&) { ProjectChanged = true; };
    auto* g = new grid::Grid(page);
    g->setObjectName(QStringLiteral("cxGridAddField"));
    cxGridDBCardView_ADD_FIELD = g->addView<grid::CardView>(QStringLiteral("cxGridDBCardView_ADD_FIELD"));
    cxGridDBCardView_ADD_FIELD->setDataSource(new ado::DataSource(ADOQuery_ADD_FIELD, this));
    box->addWidget(g, 1);
    // Enter in a row's editor hands the value to the row, which is then stored
    RunOnCardViewEnter(cxGridDBCardView_ADD_FIELD, this, [this] { CustomFieldsPost(); });
}


// Does nothing when the row is unchanged, so pressing Enter without an edit causes no write and
// does not set ProjectChanged.
void Tfrm_Project::CustomFieldsPost()
{
    try {
        PostIfModified(ADOQuery_ADD_FIELD);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_Project::CustomFieldsTabShow()
{
    if (DesignMode)
        return;
    quietly([this] {
        // An unsaved change survives leaving the page and coming back; reopening here would throw
        // it away. An unchanged row is read afresh at each showing.
        if (IsDataSetModified(ADOQuery_ADD_FIELD))
            return;
        ADOQuery_ADD_FIELD->close();
        // Set while the query is closed, so that the row opens in the mode that matches the
        // current rights.
        ADOQuery_ADD_FIELD->setReadOnly(!m_canEdit);
        ADOQuery_ADD_FIELD->paramByName(ProjectKey).setValue(ProjectId);
        ADOQuery_ADD_FIELD->open();
    });
}
