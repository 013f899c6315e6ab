// A movie control drawn without a player: the outline of the movie's frame, a faint tint inside a dashed
// edge, in opaque colours over the control's background.
#include "desktop/MovieView.h"

#include <QImage>
#include <gtest/gtest.h>

namespace glw::qt {
namespace {

TEST(MovieOutlineTest, TintsTheFrameAndDashesItsEdgeInOpaqueColours) {
    struct Case {
        QColor background;
        QColor tint; // the ink (black on a light background, white on a dark one) at 18 of 255 over it
        QColor edge; // the ink at 110 of 255 over the tint
    };
    const Case cases[] = {
        {QColor(255, 255, 255), QColor(237, 237, 237), QColor(135, 135, 135)},
        {QColor(0, 0, 128), QColor(18, 18, 137), QColor(120, 120, 188)},
    };
    for (const auto& c : cases) {
        MovieWidget widget;
        widget.resize(100, 60);
        MovieWidget::State state;
        state.background = c.background;
        state.movieSize = forms::MovieSize{100, 60};
        state.name = QStringLiteral("clip.swf");
        widget.setState(state);
        const QImage shot = widget.grab().toImage();
        ASSERT_EQ(shot.size(), QSize(100, 60));
        EXPECT_EQ(shot.pixelColor(1, 1), c.tint);
        EXPECT_EQ(shot.pixelColor(50, 1), c.tint);
        // Dashes of four pixels and gaps of two, clockwise round the edge from the top left corner.
        for (int x = 0; x < 100; ++x) {
            EXPECT_EQ(shot.pixelColor(x, 0), x % 6 < 4 ? c.edge : c.tint) << "top, x " << x;
        }
        for (int y = 1; y < 60; ++y) {
            EXPECT_EQ(shot.pixelColor(99, y), (99 + y) % 6 < 4 ? c.edge : c.tint) << "right, y " << y;
        }
        // Every pixel of the control is opaque: nothing under it shows through.
        for (int y = 0; y < 60; y += 7) {
            for (int x = 0; x < 100; x += 7) {
                ASSERT_EQ(shot.pixelColor(x, y).alpha(), 255) << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace glw::qt
