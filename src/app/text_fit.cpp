/*
 * Shrinks the font of a label, button or combo, at each paint, until its shown text fits the
 * control's text area, one pixel at a time down to a floor, and goes back to the control's first
 * size once the text fits again. fitTextsOf installs one TextFitter as an event filter on each
 * such child. On every paint the filter reads the text (textOf), the room (room) and the width the
 * text needs at a trial size (neededWidth). It keeps the starting size in the widget property
 * fitBasePixels. For combos it also widens the drop-down view.
 */
#include "app/text_fit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace app {

namespace {

// This is the floor of the shrinking: a text still too wide at 9 pixels is drawn at 9 and cut.
constexpr int kSmallestPixels = 9;

QString shownText(QString s)
{
    // Mnemonic markers are dropped the way buttons show them: "&&" survives as one literal "&"
    // through a placeholder while each single "&" goes, so "Save && E&xit" is measured as "Save &
    // Exit".
    s.replace(QLatin1String("&&"), QLatin1String("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

// The width the control needs for text in font f, and the width it has.
int neededWidth(QWidget *w, const QString &text, const QFont &f)
{
    const QFontMetrics fm(f);
    const int advance = fm.horizontalAdvance(text);
    // Check boxes and radio buttons need room for the indicator and its spacing besides the text,
    // so the style turns the text's advance and height into the full contents width.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(w);
        opt.text = text;
        const auto type = qobject_cast<QCheckBox *>(w) ? QStyle::CT_CheckBox : QStyle::CT_RadioButton;
        return w->style()->sizeFromContents(type, &opt, QSize(advance, fm.height()), w).width();
    }
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        return advance + b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
    }
    return advance;
}

int room(QWidget *w)
{
    // Labels measure inside their frame and margins, and combos inside the edit field, so the
    // arrow's width is not counted as room.
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->contentsRect().width();
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
    }
    return w->width();
}

QString textOf(QWidget *w)
{
    // Wrapping or rich-text labels yield no text, so they are never shrunk; a combo showing only
    // blanks is left alone too.
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->wordWrap() || l->textFormat() == Qt::RichText ? QString() : shownText(l->text());
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return shownText(b->text());
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText().trimmed().isEmpty() ? QString() : c->currentText();
    return QString();
}

class TextFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            fit(static_cast<QWidget *>(object));
        // Returning false lets the paint go on, now with the font just chosen.
        return false;
    }

private:
    void fit(QWidget *w)
    {
        // The size the control was made with is the size to come back to.
        bool known = false;
        int base = w->property("fitBasePixels").toInt(&known);
        // A missing or non-positive property means this is the first paint, so the current size
        // becomes the base. A font set in points has pixelSize -1, so QFontInfo supplies the
        // resolved pixels.
        if (!known || base <= 0) {
            base = w->font().pixelSize() > 0 ? w->font().pixelSize() : QFontInfo(w->font()).pixelSize();
            w->setProperty("fitBasePixels", base);
        }
        const QString text = textOf(w);
        const int have = room(w);
        QFont f = w->font();
        int px = base;
        // Example: with a base of 12 and a room of 110, a text needing 130 at 12 lowers px until
        // it needs at most 110 or px reaches 9. Empty text or no room keeps px at the base, which
        // restores a control shrunk earlier.
        if (!text.isEmpty() && have > 0) {
            f.setPixelSize(px);
            while (px > kSmallestPixels && neededWidth(w, text, f) > have) {
                --px;
                f.setPixelSize(px);
            }
        }
        // The font is set only when the size differs, so a paint that needs no change makes no
        // further font change.
        if (w->font().pixelSize() != px) {
            f.setPixelSize(px);
            w->setFont(f);
        }
        if (auto *c = qobject_cast<QComboBox *>(w))
            widenList(c);
    }

    // The drop-down list as wide as its widest item (counted again only
    // when the number of items changed).
    static void widenList(QComboBox *c)
    {
        // The count is stored plus one so that an empty combo, whose absent property reads 0, is
        // still measured once.
        if (c->property("fitCount").toInt() == c->count() + 1)
            return;
        c->setProperty("fitCount", c->count() + 1);
        const QFontMetrics fm(c->view()->font());
        int widest = 0;
        for (int i = 0; i < c->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
        // The allowance is two frame widths, a scroll bar's width and 12 pixels; the list is never
        // narrower than the combo itself.
        const int frame = 2 * c->view()->frameWidth() + c->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
        c->view()->setMinimumWidth(std::max(c->width(), widest + frame));
    }
};

} // namespace

void fitTextsOf(QWidget &root)
{
    // The fitter is parented to root, so it lives as long as root does, and one filter serves
    // every control.
    auto *fitter = new TextFitter(&root);
    for (QWidget *w : root.findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w))
            w->installEventFilter(fitter);
    }
}

} // namespace app
