// Tile controls and alert windows: tiles placed in groups with hidden groups and
// tiles taking no room, sizes, colours that read back, clicks by mouse and keyboard;
// alerts at the bottom right of the available area, stacked without overlap, each
// closing after its own time or on a click, their texts shown as typed.
#include "TestEnv.h"
#include "views/AlertWindow.h"
#include "views/TileControl.h"
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace views;

namespace {

// a control like the main window's filter panel: 170 high, tiles of 100, indents 10 and 20
struct Tiles {
    TileControl control;
    TileGroup* a;
    TileGroup* b;
    QList<TileItem*> items;
    Tiles()
    {
        control.setItemSize(100);
        control.setIndentHorz(10);
        control.setIndentVert(20);
        control.resize(900, 170);
        a = new TileGroup(&control);
        a->setObjectName(QStringLiteral("GroupA"));
        b = new TileGroup(&control);
        b->setObjectName(QStringLiteral("GroupB"));
        for (int i = 0; i < 5; ++i) {
            auto* item = new TileItem(i < 3 ? a : b);
            item->setObjectName(QStringLiteral("Item%1").arg(i));
            item->setText(QStringLiteral("Плитка %1").arg(i));
            items << item;
        }
        control.relayout();
    }
    // x of each tile in the control, -1 for a hidden one
    QList<int> xs() const
    {
        QList<int> out;
        for (TileItem* item : items)
            out << (item->isHidden() || item->group()->isHidden() ? -1 : item->mapTo(&control, QPoint(0, 0)).x());
        return out;
    }
};

} // namespace

class TestTiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { testenv::isolateConfig(); }

    void tilesInGroupsSideBySide();
    void hiddenGroupsAndTilesTakeNoRoom();
    void largeTilesAndSeveralRows();
    void coloursReadBack();
    void clicksByMouseAndKeyboard();
    void groupsWiderThanTheControlScroll();
    void tilesLookRight();

    void alertsStandBottomRightStackedWithoutOverlap();
    void eachAlertClosesAfterItsOwnTime();
    void alertClosesOnClick();
    void alertShowsMarkupAsTyped();
    void alertsNeverLeaveTheAvailableArea();
};

void TestTiles::tilesInGroupsSideBySide()
{
    Tiles t;
    // 10 + three tiles (100 + 10 between) = group A to 330; 40 between groups
    QCOMPARE(t.xs(), (QList<int>{10, 120, 230, 370, 480}));
    QCOMPARE(t.items[0]->geometry().size(), QSize(100, 100));
    QCOMPARE(t.items[0]->mapTo(&t.control, QPoint(0, 0)).y(), 20);
    QCOMPARE(t.control.groups(), (QList<TileGroup*>{t.a, t.b}));
    QCOMPARE(t.a->items(), (QList<TileItem*>{t.items[0], t.items[1], t.items[2]}));
    QCOMPARE(t.control.itemByName(QStringLiteral("Item4")), t.items[4]);
    QCOMPARE(t.control.sizeHint(), QSize(10 + 320 + 40 + 210 + 10, 20 + 100 + 20));
}

void TestTiles::hiddenGroupsAndTilesTakeNoRoom()
{
    Tiles t;
    t.items[1]->hide();
    QCOMPARE(t.xs(), (QList<int>{10, -1, 120, 260, 370}));
    t.a->hide();
    QCOMPARE(t.xs(), (QList<int>{-1, -1, -1, 10, 120}));
    t.control.showOnlyGroup(t.a);
    QVERIFY(t.b->isHidden());
    QCOMPARE(t.xs(), (QList<int>{10, -1, 120, -1, -1}));
    t.items[1]->setVisible(true);
    QCOMPARE(t.xs(), (QList<int>{10, 120, 230, -1, -1}));
    // a group whose tiles are all hidden takes no room either
    t.b->show();
    for (TileItem* item : t.a->items())
        item->hide();
    QCOMPARE(t.xs(), (QList<int>{-1, -1, -1, 10, 120}));
}

void TestTiles::largeTilesAndSeveralRows()
{
    Tiles t;
    t.items[0]->setTileSize(TileItem::Large);
    QCOMPARE(t.items[0]->width(), 210);
    QCOMPARE(t.xs(), (QList<int>{10, 230, 340, 480, 590}));
    // 250 high with indents of 20: two rows; tiles fill a column from the top
    t.control.setIndentVert(10);
    t.control.show();
    t.control.resize(900, 250);
    QVERIFY(QTest::qWaitForWindowExposed(&t.control));
    const auto pos = [&](int i) { return t.items[i]->mapTo(&t.control, QPoint(0, 0)); };
    QCOMPARE(pos(0), QPoint(10, 10));    // large: two columns, first row
    QCOMPARE(pos(1), QPoint(10, 120));   // under it
    QCOMPARE(pos(2), QPoint(120, 120));
    t.items[4]->setTileSize(TileItem::ExtraLarge);
    QCOMPARE(t.items[4]->size(), QSize(210, 210));
}

