/*
 * Fills a combo box with the step statuses marked FINAL and gives the caller the key of one of
 * them. ChooseStepFinalState works before the window is shown: it opens the list itself and
 * answers at once when there is a single row, otherwise it reports the combo's current choice.
 * Showing the window opens the same list, and the continue button accepts only when a row is
 * chosen.
 */
#include "Tfrm_SetProjectStepFinalState.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "ui_Tfrm_SetProjectStepFinalState.h"
#include <QShowEvent>

Tfrm_SetProjectStepFinalState* frm_SetProjectStepFinalState = nullptr;

const QString Tfrm_SetProjectStepFinalState::NothingChosenText = QStringLiteral(" Вы не выбрали статус. ");

Tfrm_SetProjectStepFinalState::Tfrm_SetProjectStepFinalState(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetProjectStepFinalState>())
{
    ui->setupUi(this);
    // A NULL in FINAL counts as not final, so such a status is not offered.
    ADOQueryProjectStepStates = NewDataQuery(
        this, QStringLiteral("ADOQueryProjectStepStates"),
        QStringLiteral("SELECT ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT FROM LIST_PRIZNAK_STEP_PROGECT"
                       " WHERE isnull(FINAL,'False') = 'True' ORDER BY ID_LIST_PRIZNAK_STEP_PROGECT"));
    connect(ui->ToolButton1, &QAbstractButton::clicked, this, [this] { ContinueClick(); });
}

Tfrm_SetProjectStepFinalState::~Tfrm_SetProjectStepFinalState()
{
    // Another instance may own the global pointer by now; only its own is cleared.
    if (frm_SetProjectStepFinalState == this)
        frm_SetProjectStepFinalState = nullptr;
}

void Tfrm_SetProjectStepFinalState::OpenStates()
{
    // ChooseStepFinalState comes here again after the user has picked, and a refill would lose
    // that pick.
    if (ADOQueryProjectStepStates->active())
        return;
    ADOQueryProjectStepStates->open();
    ui->cxLookupComboBox1->clear();
    ado::Query* q = ADOQueryProjectStepStates;
    const int key = q->fieldIndex(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT"));
    const int name = q->fieldIndex(QStringLiteral("PRIZNAK_STEP_PROGECT"));
    q->forEachRow([&](int row) { ui->cxLookupComboBox1->addItem(q->value(row, name).toString(), q->value(row, key)); });
    // Adding the first item to an empty combo selects it, so the selection is removed to make the
    // user choose.
    ui->cxLookupComboBox1->setCurrentIndex(-1);
}

int Tfrm_SetProjectStepFinalState::ChooseStepFinalState()
{
    OpenStates();
    if (ADOQueryProjectStepStates->recordCount() == 1)
        return ADOQueryProjectStepStates->fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).asInteger();
    // No final statuses at all also ends here and gives 0.
    return ui->cxLookupComboBox1->currentIndex() >= 0 ? ui->cxLookupComboBox1->currentData().toInt() : 0;
}

void Tfrm_SetProjectStepFinalState::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tfrm_SetProjectStepFinalState::FormShow() { OpenStates(); }

void Tfrm_SetProjectStepFinalState::ContinueClick()
{
    if (ui->cxLookupComboBox1->currentIndex() < 0) {
        DataModule1->ShowInfoMessage(NothingChosenText);
        return;
    }
    accept();
}
