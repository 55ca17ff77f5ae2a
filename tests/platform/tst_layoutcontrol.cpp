// The layout control on a fixture card that holds every element its design may
// use: adoption, stored layouts (round trip, bad streams, a mutation run), what a
// restore keeps, the customization form's commands, and tool windows over a
// modal card.
#include "TestEnv.h"
#include "layout/CustomizationForm.h"
#include "layout/LayoutControl.h"
#include "layout/NodeTree.h"
#include "layout/ToolWindowLease.h"
#include "ui_LayoutFixtureCard.h"
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace layout;

// Wraps the generated fixture form in a dialog, so that each test can build a fresh card and the
// modal test can run exec() on it. No test calls adopt() on this card: saveLayout() right after
// construction already returns the full adopted layout.
class LayoutFixtureCard : public QDialog {
    Q_OBJECT
public:
    LayoutFixtureCard() { ui.setupUi(this); }
    Ui::LayoutFixtureCard ui;
    LayoutControl* control() const { return ui.dxLayoutControl1; }
};

namespace {

// A stream that does not parse gives an empty object, so the helpers built on this see malformed
// JSON as missing keys, not as an error.
QJsonObject parse(const QByteArray& stream) { return QJsonDocument::fromJson(stream).object(); }

// the stored node of that name, anywhere in the stream
QJsonObject findStored(const QJsonArray& list, const QString& name)
{
    // Depth first, each node before its children, and the first match wins. A match holds at least
    // its name, so an empty object can only mean that the name was not found.
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        if (o.value("name").toString() == name)
            return o;
        const QJsonObject inside = findStored(o.value("children").toArray(), name);
        if (!inside.isEmpty())
            return inside;
    }
    return {};
}
QJsonObject findStored(const QByteArray& stream, const QString& name)
{
    // The placed tree is searched before the available list. The root is only a starting point:
    // its children are compared with the name, the root object itself is not.
    const QJsonObject top = parse(stream);
    QJsonObject found = findStored(top.value("root").toObject().value("children").toArray(), name);
    return found.isEmpty() ? findStored(top.value("available").toArray(), name) : found;
}

// "root/GroupMain", "available", ... : where a node sits in the tree
QString placeOf(LayoutNode* node)
{
    // Gives only the nearest parent, so a node inside a parked group reports that group and not
    // "available". After a restore that parks TabsMore, for example, EditPhone still gives
    // "PageExtra". Check the outer group as well when the question is whether a node is on view.
    if (!node)
        return "(none)";
    if (LayoutGroup* parent = node->parentGroup())
        return parent->isRoot() ? "root" : parent->name();
    return node->isPlaced() ? "root" : "available";
}

QStringList namesIn(const QList<LayoutNode*>& nodes)
{
    QStringList out;
    for (LayoutNode* n : nodes)
        out << n->name();
    return out;
}

QByteArray golden()
{
    // A golden file that cannot be opened gives an empty array. The adoption test then fails on
    // the comparison, and a restoreLayout() of it throws, since an empty stream is refused.
    QFile f(QStringLiteral(TAVRIN_TEST_DATA_DIR) + "/layout_fixture_golden.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// a stream edited as JSON
QByteArray edited(const QByteArray& stream, const std::function<void(QJsonObject&)>& change)
{
    // The change works on a parsed copy and the result is written out anew, so its bytes need not
    // match what saveLayout() would write for the same content. The tests therefore feed an edited
    // stream to restoreLayout() and never compare it byte for byte.
    QJsonObject top = parse(stream);
    change(top);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

// Counts the WindowBlocked events Qt sends to a window that a modal dialog shuts out. The filter
// returns false, so the watched window still receives each event and behaves as it would without
// the counter.
struct BlockCounter : QObject {
    int blocked = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowBlocked)
            ++blocked;
        return false;
    }
};

} // namespace