// Groups wider than the control: a scroll bar along the bottom reaches every tile (by
// the bar, the wheel, or the focus moving onto a tile); wide enough, the bar goes.
void TestTiles::groupsWiderThanTheControlScroll()
{
    Tiles t;
    t.control.resize(400, 170);
    t.control.show();
    t.control.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.control));
    QScrollBar* bar = t.control.horizontalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry().bottom(), t.control.height() - 1);
    QCOMPARE(bar->maximum(), 10 + 320 + 40 + 210 + 10 - 400);
    // every tile stays above the bar
    for (TileItem* item : t.items)
        QVERIFY(item->mapTo(&t.control, QPoint(0, item->height())).y() <= bar->y());
    bar->setValue(bar->maximum());
    const QRect last(t.items[4]->mapTo(&t.control, QPoint(0, 0)), t.items[4]->size());
    QVERIFY(QRect(0, 0, 400, bar->y()).contains(last));
    // the focus moving onto a tile out of view brings it into view
    bar->setValue(0);
    t.items[4]->setFocus();
    QTRY_VERIFY(t.items[4]->hasFocus());
    QCOMPARE(bar->value(), bar->maximum());
    t.items[0]->setFocus();
    QTRY_VERIFY(t.items[0]->hasFocus());
    QCOMPARE(t.items[0]->mapTo(&t.control, QPoint(0, 0)).x(), 10);
    // the wheel scrolls sideways
    QWheelEvent wheel(QPointF(200, 50), t.control.mapToGlobal(QPointF(200, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&t.control, &wheel);
    QVERIFY(bar->value() > 0);
    // clicks still reach a scrolled tile
    QSignalSpy clicked(t.items[4], &QAbstractButton::clicked);
    bar->setValue(bar->maximum());
    QTest::mouseClick(t.items[4], Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // wide enough: no bar, the tiles where they were
    t.control.resize(900, 170);
    QVERIFY(bar->isHidden());
    QCOMPARE(t.xs(), (QList<int>{10, 120, 230, 370, 480}));
}

void TestTiles::coloursReadBack()
{
    Tiles t;
    t.items[0]->setColor(QColor(QStringLiteral("#494949")));
    QCOMPARE(t.items[0]->color(), QColor(QStringLiteral("#494949")));
    QVERIFY(t.items[0]->hasOwnColor());
    // without a colour of its own a tile takes the control's
    t.control.setItemColor(QColor(QStringLiteral("#8080FF")));
    QCOMPARE(t.items[1]->color(), QColor(QStringLiteral("#8080FF")));
    t.items[0]->resetColor();
    QCOMPARE(t.items[0]->color(), QColor(QStringLiteral("#8080FF")));
    // and it is drawn in it
    const QImage look = t.items[1]->grab().toImage();
    QCOMPARE(QColor(look.pixel(50, 90)), QColor(QStringLiteral("#8080FF")));
}

void TestTiles::clicksByMouseAndKeyboard()
{
    Tiles t;
    t.control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.control));
    QSignalSpy clicked(t.items[3], &TileItem::clicked);
    QTest::mouseClick(t.items[3], Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    t.items[3]->setFocus();
    QTest::keyClick(t.items[3], Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(t.items[3]->focusPolicy(), Qt::StrongFocus);
}

void TestTiles::tilesLookRight()
{
    Tiles t;
    t.items[0]->setColor(QColor(QStringLiteral("#FF6A6A")));
    t.items[0]->setText(QStringLiteral("Невыполненные"));
    t.items[1]->setColor(QColor(QStringLiteral("#009148")));
    t.items[1]->setText(QStringLiteral("Пояснить что такое забытые"));
    t.items[2]->setColor(QColor(QStringLiteral("#494949")));
    t.items[2]->setText(QStringLiteral("<b>Все</b>"));
    t.items[3]->setTileSize(TileItem::Large);
    t.items[3]->setColor(QColor(QStringLiteral("#369CF8")));
    t.items[3]->setText(QStringLiteral("Приход"));
    t.items[3]->setSecondText(QStringLiteral("За период"));
    t.items[3]->setValueText(QStringLiteral("+1250,5"));
    t.items[4]->setSecondText(QStringLiteral("Добавленные"));
    t.items[4]->setText(QStringLiteral("Поля"));
    t.control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.control));
    testenv::grabTo(&t.control, QStringLiteral("tiles.png"));
}

