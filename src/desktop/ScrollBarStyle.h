// The platform's own look for scroll bars, each look drawn once and kept. Qt's Fusion look draws a bar's
// edges and grooves as translucent lines, and the raster painter hands every translucent line longer than
// about a hundred pixels to its worker threads: waking them costs far more than the drawing (some 0.3 ms a
// line), so the main window's two bars took about a sixth of every whole-window paint. A bar drawn again
// as it was is now one picture copied, the same pixels as before.
#pragma once

#include <QPixmap>
#include <QProxyStyle>
#include <QString>
#include <deque>
#include <utility>

namespace glw::qt {

class ScrollBarStyle : public QProxyStyle {
public:
    // Wraps `base` (owned), drawing everything as it does.
    explicit ScrollBarStyle(QStyle* base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // How many looks are kept, the latest used first. A bar's look changes with its slider, so dragging
    // through a category of 10,000 clips makes hundreds: kept here, they push nothing else out of Qt's
    // own picture cache, where the style keeps its buttons and frames.
    static constexpr std::size_t kKeptLooks = 16;

private:
    mutable std::deque<std::pair<QString, QPixmap>> m_kept;
};

// Makes the application's style keep its scroll bars (once; later calls do nothing).
void keepScrollBarsDrawn();

} // namespace glw::qt
