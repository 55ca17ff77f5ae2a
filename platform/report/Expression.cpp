/*
 * Turns the text of a report expression into a tree of nodes and computes its value.
 * Expression::parse cuts the text into tokens, from which a recursive-descent Parser builds the
 * tree, numbering the nodes from a counter the caller passes in. evaluate walks that tree, asks
 * the EvalContext for fields, variables, aggregates and user functions, and leaves arithmetic and
 * comparison to the value functions. The query methods walk the same tree to tell which data sets,
 * variables and aggregates it uses. Malformed text ends in a ValueError, so no half-built tree is
 * returned.
 */
#include "Expression.h"
#include "Value.h"

namespace report {

namespace {

// pos is the 0-based start in the source; the messages add 1 for the reader.
struct Token {
    enum class Type { End, Number, Text, QuotedName, Name, Op };
    Type type = Type::End;
    QString text;
    int pos = 0;
};

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Splits the text without judging the order of tokens, which is left to Parser. The list always
// ends with an End token.
QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c.isDigit()) {
            int j = i;
            while (j < n && s.at(j).isDigit())
                ++j;
            // The point belongs to the number only when a digit follows: 1.5 is one token, while
            // "1." gives the number 1 and the operator ".".
            if (j + 1 < n && s.at(j) == QLatin1Char('.') && s.at(j + 1).isDigit()) {
                ++j;
                while (j < n && s.at(j).isDigit())
                    ++j;
            }
            // Stops 12abc, and also 1e5, from being read as a number followed by a name.
            if (j < n && isNameChar(s.at(j)))
                throw ValueError(QStringLiteral("неверное число в позиции %1").arg(i + 1));
            t.type = Token::Type::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == c) {
                    // 'it''s' yields it's. The other kind of quote needs no doubling, since only
                    // the opening character c is looked for.
                    if (j + 1 < n && s.at(j + 1) == c) {   // doubled quote
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s.at(j++);
            }
            if (!closed)
                throw ValueError(QStringLiteral("не закрыта кавычка в позиции %1").arg(i + 1));
            // The quote style is kept in the type, because only a double-quoted text may serve as
            // a field name after a dot.
            t.type = c == QLatin1Char('"') ? Token::Type::QuotedName : Token::Type::Text;
            t.text = text;
            i = j;
        } else if (isNameStart(c)) {
            int j = i;
            while (j < n && isNameChar(s.at(j)))
                ++j;
            // One # is taken at the end of any name here; the parser decides where such a name is
            // allowed.
            if (j < n && s.at(j) == QLatin1Char('#'))   // TotalPages#
                ++j;
            t.type = Token::Type::Name;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            // Pairs are tried before single characters, or <= would fall apart into < and =.
            static const QStringList two = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            const QString pair = s.mid(i, 2);
            if (two.contains(pair)) {
                t.text = pair;
                i += 2;
            } else if (QStringLiteral("+-*/=<>(),.").contains(c)) {
                t.text = c;
                ++i;
            } else {
                throw ValueError(QStringLiteral("недопустимый знак «%1» в позиции %2").arg(c).arg(i + 1));
            }
            t.type = Token::Type::Op;
        }
        out << t;
    }
    // The closing token lets the parser look ahead at the end of the text without checking bounds.
    // Its pos is the length, so an error there points just past the last character.
    Token end;
    end.pos = n;
    out << end;
    return out;
}

// One method per precedence level, each calling the next tighter one: or, and, not, comparison,
// sum, term, sign, primary. So 1 + 2 * 3 becomes 1 + (2 * 3). The tokens and the counter are held
// by reference and must outlive the parser.
class Parser {
public:
    Parser(const QList<Token>& tokens, int& nextId) : m_tokens(tokens), m_nextId(nextId) {}

