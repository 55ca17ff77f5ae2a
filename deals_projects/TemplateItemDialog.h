#pragma once
// What the step and task dialogs of project templates share: the number box, the
// duration and times of day, the responsible-user box and the write through the
// template editor's own dataset.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariant>

namespace ado { class DataSet; }
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAbstractButton;

class TTemplateItemDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTemplateItemDialog(QWidget* Owner);

    int AddMode = 0;              // 1 = add a row; 0 = change the dataset's current row
    int TemplateId = 0;           // ID_LIST_SPR_PROJECT of the template
    QStringList UsedNumbers;      // the numbers already used, as decimal texts
    int ManagerId = 0;            // the chosen responsible user; 0 = none

protected:
    // the widgets the subclass's form holds
    struct Controls {
        QPlainTextEdit* Name = nullptr;
        QComboBox* Number = nullptr;
        QLineEdit* Duration = nullptr;
        QLineEdit* BeginTime = nullptr;
        QLineEdit* EndTime = nullptr;
        QLineEdit* Manager = nullptr;
        QAbstractButton* ClearManager = nullptr;
        QAbstractButton* PickManager = nullptr;
        QPushButton* Save = nullptr;
    };
    void Bind(const Controls& C);

    // number box: the used numbers, plus Count + 1 (selected) when adding
    void FillNumbers(int Count);
    // add mode: no responsible user, duration or times
    void ClearForAdd();
    // change mode: the common fields from the current row
    void LoadCommon(ado::DataSet* Rows);
    // the checks every template row shares after its name: number, duration, times.
    // Refusals are said and answer false.
    bool CheckNumberAndDuration();
    bool CheckTimes();
    // posts the dataset's pending edits, then inserts (add mode) or edits; returns false
    // when that failed (said)
    bool StartWrite(ado::DataSet* Rows);
    // sets the common fields and posts; closes on success, says the error otherwise
    bool FinishWrite(ado::DataSet* Rows, const char* NameField);

    void ShowManager(int Id);
    void PickManagerClick();

    Controls m_c;
    QVariant m_beginTime, m_endTime;
    int m_duration = 0;

private:
    static bool ReadTime(const QString& Text, QVariant& Out);
};
