#pragma once
// "НОВЫЙ OLAP ОТЧЁТ": names what the analytics page's pivot grid shows and stores it as
// a report of the current user: the row, its captions and the grid's layout together,
// or nothing at all.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_AddOLAPReport; }

class Tfrm_AddOLAPReport : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString QueryText MEMBER QueryText)
public:
    explicit Tfrm_AddOLAPReport(QWidget* Owner = nullptr);
    ~Tfrm_AddOLAPReport() override;
    std::unique_ptr<Ui::Tfrm_AddOLAPReport> ui;

    QString QueryText;   // the SQL text of the report the pivot grid shows
    int AddedReportId = 0;

    Q_INVOKABLE void ButtonAddClick();   // "Добавить" (and Enter in the name)
};