// Qt Test runs initTestCase() first and then the slots in the order declared, calling a test once
// for each row of its _data slot. Layout state is not carried from one test to the next, because
// each builds its own card or control.
class TestLayoutControl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testenv::isolateConfig(); }

    void adoptionMatchesTheGoldenLayout()
    {
        LayoutFixtureCard card;
        LayoutControl* c = card.control();
        const QByteArray built = c->saveLayout();
        const QByteArray expected = golden();
        // The comparison is on bytes, so a change in key order, indentation or number format fails
        // as surely as a moved node. On a mismatch the actual stream is written to the temp
        // folder, where it can be compared with the golden file.
        if (built != expected) {
            const QString out = QDir::temp().filePath("layout_fixture_actual.json");
            QFile f(out);
            if (f.open(QIODevice::WriteOnly))
                f.write(built);
            QFAIL(qPrintable("adoption differs from the golden layout; see " + out));
        }
        // the vocabulary, node by node
        QCOMPARE(c->item("EditName")->caption(), QString("Наименование:"));
        QCOMPARE(c->item("EditCost")->captionAlignment(), Qt::AlignRight);
        QCOMPARE(c->group("GroupMain")->caption(), QString("Основное"));
        QCOMPARE(c->group("TabsMore")->direction(), GroupDirection::Tabbed);
        QCOMPARE(namesIn(c->group("TabsMore")->children()), QStringList({"PageNotes", "PageExtra"}));
        QCOMPARE(c->group("RowFlags")->direction(), GroupDirection::Horizontal);
        QCOMPARE(c->node("Line1")->kind(), NodeKind::Line);
        QCOMPARE(c->node("LabelNote")->kind(), NodeKind::Label);
        // Splitters and spaces are looked up by names that join the designed container's name with
        // a kind and a number. Stored layouts refer to nodes by name, so changing this scheme
        // would cut existing streams off from these nodes.
        QCOMPARE(c->node("SplitterLists_Splitter1")->kind(), NodeKind::Splitter);
        QCOMPARE(c->node("RowFlags_Space1")->kind(), NodeKind::Space);
        QVERIFY(!c->group("PanelContacts")->captionVisible());
        QCOMPARE(c->item("BoxKind")->control(), card.ui.BoxKind);
        QCOMPARE(placeOf(c->item("EditSpare")), QString("available"));
        // The card is never shown in this test, so isVisible() would be false for every widget.
        // isVisibleTo(&card) asks instead whether the widget would appear if the card were shown.
        QVERIFY(!card.ui.EditSpare->isVisibleTo(&card));
        QVERIFY(card.ui.EditName->isVisibleTo(&card));
        QCOMPARE(c->item("EditName")->control(), card.ui.EditName);
        // EditSpare is not placed, yet topLevelNodes() returns it, and as the last entry: the list
        // also covers nodes that wait in the available list.
        QCOMPARE(namesIn(c->topLevelNodes()).last(), QString("EditSpare"));
        // the row labels became captions; the designed containers are out of sight
        QVERIFY(!card.ui.LabelName->isVisibleTo(&card));
        QVERIFY(!card.ui.GroupMain->isVisibleTo(&card));
        // The emptied container is hidden but stays a descendant of the control, so ui.GroupMain
        // remains a valid pointer for code that still uses it.
        QVERIFY(c->isAncestorOf(card.ui.GroupMain));
    }

    // The first column picks the branch that builds the offending widget, the second is the text
    // the error message must contain. A widget without an object name can only be pointed out by
    // its class, hence "QLineEdit" in that row.
    void adoptionRefusesWhatIsNotInItsVocabulary_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("grid layout") << "grid" << "BoxGrid";
        QTest::newRow("scroll area") << "scroll" << "ScrollX";
        QTest::newRow("stacked widget") << "stacked" << "StackX";
        QTest::newRow("container without role") << "bare" << "PanelBare";
        QTest::newRow("widget outside the layout") << "outside" << "Floating";
        QTest::newRow("widget without a name") << "unnamed" << "QLineEdit";
        QTest::newRow("name given twice") << "twice" << "EditTwice";
        QTest::newRow("unknown layoutRole") << "role" << "EditRole";
    }

    void adoptionRefusesWhatIsNotInItsVocabulary()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        QWidget card;
        // The control is built by hand in a plain widget and adopt() is called directly, so the
        // exception reaches the test's own catch block.
        auto* c = new LayoutControl(&card);
        c->setObjectName("dxLayoutControl1");
        auto* top = new QVBoxLayout(c);
        auto* first = new QLineEdit;
        first->setObjectName("EditFirst");
        top->addWidget(first);
        if (kind == "grid") {
            auto* box = new QGroupBox("Сетка");
            box->setObjectName("BoxGrid");
            auto* grid = new QGridLayout(box);
            // This inner editor has no name either, which is an error of its own, but the message
            // must name BoxGrid. The refusal therefore has to be about the container.
            grid->addWidget(new QLineEdit, 0, 0);
            top->addWidget(box);
        } else if (kind == "scroll") {
            auto* area = new QScrollArea;
            area->setObjectName("ScrollX");
            top->addWidget(area);
        } else if (kind == "stacked") {
            auto* stack = new QStackedWidget;
            stack->setObjectName("StackX");
            top->addWidget(stack);
        } else if (kind == "bare") {
            auto* panel = new QWidget;
            panel->setObjectName("PanelBare");
            (new QHBoxLayout(panel))->addWidget(new QLineEdit);
            top->addWidget(panel);
        } else if (kind == "outside") {
            // Being a child of the control without an entry in its layout is the whole point of
            // this case, so it must not be passed to addWidget().
            auto* floating = new QLineEdit(c);
            floating->setObjectName("Floating");
        } else if (kind == "unnamed") {
            top->addWidget(new QLineEdit);
        } else if (kind == "twice") {
            for (int i = 0; i < 2; ++i) {
                auto* e = new QLineEdit;
                e->setObjectName("EditTwice");
                top->addWidget(e);
            }
        } else if (kind == "role") {
            auto* e = new QLineEdit;
            e->setObjectName("EditRole");
            e->setProperty("layoutRole", "floating");
            top->addWidget(e);
        }
        // Counted after the offending widgets went in: 1 for "outside", 3 for "twice", 2 for the
        // other rows. The same count after the refusal shows that adopt() took no entry out of the
        // layout.
        const int items = top->count();
        try {
            c->adopt();
            QFAIL("adopted");
        } catch (const LayoutError& e) {
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        }
        // nothing was taken over
        QVERIFY(!c->isAdopted());
        QCOMPARE(top->count(), items);
        // EditFirst is a valid field that comes before the offending one. Its unchanged parent
        // shows that a refusal leaves even the acceptable widgets where they were, so adoption is
        // all or nothing.
        QCOMPARE(first->parentWidget(), c);
    }

    void saveRestoreSaveGivesTheSameBytesAndMovesTheSameEditors()
    {
        LayoutFixtureCard card;
        LayoutControl* c = card.control();
        card.ui.EditName->setText("ООО «Ромашка»");
        card.ui.MemoNotes->setPlainText("позвонить в среду");
        // The reference for the way back, taken before anything is moved. The texts typed above
        // are not part of a layout, and the restores below must leave them alone.
        const QByteArray builtIn = c->saveLayout();

        // rearranged: a field moved into another group, a group turned, a caption renamed
        c->moveNode(c->item("EditName"), c->group("PanelContacts"), 0);
        c->group("GroupMain")->setDirection(GroupDirection::Horizontal);
        c->item("EditSum")->renameCaption("Итого:");
        c->item("EditDate")->setCaptionPosition(CaptionPosition::Top);
        c->moveNode(c->item("EditSpare"), c->root(), 0);
        // A null group parks the node in the available list, as the last check of this test
        // confirms.
        c->moveNode(c->item("ListRight"), nullptr);
        const QByteArray arranged = c->saveLayout();
        // Without this guard the round trip would prove nothing, since two equal streams would
        // pass even if restoreLayout() did no work.
        QVERIFY(arranged != builtIn);

        // Going back to the built-in layout first undoes every change, so the restore of the
        // arranged stream has to make them all again and cannot pass by leaving things as they
        // are.
        c->restoreLayout(builtIn);
        QCOMPARE(c->saveLayout(), builtIn);
        c->restoreLayout(arranged);
        QCOMPARE(c->saveLayout(), arranged);

        // the same editor objects, their values kept, inside the control
        QCOMPARE(c->item("EditName")->control(), card.ui.EditName);
        QCOMPARE(card.ui.EditName->text(), QString("ООО «Ромашка»"));
        QCOMPARE(card.ui.MemoNotes->toPlainText(), QString("позвонить в среду"));
        QVERIFY(c->isAncestorOf(card.ui.EditName));
        QCOMPARE(placeOf(c->item("EditName")), QString("PanelContacts"));
        QVERIFY(c->item("EditName")->realisedWidget()->isAncestorOf(card.ui.EditName));
        QCOMPARE(c->item("EditSum")->caption(), QString("Итого:"));
        // a caption is stored only when the user renamed it
        QVERIFY(findStored(arranged, "EditSum").contains("caption"));
        // EditName was moved but not renamed, so its stream entry has no caption key. That leaves
        // its caption to the form or to card code, even after a restore.
        QVERIFY(!findStored(arranged, "EditName").contains("caption"));
        QCOMPARE(placeOf(c->item("ListRight")), QString("available"));
    }

    void badStreamsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("stream");
        LayoutFixtureCard card;
        // Taken from a card that lives only in this data slot. Each row is later restored into
        // another card, so an edited row must differ from a valid stream only in its one fault.
        const QByteArray good = card.control()->saveLayout();
        // QJsonObject and QJsonArray are values, so each level is copied out, changed and written
        // back. Leaving out one of the write-backs would lose the new node and turn the row into a
        // valid stream.
        auto setNode = [](QJsonObject& top, const QJsonObject& node) {
            QJsonObject root = top["root"].toObject();
            QJsonArray children = root["children"].toArray();
            children.append(node);
            root["children"] = children;
            top["root"] = root;
        };
        // The length is given because the data holds zero bytes; without it the array would end
        // after the first byte. The count is 4 bytes, 16 letters and 2 more bytes, 22 in all.
        QTest::newRow("binary") << QByteArray("\x05\x00\x00\x00TdxLayoutControl\x01\x02", 22);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blanks") << QByteArray("   \n");
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("not UTF-8") << QByteArray("{\"format\": \"\xff\xfe\"}");
        QTest::newRow("an array") << QByteArray("[1, 2]");
        // This row and the next ones change one header field each and leave the nodes valid, so
        // only the header check can refuse them.
        QTest::newRow("another format") << edited(good, [](QJsonObject& t) { t["format"] = "other-layout"; });
        QTest::newRow("no version") << edited(good, [](QJsonObject& t) { t.remove("version"); });
        QTest::newRow("newer version") << edited(good, [](QJsonObject& t) { t["version"] = 2; });
        QTest::newRow("version zero") << edited(good, [](QJsonObject& t) { t["version"] = 0; });
        QTest::newRow("another form") << edited(good, [](QJsonObject& t) { t["form"] = "Tfrm_Other"; });
        QTest::newRow("another control") << edited(good, [](QJsonObject& t) { t["control"] = "dxLayoutControl2"; });
        QTest::newRow("no root") << edited(good, [](QJsonObject& t) { t.remove("root"); });
        QTest::newRow("bad name") << edited(good, [&](QJsonObject& t) {
            setNode(t, QJsonObject{{"kind", "label"}, {"name", "Метка 1"}});
        });
        QTest::newRow("empty name") << edited(good, [&](QJsonObject& t) {
            setNode(t, QJsonObject{{"kind", "space"}, {"name", ""}});
        });
        QTest::newRow("name not text") << edited(good, [&](QJsonObject& t) {
            setNode(t, QJsonObject{{"kind", "space"}, {"name", 7}});
        });
        QTest::newRow("repeated name") << edited(good, [&](QJsonObject& t) {
            // EditName is already placed in the good stream, so this second entry makes the name
            // appear twice. A name stands for one node, and one editor cannot sit in two places.
            setNode(t, QJsonObject{{"kind", "item"}, {"name", "EditName"}});
        });
        QTest::newRow("unknown kind") << edited(good, [&](QJsonObject& t) {
            setNode(t, QJsonObject{{"kind", "button"}, {"name", "NewButton"}});
        });
        QTest::newRow("kind of another node") << edited(good, [&](QJsonObject& t) {
            QJsonObject root = t["root"].toObject();
            QJsonArray children = root["children"].toArray();
            QJsonObject first = children[0].toObject();   // GroupMain, stored as an item
            first["kind"] = "item";
            // The children are dropped so that the wrong kind is the only fault left, as a
            // children key on a node that is not a group is refused on its own account.
            first.remove("children");
            children[0] = first;
            root["children"] = children;
            t["root"] = root;
        });
        QTest::newRow("caption not text") << edited(good, [&](QJsonObject& t) {
            setNode(t, QJsonObject{{"kind", "label"}, {"name", "LabelX"}, {"caption", true}});
        });
        QTest::newRow("caption too long") << edited(good, [&](QJsonObject& t) {
            setNode(t, QJsonObject{{"kind", "label"}, {"name", "LabelX"}, {"caption", QString(5000, 'x')}});
        });
        QTest::newRow("bad direction") << edited(good, [&](QJsonObject& t) {
            setNode(t, QJsonObject{{"kind", "group"}, {"name", "GroupX"}, {"direction", "diagonal"}});
        });
        QTest::newRow("children of an item") << edited(good, [&](QJsonObject& t) {
            // Even an empty array is refused here: the presence of the key counts, not its
            // content.
            setNode(t, QJsonObject{{"kind", "space"}, {"name", "SpaceX"}, {"children", QJsonArray()}});
        });
        // Built from the inside out. Each pass wraps the result so far in one more group, so Deep0
        // holds Deepest and Deep39 ends up outermost, 41 levels below the root. The numbered names
        // keep the repeated-name check from being the cause.
        QJsonObject deep{{"kind", "space"}, {"name", "Deepest"}};
        for (int i = 0; i < 40; ++i)
            deep = QJsonObject{{"kind", "group"}, {"name", QString("Deep%1").arg(i)}, {"children", QJsonArray{deep}}};
        QTest::newRow("too deep") << edited(good, [&](QJsonObject& t) { setNode(t, deep); });
        QTest::newRow("too many nodes") << edited(good, [&](QJsonObject& t) {
            QJsonArray many;
            // One node more than the limit in the available list alone, so the stream is over it
            // whatever the root holds. The names S0, S1 and so on are all different, which leaves
            // the number as the only fault.
            for (int i = 0; i < LayoutControl::MaxNodes + 1; ++i)
                many.append(QJsonObject{{"kind", "space"}, {"name", QString("S%1").arg(i)}});
            t["available"] = many;
        });
        // The brace in front makes the stream MaxStreamBytes + 2 bytes long.
        QTest::newRow("too large") << QByteArray(LayoutControl::MaxStreamBytes + 1, ' ').prepend('{');
    }

    void badStreamsChangeNothing()
    {
        QFETCH(QByteArray, stream);
        LayoutFixtureCard card;
        LayoutControl* c = card.control();
        // The card starts from a rearranged layout, so a failed restore that fell back to the
        // built-in one would show up in the comparison below.
        c->moveNode(c->item("EditPhone"), c->root(), 0);
        c->item("EditSum")->renameCaption("Итого:");
        const QByteArray before = c->saveLayout();
        // Kept to show that a refused stream does not even rebuild the widgets. Equal bytes alone
        // would also pass if the layout were torn down and put together again; the same frame
        // pointer rules that out.
        QWidget* frame = c->item("EditPhone")->realisedWidget();
        try {
            c->restoreLayout(stream);
            QFAIL("restored");
        } catch (const LayoutStreamError& e) {
            // a Russian reason the data module can show
            QVERIFY2(e.message().contains(QRegularExpression("[А-Яа-я]")), qPrintable(e.message()));
        }
        QCOMPARE(c->saveLayout(), before);
        QCOMPARE(c->item("EditPhone")->realisedWidget(), frame);
    }

    void aFixedSeedMutationRunChangesNothingOrStaysConsistent()
    {
        LayoutFixtureCard card;
        LayoutControl* c = card.control();
        c->moveNode(c->item("EditName"), c->group("PanelContacts"), 0);
        c->item("EditSum")->renameCaption("Итого:");
        // Puts a node into the base stream that the form does not have, so the mutations also hit
        // entries that a restore must create or remove.
        c->createNode(NodeKind::Label);
        const QByteArray base = c->saveLayout();
        // Collected once, before the first round. The pointers must stay valid through all 400,
        // since a restore may move or park an editor but not delete or replace it.
        QList<QWidget*> controls;
        for (LayoutNode* n : c->allNodes())
            if (LayoutItem* item = n->asItem())
                controls << item->control();

        // The fixed seed makes each run produce the same streams, so a failing round can be
        // repeated. Adding, removing or reordering a random call below changes every stream after
        // it.
        QRandomGenerator random(20240611);
        int refused = 0;
        for (int round = 0; round < 400; ++round) {
            QByteArray stream = base;
            const int mutations = 1 + int(random.bounded(3));
            // One to three mutations a round. The loop ends early when a removal or truncation
            // leaves nothing, because the next step needs a position inside the stream.
            for (int m = 0; m < mutations && !stream.isEmpty(); ++m) {
                const int at = int(random.bounded(stream.size()));
                switch (random.bounded(5)) {
                case 0: stream[at] = char(random.bounded(256)); break;
                case 1: stream.remove(at, 1 + int(random.bounded(40))); break;
                // Repeats 1 to 60 bytes of the stream at another place, which can yield
                // well-formed JSON with repeated entries and so get past the parser to the checks
                // on nodes.
                case 2: stream.insert(at, stream.mid(int(random.bounded(stream.size())), 1 + int(random.bounded(60)))); break;
                case 3: stream.truncate(at); break;
                // Inserts one of seven JSON marks, so the bound has to equal the number of
                // characters in the literal.
                default: stream.insert(at, "{}[],\":"[random.bounded(7)]); break;
                }
            }
            const QByteArray before = c->saveLayout();
            try {
                c->restoreLayout(stream);
            } catch (const LayoutStreamError&) {
                // A refusal must leave the layout byte for byte as it was, which also gives the
                // next round the same starting point without a restore.
                ++refused;
                QCOMPARE(c->saveLayout(), before);
                continue;
            }
            // a stream that still reads gives a layout that saves and restores as itself
            const QByteArray saved = c->saveLayout();
            // The saved bytes are not compared with the mutated stream, because a restore may drop
            // or park nodes. What has to hold is that the control's own output is stable: saving,
            // restoring and saving again changes nothing.
            c->restoreLayout(saved);
            QCOMPARE(c->saveLayout(), saved);
            for (QWidget* w : std::as_const(controls))
                QVERIFY(c->isAncestorOf(w));
            // Back to the base, so that accepted mutations do not add up from round to round.
            c->restoreLayout(base);
        }
        // Keeps the run meaningful: more than half of the 400 rounds must end in a refusal,
        // otherwise the path that must change nothing was hardly tried. With the fixed seed the
        // count is the same on each run.
        QVERIFY(refused > 200);
        QCOMPARE(c->saveLayout(), base);
    }

    void aRestoreDropsWhatTheFormLacksAndParksWhatItDoesNotName()
    {
        LayoutFixtureCard card;
        LayoutControl* c = card.control();
        // Unlike the bad streams, this one is valid and merely out of step with the form. An item
        // the form lacks is skipped without an error, while a label is created from its entry,
        // since decorations do not depend on a form widget.
        const QByteArray stream = edited(c->saveLayout(), [](QJsonObject& t) {
            QJsonObject root = t["root"].toObject();
            QJsonArray children;
            // a field the form no longer has, between two it has
            children.append(QJsonObject{{"kind", "item"}, {"name", "EditName"}});
            children.append(QJsonObject{{"kind", "item"}, {"name", "EditGone"}});
            children.append(QJsonObject{{"kind", "label"}, {"name", "LayoutLabel1"}, {"caption", "Новое поле"}});
            children.append(QJsonObject{{"kind", "item"}, {"name", "EditSum"}});
            root["children"] = children;
            t["root"] = root;
            t["available"] = QJsonArray();
        });
        c->restoreLayout(stream);
        QCOMPARE(namesIn(c->root()->children()), QStringList({"EditName", "LayoutLabel1", "EditSum"}));
        QVERIFY(!c->node("EditGone"));
        QCOMPARE(c->node("LayoutLabel1")->caption(), QString("Новое поле"));
        // the form's own nodes that the stream does not name wait in the available list,
        // a designed group keeping its unnamed nodes
        QCOMPARE(placeOf(c->item("EditPhone")), QString("PageExtra"));
        // Only the outer group is parked. EditPhone keeps its place in PageExtra inside it, which
        // is why its own place is a page and yet the editor is not visible.
        QCOMPARE(placeOf(c->group("TabsMore")), QString("available"));
        QCOMPARE(placeOf(c->item("EditSpare")), QString("available"));
        QVERIFY(!card.ui.EditPhone->isVisibleTo(&card));
        // a decoration that a later layout does not name goes
        c->restoreLayout(golden());
        // The golden stream knows no LayoutLabel1. A form node missing from a stream is parked,
        // but a made decoration is removed, so the final save equals the golden bytes again.
        QVERIFY(!c->node("LayoutLabel1"));
        QCOMPARE(c->saveLayout(), golden());
    }

    void codeStateSurvivesRestoresAndAHiddenItemStaysHiddenWhenPlaced()
    {
        LayoutFixtureCard card;
        card.ui.EditPhone->hide();   // hidden by code before the control adopted it
        // The card has to be on screen here, because the checks below use isVisible(), which is
        // false for every child of a hidden window.
        card.show();
        LayoutControl* c = card.control();
        QVERIFY(!c->item("EditPhone")->visible());
        // what card code and rights set
        c->item("EditCost")->setVisible(false);
        c->item("EditSum")->setEnabled(false);
        c->item("EditName")->setCaption("Название:");
        c->group("TabsMore")->setEnabled(false);
        // a stored layout that places the hidden item in view
        const QByteArray stream = edited(c->saveLayout(), [](QJsonObject& t) {
            QJsonObject root = t["root"].toObject();
            QJsonArray children = root["children"].toArray();
            QJsonObject main = children[0].toObject();
            QJsonArray inMain = main["children"].toArray();
            // Entry 2 of GroupMain is EditCost, taken out here because it is added to the root
            // below and a name given twice would be refused. Reordering GroupMain in the fixture
            // means changing this index.
            inMain.removeAt(2);
            main["children"] = inMain;
            // Written back before the insertion below, which moves GroupMain from index 0 to 1.
            // The other way round, this line would overwrite the new EditCost entry.
            children[0] = main;
            children.insert(0, QJsonObject{{"kind", "item"}, {"name", "EditCost"}, {"captionVisible", true}});
            root["children"] = children;
            t["root"] = root;
        });
        // Visibility set by code must not be stored. The search is case-sensitive, so the key
        // captionVisible, with its capital V, does not match, while a key named visible would.
        QVERIFY(!QString(stream).contains("visible\""));
        c->restoreLayout(stream);
        QCOMPARE(c->root()->children().first()->name(), QString("EditCost"));
        QVERIFY(!c->item("EditCost")->isShown());
        QVERIFY(!card.ui.EditCost->isVisible());
        QVERIFY(!c->item("EditSum")->realisedWidget()->isEnabled());
        QVERIFY(!card.ui.EditSum->isEnabled());
        // Qt sets this attribute on a widget that was itself disabled. Its absence shows that the
        // editor is disabled only through its frame, so enabling the item again cannot override a
        // state that card code gave the editor.
        QVERIFY(!card.ui.EditSum->testAttribute(Qt::WA_ForceDisabled));   // the editor's own state untouched
        // This caption was set by code with setCaption(), not renamed by the user, so it is
        // missing from the stream and has to survive the restore on the item itself.
        QCOMPARE(c->item("EditName")->caption(), QString("Название:"));
        // The memo was never disabled directly; it follows TabsMore, the group disabled above,
        // even after the restore has placed the nodes anew.
        QVERIFY(!card.ui.MemoNotes->isEnabled());
        // and the same after a customization moved things
        c->moveNode(c->item("EditCost"), c->group("GroupMain"));
        QVERIFY(!card.ui.EditCost->isVisible());
        c->item("EditCost")->setVisible(true);
        QVERIFY(card.ui.EditCost->isVisible());
        // Moved to the root so that no tab page can hide the editor. What still keeps it out of
        // sight is the hide() from before adoption, until the item is made visible.
        c->moveNode(c->item("EditPhone"), c->root(), 0);
        QVERIFY(!card.ui.EditPhone->isVisible());
        c->item("EditPhone")->setVisible(true);
        QVERIFY(card.ui.EditPhone->isVisible());
    }

    void customizerCommandsShowInTheSavedLayout()
    {
        LayoutFixtureCard card;
        card.show();
        LayoutControl* c = card.control();
        c->item("EditCost")->setVisible(false);
        QList<bool> signals;
        // Runs inside startCustomization(), when the form already exists, so a caller can set its
        // texts here. The checks after the start confirm that they stay.
        connect(c, &LayoutControl::OnCustomization, this, [&signals, c](bool started) {
            signals << started;
            if (started) {
                // what a caller does with the form's texts
                CustomizationForm* form = c->customizationForm();
                form->setWindowTitle("Настройка полей формы");
                form->setPaneCaption(CustomizationForm::VisiblePane, "Видимые поля формы");
                form->setPaneCaption(CustomizationForm::AvailablePane, "Доступные поля формы");
                form->setText(CustomizationForm::Delete, "Удалить (Del)");
            }
        });
        c->startCustomization();
        CustomizationForm* form = c->customizationForm();
        QVERIFY(form->isVisible());
        QCOMPARE(signals, QList<bool>({true}));
        QCOMPARE(form->paneCaption(CustomizationForm::VisiblePane), QString("Видимые поля формы"));
        QCOMPARE(form->text(CustomizationForm::Delete), QString("Удалить (Del)"));
        // A window of its own, but with the card as its parent. That parentage matters for a modal
        // card, which blocks unrelated windows but not its own children.
        QVERIFY(form->isWindow() && form->parentWidget() == &card);

        // the hidden item is out of reach
        auto listed = [form](CustomizationForm::Pane pane) {
            // Walks all rows of the pane, nested ones included, so a name missing from the result
            // is nowhere in the tree and not just below a closed group.
            QStringList names;
            NodeTree* t = form->tree(pane);
            for (QTreeWidgetItemIterator it(t); *it; ++it)
                names << t->nodeName(*it);
            return names;
        };
        QVERIFY(!listed(CustomizationForm::VisiblePane).contains("EditCost"));
        QVERIFY(listed(CustomizationForm::VisiblePane).contains("EditName"));
        QCOMPARE(listed(CustomizationForm::AvailablePane), QStringList({"EditSpare"}));

        // add a group and each decoration: they wait in the available list
        form->runCommand(CustomizationForm::AddGroup);
        form->runCommand(CustomizationForm::AddEmptySpace);
        form->runCommand(CustomizationForm::AddLabel);
        form->runCommand(CustomizationForm::AddSeparator);
        form->runCommand(CustomizationForm::AddSplitter);
        QByteArray saved = c->saveLayout();
        QStringList kinds;
        for (const QJsonValue& v : parse(saved)["available"].toArray())
            kinds << v.toObject()["kind"].toString() + ":" + v.toObject()["name"].toString();
        // New nodes join the end of the available list in the order of the commands, and each kind
        // numbers its own names from 1. A change of these names shows in saved layouts.
        QCOMPARE(kinds, QStringList({"item:EditSpare", "group:LayoutGroup1", "space:LayoutEmptySpace1",
                                     "label:LayoutLabel1", "line:LayoutSeparator1", "splitter:LayoutSplitter1"}));

        // drag and drop: into a group, before and after a node, onto free space
        form->dropNode("LayoutGroup1", CustomizationForm::VisiblePane, "", NodeTree::AtEnd);
        // The group fills step by step: Into gives EditSpare; Before puts LayoutLabel1 ahead of
        // it; After puts EditPhone behind it. The order checked below is therefore LayoutLabel1,
        // EditSpare, EditPhone.
        form->dropNode("EditSpare", CustomizationForm::VisiblePane, "LayoutGroup1", NodeTree::Into);
        form->dropNode("LayoutLabel1", CustomizationForm::VisiblePane, "EditSpare", NodeTree::Before);
        form->dropNode("EditPhone", CustomizationForm::VisiblePane, "EditSpare", NodeTree::After);
        form->dropNode("EditDate", CustomizationForm::AvailablePane, "", NodeTree::AtEnd);
        saved = c->saveLayout();
        QJsonArray inGroup = findStored(saved, "LayoutGroup1")["children"].toArray();
        QStringList order;
        for (const QJsonValue& v : inGroup)
            order << v.toObject()["name"].toString();
        QCOMPARE(order, QStringList({"LayoutLabel1", "EditSpare", "EditPhone"}));
        QCOMPARE(parse(saved)["available"].toArray().last().toObject()["name"].toString(), QString("EditDate"));
        QVERIFY(card.ui.EditSpare->isVisible());
        QVERIFY(!card.ui.EditDate->isVisible());
        // a group cannot go into itself
        form->dropNode("GroupMain", CustomizationForm::VisiblePane, "EditSum", NodeTree::After);
        // EditSum lies within GroupMain, so the drop would make the group its own descendant. It
        // is ignored without an error and the group stays where it was.
        QCOMPARE(placeOf(c->group("GroupMain")), QString("root"));

        // captions: renamed, hidden, above, aligned; groups turned
        form->renameNode("EditSum", "Итого:");
        c->item("EditName")->setCaptionVisible(false);
        c->item("EditPhone")->setCaptionPosition(CaptionPosition::Top);
        c->item("EditSpare")->setCaptionAlignment(Qt::AlignHCenter);
        c->group("LayoutGroup1")->setDirection(GroupDirection::Tabbed);
        c->group("PanelContacts")->setCaptionVisible(true);
        saved = c->saveLayout();
        QCOMPARE(findStored(saved, "EditSum")["caption"].toString(), QString("Итого:"));
        QCOMPARE(findStored(saved, "EditName")["captionVisible"].toBool(), false);
        QCOMPARE(findStored(saved, "EditPhone")["captionPosition"].toString(), QString("top"));
        QCOMPARE(findStored(saved, "EditSpare")["captionAlignment"].toString(), QString("center"));
        QCOMPARE(findStored(saved, "LayoutGroup1")["direction"].toString(), QString("tabbed"));
        QCOMPARE(findStored(saved, "PanelContacts")["captionVisible"].toBool(), true);

        // delete: a made decoration goes, an editor of the form goes to the available list
        form->setCurrentNode("LayoutSeparator1");
        // Delete works on the current node, so setCurrentNode() must come before each of the two
        // calls.
        form->runCommand(CustomizationForm::Delete);
        form->setCurrentNode("EditPhone");
        form->runCommand(CustomizationForm::Delete);
        saved = c->saveLayout();
        QVERIFY(findStored(saved, "LayoutSeparator1").isEmpty());
        QCOMPARE(parse(saved)["available"].toArray().last().toObject()["name"].toString(), QString("EditPhone"));
        QVERIFY(c->item("EditPhone"));

        // tree or list view of the available list
        form->dropNode("EditDate", CustomizationForm::AvailablePane, "LayoutEmptySpace1", NodeTree::Before);
        // Fills the group before it is parked, so that the available list holds a node with
        // children. With single nodes only, the tree and list views would have the same number of
        // top rows.
        c->moveNode(c->item("EditName"), c->group("LayoutGroup1"));
        c->moveNode(c->group("LayoutGroup1"), nullptr);
        const int treeRows = form->tree(CustomizationForm::AvailablePane)->topLevelItemCount();
        // The command switches the tree view off. The list view shows nested nodes as rows of
        // their own, so the parked group's children now add to the top-level count.
        form->runCommand(CustomizationForm::TreeView);
        QVERIFY(!form->isTreeView());
        QVERIFY(form->tree(CustomizationForm::AvailablePane)->topLevelItemCount() > treeRows);
        form->runCommand(CustomizationForm::CollapseAll);
        form->runCommand(CustomizationForm::ExpandAll);

        // what the commands did shows in a stream that restores as itself
        saved = c->saveLayout();
        // The golden layout removes the made nodes first, so the next restore has to create the
        // group and the decorations again from the stream alone.
        c->restoreLayout(golden());
        c->restoreLayout(saved);
        QCOMPARE(c->saveLayout(), saved);

        form->runCommand(CustomizationForm::Close);
        QVERIFY(!form->isVisible());
        QVERIFY(!c->isCustomizing());
        QCOMPARE(signals, QList<bool>({true, false}));
    }

    void toolWindowsOverAModalCardAreNotBlocked()
    {
        // On the heap because the last part of the test deletes the card while it still holds the
        // tool window.
        auto* card = new LayoutFixtureCard;
        // a long-lived tool window that exists before the card
        auto* tool = new QWidget(nullptr, Qt::Tool);
        tool->setObjectName("frm_DockConfig");
        tool->resize(315, 63);
        // Turns null if the tool window is destroyed, which would happen if it were still a child
        // of the card when the card is deleted.
        QPointer<QWidget> toolAlive(tool);
        BlockCounter customizerBlocks, toolBlocks;
        bool inside = false;
        // exec() does not return until the card closes, so the work is queued first and runs once
        // the modal event loop has started. The locals captured by reference stay alive, as this
        // function is still waiting in exec().
        QTimer::singleShot(0, card, [&] {
            inside = QApplication::activeModalWidget() == card;
            card->control()->startCustomization();
            card->control()->customizationForm()->installEventFilter(&customizerBlocks);
            // Lent before it is shown, so the window already belongs to the modal card when it
            // appears and is not shut out by it.
            ToolWindowLease::lend(tool, card);
            tool->installEventFilter(&toolBlocks);
            tool->show();
            // Lets the event loop run, so that a WindowBlocked event would have reached the
            // counters before they are read.
            QTest::qWait(50);
            QCOMPARE(ToolWindowLease::holder(tool), card);
            QVERIFY(tool->isVisible());
            card->reject();
        });
        card->exec();
        // Also proves that the queued code ran at all; without it, two counters at zero would say
        // nothing.
        QVERIFY(inside);
        QCOMPARE(customizerBlocks.blocked, 0);
        QCOMPARE(toolBlocks.blocked, 0);
        // given back when the card hid: not the card's any more, hidden, alive
        QVERIFY(!ToolWindowLease::holder(tool));
        QVERIFY(tool->parentWidget() == nullptr);
        QVERIFY(!tool->isVisible());

        // and when the card dies while holding it
        ToolWindowLease::lend(tool, card);
        tool->show();
        // Deleting a QWidget deletes its children, so the lease has to release the tool window
        // before the card's destructor gets that far.
        delete card;
        QVERIFY(toolAlive);
        QVERIFY(tool->parentWidget() == nullptr);
        // With the lease over, the window has no parent to delete it and the test must do so
        // itself.
        delete tool;
    }

    // Makes pictures to look at and checks nothing itself: the built-in card, the same card
    // rearranged, and the customization form.
    void grabs()
    {
        LayoutFixtureCard card;
        card.ui.EditName->setText("ООО «Ромашка»");
        card.ui.EditSum->setText("12 500,00");
        card.show();
        QTest::qWait(20);
        testenv::grabTo(&card, "layout_card_builtin.png");
        LayoutControl* c = card.control();
        c->moveNode(c->item("EditSpare"), c->group("GroupMain"), 1);
        c->item("EditSpare")->renameCaption("Запасное поле:");
        c->group("PanelContacts")->setCaptionVisible(true);
        c->group("PanelContacts")->renameCaption("Контакты");
        c->item("EditPhone")->setCaptionPosition(CaptionPosition::Top);
        c->moveNode(c->group("TabsMore"), c->root(), 0);
        c->moveNode(c->item("EditDate"), c->group("RowFlags"), 1);
        // Gives the event loop time to apply the new geometry and repaint, so the picture shows
        // the finished arrangement and not a state between the moves.
        QTest::qWait(20);
        testenv::grabTo(&card, "layout_card_rearranged.png");
        c->startCustomization();
        c->customizationForm()->setCurrentNode("EditSum");
        QTest::qWait(20);
        testenv::grabTo(c->customizationForm(), "layout_customization_form.png");
    }
};

// Supplies main() with a QApplication, which the widgets here need. The moc file is included below
// because the Q_OBJECT classes are declared in this source file and not in a header.
QTEST_MAIN(TestLayoutControl)
#include "tst_layoutcontrol.moc"
