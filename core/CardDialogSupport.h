#pragma once
// What the dialogs built on a configurable layout (card forms) share: fitting the
// window into the screen on its first show, the saved designed arrangement, design
// mode's configurator group and disabled editors, the user's layout, the close that
// asks to keep the configuration and the configurator hidden when the dialog closes.
#include <QString>
#include <exception>
#include <functional>

class QObject;
class QWidget;
class TConfigurableForm;
namespace ado { class Query; }
namespace grid { class ButtonEditor; class RecordView; class TableView; struct EditorButton; }
namespace layout { class LayoutControl; }
template <typename T> class QList;

// runs Step; a failure is left alone (the window goes on)
template <class F>
void quietly(F&& Step)
{
    try {
        Step();
    } catch (const std::exception&) {
    }
}

// the window sized and moved inside its screen's available area, centred
void FitInsideScreen(QWidget* Window);
// every button, combo box, line edit, spin box and memo below Root disabled
void DisableEditors(QWidget* Root);
// the form configurator's window hidden when it is visible (errors ignored)
void HideFormConfigurator();

// the counterparty search window, picking into CompanyQuery (ID_COMPANY); a failure
// to open it is said in a message
void PickCompanyInto(ado::Query* CompanyQuery);
// the user picker in its pick-only mode (2) over UserQuery (ID_MANAGER); the user
// chosen, 0 when none; a failure to open it is said in a message
int PickUserFor(ado::Query* UserQuery);
// ID_COMPANY of CompanyQuery's row; 0 when it is closed or empty
int ChosenCompanyKey(ado::Query* CompanyQuery);

// a query of a card on the data module's connection, named Name, owned by Owner
ado::Query* NewCardQuery(QObject* Owner, const char* Name, const QString& Sql, bool ReadOnly = true);
// a read-only text with Buttons placed into a holder of the form (its layout)
grid::ButtonEditor* PlaceButtonEditor(QWidget* Holder, const QList<grid::EditorButton>& Buttons);
// Enter in an editor of View (a card view's or a vertical grid's rows) runs OnEnter on
// the next turn of the event loop, once the editor has handed its value to the row; the
// watch lasts as long as Owner and reaches the editors wherever the view opens them
void RunOnCardViewEnter(grid::RecordView* View, QObject* Owner, std::function<void()> OnEnter);
// the new-message dialog to one user (ChooseRecipients 0); a failure to open it is said
// as "Ошибка вызова окна " and the reason
void WriteMessageTo(const QString& RecipientName);
// the column chooser over View with Title on its strip; a failure to open it reaches
// the caller
void OpenColumnChooser(grid::TableView* View, const QString& Title);
// OpenColumnChooser, a failure said as "Ошибка вызова окна: " and the reason
void ChooseColumnsOf(grid::TableView* View, const QString& Title);

// the first show only: FormShow, then the window fitted inside the screen
template <class F>
void ShowCardFormOnce(QWidget* Window, bool& Shown, F&& FormShow)
{
    if (Shown)
        return;
    Shown = true;
    FormShow();
    // inside the screen, once the fields are arranged
    FitInsideScreen(Window);
}

// The opening steps of a card form's show: the designed arrangement saved below
// FormsKey under LayoutKey (errors ignored), which the configurator can return to.
// Design mode: the configurator group shown, the bottom panel (if any) hidden and true
// returned (the caller then disables its editors and stops). Otherwise the
// configurator group hidden and false returned.
bool BeginCardFormShow(const TConfigurableForm& Form, layout::LayoutControl* Layout, const QString& LayoutKey,
                       QWidget* ConfigGroup, QWidget* BottomPanel);

// the user's layout of card form FormId on Form; a failure is said in a message
void LoadUserFormConfig(int FormId, QWidget* Form);

// whether a card form in design mode may close (the user answered the question on
// saving its configuration); true outside design mode
bool ConfirmCardFormClose(const TConfigurableForm& Form, const QWidget* ConfigButton);

// A card form's close: in design mode the user is asked about the configuration
// first (false: the window stays open); FormClose runs on the first close only.
template <class F>
bool CloseCardForm(const TConfigurableForm& Form, const QWidget* ConfigButton, bool& Closed, F&& FormClose)
{
    if (!ConfirmCardFormClose(Form, ConfigButton))
        return false;
    if (!Closed) {
        Closed = true;
        FormClose();
    }
    return true;
}
