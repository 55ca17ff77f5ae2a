#pragma once
// The template editor: a WYSIWYG rich-text editor of .tdr templates with the host's
// data sets and fields, the functions with their descriptions, the variables and the
// markers to insert; a check of the markers and names, page settings, a preview on
// the host's data, and new, open, save, save as. Unsaved changes are asked about
// before they would be lost.
#include <QDialog>
#include <memory>

class QTextEdit;
class QTreeWidgetItem;

namespace Ui { class ReportDesigner; }

namespace report {

class Document;
class Report;
struct PageSetup;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // edits `report`'s template (a new one when the report is empty)
    explicit ReportDesigner(Report* report, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    QString text() const;           // the template as HTML
    QString fileName() const { return m_fileName; }
    // the template was changed, created or opened here
    bool hasText() const;
    QTextEdit* editor() const;

    void newTemplate();
    bool openFile(const QString& path = QString());   // the file dialog when no path is given
    bool save();
    bool saveAs();
    bool checkTemplate();           // says what it found; false on a fault
    void pageSettings();
    void previewReport();
    void insertText(const QString& text);             // at the cursor, a marker in a paragraph of its own

public Q_SLOTS:
    void reject() override;         // asks before unsaved changes are lost

private:
    bool confirmLoss();
    void setTemplate(const QString& html, const QString& fileName);
    bool writeTo(const QString& path);
    PageSetup currentPage() const;
    void applyPageWidth();
    void fillNames();
    void itemChosen(QTreeWidgetItem* item);
    void updateStatus();
    void showFault(const QString& message, int line);
    void connectFormatting();

    std::unique_ptr<Ui::ReportDesigner> ui;
    Report* m_report;
    Document* m_document;
    QString m_fileName;
    QString m_checkText;
    bool m_touched = false;
};

} // namespace report
