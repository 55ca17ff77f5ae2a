#pragma once
// Preparing a report: binds the template's names to the report's data sets and
// functions (every unknown name is found before the first page), opens what the
// template uses, walks the bands and joins the template's HTML pieces with the
// values, then lets the rich-text layout cut the body into pages.
#include "Expression.h"
#include "PreparedReport.h"
#include "Template.h"
#include <QDate>
#include <QHash>
#include <QTime>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class DataLink;
class Report;

class Engine : public EvalContext {
public:
    // progress(rows done) returns false to cancel
    Engine(Report& report, const Template& t, std::function<bool(int)> progress);
    ~Engine() override;
    std::shared_ptr<PreparedReport> run();
    // the names of `t` against the report's data sets and functions, opening nothing
    static void checkNames(Report& report, const Template& t);

    QVariant field(const ExprNode& node) override;
    QVariant variable(Variable v) override;
    QVariant callUser(const ExprNode& node, const QVariantList& args) override;
    QVariant aggregate(const ExprNode& node) override;

private:
    struct LinkState {
        DataLink* link = nullptr;
        bool used = false;
        int master = -1;             // the link whose dataset is this one's master
        quint32 serial = 0;          // changes whenever the dataset is run again
        bool visibleValid = false;
        std::vector<int> visible;    // rows the filter lets through
        int calcRow = -1;            // the row whose calculated fields are kept
        std::vector<QVariant> calc;
        bool reopened = false;       // run again for a master row other than the current one
    };
    struct Scope {
        enum class Kind { Each, Group, Row };
        Kind kind = Kind::Each;
        int link = -1;
        int row = -1;                // the dataset's row
        int index = 0;               // in `rows` (Each: the current one)
        const std::vector<int>* rows = nullptr;
        int from = 0, to = 0;        // Group: the group's rows in `rows`
        quint32 serial = 0;
    };

    void bind();
    void bindPlaced(const Placed& p);
    void bindNodes(const std::vector<Node>& nodes);
    int linkIndex(const QString& name, int line, const QString& text) const;
    void openUsed();
    const std::vector<int>& visibleRows(int link);
    int defaultRow(int link);
    void reopenDetailsOf(int link, int row);
    void restoreDetails();

    // the HTML of `nodes`; the values of single-expression cells go to `values`
    QString generate(const std::vector<Node>& nodes, PreparedReport::CellValues* values);
    void emitNodes(const std::vector<Node>& nodes);
    void emitEach(const Node& n);
    void emitTable(const Node& n);
    void startTableChunk(bool first);
    void emitTableRows(const Chunk& rows);
    std::vector<int> measureColumns(const QString& rows) const;
    void emitChunk(const Chunk& c);
    void emitLiteral(const QString& html);
    QString render(int placedIndex);
    QVariant evaluatePlaced(int placedIndex);
    QString imageHtml(const QImage& image, const QString& key, const Placed& p, double naturalScale);
    [[noreturn]] void runtimeFail(const Placed& p, const QString& reason);
    QString rowTrail() const;
    quint32 nextSerial() { return ++m_serial; }
    void tick();

    Report& m_report;
    const Template& m_t;
    std::function<bool(int)> m_progress;
    std::vector<LinkState> m_links;
    std::vector<Scope> m_scopes;
    QString m_out;
    // A table with markers is made of parts of at most kRowsPerTable rows, each a table
    // of its own with the same columns and header: the rich-text layout slows down more
    // than linearly on one long table. The pages join the parts again.
    static constexpr int kRowsPerTable = 64;
    struct TableState {
        const Node* node = nullptr;
        QString header;        // <thead> with the header rows, made once
        int rowsInChunk = 0;
        bool needWidths = false;
        qsizetype firstRowAt = 0;   // where the first part's rows begin in m_out
        std::vector<int> widths;    // px; measured once the table needs a second part
    };
    std::vector<TableState> m_tables;
    bool m_pendingBreak = false;
    int m_tableRows = 0;           // rows printed by [#each]/[#row] of the table being made
    int m_page = 0;                // the page whose header or footer is made (1-based)
    int m_totalPages = 0;
    QDate m_date;
    QTime m_time;
    quint32 m_serial = 0;
    int m_rowsDone = 0;
    const Placed* m_current = nullptr;    // the expression being evaluated
    QHash<quint64, QVariant> m_aggregates;
    std::shared_ptr<PreparedReport> m_result;
    QHash<QByteArray, QString> m_imageNames;
    PreparedReport::CellValues* m_values = nullptr;
};

} // namespace report
