/*
 * Gives card dialogs their common steps for opening, closing, picking records and reacting to
 * Enter. On opening, BeginCardFormShow saves the arrangement and tells the caller whether design
 * mode stops the show there; otherwise LoadUserFormConfig can apply the user's layout. The pickers
 * and the other helper dialogs run as modal windows, whose properties are set before ShowModal and
 * whose results are read after it. Failures are either dropped or turned into a message, except in
 * OpenColumnChooser, which lets them through. Most helpers rely on the global DataModule1 being
 * there.
 */
#include "CardDialogSupport.h"
#include "CardForms.h"
#include "ErrorText.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

void FitInsideScreen(QWidget* Window)
{
    // Settles pending layout changes first, so the size measured below is the real one.
    if (Window->layout())
        Window->layout()->activate();
    if (QScreen* screen = Window->screen()) {
        const QRect area = screen->availableGeometry();
        // resize takes the size without the frame, while the screen area must hold the frame too.
        // With an area of 1920x1040 and a frame adding 16x39, the window is held to 1904x1001.
        const QSize frame = Window->frameGeometry().size() - Window->size();
        Window->resize(Window->size().boundedTo(area.size() - frame));
        // move expects the frame's top left corner, so the distance between the two centres is
        // added to the present corner. An 800x600 frame at 0,0 on a 1920x1040 area has centres
        // 399,299 and 959,519 and moves to 560,220.
        Window->move(area.center() - Window->frameGeometry().center() + Window->frameGeometry().topLeft());
    }
}

void DisableEditors(QWidget* Root)
{
    // The search goes through all levels below Root but sees just the widgets that exist now;
    // editors created later stay enabled.
    for (QWidget* w : Root->findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w))
            w->setEnabled(false);
}

void HideFormConfigurator()
{
    try {
        if (TFormConfiguratorLink* configurator = NeighbourServices().FormConfigurator)
            if (QWidget* window = configurator->Window(); window && window->isVisible())
                window->hide();
    } catch (const std::exception&) {
    }
}

bool BeginCardFormShow(const TConfigurableForm& Form, layout::LayoutControl* Layout, const QString& LayoutKey,
                       QWidget* ConfigGroup, QWidget* BottomPanel)
{
    // Runs in both modes and before the group's visibility changes. Call this function before
    // LoadUserFormConfig, or the user's layout would be saved in place of the designed one.
    quietly([&] { Layout->saveToRegistry(FormsKey + QStringLiteral("\\") + LayoutKey); });
    if (Form.DesignMode) {
        ConfigGroup->show();
        if (BottomPanel)
            BottomPanel->hide();
        return true;
    }
    ConfigGroup->hide();
    return false;
}

void LoadUserFormConfig(int FormId, QWidget* Form)
{
    try {
        DataModule1->LoadDefaultFormConfig(FormId, Form);
    } catch (const std::exception&) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
    }
}

bool ConfirmCardFormClose(const TConfigurableForm& Form, const QWidget* ConfigButton)
{
    if (!Form.DesignMode)
        return true;
    // Starts as true, so a question that fails before giving an answer does not keep the form open
    // for good.
    bool canClose = true;
    quietly([&] { DataModule1->ConfirmSaveFormConfig(Form.DesignMode, ConfigButton->isEnabled(), canClose); });
    return canClose;
}

void PickCompanyInto(ado::Query* CompanyQuery)
{
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SerchCompanyInDoc"), true);
        picker.Set("PickMode", 0);
        // The picker works on the caller's query itself, so the query must outlive the modal call;
        // ChosenCompanyKey can read the choice afterwards.
        picker.SetObject("CallerCompanyQuery", CompanyQuery);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

int PickUserFor(ado::Query* UserQuery)
{
    // a pick only: nothing changes and no message goes to the user
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("Mode", 2);
        picker.SetObject("CallerDataSet", UserQuery);
        // The check box is optional: when the lookup yields no widget, the cast gives null and the
        // picker opens as it is.
        if (auto* box = qobject_cast<QWidget*>(FindComponent(picker.Window(), QStringLiteral("CheckBox_check_contact"))))
            box->hide();
        picker.ShowModal();
        // Read while the picker still exists, as it is destroyed on leaving the block.
        return picker.Get("SelectedManagerId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        // The same 0 as for no choice, so callers cannot tell a failure from a cancelled pick.
        return 0;
    }
}

int ChosenCompanyKey(ado::Query* CompanyQuery)
{
    // The open state is tested first, so a closed query is not asked about its rows.
    if (!CompanyQuery->active() || CompanyQuery->isEmpty())
        return 0;
    return CompanyQuery->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
}

ado::Query* NewCardQuery(QObject* Owner, const char* Name, const QString& Sql, bool ReadOnly)
{
    // The query is only prepared here, and opening it is left to the caller. Without a data module
    // it is created with no connection.
    auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, Owner);
    q->setObjectName(QLatin1String(Name));
    q->setSql(Sql);
    q->setReadOnly(ReadOnly);
    return q;
}

