/*
 * Supplies the widgets that edit grid cells and the delegate that creates, fills, reads and paints
 * them. For each index the delegate fetches the EditorProperties, whose kind decides the widget,
 * the drawing and the mouse handling. An edit runs from createEditor() through setEditorData() to
 * setModelData(), which compares the new value with the old one before it writes. Combo boxes and
 * the picture editor ask for that write themselves as soon as a choice is made. Hyperlinks leave
 * through one shared opener, which the program can replace.
 */
#include "Editors.h"
#include "views/ViewTexts.h"
#include "TableView_p.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QIcon>
#include <QPixmap>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace grid {

namespace {

QString trEd(const char* text) { return QCoreApplication::translate("editors", text); }

// The opener is a local static handed out by reference: it exists from the first use on, and
// setHyperlinkOpener() can assign to it.
std::function<void(const QUrl&)>& linkOpener()
{
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

// "JPEG|*.jpg|PNG|*.png" (pairs of caption and pattern) -> "JPEG (*.jpg);;PNG (*.png)"
QString qtFileFilter(const QString& filter)
{
    // A filter without a bar is taken to be in Qt's form already and passes unchanged.
    if (filter.isEmpty() || !filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Steps over caption and pattern pairs; a last caption without a pattern is dropped.
    // Semicolons become the spaces Qt expects, so "Images|*.jpg;*.png" gives "Images (*.jpg
    // *.png)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

QString defaultFormat(EditorKind kind)
{
    switch (kind) {
    case EditorKind::DateTime: return QStringLiteral("dd.MM.yyyy HH:mm");
    case EditorKind::Date: return QStringLiteral("dd.MM.yyyy");
    default: return QStringLiteral("HH:mm");
    }
}

bool isDateKind(EditorKind k) { return k == EditorKind::DateTime || k == EditorKind::Date || k == EditorKind::Time; }

} // namespace

void setHyperlinkOpener(std::function<void(const QUrl&)> opener)
{
    // An empty function brings the desktop opener back, so linkOpener() always holds something
    // callable.
    linkOpener() = opener ? std::move(opener) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

bool openHyperlink(const QString& text, const EditorProperties& props)
{
    const QString target = hyperlinkTarget(text, props.prefix);
    if (target.isEmpty())
        return false;
    const QUrl url = QUrl::fromUserInput(target);
    if (!url.isValid())
        return false;
    // An empty list admits every scheme. The scheme is read from the target as written, without
    // the completion fromUserInput() performs, so a bare "host/page" has none and is refused
    // unless the list holds an empty entry.
    if (!props.allowedSchemes.isEmpty()
        && !props.allowedSchemes.contains(QUrl(target, QUrl::TolerantMode).scheme(), Qt::CaseInsensitive))
        return false;
    linkOpener()(QUrl(target, QUrl::TolerantMode));
    return true;
}

// ====================================================================== ButtonEditor

ButtonEditor::ButtonEditor(const EditorProperties& props, QWidget* parent)
    : QWidget(parent), m_props(props), m_edit(new QLineEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setFrame(false);
    layout->addWidget(m_edit, 1);
    for (int i = 0; i < props.buttons.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setText(props.buttons[i].kind == EditorButton::Text ? props.buttons[i].caption : QStringLiteral("\u2026"));
        // The buttons take no focus, so a click leaves it in the line edit and does not end the
        // edit through a loss of focus.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        layout->addWidget(b);
        m_buttons << b;
        // The index is captured by value and is the button's position in props.buttons, the number
        // handlers receive.
        connect(b, &QToolButton::clicked, this, [this, i] { clickButton(i); });
    }
    // Focus given to the editor goes on to the line edit, so typing works at once. The filled
    // background hides the cell's painted text underneath.
    setFocusProxy(m_edit);
    setAutoFillBackground(true);
}

QString ButtonEditor::text() const { return m_edit->text(); }
void ButtonEditor::setText(const QString& text) { m_edit->setText(text); }

void ButtonEditor::clickButton(int index)
{
    // Listeners of the signal run before the program's handler. The delegate also calls this
    // method directly when a painted button is clicked.
    Q_EMIT buttonClicked(index);
    if (m_props.onButtonClick)
        m_props.onButtonClick(this, index);
}

// ====================================================================== ImageEditor

ImageEditor::ImageEditor(const EditorProperties& props, QWidget* parent)
    : QWidget(parent), m_props(props), m_thumb(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_thumb->setAlignment(Qt::AlignCenter);
    // A label normally asks for at least its picture's size; the tiny minimum lets the thumbnail
    // shrink with the cell.
    m_thumb->setMinimumSize(1, 1);
    layout->addWidget(m_thumb, 1);
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("\u25BE"));
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &ImageEditor::showPopup);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

ImageEditor::~ImageEditor() = default;

void ImageEditor::setValue(const QByteArray& data)
{
    // No valueChanged() here: the delegate loads the cell's value through this method, and the
    // signal would commit it straight back.
    m_data = data;
    updatePictures();
}

void ImageEditor::updatePictures()
{
    QPixmap pm;
    if (!m_data.isEmpty())
        pm.loadFromData(m_data);
    // Bytes that do not decode still count as a value and show the word, while an empty value
    // shows nothing.
    if (pm.isNull()) {
        m_thumb->setPixmap({});
        m_thumb->setText(m_data.isEmpty() ? QString() : trEd("(picture)"));
    } else {
        // The label's size is held between 16 and 400 pixels each way before the picture is fitted
        // into it. A label of 600 by 10 gives a box of 400 by 16.
        m_thumb->setPixmap(pm.scaled(m_thumb->size().boundedTo(QSize(400, 400)).expandedTo(QSize(16, 16)),
                                     Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The large picture exists only after the popup has been opened once.
    if (m_big) {
        if (pm.isNull()) {
            m_big->setPixmap({});
            m_big->setText(m_data.isEmpty() ? QString() : trEd("(picture)"));
        } else {
            m_big->setPixmap(m_props.autoSize ? pm : pm.scaled(QSize(320, 240), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
}

bool ImageEditor::loadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    QPixmap check;
    // The file is tried as a picture before m_data changes, so a file that does not decode leaves
    // the old value alone. The file's own bytes are kept, not a re-encoded picture.
    if (!check.loadFromData(data))
        return false;
    m_data = data;
    updatePictures();
    Q_EMIT valueChanged();
    return true;
}

void ImageEditor::clear()
{
    m_data.clear();
    updatePictures();
    Q_EMIT valueChanged();
}

void ImageEditor::showPopup()
{
    // The popup is built on first use and then reused. Its widgets are children of the editor and
    // go with it.
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::Box);
        detail::markEditor(m_popup, this);
        auto* layout = new QVBoxLayout(m_popup);
        m_big = new QLabel(m_popup);
        m_big->setAlignment(Qt::AlignCenter);
        m_big->setMinimumSize(240, 180);
        layout->addWidget(m_big, 1);
        auto* panel = new QWidget(m_popup);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto add = [&](const char* text, auto slot) {
            auto* b = new QPushButton(trEd(text), panel);
            row->addWidget(b);
            connect(b, &QPushButton::clicked, this, slot);
        };
        add("&Load...", [this] {
            const QString name = QFileDialog::getOpenFileName(m_popup, QString(), QString(), qtFileFilter(m_props.fileFilter));
            if (!name.isEmpty())
                loadFromFile(name);
        });
        add("Save &As...", [this] {
            const QString name = QFileDialog::getSaveFileName(m_popup, QString(), QString(), qtFileFilter(m_props.fileFilter));
            if (name.isEmpty())
                return;
            QFile f(name);
            // The stored bytes are written as they are, whatever extension the user chose.
            if (f.open(QIODevice::WriteOnly))
                f.write(m_data);
        });
        add("&Copy", [this] {
            QImage img;
            if (img.loadFromData(m_data))
                QApplication::clipboard()->setImage(img);
        });
        add("&Paste", [this] {
            const QImage img = QApplication::clipboard()->image();
            if (img.isNull())
                return;
            // The clipboard gives a decoded image, so it has to be encoded, as PNG, before it can
            // be stored as bytes.
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "PNG");
            m_data = data;
            updatePictures();
            Q_EMIT valueChanged();
        });
        add("&Delete", [this] { clear(); });
        row->addStretch(1);
        layout->addWidget(panel);
        auto* close = new QPushButton(trEd("&OK"), m_popup);
        connect(close, &QPushButton::clicked, m_popup.data(), &QWidget::hide);
        layout->addWidget(close, 0, Qt::AlignRight);
    }
    // Refreshes the large picture, which may be new or out of date, before the program's handler
    // sees the popup. The size is adjusted after the handler so that whatever it adds is counted.
    updatePictures();
    if (m_props.onPopup)
        m_props.onPopup(this, m_popup);
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
}

namespace detail {

// ====================================================================== EditorDelegate

EditorDelegate::EditorDelegate(QObject* owner, std::function<const EditorProperties*(const QModelIndex&)> propsOf,
                               QObject* parent)
    : QStyledItemDelegate(parent), m_owner(owner), m_propsOf(std::move(propsOf))
{
}

QWidget* EditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EditorProperties* p = m_propsOf(index);
    // An index without properties is edited as plain text. For the other kinds p is therefore not
    // null, which the branches below rely on when they dereference it.
    const EditorKind kind = p ? p->kind : EditorKind::Text;
    // No widget means no edit session: a check box is toggled in editorEvent() instead, and
    // canEdit may refuse any cell.
    if (kind == EditorKind::CheckBox || (canEdit && !canEdit(index)))
        return nullptr;
    QWidget* editor = nullptr;
    if (p && kind == EditorKind::Text && !p->lookupItems.isEmpty()) {
        // a lookup column is edited by choosing one of its texts; the choice is written at once
        auto* e = new QComboBox(parent);
        for (const views::LookupItem& item : p->lookupItems)
            e->addItem(item.text, item.key);
        // This method is const but the signals are not, hence the cast. The combo's activated
        // signal comes only from the user, so the selection made by setEditorData() does not
        // trigger a commit.
        auto* self = const_cast<EditorDelegate*>(this);
        connect(e, &QComboBox::activated, self, [self, e] {
            Q_EMIT self->commitData(e);
            Q_EMIT self->closeEditor(e);
        });
        markEditor(e, m_owner);
        return e;
    }
    if (kind == EditorKind::Color) {
        // a drop-down of colours, each shown as its swatch; the last item asks for any colour
        auto* e = new QComboBox(parent);
        // The mark tells this combo from a lookup combo in setEditorData() and setModelData(),
        // where both have the same class.
        e->setProperty("colorEditor", true);
        const Qt::GlobalColor colours[] = {Qt::white, Qt::black, Qt::red, Qt::darkRed, Qt::green, Qt::darkGreen,
                                           Qt::blue, Qt::darkBlue, Qt::cyan, Qt::darkCyan, Qt::magenta,
                                           Qt::darkMagenta, Qt::yellow, Qt::darkYellow, Qt::gray, Qt::lightGray};
        for (Qt::GlobalColor c : colours) {
            QPixmap swatch(16, 12);
            swatch.fill(QColor(c));
            e->addItem(QIcon(swatch), QColor(c).name().toUpper(), QColor(c));
        }
        e->addItem(views::text(views::area::Editors, "Other color..."));
        auto* self = const_cast<EditorDelegate*>(this);
        connect(e, &QComboBox::activated, self, [self, e](int i) {
            // The request for any colour stays the last item, and a picked colour is inserted in
            // front of it. In a fresh list of 16 colours it sits at 16; the new colour takes 16
            // and pushes it to 17. The new item must be current before the commit, because
            // setModelData() reads the current item.
            if (i == e->count() - 1) {
                const QColor chosen = QColorDialog::getColor(Qt::white, e);
                // A cancelled dialog closes the editor without a commit, so the cell keeps its
                // value.
                if (!chosen.isValid()) {
                    Q_EMIT self->closeEditor(e);
                    return;
                }
                QPixmap swatch(16, 12);
                swatch.fill(chosen);
                e->insertItem(i, QIcon(swatch), chosen.name().toUpper(), chosen);
                e->setCurrentIndex(i);
            }
            Q_EMIT self->commitData(e);
            Q_EMIT self->closeEditor(e);
        });
        markEditor(e, m_owner);
        return e;
    }
    switch (kind) {
    case EditorKind::CheckBox:
        return nullptr;
    case EditorKind::Memo: {
        auto* e = new QPlainTextEdit(parent);
        // Tab leaves the memo like any other editor instead of typing a tab character.
        e->setTabChangesFocus(true);
        editor = e;
        break;
    }
    case EditorKind::ButtonEdit:
        editor = new ButtonEditor(*p, parent);
        break;
    case EditorKind::DateTime:
    case EditorKind::Date:
    case EditorKind::Time: {
        auto* e = new QDateTimeEdit(parent);
        e->setDisplayFormat(p->displayFormat.isEmpty() ? defaultFormat(kind) : p->displayFormat);
        e->setCalendarPopup(kind != EditorKind::Time);
        editor = e;
        break;
    }
    case EditorKind::Image: {
        auto* e = new ImageEditor(*p, parent);
        auto* self = const_cast<EditorDelegate*>(this);
        // Loading, pasting or deleting a picture commits at once, but the editor stays open for
        // more changes.
        connect(e, &ImageEditor::valueChanged, self, [self, e] { Q_EMIT self->commitData(e); });
        editor = e;
        break;
    }
    case EditorKind::HyperLink:
    case EditorKind::Text:
    default: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        editor = e;
        break;
    }
    }
    Q_UNUSED(option);
    markEditor(editor, m_owner);
    return editor;
}

void EditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const EditorProperties* p = m_propsOf(index);
    const QVariant raw = index.data(Qt::EditRole);
    const bool null = !raw.isValid() || raw.isNull();
    if (auto* e = qobject_cast<QDateTimeEdit*>(editor)) {
        // The widget needs a full date and time, so a time is put on today's date and a date
        // becomes the start of its day. A NULL cell opens on the present moment, and other values
        // are shown in local time.
        QDateTime dt;
        if (null)
            dt = QDateTime::currentDateTime();
        else if (raw.metaType().id() == QMetaType::QTime)
            dt = QDateTime(QDate::currentDate(), raw.toTime());
        else if (raw.metaType().id() == QMetaType::QDate)
            dt = raw.toDate().startOfDay();
        else
            dt = raw.toDateTime().toLocalTime();
        e->setDateTime(dt);
    } else if (auto* e = qobject_cast<ImageEditor*>(editor)) {
        e->setValue(null ? QByteArray() : raw.toByteArray());
    } else if (auto* e = qobject_cast<QComboBox*>(editor); e && e->property("colorEditor").toBool()) {
        const QColor colour = colorOfValue(raw);
        // Stays -1, an empty box, when the cell has no valid colour.
        int current = -1;
        for (int i = 0; i < e->count() && colour.isValid(); ++i)
            if (e->itemData(i).value<QColor>() == colour)
                current = i;
        if (current < 0 && colour.isValid()) {
            QPixmap swatch(16, 12);
            swatch.fill(colour);
            // A colour outside the list is added before the last item, which must remain the
            // request for another colour. With 17 items it goes in at 16; the count is then 18,
            // and 18 - 2 selects it.
            e->insertItem(e->count() - 1, QIcon(swatch), colour.name().toUpper(), colour);
            current = e->count() - 2;
        }
        e->setCurrentIndex(current);
    } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
        int current = -1;
        // Each item is tested alone through lookupText(), which leaves the rule for matching keys
        // in one place. NULL or an unknown key selects nothing.
        for (int i = 0; p && i < p->lookupItems.size() && !null; ++i)
            if (views::lookupText({p->lookupItems.at(i)}, raw))
                current = i;
        e->setCurrentIndex(current);
    } else if (auto* e = qobject_cast<ButtonEditor*>(editor)) {
        e->setText(plainText(raw));
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(editor)) {
        e->setPlainText(plainText(raw));
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        e->setText(plainText(raw));
        // The view selects the whole text once this call has returned, so the selection has to be
        // undone from the event loop. With the editor as context, the timer does nothing if the
        // editor has gone by then.
        if (p && p->kind == EditorKind::HyperLink && !p->autoSelect)
            QTimer::singleShot(0, e, [e] { e->deselect(); e->end(false); });
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void EditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const EditorProperties* p = m_propsOf(index);
    const QVariant old = index.data(Qt::EditRole);
    QVariant v;
    if (auto* e = qobject_cast<QDateTimeEdit*>(editor)) {
        const EditorKind k = p ? p->kind : EditorKind::DateTime;
        // The value takes the type of the column's kind, so a date column never receives a time
        // part.
        v = k == EditorKind::Time ? QVariant(e->time()) : k == EditorKind::Date ? QVariant(e->date()) : QVariant(e->dateTime());
    } else if (auto* e = qobject_cast<ImageEditor*>(editor)) {
        v = e->value().isEmpty() ? QVariant() : QVariant(e->value());
    } else if (auto* e = qobject_cast<QComboBox*>(editor); e && e->property("colorEditor").toBool()) {
        const QColor chosen = e->currentData().value<QColor>();
        // No valid colour, as with an empty selection, or the same colour again leaves the cell
        // unwritten.
        if (!chosen.isValid() || chosen == colorOfValue(old))
            return;
        model->setData(index, chosen, Qt::EditRole);
        return;
    } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
        if (e->currentIndex() < 0)
            return;
        v = e->currentData();
        // A list holding just the old key shows whether the chosen key means the same item, even
        // if the two differ in type.
        if (old.isValid() && !old.isNull() && views::lookupText({views::LookupItem{old, QString()}}, v))
            return;   // the same item chosen again
        model->setData(index, v, Qt::EditRole);
        return;
    } else if (auto* e = qobject_cast<ButtonEditor*>(editor)) {
        // An emptied button editor writes NULL whatever type the old value had.
        v = e->text().isEmpty() ? QVariant() : QVariant(e->text());
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(editor)) {
        v = e->toPlainText();
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        v = e->text();
        // an emptied cell of a non-text field becomes NULL
        if (e->text().isEmpty() && old.isValid() && old.metaType().id() != QMetaType::QString)
            v = QVariant();
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // unchanged values are not written
    const bool oldNull = !old.isValid() || old.isNull();
    const bool newNull = !v.isValid() || v.isNull();
    if (oldNull && newNull)
        return;
    // The editor's value may differ in type from the old one, such as typed text against a number,
    // so both are compared as text. Byte arrays are left out of this test, and a new one is
    // written even if it is equal.
    if (!oldNull && !newNull && plainText(old) == plainText(v) && old.metaType() != QMetaType::fromType<QByteArray>())
        return;
    model->setData(index, v, Qt::EditRole);
}

void EditorDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // the style paints the focus colours over a selected cell's background
    const bool focused = option->state & (QStyle::State_Selected | QStyle::State_HasFocus);
    // With cellStyle set, the simpler background hook is not asked at all.
    if (cellStyle) {
        const CellStyle style = cellStyle(index, focused);
        if (style.background.isValid())
            option->backgroundBrush = style.background;
        if (style.text.isValid()) {
            // Selected cells are drawn with the highlighted text role, so both roles get the
            // colour.
            option->palette.setColor(QPalette::Text, style.text);
            option->palette.setColor(QPalette::HighlightedText, style.text);
        }
        if (style.bold)
            option->font.setBold(true);
        return;
    }
    if (!background)
        return;
    const QColor colour = background(index, focused);
    if (colour.isValid())
        option->backgroundBrush = colour;
}

bool EditorDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The hook sees the key before the base class acts on it, and its outcome is not used, so it
    // cannot hold the key back. Enter, Tab and Escape still end the edit as usual.
    if (editKey && event->type() == QEvent::KeyPress)
        if (auto* editor = qobject_cast<QWidget*>(object))
            editKey(editor, static_cast<QKeyEvent*>(event)->key());
    return QStyledItemDelegate::eventFilter(object, event);
}

QRect EditorDelegate::buttonRect(const QRect& cell, const EditorProperties* props) const
{
    int w = std::min(cell.height(), 20);
    // a button with a caption is as wide as its text
    if (props && !props->buttons.isEmpty() && props->buttons.first().kind == EditorButton::Text)
        w = std::max(w, QFontMetrics(QApplication::font()).horizontalAdvance(props->buttons.first().caption) + 12);
    // Painting and hit testing share this rectangle. It keeps one pixel free at the top, right and
    // bottom, where the grid lines run. A cell at 0,0 of 100 by 24 pixels gives a button at x 80,
    // y 1, 19 wide and 22 high.
    return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
}

void EditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    bool drawn = false;
    if (customPaint) {
        // the cell's own background: the focus colours of a selected cell, else the
        // program's row colour, else the view's base
        QStyleOptionViewItem opt = option;
        // The option is completed on a copy, because the handler needs the cell's final
        // background, while paintCell() starts from the original option.
        initStyleOption(&opt, index);
        const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled
                                               ? (opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive)
                                               : QPalette::Disabled;
        QBrush background = opt.backgroundBrush;
        if (opt.state & QStyle::State_Selected)
            background = opt.palette.brush(group, QPalette::Highlight);
        else if (background.style() == Qt::NoBrush)
            background = opt.palette.brush(group, QPalette::Base);
        drawn = customPaint(painter, index, option.rect, background);
    }
    if (!drawn)
        paintCell(painter, option, index);
    // Lines come last so that neither a program's drawing nor a selection covers them. They follow
    // the bottom and right edges only, so neighbouring cells do not double them.
    if (gridLines) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
}

void EditorDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EditorProperties* p = m_propsOf(index);
    // These kinds look the way the base class draws them. For colours, check boxes and pictures,
    // the style first draws an emptied item for background and selection, and the content goes on
    // top.
    if (!p || p->kind == EditorKind::Text || p->kind == EditorKind::HyperLink || p->kind == EditorKind::Memo
        || isDateKind(p->kind)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (p->kind == EditorKind::Color) {
        // a swatch of the colour inside the cell; no colour, no swatch
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QColor colour = colorOfValue(index.data(Qt::EditRole));
        if (colour.isValid()) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->setBrush(colour);
            // The outline falls one pixel beyond the rectangle on the right and bottom, so 4 there
            // and 3 on the other sides leave an even margin of 3.
            painter->drawRect(option.rect.adjusted(3, 3, -4, -4));
            painter->restore();
        }
        return;
    }
    if (p->kind == EditorKind::CheckBox) {
        // the box centred in the cell; NULL shows unchecked
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem box = option;
        const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget);
        box.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
        box.state = option.state & ~QStyle::State_HasFocus;
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        // A box the user cannot toggle gets no hover effect.
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            box.state &= ~QStyle::State_MouseOver;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
        return;
    }
    if (p->kind == EditorKind::Image) {
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QPixmap pm = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!pm.isNull()) {
            const QRect r = option.rect.adjusted(2, 2, -2, -2);
            // Small pictures are enlarged as well; the free space on the shorter side is split
            // evenly to centre the result.
            const QPixmap scaled = pm.scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter->drawPixmap(QPoint(r.left() + (r.width() - scaled.width()) / 2, r.top() + (r.height() - scaled.height()) / 2),
                                scaled);
        } else if (index.data(Qt::EditRole).isValid() && !index.data(Qt::EditRole).isNull()) {
            painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, trEd("(picture)"));
        }
        return;
    }
    // button editor: the text, and the buttons when they are always shown
    if (p->kind == EditorKind::ButtonEdit && p->alwaysShowButton) {
        QStyleOptionViewItem textOpt = option;
        // The text area ends just before the button, so long text is shortened instead of running
        // under it.
        textOpt.rect.setRight(buttonRect(option.rect, p).left() - 1);
        QStyledItemDelegate::paint(painter, textOpt, index);
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect, p);
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        // value(0) yields a default button for an empty list, where direct indexing would be out
        // of range.
        const EditorButton first = p->buttons.value(0);
        b.text = first.kind == EditorButton::Text ? first.caption : QStringLiteral("\u2026");
        style->drawControl(QStyle::CE_PushButton, &b, painter, widget);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QSize EditorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const EditorProperties* p = m_propsOf(index);
    if (p && p->kind == EditorKind::Image) {
        const QPixmap pm = index.data(Qt::DecorationRole).value<QPixmap>();
        // A picture widens the cell only up to 96 by 64: one of 300 by 50 asks for at least 96 by
        // 50.
        if (!pm.isNull())
            s = s.expandedTo(QSize(std::min(pm.width(), 96), std::min(pm.height(), 64)));
    }
    if (p && p->kind == EditorKind::ButtonEdit && p->alwaysShowButton)
        s.rwidth() += 20;
    return s;
}

void EditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QRect r = option.rect;
    // A memo is at least 90 pixels high and may extend below its row.
    if (qobject_cast<QPlainTextEdit*>(editor))
        r.setHeight(std::max(r.height(), 90));
    if (qobject_cast<ImageEditor*>(editor))
        r.setHeight(std::max(r.height(), 24));
    editor->setGeometry(r);
    Q_UNUSED(index);
}

bool EditorDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    const EditorProperties* p = m_propsOf(index);
    if (p && p->kind == EditorKind::CheckBox) {
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            return false;
        const auto toggle = [&] {
            // Returning true marks the event as handled, so the refused click or key goes no
            // further in the view.
            if (canEdit && !canEdit(index))
                return true;   // refused: the box keeps its state
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        };
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The whole cell reacts, not just the box, and the button must be released inside it.
            if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint()))
                return toggle();
            return false;
        }
        // The double click itself is swallowed without a toggle, since toggling belongs to the
        // release.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Select)
                return toggle();
        }
        return false;
    }
    if (p && p->kind == EditorKind::HyperLink && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QVariant raw = index.data(Qt::EditRole);
        // A click with Ctrl held or on a NULL cell opens nothing.
        if (me->button() == Qt::LeftButton && !(me->modifiers() & Qt::ControlModifier) && raw.isValid() && !raw.isNull()) {
            // the link opens from its text
            const QFontMetrics fm(index.data(Qt::FontRole).value<QFont>());
            // The clickable part runs from the cell's left edge over the text's width plus 8
            // pixels, so a 60 pixel text reacts up to 68. A click further right only selects the
            // cell.
            const int textWidth = fm.horizontalAdvance(plainText(raw)) + 8;
            if (me->position().x() - option.rect.left() <= textWidth)
                openHyperlink(plainText(raw), *p);
        }
        return false;
    }
    if (p && p->kind == EditorKind::ButtonEdit && p->alwaysShowButton && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
        if (view && me->button() == Qt::LeftButton && buttonRect(option.rect, p).contains(me->position().toPoint())) {
            // The cell becomes current before the edit starts, so any editor open elsewhere is
            // dealt with first.
            view->setCurrentIndex(index);
            if (index.flags() & Qt::ItemIsEditable)
                view->edit(index);
            // If the edit opened a button editor, the click goes to it and the handler works on
            // the live editor. Just the first button is painted in the cell, hence index 0.
            if (auto* editor = qobject_cast<ButtonEditor*>(view->indexWidget(index))) {
                editor->clickButton(0);
            } else if (p->onButtonClick) {
                // not editable: the handler gets a transient editor of the cell
                ButtonEditor transient(*p, view->viewport());
                markEditor(&transient, m_owner);
                transient.setText(plainText(index.data(Qt::EditRole)));
                transient.clickButton(0);
            }
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace detail

} // namespace grid
