#include "ScrollBarStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

namespace glw::qt {

namespace {

// Everything of a bar's option that its look depends on, as the kept picture's key.
QString lookOf(const QStyleOptionSlider& bar, qreal pixelRatio) {
    return QStringLiteral("glw-scrollbar %1 %2x%3@%4 s%5 c%6 a%7 %8-%9 p%10 v%11 %12/%13 u%14 d%15 k%16")
        .arg(int(bar.orientation))
        .arg(bar.rect.width())
        .arg(bar.rect.height())
        .arg(pixelRatio)
        .arg(uint(bar.state))
        .arg(uint(bar.subControls))
        .arg(uint(bar.activeSubControls))
        .arg(bar.minimum)
        .arg(bar.maximum)
        .arg(bar.sliderPosition)
        .arg(bar.sliderValue)
        .arg(bar.singleStep)
        .arg(bar.pageStep)
        .arg(int(bar.upsideDown))
        .arg(int(bar.direction))
        .arg(bar.palette.cacheKey());
}

} // namespace

ScrollBarStyle::ScrollBarStyle(QStyle* base) : QProxyStyle(base) {}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // A painter that scales, turns or fades would draw the kept picture otherwise than the lines it holds,
    // and a bar that fades in and out is a new look at each step.
    const bool plain = painter->deviceTransform().type() <= QTransform::TxTranslate && painter->opacity() == 1.0;
    if (control != CC_ScrollBar || !bar || bar->rect.isEmpty() || !plain ||
        proxy()->styleHint(SH_ScrollBar_Transient, option, widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal pixelRatio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QString key = lookOf(*bar, pixelRatio);
    QPixmap picture;
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const auto& look) { return look.first == key; });
    if (kept != m_kept.end()) {
        picture = kept->second;
        m_kept.erase(kept);
    } else {
        QImage image((QSizeF(bar->rect.size()) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        QStyleOptionSlider atOrigin = *bar;
        atOrigin.rect.moveTo(0, 0);
        {
            QPainter onImage(&image);
            QProxyStyle::drawComplexControl(control, &atOrigin, &onImage, widget);
        }
        picture = QPixmap::fromImage(std::move(image));
        if (m_kept.size() == kKeptLooks) {
            m_kept.pop_back();
        }
    }
    m_kept.emplace_front(key, picture);
    painter->drawPixmap(bar->rect.topLeft(), picture);
}

void keepScrollBarsDrawn() {
    if (dynamic_cast<ScrollBarStyle*>(QApplication::style())) {
        return;
    }
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base) {
        return; // a style made by the program itself: left as it is
    }
    QApplication::setStyle(new ScrollBarStyle(base));
}

} // namespace glw::qt
