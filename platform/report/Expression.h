#pragma once
// Expressions of templates: what stands between [ and ] (before an optional
// "| format"). Grammar, loosest first:
//   or  := and {"or" and}        and := not {"and" not}       not := "not" not | cmp
//   cmp := sum [("=" | "<>" | "<" | ">" | "<=" | ">=") sum]
//   sum := term {("+" | "-") term}      term := unary {("*" | "/") unary}
//   unary := "-" unary | primary
//   primary := number | 'text' | "text" | DS."Field" | DS.Field | Variable
//            | iif(c, a, b) | Sum(expr) | Count() | Count(DS) | Function(args) | (expr)
// Names and keywords are case-insensitive; variables are Date, Time, Page,
// TotalPages# and Line.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report {

enum class Variable { Date, Time, Page, TotalPages, Line };

struct ExprNode {
    enum class Kind { Literal, Field, Variable, Call, Iif, Sum, Count, Unary, Binary };
    Kind kind = Kind::Literal;
    QVariant literal;
    QString dataSet;          // Field, Count(DS): the data set's user name as written
    QString field;            // Field: the field name as written
    Variable variable = Variable::Date;
    QString function;         // Call: the function name as written
    QString op;               // Unary: "-" or "not"; Binary: + - * / = <> < > <= >= and or
    std::vector<std::unique_ptr<ExprNode>> args;
    int id = 0;               // unique within its template (aggregate caches)
    // bound before each preparation by the engine
    mutable int link = -1;
    mutable int column = -1;
    mutable int calc = -1;
    mutable int userFunction = -1;
};

class Expression {
public:
    // parses `text`; throws ValueError with the reason when it is malformed.
    // `nextId` numbers the nodes (shared by all expressions of a template).
    static std::unique_ptr<Expression> parse(const QString& text, int& nextId);

    const QString& source() const { return m_source; }
    const ExprNode& root() const { return *m_root; }
    // visits every node, parents before children
    void forEachNode(const std::function<void(const ExprNode&)>& visit) const;
    // the data sets read anywhere in the expression (as written, first use first)
    QStringList dataSets() const;
    bool uses(Variable v) const;
    bool usesAggregate() const;

private:
    QString m_source;
    std::unique_ptr<ExprNode> m_root;
};

// The data the evaluator asks of the engine.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual QVariant field(const ExprNode& node) = 0;
    virtual QVariant variable(Variable v) = 0;
    virtual QVariant callUser(const ExprNode& node, const QVariantList& args) = 0;
    virtual QVariant aggregate(const ExprNode& node) = 0;   // Sum and Count
};

// throws ValueError (a value that cannot be used) or whatever the context throws
QVariant evaluate(const ExprNode& node, EvalContext& context);

// visits node and everything below it
void forEachNode(const ExprNode& node, const std::function<void(const ExprNode&)>& visit);

} // namespace report