    std::unique_ptr<ExprNode> parseAll()
    {
        if (peek().type == Token::Type::End)
            throw ValueError(QStringLiteral("пустое выражение"));
        auto node = parseOr();
        // The grammar stops at the first token it cannot use. Without this check "1 2" would
        // quietly count as 1.
        if (peek().type != Token::Type::End)
            throw ValueError(QStringLiteral("лишний текст «%1» в позиции %2").arg(peek().text).arg(peek().pos + 1));
        return node;
    }

private:
    const Token& peek() const { return m_tokens.at(m_pos); }
    // After a dot and inside Count this may consume the End token. Both places throw on it at
    // once, before another peek() could run past the list.
    Token take() { return m_tokens.at(m_pos++); }
    bool isOp(const char* op) const { return peek().type == Token::Type::Op && peek().text == QLatin1String(op); }
    // Keywords are plain Name tokens compared without case, so a quoted 'or' is never taken for
    // one.
    bool isKeyword(const char* word) const
    {
        return peek().type == Token::Type::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void expectOp(const char* op)
    {
        if (!isOp(op))
            throw ValueError(QStringLiteral("ожидается «%1» в позиции %2").arg(QLatin1String(op)).arg(peek().pos + 1));
        ++m_pos;
    }
    std::unique_ptr<ExprNode> make(ExprNode::Kind kind)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = kind;
        // Ids stay distinct among expressions parsed with the same counter; starting from 3, the
        // first node gets 4. A binary node is numbered after its operands, a unary one before its
        // operand.
        n->id = ++m_nextId;
        return n;
    }
    std::unique_ptr<ExprNode> binary(const QString& op, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b)
    {
        auto n = make(ExprNode::Kind::Binary);
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<ExprNode> parseOr()
    {
        auto left = parseAnd();
        while (isKeyword("or")) {
            ++m_pos;
            // The tree so far becomes the left operand, so chains group to the left; the loops for
            // and, sums and products work the same way.
            left = binary(QStringLiteral("or"), std::move(left), parseAnd());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseAnd()
    {
        auto left = parseNot();
        while (isKeyword("and")) {
            ++m_pos;
            left = binary(QStringLiteral("and"), std::move(left), parseNot());
        }
        return left;
    }
    // Sits above comparison, so not a = b means not (a = b). The recursion allows not not a.
    std::unique_ptr<ExprNode> parseNot()
    {
        if (isKeyword("not")) {
            ++m_pos;
            auto n = make(ExprNode::Kind::Unary);
            n->op = QStringLiteral("not");
            n->args.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }
    std::unique_ptr<ExprNode> parseCompare()
    {
        auto left = parseSum();
        // Takes at most one comparison: in a < b < c the second < is left over and parseAll
        // reports it. The order of the list does not matter, since tokens are compared whole.
        for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
            if (isOp(op)) {
                ++m_pos;
                return binary(QLatin1String(op), std::move(left), parseSum());
            }
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseSum()
    {
        auto left = parseTerm();
        while (isOp("+") || isOp("-")) {
            // Left grouping matters here: 10 - 3 - 2 is (10 - 3) - 2 = 5, not 9.
            const QString op = take().text;
            left = binary(op, std::move(left), parseTerm());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseTerm()
    {
        auto left = parseUnary();
        while (isOp("*") || isOp("/")) {
            const QString op = take().text;
            left = binary(op, std::move(left), parseUnary());
        }
        return left;
    }
    // The sign binds tighter than * and /, so -a * b is (-a) * b and 2 * -3 needs no brackets. A
    // plus sign leaves no node.
    std::unique_ptr<ExprNode> parseUnary()
    {
        if (isOp("-")) {
            ++m_pos;
            auto n = make(ExprNode::Kind::Unary);
            n->op = QStringLiteral("-");
            n->args.push_back(parseUnary());
            return n;
        }
        if (isOp("+")) {
            ++m_pos;
            return parseUnary();
        }
        return parsePrimary();
    }

    std::vector<std::unique_ptr<ExprNode>> parseArguments()
    {
        std::vector<std::unique_ptr<ExprNode>> args;
        expectOp("(");
        if (isOp(")")) {
            ++m_pos;
            return args;
        }
        for (;;) {
            // Each argument is a full expression. After a comma another one is required, so f(1,)
            // fails in parsePrimary at the bracket.
            args.push_back(parseOr());
            if (isOp(",")) {
                ++m_pos;
                continue;
            }
            expectOp(")");
            return args;
        }
    }

    std::unique_ptr<ExprNode> parsePrimary()
    {
        const Token t = peek();
        switch (t.type) {
        case Token::Type::End:
            throw ValueError(QStringLiteral("выражение оборвано"));
        case Token::Type::Number: {
            ++m_pos;
            auto n = make(ExprNode::Kind::Literal);
            n->literal = value::fromDecimal(*ado::Decimal::fromString(t.text));
            return n;
        }
        // Without a data set and a dot before it, a double-quoted text is an ordinary string, the
        // same as a single-quoted one.
        case Token::Type::Text:
        case Token::Type::QuotedName: {
            ++m_pos;
            auto n = make(ExprNode::Kind::Literal);
            n->literal = t.text;
            return n;
        }
        case Token::Type::Op:
            if (t.text == QLatin1String("(")) {
                ++m_pos;
                // Brackets start again at the loosest level and leave no node of their own; the
                // shape of the tree keeps the grouping.
                auto n = parseOr();
                expectOp(")");
                return n;
            }
            throw ValueError(QStringLiteral("неожиданный знак «%1» в позиции %2").arg(t.text).arg(t.pos + 1));
        case Token::Type::Name:
            break;
        }
        ++m_pos;
        const QString name = t.text;
        // Tested before function and variable names, so a data set called Date or Page can still
        // be used with a dot.
        if (isOp(".")) {   // DS."Field" or DS.Field
            ++m_pos;
            const Token f = take();
            if (f.type != Token::Type::QuotedName && f.type != Token::Type::Name)
                throw ValueError(QStringLiteral("после «%1.» ожидается имя поля в кавычках").arg(name));
            if (name.endsWith(QLatin1Char('#')) || f.text.isEmpty())
                throw ValueError(QStringLiteral("неверное имя поля «%1.%2»").arg(name, f.text));
            auto n = make(ExprNode::Kind::Field);
            n->dataSet = name;
            n->field = f.text;
            return n;
        }
        if (isOp("(")) {
            // The built-in names are matched before the general call, so a user function named
            // iif, sum or count is never reached.
            if (name.compare(QLatin1String("iif"), Qt::CaseInsensitive) == 0) {
                auto n = make(ExprNode::Kind::Iif);
                n->args = parseArguments();
                if (n->args.size() != 3)
                    throw ValueError(QStringLiteral("iif требует три аргумента: условие, значение «да», значение «нет»"));
                return n;
            }
            if (name.compare(QLatin1String("sum"), Qt::CaseInsensitive) == 0) {
                auto n = make(ExprNode::Kind::Sum);
                n->args = parseArguments();
                if (n->args.size() != 1)
                    throw ValueError(QStringLiteral("Sum требует один аргумент"));
                bool nested = false;
                // The whole argument is searched, not just its top node, so Sum(1 + Count()) is
                // refused as well.
                forEachNode(*n->args.front(), [&](const ExprNode& x) {
                    nested = nested || x.kind == ExprNode::Kind::Sum || x.kind == ExprNode::Kind::Count;
                });
                if (nested)
                    throw ValueError(QStringLiteral("Sum и Count не вкладываются друг в друга"));
                return n;
            }
            if (name.compare(QLatin1String("count"), Qt::CaseInsensitive) == 0) {
                // Count takes a bare data set name, which parseOr would reject as unknown, so it
                // reads its bracket itself. Count() leaves dataSet empty.
                auto n = make(ExprNode::Kind::Count);
                expectOp("(");
                if (!isOp(")")) {
                    const Token ds = take();
                    if (ds.type != Token::Type::Name)
                        throw ValueError(QStringLiteral("Count принимает имя набора данных или ничего"));
                    n->dataSet = ds.text;
                }
                expectOp(")");
                return n;
            }
            // Neither the name nor the number of arguments is checked here; both go to the
            // context's callUser on evaluation.
            auto n = make(ExprNode::Kind::Call);
            n->function = name;
            n->args = parseArguments();
            return n;
        }
        // Both spellings of the page total give the same variable, so later code need not tell
        // them apart.
        static const struct { const char* name; Variable v; } vars[] = {
            {"Date", Variable::Date}, {"Time", Variable::Time}, {"Page", Variable::Page},
            {"TotalPages#", Variable::TotalPages}, {"TotalPages", Variable::TotalPages}, {"Line", Variable::Line},
        };
        for (const auto& v : vars) {
            if (name.compare(QLatin1String(v.name), Qt::CaseInsensitive) == 0) {
                auto n = make(ExprNode::Kind::Variable);
                n->variable = v.v;
                return n;
            }
        }
        for (const char* word : {"true", "false", "null"}) {
            if (name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
                auto n = make(ExprNode::Kind::Literal);
                // The first letter is enough to tell the three words apart. For null the literal
                // is left as make() created it.
                if (word[0] != 'n')
                    n->literal = QVariant(word[0] == 't');
                return n;
            }
        }
        // A bare name that is no variable or constant fails at parse time, so a field must always
        // be written with its data set.
        throw ValueError(QStringLiteral("неизвестное имя «%1»").arg(name));
    }

    const QList<Token>& m_tokens;
    int m_pos = 0;
    int& m_nextId;
};

QVariant binaryValue(const QString& op, const QVariant& a, const QVariant& b)
{
    if (op == QLatin1String("+")) return value::add(a, b);
    if (op == QLatin1String("-")) return value::subtract(a, b);
    if (op == QLatin1String("*")) return value::multiply(a, b);
    if (op == QLatin1String("/")) return value::divide(a, b);
    if (op == QLatin1String("=")) return value::equal(a, b);
    if (op == QLatin1String("<>")) return !value::equal(a, b);
    // Ordering against a null is false in both directions: a < null and a >= null both give false.
    // Equality is decided above, by value::equal, even for nulls.
    if (value::isNull(a) || value::isNull(b))
        return false;
    const int c = value::compare(a, b);
    if (op == QLatin1String("<")) return c < 0;
    if (op == QLatin1String(">")) return c > 0;
    if (op == QLatin1String("<=")) return c <= 0;
    // Only >= is left here, as the parser makes no other comparison, and evaluate handles and and
    // or itself.
    return c >= 0;
}

} // namespace

// Visits a node before its arguments and those from left to right, which is the order dataSets()
// reports names in.
void forEachNode(const ExprNode& node, const std::function<void(const ExprNode&)>& visit)
{
    visit(node);
    for (const auto& a : node.args)
        forEachNode(*a, visit);
}

// Ids used up before an error are not given back, so the counter may have moved even when this
// throws.
std::unique_ptr<Expression> Expression::parse(const QString& text, int& nextId)
{
    auto e = std::make_unique<Expression>();
    e->m_source = text;
    const QList<Token> tokens = tokenize(text);
    Parser p(tokens, nextId);
    e->m_root = p.parseAll();
    return e;
}

void Expression::forEachNode(const std::function<void(const ExprNode&)>& visit) const
{
    // The qualifier is needed: inside the class the plain name finds the member, which hides the
    // free function.
    report::forEachNode(*m_root, visit);
}

QStringList Expression::dataSets() const
{
    QStringList out;
    forEachNode([&](const ExprNode& n) {
        // Fields inside Sum are found too, as the walk enters its argument. Names differing only
        // in case count as one and keep their first spelling; Count() without a name adds nothing.
        if ((n.kind == ExprNode::Kind::Field || n.kind == ExprNode::Kind::Count) && !n.dataSet.isEmpty()
            && !out.contains(n.dataSet, Qt::CaseInsensitive))
            out << n.dataSet;
    });
    return out;
}

bool Expression::uses(Variable v) const
{
    bool found = false;
    forEachNode([&](const ExprNode& n) { found = found || (n.kind == ExprNode::Kind::Variable && n.variable == v); });
    return found;
}

bool Expression::usesAggregate() const
{
    bool found = false;
    forEachNode([&](const ExprNode& n) {
        found = found || n.kind == ExprNode::Kind::Sum || n.kind == ExprNode::Kind::Count;
    });
    return found;
}

// Computes the node from the bottom up. Nothing is stored in the tree, so it can be evaluated
// again with another context.
QVariant evaluate(const ExprNode& node, EvalContext& context)
{
    switch (node.kind) {
    case ExprNode::Kind::Literal:
        return node.literal;
    case ExprNode::Kind::Field:
        return context.field(node);
    case ExprNode::Kind::Variable:
        return context.variable(node.variable);
    // The aggregate gets the node itself, with its argument not yet evaluated, since a single
    // value of that argument would not be enough for a sum.
    case ExprNode::Kind::Sum:
    case ExprNode::Kind::Count:
        return context.aggregate(node);
    case ExprNode::Kind::Iif:
        // Only the chosen branch is evaluated, so iif(x = 0, 0, y / x) does not divide when x is
        // zero.
        return value::truth(evaluate(*node.args[0], context)) ? evaluate(*node.args[1], context)
                                                              : evaluate(*node.args[2], context);
    case ExprNode::Kind::Call: {
        // User functions get finished values, worked out from left to right, even those they may
        // not need.
        QVariantList args;
        for (const auto& a : node.args)
            args << evaluate(*a, context);
        return context.callUser(node, args);
    }
    case ExprNode::Kind::Unary: {
        const QVariant a = evaluate(*node.args[0], context);
        if (node.op == QLatin1String("not"))
            return !value::truth(a);
        return value::negate(a);
    }
    case ExprNode::Kind::Binary: {
        // The right side is evaluated only when the left one is true, and for or only when it is
        // false. The result is a plain boolean, not one of the operands.
        if (node.op == QLatin1String("and"))
            return value::truth(evaluate(*node.args[0], context)) && value::truth(evaluate(*node.args[1], context));
        if (node.op == QLatin1String("or"))
            return value::truth(evaluate(*node.args[0], context)) || value::truth(evaluate(*node.args[1], context));
        const QVariant a = evaluate(*node.args[0], context);
        const QVariant b = evaluate(*node.args[1], context);
        return binaryValue(node.op, a, b);
    }
    }
    return {};
}

} // namespace report
