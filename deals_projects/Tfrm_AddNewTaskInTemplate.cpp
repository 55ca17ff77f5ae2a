/*
 * Fills two lookup lists and the editors when the window is shown, then checks the input on the
 * command button and writes it into the caller's task dataset. FormShow either clears the editors
 * (AddMode 1) or loads the current row. Button_AddNewTaskInTemplateClick runs its checks first;
 * StartWrite, the two key assignments and FinishWrite follow in that order. The dataset is held by
 * a QPointer and must be set before the window is shown, since without it both methods return at
 * once.
 */
#include "Tfrm_AddNewTaskInTemplate.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSet.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddNewTaskInTemplate.h"
#include <QShowEvent>

Tfrm_AddNewTaskInTemplate* frm_AddNewTaskInTemplate = nullptr;

Tfrm_AddNewTaskInTemplate::Tfrm_AddNewTaskInTemplate(QWidget* Owner)
    : TTemplateItemDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddNewTaskInTemplate>())
{
    ui->setupUi(this);
    // The base class gets its editors here, once setupUi has created them. The type and status
    // boxes are not among them, so this class fills, checks and writes those two itself.
    Bind({ui->cxDBMemo_Target, ui->cxComboBox_NPP, ui->cxSpinEdit_Duration, ui->cxTimeEdit_Begin, ui->cxTimeEdit_End,
          ui->DBEdit_Manager, ui->Button_ClearManager, ui->Button_SelectManager, ui->Button_AddNewTaskInTemplate});
    ui->cxComboBox_Type->setPlaceholderText(QStringLiteral("*"));
    connect(ui->Button_AddNewTaskInTemplate, &QPushButton::clicked, this, [this] { Button_AddNewTaskInTemplateClick(); });
    connect(ui->LinkStandardGoal, &QPushButton::clicked, this, [this] { LinkStandardGoalClick(); });
}

Tfrm_AddNewTaskInTemplate::~Tfrm_AddNewTaskInTemplate()
{
    // Cleared only while it still points here, so destroying one dialog does not wipe the pointer
    // to another.
    if (frm_AddNewTaskInTemplate == this)
        frm_AddNewTaskInTemplate = nullptr;
}

QObject* Tfrm_AddNewTaskInTemplate::tasksDataSet() const { return TasksDataSet.data(); }

// qobject_cast gives null for an object of another class, which leaves the dialog without a
// dataset.
void Tfrm_AddNewTaskInTemplate::setTasksDataSet(QObject* Rows) { TasksDataSet = qobject_cast<ado::DataSet*>(Rows); }

void Tfrm_AddNewTaskInTemplate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; a reload then would overwrite what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_AddNewTaskInTemplate::FillList(QComboBox* Box, const QString& Sql)
{
    Box->clear();
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(Sql);
    q.open();
    // Column 0 becomes the item's data and column 1 its text, so a query passed here must select
    // the key first.
    q.forEachRow([&](int row) { Box->addItem(q.value(row, 1).toString(), q.value(row, 0)); });
    // Filling may select the first item by itself; -1 takes that back, so the checks on
    // currentIndex can tell that nothing was chosen.
    Box->setCurrentIndex(-1);
}

static void selectKey(QComboBox* Box, const QVariant& Key)
{
    // findData also returns -1 for a key that is not in the list, so an unknown key looks the same
    // as a null one.
    Box->setCurrentIndex(Key.isNull() ? -1 : Box->findData(Key.toInt()));
}

void Tfrm_AddNewTaskInTemplate::FormShow()
{
    if (!TasksDataSet)
        return;
    try {
        // both lists in the order of their keys
        FillList(ui->cxComboBox_Type,
                 QStringLiteral("SELECT ID_VID_CONTACT, DISCRIPTION_VID_CONTCT FROM VID_CONTACT ORDER BY ID_VID_CONTACT"));
        FillList(ui->cxComboBox_Status, QStringLiteral("SELECT ID_LIST_STATUS_CONTACT, STATUS_CONTACT FROM "
                                                       "LIST_STATUS_CONTACT ORDER BY ID_LIST_STATUS_CONTACT"));
        FillNumbers(TaskCount);
        if (AddMode == 1) {
            ClearForAdd();
            return;
        }
        ui->Button_AddNewTaskInTemplate->setText(QStringLiteral("Применить"));
        ui->cxDBMemo_Target->setPlainText(TasksDataSet->fieldByName(QStringLiteral("TASK_TARGET")).asString());
        selectKey(ui->cxComboBox_Type, TasksDataSet->fieldByName(QStringLiteral("ID_VID_CONTACT")).value());
        selectKey(ui->cxComboBox_Status, TasksDataSet->fieldByName(QStringLiteral("ID_LIST_STATUS_CONTACT")).value());
        LoadCommon(TasksDataSet);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_AddNewTaskInTemplate::LinkStandardGoalClick()
{
    try {
        TModalWindow goals(QStringLiteral("Tfrm_SelectListStandartCel"), true);
        goals.SetObject("TargetMemo", ui->cxDBMemo_Target);
        goals.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_AddNewTaskInTemplate::Button_AddNewTaskInTemplateClick()
{
    if (!TasksDataSet)
        return;
    if (ui->cxDBMemo_Target->toPlainText().trimmed().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Поле \"Цель\" должно быть заполнено! "));
        return;
    }
    if (!CheckNumberAndDuration())
        return;
    if (ui->cxComboBox_Type->currentIndex() < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Поле \"Тип\" должно быть заполнено! "));
        return;
    }
    if (ui->cxComboBox_Status->currentIndex() < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Поле \"Важность\" должно быть заполнено! "));
        return;
    }
    // The write is begun only after the input has passed the checks above.
    if (!CheckTimes() || !StartWrite(TasksDataSet))
        return;
    try {
        // Only a new task is given the step's key; a changed task stays in its step.
        if (AddMode == 1)
            TasksDataSet->fieldByName(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT")).setValue(StepTemplateId);
        TasksDataSet->fieldByName(QStringLiteral("ID_VID_CONTACT")).setValue(ui->cxComboBox_Type->currentData());
        TasksDataSet->fieldByName(QStringLiteral("ID_LIST_STATUS_CONTACT")).setValue(ui->cxComboBox_Status->currentData());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    FinishWrite(TasksDataSet, "TASK_TARGET");
}
