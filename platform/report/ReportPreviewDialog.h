#pragma once
// The modal preview window: the prepared pages with print, export and e-mail.
#include <QDialog>
#include <memory>

namespace Ui { class ReportPreviewDialog; }

namespace report {

class PreparedReport;
class PreviewWidget;
class Report;

class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `report` may be null (pages prepared elsewhere); it names the window
    ReportPreviewDialog(const Report* report, std::shared_ptr<const PreparedReport> prepared, QWidget* parent = nullptr);
    ~ReportPreviewDialog() override;
    PreviewWidget* preview() const;
private:
    std::unique_ptr<Ui::ReportPreviewDialog> ui;
    std::shared_ptr<const PreparedReport> m_prepared;
};

// a window's size inside the screen's available area: `share` of it, centred
void fitToScreen(QWidget* window, double share);

} // namespace report