grid::ButtonEditor* PlaceButtonEditor(QWidget* Holder, const QList<grid::EditorButton>& Buttons)
{
    grid::EditorProperties props = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    props.buttons = Buttons;
    props.readOnly = true;
    auto* editor = new grid::ButtonEditor(props, Holder);
    editor->lineEdit()->setReadOnly(true);
    // The holder must already have a layout; the pointer is used unchecked.
    Holder->layout()->addWidget(editor);
    return editor;
}

void WriteMessageTo(const QString& RecipientName)
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_NewTxtNotePad"), true);
        dialog.Set("RecipientName", RecipientName);
        dialog.Set("ChooseRecipients", 0);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void OpenColumnChooser(grid::TableView* View, const QString& Title)
{
    TModalWindow chooser(QStringLiteral("Tfrm_SelectVisibleFieldGrid"), true);
    chooser.SetObject("GridView", View);
    // Unlike the check box in PickUserFor, this label is required: its pointer is used without a
    // test.
    chooser.Component<QLabel>(QStringLiteral("Label1"))->setText(Title);
    chooser.ShowModal();
}

// For callers with no error handling of their own; the message is shown here and the caller simply
// goes on.
void ChooseColumnsOf(grid::TableView* View, const QString& Title)
{
    try {
        OpenColumnChooser(View, Title);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

namespace {

// the editors of a card view come and go with each cell, so the watch sits on the
// application and picks the key presses inside the view while one of them is open
class TCardViewEnterWatch : public QObject {
public:
    TCardViewEnterWatch(grid::RecordView* View, QObject* Owner, std::function<void()> OnEnter)
        : QObject(Owner), m_view(View), m_onEnter(std::move(OnEnter))
    {
        // An application filter sees the events of every object in the main thread, so the handler
        // must stay cheap and tests the event type first.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress && m_view) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            // Null when the press is delivered to something other than a widget, such as a window
            // handle; such a delivery is passed over.
            auto* widget = qobject_cast<QWidget*>(Watched);
            // the press is seen again on each parent it travels up to: one run per press
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && widget && m_view->isAncestorOf(widget)
                && m_view->activeEditor() && !m_pending) {
                // Set on the first delivery and cleared two turns later, so a press passing from a
                // line edit to its editor and on to the view queues one run.
                m_pending = true;
                // the editor's delegate hands the value over by a call it queues while
                // the press is delivered, after this one: the second turn comes after it
                QTimer::singleShot(0, this, [this] {
                    // Both timers use the watch as their context, so a run still waiting is
                    // dropped if Owner is destroyed first.
                    QTimer::singleShot(0, this, [this] {
                        // Cleared before the callback, which may open a dialog with its own event
                        // loop where a new Enter must be noticed.
                        m_pending = false;
                        m_onEnter();
                    });
                });
            }
        }
        // The press is never consumed; the editor needs it to hand its value over.
        return false;
    }

private:
    // The view may be destroyed before Owner; the pointer then turns null and the filter ignores
    // further presses.
    QPointer<grid::RecordView> m_view;
    std::function<void()> m_onEnter;
    bool m_pending = false;
};

} // namespace

void RunOnCardViewEnter(grid::RecordView* View, QObject* Owner, std::function<void()> OnEnter)
{
    // Owner deletes the watch, so it must not be null. Each call adds another watch, and calling
    // twice for one view runs both callbacks on each Enter.
    new TCardViewEnterWatch(View, Owner, std::move(OnEnter));
}
