#pragma once
// Paper, orientation and margins of a template (the editor's page set-up).
#include "Template.h"
#include <QDialog>
#include <memory>

namespace Ui { class ReportPageSettings; }

namespace report {

class ReportPageSettings : public QDialog {
    Q_OBJECT
public:
    explicit ReportPageSettings(const PageSetup& page, QWidget* parent = nullptr);
    ~ReportPageSettings() override;
    PageSetup page() const;
    void accept() override;   // refuses margins that leave no room
private:
    std::unique_ptr<Ui::ReportPageSettings> ui;
};

} // namespace report
