/*
 * Fills the step dialog from the steps dataset and writes the entries back to it. Showing the
 * dialog runs FormShow, which prepares empty entries when AddMode is 1 and otherwise loads the
 * dataset's current row. The button validates first, then goes through StartWrite, the check box
 * field and FinishWrite in that order. The base class handles the entries common to template
 * items, while the step's text and USE_TASK_NPP are loaded here. StepsDataSet must be set before
 * showing; without it both handlers return at once.
 */
#include "Tfrm_AddNewStepInTemplate.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "ado/DataSet.h"
#include "ui_Tfrm_AddNewStepInTemplate.h"
#include <QShowEvent>

Tfrm_AddNewStepInTemplate* frm_AddNewStepInTemplate = nullptr;

Tfrm_AddNewStepInTemplate::Tfrm_AddNewStepInTemplate(QWidget* Owner)
    : TTemplateItemDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddNewStepInTemplate>())
{
    ui->setupUi(this);
    // Needs the widgets that setupUi creates. CheckBox_UseTaskNpp is not handed over, so this
    // class reads and writes it itself.
    Bind({ui->cxDBMemo_Step, ui->cxComboBox_NPP, ui->cxSpinEdit_Duration, ui->cxTimeEdit_Begin, ui->cxTimeEdit_End,
          ui->DBEdit_Manager, ui->Button_ClearManager, ui->Button_SelectManager, ui->Button_AddNewStepInTemplate});
    connect(ui->Button_AddNewStepInTemplate, &QPushButton::clicked, this, [this] { Button_AddNewStepInTemplateClick(); });
}

Tfrm_AddNewStepInTemplate::~Tfrm_AddNewStepInTemplate()
{
    // Another instance may have taken the global pointer, which must then stay.
    if (frm_AddNewStepInTemplate == this)
        frm_AddNewStepInTemplate = nullptr;
}

QObject* Tfrm_AddNewStepInTemplate::stepsDataSet() const { return StepsDataSet.data(); }

// An object of another type becomes null here.
void Tfrm_AddNewStepInTemplate::setStepsDataSet(QObject* Rows) { StepsDataSet = qobject_cast<ado::DataSet*>(Rows); }

void Tfrm_AddNewStepInTemplate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for instance on restoring a minimised window;
    // refilling then would discard what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_AddNewStepInTemplate::FormShow()
{
    if (!StepsDataSet)
        return;
    FillNumbers(StepCount);
    if (AddMode == 1) {
        ClearForAdd();
        return;
    }
    ui->Button_AddNewStepInTemplate->setText(QStringLiteral("Применить"));
    try {
        ui->cxDBMemo_Step->setPlainText(StepsDataSet->fieldByName(QStringLiteral("STEPS_PROGECT")).asString());
        // The flag is kept as text: exactly "True" ticks the box, anything else clears it.
        ui->CheckBox_UseTaskNpp->setChecked(StepsDataSet->fieldByName(QStringLiteral("USE_TASK_NPP")).asString()
                                            == QLatin1String("True"));
        LoadCommon(StepsDataSet);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_AddNewStepInTemplate::Button_AddNewStepInTemplateClick()
{
    if (!StepsDataSet)
        return;
    if (ui->cxDBMemo_Step->toPlainText().trimmed().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Поле \"Этап\" должно быть заполнено! "));
        return;
    }
    if (!CheckNumberAndDuration() || !CheckTimes())
        return;
    if (!StartWrite(StepsDataSet))
        return;
    try {
        StepsDataSet->fieldByName(QStringLiteral("USE_TASK_NPP"))
            .setValue(ui->CheckBox_UseTaskNpp->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    FinishWrite(StepsDataSet, "STEPS_PROGECT");
}
