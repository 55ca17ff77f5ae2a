/*
 * Builds two fixed-size about dialogs, one whose memo carries the client's version and build date,
 * one with a logo painted at run time and a link. Each constructor sets up its form, replaces the
 * window flags and fixes the size before it centres the window, because the centring uses that
 * size. Each destructor clears the matching global pointer, so it does not dangle after the dialog
 * is deleted.
 */
#include "Tfrm_About.h"
#include "MainWindowLink.h"
#include "WindowHooks.h"
#include "ui_Tfrm_About.h"
#include "ui_Tfrm_AboutDevel.h"
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

Tfrm_About* frm_About = nullptr;
Tfrm_AboutDevel* frm_AboutDevel = nullptr;

const QString Tfrm_AboutDevel::MakerAddress = QStringLiteral("https://www.tavrindesk.local");

namespace {

void centreOnScreen(QWidget* window)
{
    // On an available area of 1920 x 1040 a 464 x 134 window goes to (959 - 231, 519 - 66), that
    // is (728, 453). With no screen the window is not moved.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

// the maker's logo: a round mark with the product's initial beside its name
QPixmap makerLogo()
{
    QPixmap pm(360, 150);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x6e, 0xa5));
    p.drawEllipse(QRectF(10, 25, 100, 100));
    QFont mark = p.font();
    mark.setFamilies({QStringLiteral("DejaVu Sans")});
    mark.setPixelSize(64);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(Qt::white);
    // The letter gets the ellipse's rectangle, which centres it in the disc. The two words below
    // start at x 125 and are 235 wide, so they end at the pixmap's edge of 360.
    p.drawText(QRectF(10, 25, 100, 100), Qt::AlignCenter, QStringLiteral("T"));
    QFont name = mark;
    name.setPixelSize(38);
    p.setFont(name);
    p.setPen(QColor(0x24, 0x24, 0x24));
    p.drawText(QRectF(125, 30, 235, 55), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavrin"));
    name.setBold(false);
    name.setPixelSize(30);
    p.setFont(name);
    p.setPen(QColor(0x3a, 0x6e, 0xa5));
    p.drawText(QRectF(125, 80, 235, 45), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Desk"));
    return pm;
}

} // namespace

Tfrm_About::Tfrm_About(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_About>())
{
    // Checked first, because the version line below dereferences MainWindowLink.
    if (!MainWindowLink)
        throw TWindowError(QStringLiteral("Tfrm_About: главное окно не создано."));
    ui->setupUi(this);
    // a dialog border with only the system menu
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(464, 134);
    QFont font(QStringList{QStringLiteral("Segoe UI Semibold"), QStringLiteral("DejaVu Sans")});
    font.setWeight(QFont::DemiBold);
    ui->cxMemo1->setFont(font);
    // the form's first line (empty) goes; the next one becomes the version line
    QStringList lines = ui->cxMemo1->toPlainText().split(QLatin1Char('\n'));
    // The form's text must have at least two lines: one is removed here and lines[0] is
    // overwritten next.
    lines.removeFirst();
    lines[0] = QStringLiteral("  Tavrin CRM ver ") + MainWindowLink->ClientVersion() + QStringLiteral(" сборка от ")
        + MainWindowLink->ClientBuildDate();
    ui->cxMemo1->setPlainText(lines.join(QLatin1Char('\n')));
    centreOnScreen(this);
}

Tfrm_About::~Tfrm_About()
{
    // A newer instance may hold the global by now, and its pointer must stay.
    if (frm_About == this)
        frm_About = nullptr;
}

QStringList Tfrm_About::MemoLines() const
{
    return ui->cxMemo1->toPlainText().split(QLatin1Char('\n'));
}

Tfrm_AboutDevel::Tfrm_AboutDevel(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AboutDevel>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(426, 272);
    ui->Image1->setPixmap(makerLogo());
    QFont font(QStringList{QStringLiteral("Segoe UI Light"), QStringLiteral("DejaVu Sans")});
    font.setWeight(QFont::Light);
    font.setPixelSize(16);
    ui->cxHyperLinkEdit1->setFont(font);
    // one click opens the address in the desktop's browser
    ui->cxHyperLinkEdit1->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                      .arg(MakerAddress.toHtmlEscaped(),
                                           QString(MakerAddress).remove(QStringLiteral("https://")).toHtmlEscaped()));
    // The tip gives the full address, since the link text has lost its scheme prefix.
    ui->cxHyperLinkEdit1->setToolTip(MakerAddress);
    centreOnScreen(this);
}

Tfrm_AboutDevel::~Tfrm_AboutDevel()
{
    if (frm_AboutDevel == this)
        frm_AboutDevel = nullptr;
}
