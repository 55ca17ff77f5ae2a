#pragma once
// A report: a template (.tdr) over the host's linked data sets, prepared into pages
// that are shown in a preview, printed or exported. This is what a host window holds
// as its report component:
//
//   report::Report* r = new report::Report(this);
//   r->addDataSet("DataSet_StockDoc", headerQuery);            // a data set by user name
//   r->addDataSet("DatasetListTovarDoc", linesQuery)->setMaster(headerQuery);   // a detail
//   r->addFunction("function PROPIS(Nubber:sring):string", "Числа прописью", "Выводит число прописью");
//   r->OnUserFunction = [](const QString& name, const QVariantList& args) { ... };
//   r->loadFromFile(path);                   // or loadFromFile(path, Missing::LeaveEmpty)
//   r->setPreview(preview);                  // embedded preview; without one a modal preview
//   r->showReport();                         // prepares (after the preview is shown) and shows
//
// Errors are report::Error: TemplateError for a template that cannot be used,
// RuntimeError for a fault met while preparing; a database error comes as ado::Error.
#include "DataLink.h"
#include "Export.h"
#include "ReportError.h"
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace report {

class PreparedReport;
class PreviewWidget;
class Template;

struct FunctionInfo {
    QString name;            // as declared
    int arity = 0;
    QString declaration;     // as given
    QString category;
    QString description;
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // ---- the template
    enum class Missing { Raise, LeaveEmpty };
    // Empties the report first, then loads the file. A file that does not exist raises
    // report::Error (Missing::Raise) or leaves the report empty and returns false
    // (Missing::LeaveEmpty). A template that cannot be used raises TemplateError and
    // leaves the report empty.
    bool loadFromFile(const QString& path, Missing missing = Missing::Raise);
    // the same from text (a template the host carries itself); throws TemplateError
    void loadFromText(const QString& html, const QString& name = QString());
    void clear();                            // no template, no prepared pages
    bool isEmpty() const { return m_source.isEmpty(); }
    QString fileName() const { return m_fileName; }
    QString templateText() const { return m_source; }
    // What the template editor leaves: kept as it is, even when it does not compile
    // (then preparing raises its TemplateError). The prepared pages stay.
    void setTemplateText(const QString& html, const QString& fileName);
    // the compiled template; throws the TemplateError of a text that does not compile
    std::shared_ptr<const Template> compiledTemplate() const;
    // the names a template uses against this report's data sets and functions, without
    // opening anything (the editor's check); throws TemplateError
    void checkNames(const Template& t);

    // ---- data sets
    // links `dataSet` under `userName` (replacing a link of that name)
    DataLink* addDataSet(const QString& userName, ado::DataSet* dataSet = nullptr, const QString& description = QString());
    DataLink* dataSet(const QString& userName) const;    // case-insensitive; null when absent
    QList<DataLink*> dataSets() const;

    // ---- functions the host adds ("function NAME(A:type, B:type):type")
    // throws report::Error when the declaration names no function
    void addFunction(const QString& declaration, const QString& category, const QString& description);
    QList<FunctionInfo> functions() const;
    // called with the declared name and the arguments (numbers as ado::Decimal)
    std::function<QVariant(const QString& name, const QVariantList& args)> OnUserFunction;

    // ---- preparing
    // Makes the pages (replacing the last ones). Returns false when the user cancels
    // (nothing is kept); throws TemplateError, RuntimeError, ado::Error.
    bool prepareReport(QWidget* progressParent = nullptr);
    // pages of the last preparation; while one runs, the final count (a template
    // that asks for it is prepared again once the count is known)
    int preparedPageCount() const;
    std::shared_ptr<const PreparedReport> prepared() const { return m_prepared; }
    void clearPrepared();
    // prepares `t` with this report's data and functions without touching the pages
    // kept by the report (the editor's preview); throws Cancelled when cancelled
    std::shared_ptr<const PreparedReport> prepareTemplate(const Template& t, QWidget* progressParent = nullptr);

    // ---- showing, printing, exporting
    // an embedded preview (a widget of the host window); null: showReport opens a modal one
    void setPreview(PreviewWidget* preview);
    PreviewWidget* preview() const;
    // Clears the last pages and prepares anew. With an embedded preview that is not on
    // the screen yet, preparing waits until it is shown (so what the host sets up when
    // it shows is in the report); a failure then is shown in the preview and signalled
    // by prepareFailed. Without one, the pages appear in a modal preview. Returns
    // false when the user cancelled the preparation (nothing is shown).
    bool showReport(QWidget* parent = nullptr);
    // the print dialog, then the prepared pages; false when cancelled or nothing is prepared
    bool print(QWidget* parent = nullptr);
    // the filter's options, the file dialog and progress; false when cancelled
    bool exportReport(ExportFormat format, QWidget* parent = nullptr, const ExportOptions* preset = nullptr);
    // the template editor, modal; what it leaves becomes this report's template, and
    // the pages shown are not prepared again
    void design(QWidget* parent = nullptr);

Q_SIGNALS:
    void reportPrepared();
    void prepareFailed(const QString& message);

private:
    friend class Engine;
    void preparePending();
    QVariant callUserFunction(int index, const QVariantList& args);

    QString m_source;
    QString m_fileName;
    mutable std::shared_ptr<const Template> m_template;
    mutable std::unique_ptr<TemplateError> m_templateError;
    std::vector<std::unique_ptr<DataLink>> m_links;
    QList<FunctionInfo> m_functions;
    std::shared_ptr<const PreparedReport> m_prepared;
    QPointer<PreviewWidget> m_preview;
    QPointer<QWidget> m_pendingParent;
    bool m_preparing = false;
    int m_passPageCount = 0;
    mutable bool m_pageCountAsked = false;
};

// reads a template file as text: UTF-8, not a template of the Windows version;
// throws report::Error (a missing file) or TemplateError
QString readTemplateFile(const QString& path);

// the print dialog, then the pages of `prepared`; false when cancelled or there are none
bool printPrepared(const PreparedReport& prepared, QWidget* parent);

// parses a function declaration: "function PROPIS(Nubber:sring):string" -> PROPIS, 1
// throws report::Error
FunctionInfo parseFunctionDeclaration(const QString& declaration);

} // namespace report