// ---------------------------------------------------------------- alerts

void TestTiles::alertsStandBottomRightStackedWithoutOverlap()
{
    AlertWindowManager alerts;
    QCOMPARE(alerts.displayTime(), 7000);
    const QRect area = alerts.screen()->availableGeometry();
    AlertWindow* first = alerts.show(QStringLiteral("Вам сообщение"), {QStringLiteral("От: Коллега"), QStringLiteral("Первое")});
    AlertWindow* second = alerts.show(QStringLiteral("Вам сообщение"), {QStringLiteral("От: Коллега"), QStringLiteral("Второе")});
    QCOMPARE(alerts.windows(), (QList<AlertWindow*>{first, second}));
    const QRect a = first->frameGeometry();
    const QRect b = second->frameGeometry();
    QCOMPARE(a.right(), area.right() - AlertWindowManager::Margin);
    QCOMPARE(a.bottom(), area.bottom() - AlertWindowManager::Margin);
    QCOMPARE(b.right(), a.right());
    QVERIFY(!a.intersects(b));
    QVERIFY(b.bottom() < a.top());
    QVERIFY(area.contains(a) && area.contains(b));
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(second->lines(), (QStringList{QStringLiteral("От: Коллега"), QStringLiteral("Второе")}));
    testenv::grabTo(second, QStringLiteral("alert.png"));

    // the lower one closed: the other moves down into its place
    first->close();
    QTRY_COMPARE(alerts.windows().size(), 1);
    QCOMPARE(second->frameGeometry().bottom(), area.bottom() - AlertWindowManager::Margin);
}

void TestTiles::eachAlertClosesAfterItsOwnTime()
{
    AlertWindowManager alerts;
    alerts.setDisplayTime(600);
    QPointer<AlertWindow> first = alerts.show(QStringLiteral("Первое"), {});
    QTest::qWait(300);
    QPointer<AlertWindow> second = alerts.show(QStringLiteral("Второе"), {});
    QVERIFY(second->remainingTime() > 450);   // a timer of its own, not the first one's
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 2000);
    QVERIFY(!second.isNull());
    QVERIFY(second->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 2000);
    QVERIFY(alerts.windows().isEmpty());
}

void TestTiles::alertClosesOnClick()
{
    AlertWindowManager alerts;
    QSignalSpy clicked(&alerts, &AlertWindowManager::alertClicked);
    QPointer<AlertWindow> window = alerts.show(QStringLiteral("Вам сообщение"), {QStringLiteral("текст")});
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_VERIFY(window.isNull());
    QCOMPARE(clicked.count(), 1);
    // its close button does the same
    window = alerts.show(QStringLiteral("Вам сообщение"), {QStringLiteral("текст")});
    window->findChild<QToolButton*>(QStringLiteral("AlertClose"))->click();
    QTRY_VERIFY(window.isNull());
}

void TestTiles::alertShowsMarkupAsTyped()
{
    AlertWindowManager alerts;
    AlertWindow* window = alerts.show(QStringLiteral("<i>Вам</i> сообщение"),
                                      {QStringLiteral("От: <b>x</b>"), QStringLiteral("<img src=\"/etc/x.png\">")});
    auto* caption = window->findChild<QLabel*>(QStringLiteral("AlertCaption"));
    auto* text = window->findChild<QLabel*>(QStringLiteral("AlertText"));
    QCOMPARE(caption->textFormat(), Qt::PlainText);
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(caption->text(), QStringLiteral("<i>Вам</i> сообщение"));
    QCOMPARE(text->text(), QStringLiteral("От: <b>x</b>\n<img src=\"/etc/x.png\">"));
    testenv::grabTo(window, QStringLiteral("alert_markup.png"));
}

void TestTiles::alertsNeverLeaveTheAvailableArea()
{
    AlertWindowManager alerts;
    const QRect area = alerts.screen()->availableGeometry();
    for (int i = 0; i < 40; ++i)
        alerts.show(QStringLiteral("Вам сообщение %1").arg(i), {QStringLiteral("строка")});
    const QList<AlertWindow*> open = alerts.windows();
    QVERIFY(open.size() < 40);
    QCOMPARE(open.last()->caption(), QStringLiteral("Вам сообщение 39"));   // the newest stays
    for (AlertWindow* w : open)
        QVERIFY2(area.contains(w->frameGeometry()), qPrintable(w->caption()));
    alerts.closeAll();
    QTRY_VERIFY(alerts.windows().isEmpty());
}

QTEST_MAIN(TestTiles)
#include "tst_tiles.moc"
