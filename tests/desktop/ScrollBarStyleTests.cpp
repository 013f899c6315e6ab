// Scroll bars drawn once per look and kept: a kept bar shows the same pixels as the platform's own look
// drew, in every state a user can put it in, and a bar whose look changes is drawn anew.
#include "desktop/ScrollBarStyle.h"

#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace glw::qt {
namespace {

struct Bar {
    const char* what;
    Qt::Orientation orientation;
    QSize size;
    int maximum;
    int position;
    QStyle::State state;
    QStyle::SubControls active;
    Qt::LayoutDirection direction;
};

constexpr auto H = Qt::Horizontal;
constexpr auto V = Qt::Vertical;
constexpr auto LTR = Qt::LeftToRight;
const QStyle::State kEnabled = QStyle::State_Enabled | QStyle::State_Active;
const QStyle::State kHovered = kEnabled | QStyle::State_MouseOver;
const QStyle::State kPressed = kEnabled | QStyle::State_Sunken;
const QStyle::SubControls kNone = QStyle::SC_None;
const QStyle::SubControls kSlider = QStyle::SC_ScrollBarSlider;

const Bar kBars[] = {
    {"horizontal, at the start", H, {480, 18}, 833, 0, kEnabled, kNone, LTR},
    {"horizontal, further on", H, {480, 18}, 833, 400, kEnabled, kNone, LTR},
    {"vertical and tall", V, {17, 300}, 50, 20, kEnabled, kNone, LTR},
    {"slider under the mouse", H, {480, 18}, 833, 100, kHovered, kSlider, LTR},
    {"slider pressed", V, {17, 300}, 50, 20, kPressed, kSlider, LTR},
    {"arrow pressed", H, {226, 14}, 2, 1, kPressed, QStyle::SC_ScrollBarAddLine, LTR},
    {"disabled", H, {480, 18}, 833, 0, QStyle::State_None, kNone, LTR},
    {"in an inactive window", H, {480, 18}, 833, 0, QStyle::State_Enabled, kNone, LTR},
    {"right to left", H, {480, 18}, 833, 200, kEnabled, kNone, Qt::RightToLeft},
};

QStyleOptionSlider optionFor(const Bar& bar) {
    QStyleOptionSlider option;
    option.rect = QRect(QPoint(0, 0), bar.size);
    option.orientation = bar.orientation;
    option.state = bar.state | (bar.orientation == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = bar.active;
    option.minimum = 0;
    option.maximum = bar.maximum;
    option.sliderPosition = bar.position;
    option.sliderValue = bar.position;
    option.singleStep = 1;
    option.pageStep = 10;
    option.direction = bar.direction;
    if (!(bar.state & QStyle::State_Active)) {
        option.palette.setCurrentColorGroup(QPalette::Inactive);
    }
    if (!(bar.state & QStyle::State_Enabled)) {
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    return option;
}

// The bar drawn by `style` at (7, 5) of a picture with a coloured ground, through a painter moved there
// and scaled as given, and kept inside the bar as a widget's painter is (a scroll bar draws at its own
// origin, and Fusion's slider reaches one pixel past the bar).
QImage drawn(const QStyle& style, const Bar& bar, qreal scale = 1.0) {
    QImage picture(QSize(bar.size.width() + 20, bar.size.height() + 20) * scale, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 220, 180));
    QPainter painter(&picture);
    painter.scale(scale, scale);
    painter.translate(7, 5);
    const QStyleOptionSlider option = optionFor(bar);
    painter.setClipRect(option.rect);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter);
    return picture;
}

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    int largest = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

class ScrollBarStyleTest : public ::testing::Test {
protected:
    std::unique_ptr<QStyle> own{QStyleFactory::create(QStringLiteral("Fusion"))};
    ScrollBarStyle kept{QStyleFactory::create(QStringLiteral("Fusion"))};
};

TEST_F(ScrollBarStyleTest, AKeptBarShowsThePixelsTheLookDrew) {
    for (const Bar& bar : kBars) {
        const QImage expected = drawn(*own, bar);
        EXPECT_EQ(largestDifference(drawn(kept, bar), expected), 0) << bar.what << ", drawn first";
        EXPECT_EQ(largestDifference(drawn(kept, bar), expected), 0) << bar.what << ", drawn again";
    }
}

TEST_F(ScrollBarStyleTest, EachLookIsKeptApart) {
    // Every bar drawn once, then all again in the reverse order: none shows another's picture.
    for (const Bar& bar : kBars) {
        drawn(kept, bar);
    }
    for (auto it = std::rbegin(kBars); it != std::rend(kBars); ++it) {
        EXPECT_EQ(largestDifference(drawn(kept, *it), drawn(*own, *it)), 0) << it->what;
    }
}

// Fusion counting the bars it draws.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        ++draws;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable int draws = 0;
};

