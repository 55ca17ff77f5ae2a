#pragma once
// The options of an export filter; only the groups that concern the filter are shown.
#include "Export.h"
#include <QDialog>
#include <memory>

namespace Ui { class ReportExportOptions; }

namespace report {

class ReportExportOptions : public QDialog {
    Q_OBJECT
public:
    ReportExportOptions(const ExportOptions& options, int pageCount, QWidget* parent = nullptr);
    ~ReportExportOptions() override;
    ExportOptions options() const;
private:
    std::unique_ptr<Ui::ReportExportOptions> ui;
    ExportOptions m_options;
};

} // namespace report
