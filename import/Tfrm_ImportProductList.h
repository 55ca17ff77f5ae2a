#pragma once
// The goods import: a workbook is opened with its caption row, its columns are mapped
// to the goods fields (the drop-downs named CommonComboBox_<field>) and to custom fields
// of the goods, the match field and what to do with known goods are chosen, and
// "Запустить" runs the import on a worker thread with its own connection while the
// window stays live ("Отмена" stops it, nothing stored). "Предпросмотр" shows the first
// data rows as they will be sent; failing rows go to the error list, which can be saved.
#include "ProductImport.h"
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <atomic>
#include <memory>

namespace Ui { class Tfrm_ImportProductList; }
class QComboBox;
class TProcess;

class Tfrm_ImportProductList : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ImportProductList(QWidget* Owner = nullptr);
    ~Tfrm_ImportProductList() override;
    std::unique_ptr<Ui::Tfrm_ImportProductList> ui;

    // the window's column table: index 0 to 35 -> "A" ... "AJ"
    static const QStringList& ColumnLettersByColumn();
    static constexpr int MaxColumns = 36;

    QHash<QString, QString> ColumnByCaption;          // caption -> column letters (leftmost wins)
    QMap<QString, QString> CustomFieldByCaption;       // custom-field caption -> "<column name>#<type>" (first wins)

    // the reading layer over the open workbook
    xlsx::CellRef FindLastCell() const;
    QString CellAddressFor(const QString& Caption, int Row) const;
    QString ReadCellText(const QString& Address) const;

    // the mapping boxes (every CommonComboBox_*)
    QList<QComboBox*> MappingControls() const;
    // the settings of a run as the window holds them now; false with the message of the
    // first check that fails (nothing is shown)
    bool PrepareRun(imports::TProductImportSettings* Settings, QString* Failure);
    bool Running() const { return m_worker != nullptr; }
    // the last run's error list
    QStringList ErrorLines() const;

public Q_SLOTS:
    void FormShow();
    void Button_openClick();
    void cxButton2Click();
    void ButtonPreviewClick();
    void ButtonCancelClick();
    void ButtonSaveErrorsClick();
    void cxComboBoxCompareTypePropertiesEditValueChanged();
    void cxLabelHelpGroupClick();
    void cxLabelHelpExtCodeClick();
    void cxLabelHelpDateClick();

Q_SIGNALS:
    // the run has ended (its outcome shown); for those who wait on it
    void RunFinished();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void OpenWorkbook(const QString& FileName, int HeaderRow);
    void SetRunning(bool On);
    void RunEnded(const imports::TProductImportOutcome& Outcome);
    void ShowErrors(const QStringList& Lines);
    int CompareIndex() const;                 // item of the match field, -1 when none
    int ColumnOf(QComboBox* Control) const;   // 1-based sheet column of a mapped box, 0 none

    std::unique_ptr<xlsx::Workbook> m_book;
    TProcess* m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_closeAfterRun = false;
};

extern Tfrm_ImportProductList* frm_ImportProductList;
