#pragma once
// The counterparty import: a workbook is opened, its columns are mapped to the targets
// of the import (the drop-downs named CommonComboBox_<parameter>), the values of the
// whole file are chosen, and "Запустить" runs the import on a worker thread with its
// own connection while the window stays live ("Отмена" stops it, nothing stored).
// "Предпросмотр" shows the first data rows as they will be sent; refused rows go to the
// error list, which can be saved.
#include "CounterpartyImport.h"
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <atomic>
#include <memory>

namespace Ui { class Tfrm_DataPumpFromExcel; }
class QComboBox;
class TProcess;

class Tfrm_DataPumpFromExcel : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_DataPumpFromExcel(QWidget* Owner = nullptr);
    ~Tfrm_DataPumpFromExcel() override;
    std::unique_ptr<Ui::Tfrm_DataPumpFromExcel> ui;

    // the column tables: index 0 to 103 -> "A" ... "CZ", and the header cells "A1" ... "CZ1"
    static const QStringList& ColumnLetters();
    static const QStringList& HeaderCells();
    static constexpr int MaxColumns = 104;

    QHash<QString, QString> ColumnByCaption;        // caption -> column letters (leftmost wins)
    QMap<QString, QString> AddressTypeIdByName;      // address type -> its id as text (first wins)
    QMap<QString, QString> AddFieldNameByCaption;    // custom-field caption -> its column name (first wins)

    // the reading layer over the open workbook
    xlsx::CellRef FindLastCell() const;
    QString CellAddressFor(const QString& Caption, int Row) const;
    QString ReadCellText(const QString& Address) const;
    bool IsCellEmpty(const QString& Address) const;

    // the mapping controls (every CommonComboBox_*)
    QList<QComboBox*> MappingControls() const;
    // the settings of a run as the window holds them now; false with the message of the
    // first check that fails (nothing is shown)
    bool PrepareRun(imports::TCounterpartyImportSettings* Settings, QString* Failure);
    bool Running() const { return m_worker != nullptr; }
    // the last run's error list
    QStringList ErrorLines() const;

public Q_SLOTS:
    void FormShow();
    void Button_openClick();
    void BitBtn1Click();
    void ButtonPreviewClick();
    void ButtonCancelClick();
    void ButtonSaveErrorsClick();
    void ComboBox_YUR_FIZPropertiesEditValueChanged();
    void CommonComboBox_YUR_FIZ_PropertiesEditValueChanged();
    void TextEditYURPropertiesEditValueChanged();
    void TextEditFIZPropertiesEditValueChanged();
    void cxLabel1Click();
    void cxLabel2Click();

Q_SIGNALS:
    // the run has ended (its outcome shown); for those who wait on it
    void RunFinished();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormClose();
    void OpenWorkbook(const QString& FileName);
    void SetLegalEnabled(bool On);
    void SetPrivateEnabled(bool On);
    void SetRunning(bool On);
    void RunEnded(const imports::TImportOutcome& Outcome);
    void ShowErrors(const QStringList& Lines);
    int ColumnOf(QComboBox* Control) const;   // 1-based sheet column of the chosen caption, 0 none
    int LookupId(const QString& Sql, const QString& Param, const QString& Value);

    std::unique_ptr<xlsx::Workbook> m_book;
    TProcess* m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_closeAfterRun = false;
};

extern Tfrm_DataPumpFromExcel* frm_DataPumpFromExcel;