TEST_F(ScrollBarStyleTest, ABarDrawnAsItWasIsNotDrawnAgain) {
    auto* counting = new CountingStyle;
    const ScrollBarStyle style(counting);
    drawn(style, kBars[0]);
    drawn(style, kBars[0]);
    EXPECT_EQ(counting->draws, 1);
    drawn(style, kBars[1]); // the slider moved
    EXPECT_EQ(counting->draws, 2);
    drawn(style, kBars[3]); // the mouse is over it
    EXPECT_EQ(counting->draws, 3);
    drawn(style, kBars[0]);
    EXPECT_EQ(counting->draws, 3);
}

TEST_F(ScrollBarStyleTest, OnlyTheLatestLooksAreKept) {
    auto* counting = new CountingStyle;
    const ScrollBarStyle style(counting);
    Bar bar = kBars[0];
    const auto drawAt = [&](int position) {
        bar.position = position;
        drawn(style, bar);
    };
    for (int position = 0; position <= int(ScrollBarStyle::kKeptLooks); ++position) {
        drawAt(position); // a slider dragged along: one look more than are kept
    }
    ASSERT_EQ(counting->draws, int(ScrollBarStyle::kKeptLooks) + 1);
    drawAt(int(ScrollBarStyle::kKeptLooks)); // the latest is kept
    EXPECT_EQ(counting->draws, int(ScrollBarStyle::kKeptLooks) + 1);
    drawAt(1); // the oldest kept, now the latest used
    EXPECT_EQ(counting->draws, int(ScrollBarStyle::kKeptLooks) + 1);
    drawAt(0); // the first went to make room
    EXPECT_EQ(counting->draws, int(ScrollBarStyle::kKeptLooks) + 2);
    drawAt(1); // used since, so kept when the first came back
    EXPECT_EQ(counting->draws, int(ScrollBarStyle::kKeptLooks) + 2);
}

TEST_F(ScrollBarStyleTest, AScaledPainterDrawsTheLookItself) {
    // A kept picture would be enlarged, not drawn sharp at the larger size.
    const Bar& bar = kBars[0];
    EXPECT_EQ(drawn(kept, bar, 2.0), drawn(*own, bar, 2.0));
}

TEST_F(ScrollBarStyleTest, AScrollBarWidgetLooksAsWithThePlatformsStyle) {
    QScrollBar plain(Qt::Horizontal);
    QScrollBar keptBar(Qt::Horizontal);
    plain.setStyle(own.get());
    keptBar.setStyle(&kept);
    for (QScrollBar* bar : {&plain, &keptBar}) {
        bar->resize(300, 18);
        bar->setRange(0, 99);
        bar->setPageStep(10);
        bar->setValue(40);
    }
    EXPECT_EQ(keptBar.grab().toImage(), plain.grab().toImage());
    plain.setValue(70);
    keptBar.setValue(70);
    EXPECT_EQ(keptBar.grab().toImage(), plain.grab().toImage()) << "the slider moved";
}

} // namespace
} // namespace glw::qt
