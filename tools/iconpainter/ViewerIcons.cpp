#include "tools/iconpainter/ViewerIcons.h"

#include <QPainterPath>
#include <QtMath>
#include <array>
#include <cmath>

#include "tools/iconpainter/IconCanvas.h"
#include "tools/iconpainter/IconPalette.h"

namespace {

using C = IconCanvas;
using P = QPointF;

// A sheet of paper with its top right corner folded.
void page(C& c, double x0, double y0, double x1, double y1) {
    c.polygon({{x0, y0}, {x1 - 3, y0}, {x1, y0 + 3}, {x1, y1}, {x0, y1}}, kInk, kPaper);
    c.polyline({{x1 - 3, y0}, {x1 - 3, y0 + 3}, {x1, y0 + 3}}, kInk);
}

// Grey lines of text on a page.
void writing(C& c, double x0, double x1, std::initializer_list<double> ys) {
    for (const double y : ys)
        c.line({x0, y}, {x1, y}, kGrey);
}

// A small badge in the bottom right corner: a plus or a cross on a white ring.
void plusBadge(C& c, const QColor& colour) {
    c.cells(8, 11, 16, 15, kPaper);
    c.cells(10, 9, 14, 16, kPaper);
    c.cells(9, 12, 15, 14, colour);
    c.cells(11, 10, 13, 16, colour);
}
void crossBadge(C& c, const QColor& colour) {
    c.ellipse({12, 12}, 4, 4, kNone, kPaper);
    c.line({10, 10}, {14, 14}, colour, 1.6);
    c.line({14, 10}, {10, 14}, colour, 1.6);
}

void magnifier(C& c, P centre, double r) {
    c.line(centre + P(r * 0.7, r * 0.7), centre + P(r + 3, r + 3), kInk, 2.2);
    c.ellipse(centre, r, r, kInk, kBlueLight);
}

void printerBody(C& c) {
    c.box(3.5, 1.5, 12.5, 6.5, kInk, kPaper);
    c.box(1.5, 5.5, 14.5, 11.5, kInk, kPaperShade, 1);
    c.cells(11, 7, 13, 8, kGreen);
    c.box(3.5, 9.5, 12.5, 14.5, kInk, kPaper);
    writing(c, 5.5, 10.5, {11.5, 12.5});
}

void floppy(C& c, double x0, double y0, double x1, double y1) {
    c.polygon({{x0, y0}, {x1 - 2, y0}, {x1, y0 + 2}, {x1, y1}, {x0, y1}}, kInk, kBlue);
    const double mid = (x0 + x1) / 2;
    c.cells(mid - 3.5, y0 + 0.5, mid + 3.5, y0 + 4.5, kPaperShade);
    c.cells(mid + 0.5, y0 + 1, mid + 2, y0 + 4, kInk);
    c.cells(x0 + 2.5, y1 - 5.5, x1 - 2, y1 - 0.5, kPaper);
    writing(c, x0 + 3.5, x1 - 3.5, {y1 - 3.5});
}

void pencil(C& c, P tip, double length) {
    const P along(length * 0.7071, -length * 0.7071);
    QPainterPath body;
    body.moveTo(tip);
    body.lineTo(tip + P(1.2, -3.2));
    body.lineTo(tip + along + P(1.2, -3.2) - P(1.5, -1.5) * 0.1);
    body.lineTo(tip + along + P(3.2, -1.2));
    body.lineTo(tip + P(3.2, -1.2));
    body.closeSubpath();
    c.path(body, kInk, kAmber, 0.8);
    QPainterPath point;
    point.moveTo(tip);
    point.lineTo(tip + P(1.2, -3.2));
    point.lineTo(tip + P(3.2, -1.2));
    point.closeSubpath();
    c.path(point, kInk, kAmberLight, 0.8);
}

// A ruler along the bottom, for what is measured.
void ruler(C& c) {
    c.box(1.5, 10.5, 14.5, 14.5, kAmberDark, kAmberLight);
    for (double x = 3.5; x < 14; x += 2)
        c.line({x, 10.5}, {x, x == 7.5 || x == 11.5 ? 13.0 : 12.0}, kAmberDark);
}

// A window with a title bar; what is inside is the caller's.
void windowFrame(C& c) {
    c.box(1.5, 2.5, 14.5, 13.5, kInk, kPaper);
    c.cells(2, 3, 14, 5, kBlue);
}

// The grey line an object snap finds its point on.
void snapBase(C& c, P a, P b) {
    c.line(a, b, kGrey, 1.2);
}

// The shape an edit starts from (grey) and the one it makes (blue).
void triangle(C& c, double x0, double y0, double x1, double y1, const QColor& ink,
              const QColor& fill, bool pointLeft = false) {
    if (pointLeft)
        c.polygon({{x1, y0}, {x1, y1}, {x0, y1}}, ink, fill);
    else
        c.polygon({{x0, y0}, {x0, y1}, {x1, y1}}, ink, fill);
}

std::vector<ViewerIcon> icons() {
    std::vector<ViewerIcon> list;
    const auto add = [&](const char* name, std::function<void(C&)> draw) {
        list.push_back({QString::fromLatin1(name), std::move(draw)});
    };

    // The program: a blueprint with a part drawn on it.
    add("Application", [](C& c) {
        c.box(0.5, 1.5, 15.5, 14.5, kInk, kBlue, 1.5);
        c.polygon({{2.5, 12.5}, {2.5, 4.5}, {7.5, 4.5}, {13.5, 10.5}, {13.5, 12.5}}, kPaper, kNone);
        c.ellipse({6, 9}, 1.8, 1.8, kBlueLight, kNone);
    });

    // File.
    add("New", [](C& c) {
        page(c, 2.5, 1.5, 12.5, 14.5);
        plusBadge(c, kGreen);
    });
    add("Open", [](C& c) {
        c.polygon({{1.5, 3.5}, {5.5, 3.5}, {7.5, 5.5}, {13.5, 5.5}, {13.5, 13.5}, {1.5, 13.5}},
                  kAmberDark, kAmber);
        c.polygon({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}}, kAmberDark, kAmberLight);
    });
    add("Close", [](C& c) {
        page(c, 2.5, 1.5, 12.5, 14.5);
        writing(c, 4.5, 8.5, {5.5, 7.5});
        crossBadge(c, kRed);
    });
    add("Save", [](C& c) { floppy(c, 1.5, 1.5, 14.5, 14.5); });
    add("SaveAs", [](C& c) {
        floppy(c, 1.5, 1.5, 12.5, 12.5);
        pencil(c, {9, 15}, 6);
    });
    add("PrintSetup", [](C& c) {
        c.box(4.5, 1.5, 14.5, 11.5, kInk, kPaper);
        c.box(1.5, 4.5, 11.5, 14.5, kInk, kPaper);
        c.dashed({6.5, 5}, {6.5, 14}, kBlue, 1);
        c.dashed({2, 9.5}, {11, 9.5}, kBlue, 1);
    });
    add("PrintPreview", [](C& c) {
        page(c, 1.5, 1.5, 11.5, 14.5);
        writing(c, 3.5, 6.5, {4.5, 6.5});
        magnifier(c, {9, 9}, 3);
    });
    add("Print", [](C& c) { printerBody(c); });
    add("Exit", [](C& c) {
        c.box(2.5, 1.5, 9.5, 14.5, kInk, kPaperShade);
        c.polygon({{2.5, 1.5}, {7.5, 3.5}, {7.5, 15.5}, {2.5, 14.5}}, kInk, kAmberDark);
        c.line({9.5, 8.5}, {13, 8.5}, kRed, 1.6);
        c.arrowHead({15.5, 8.5}, {9, 8.5}, kRed, 3);
    });

    // Edit.
    // A curved arrow that turns back to the left (undo) or, mirrored, to the right (redo).
    const auto turnArrow = [](C& c, bool left) {
        const auto x = [left](double u) { return left ? u : 16 - u; };
        QPainterPath arrow;
        arrow.moveTo(x(13.5), 13.5);
        arrow.cubicTo(x(13.5), 7.5, x(11), 5.5, x(7.5), 5.5);
        arrow.lineTo(x(5), 5.5);
        c.path(arrow, kBlue, kNone, 1.8);
        c.arrowHead({x(1), 5.5}, {x(6), 5.5}, kBlue, 4.5);
    };
    add("Undo", [turnArrow](C& c) { turnArrow(c, true); });
    add("Redo", [turnArrow](C& c) { turnArrow(c, false); });
    add("Cut", [](C& c) {
        c.line({5, 1.5}, {10.5, 10}, kInk, 1.3);
        c.line({11, 1.5}, {5.5, 10}, kInk, 1.3);
        c.ellipse({4.5, 12.5}, 2.5, 2.5, kRed, kNone, 1.4);
        c.ellipse({11.5, 12.5}, 2.5, 2.5, kRed, kNone, 1.4);
    });
    add("Copy", [](C& c) {
        page(c, 1.5, 1.5, 9.5, 10.5);
        page(c, 6.5, 5.5, 14.5, 14.5);
        writing(c, 8.5, 11.5, {10.5, 12.5});
    });
    add("Paste", [](C& c) {
        c.box(1.5, 2.5, 11.5, 14.5, kAmberDark, kAmber, 1);
        c.box(4.5, 1.5, 8.5, 3.5, kInk, kPaperShade);
        page(c, 6.5, 6.5, 14.5, 15.5);
        writing(c, 8.5, 12.5, {10.5, 12.5});
    });
    add("Delete", [](C& c) {
        c.line({3.5, 3.5}, {12.5, 12.5}, kRed, 2.4);
        c.line({12.5, 3.5}, {3.5, 12.5}, kRed, 2.4);
    });
    add("SelectAll", [](C& c) {
        c.dashedBox(1.5, 1.5, 14.5, 14.5, kBlue);
        c.box(4.5, 4.5, 8.5, 8.5, kBlue, kBlueLight);
        c.ellipse({10.5, 10.5}, 2.2, 2.2, kBlue, kBlueLight);
    });

    // View.
    add("Explorer", [](C& c) {
        windowFrame(c);
        c.line({6.5, 5}, {6.5, 13}, kInk);
        c.cells(3, 6, 5, 7, kAmber);
        c.line({3.5, 7.5}, {3.5, 11.5}, kGrey);
        c.line({3.5, 9.5}, {5, 9.5}, kGrey);
        c.line({3.5, 11.5}, {5, 11.5}, kGrey);
        writing(c, 8.5, 12.5, {7.5, 9.5, 11.5});
    });
    add("Commandline", [](C& c) {
        windowFrame(c);
        c.polyline({{3.5, 7.5}, {5.5, 9.5}, {3.5, 11.5}}, kInk);
        c.line({7.5, 11.5}, {11.5, 11.5}, kBlue);
    });
    add("ZoomIn", [](C& c) {
        magnifier(c, {6.5, 6.5}, 5);
        c.line({4.5, 6.5}, {8.5, 6.5}, kInk);
        c.line({6.5, 4.5}, {6.5, 8.5}, kInk);
    });
    add("ZoomOut", [](C& c) {
        magnifier(c, {6.5, 6.5}, 5);
        c.line({4.5, 6.5}, {8.5, 6.5}, kInk);
    });
    // The whole drawing: its frame's corners, and the drawing filling them.
    add("ZoomExtents", [](C& c) {
        for (const auto& [x, y, dx, dy] :
             {std::array{1.5, 1.5, 1.0, 1.0}, std::array{14.5, 1.5, -1.0, 1.0},
              std::array{1.5, 14.5, 1.0, -1.0}, std::array{14.5, 14.5, -1.0, -1.0}})
            c.polyline({{x, y + 4 * dy}, {x, y}, {x + 4 * dx, y}}, kInk);
        c.polygon({{4.5, 11.5}, {4.5, 6.5}, {8.5, 4.5}, {11.5, 7.5}, {11.5, 11.5}}, kBlue,
                  kBlueLight);
    });
    // A window dragged open, magnified.
    add("ZoomWindow", [](C& c) {
        c.dashedBox(1.5, 1.5, 12.5, 10.5, kBlue);
        magnifier(c, {9.5, 9.5}, 3.5);
    });
    // The view before: a magnifier and an arrow going back.
    add("ZoomPrevious", [](C& c) {
        magnifier(c, {9.5, 6.5}, 4.5);
        c.arc({6, 10}, 4.5, 180, 110, kGreen, 1.4);
        c.arrowHead({1.5, 10}, {1.5, 7}, kGreen, 3.2);
    });
    // Four arrows out from the middle: the drawing moves any way.
    add("Pan", [](C& c) {
        c.line({8, 2.5}, {8, 13.5}, kInk, 1.4);
        c.line({2.5, 8}, {13.5, 8}, kInk, 1.4);
        c.arrowHead({8, 0.8}, {8, 6}, kBlue);
        c.arrowHead({8, 15.2}, {8, 10}, kBlue);
        c.arrowHead({0.8, 8}, {6, 8}, kBlue);
        c.arrowHead({15.2, 8}, {10, 8}, kBlue);
    });
    // Drawn afresh: two arrows turning round.
    add("Regen", [](C& c) {
        const P centre(8, 8);
        const double r = 5.5;
        for (const double start : {30.0, 210.0}) {
            c.arc(centre, r, start, 120, kBlue, 1.6);
            // The head where the arc ends, pointing on round.
            const double a = qDegreesToRadians(start + 120);
            const P end = centre + P(r * std::cos(a), -r * std::sin(a));
            const P along(-std::sin(a), -std::cos(a));
            c.arrowHead(end + along * 2.2, end - along * 1.5, kBlue, 3.6);
        }
    });
    // A panel of names and their values.
    add("Properties", [](C& c) {
        windowFrame(c);
        c.line({7.5, 5}, {7.5, 13}, kGrey);
        for (const double y : {7.5, 9.5, 11.5}) {
            c.line({3.5, y}, {6, y}, kInk);
            c.line({9, y}, {12.5, y}, kBlue);
        }
    });

    // Draw.
    add("Line", [](C& c) {
        c.line({3, 13}, {13, 3}, kBlue);
        c.grip({3, 13});
        c.grip({13, 3});
    });
    add("Polyline", [](C& c) {
        c.polyline({{2.5, 12.5}, {6.5, 4.5}, {10.5, 11.5}, {13.5, 3.5}}, kBlue);
        for (const P p : {P(2.5, 12.5), P(6.5, 4.5), P(10.5, 11.5), P(13.5, 3.5)})
            c.grip(p);
    });
    add("Arc", [](C& c) {
        c.arc({8, 12}, 6.5, 0, 180, kBlue);
        c.grip({1.5, 12});
        c.grip({14.5, 12});
    });
    add("Rectangle", [](C& c) {
        c.box(2.5, 3.5, 13.5, 12.5, kBlue, kBlueLight);
        c.grip({2.5, 3.5});
        c.grip({13.5, 12.5});
    });
    add("Circle", [](C& c) {
        c.ellipse({8, 8}, 6, 6, kBlue, kBlueLight);
        c.line({6.5, 7.5}, {8.5, 7.5}, kInk);
        c.line({7.5, 6.5}, {7.5, 8.5}, kInk);
    });
    add("Ellipse", [](C& c) { c.ellipse({8, 8}, 7, 4.5, kBlue, kBlueLight); });
    add("Point", [](C& c) {
        c.ellipse({8, 8}, 4.5, 4.5, kBlue, kNone);
        c.line({8, 1.5}, {8, 5}, kInk);
        c.line({8, 11}, {8, 14.5}, kInk);
        c.line({1.5, 8}, {5, 8}, kInk);
        c.line({11, 8}, {14.5, 8}, kInk);
        c.ellipse({8, 8}, 1.6, 1.6, kNone, kBlue);
    });
    add("Hatch", [](C& c) {
        c.box(1.5, 2.5, 14.5, 13.5, kBlue, kBlueLight);
        for (double x = -6; x < 14; x += 4) {
            const double x0 = std::max(2.0, x), x1 = std::min(14.0, x + 11);
            c.line({x0, 13 - (x0 - x)}, {x1, 13 - (x1 - x)}, kBlue, 0.9);
        }
    });
    add("Pen", [](C& c) {
        QPainterPath squiggle;
        squiggle.moveTo(1.5, 12);
        squiggle.cubicTo(3, 6, 6, 14, 8, 9);
        squiggle.cubicTo(9, 6.5, 10, 7, 10.5, 8);
        c.path(squiggle, kBlue, kNone);
        pencil(c, {9.5, 8.5}, 5.5);
    });
    add("Image", [](C& c) {
        c.box(1.5, 2.5, 14.5, 13.5, kInk, kBlueLight);
        c.ellipse({10.5, 6}, 1.8, 1.8, kNone, kAmber);
        c.polygon({{2, 13}, {6.5, 7}, {9.5, 11}, {11, 9.5}, {14, 13}}, kNone, kGreen);
    });
    add("Table", [](C& c) {
        c.box(1.5, 2.5, 14.5, 13.5, kInk, kPaper);
        c.cells(2, 3, 14, 6, kBlue);
        c.line({2, 9.5}, {14, 9.5}, kGrey);
        c.line({6.5, 6}, {6.5, 13}, kGrey);
        c.line({10.5, 6}, {10.5, 13}, kGrey);
    });
    add("MultilineText", [](C& c) {
        QPainterPath letter;
        letter.moveTo(1.5, 13);
        letter.lineTo(5, 2.5);
        letter.lineTo(8.5, 13);
        letter.moveTo(2.8, 9.5);
        letter.lineTo(7.2, 9.5);
        c.path(letter, kBlue, kNone, 1.4);
        writing(c, 10.5, 14.5, {5.5, 8.5, 11.5});
    });
    add("MatchProperties", [](C& c) {
        c.polygon({{2.5, 2.5}, {11.5, 2.5}, {11.5, 6.5}, {2.5, 6.5}}, kInk, kBlue);
        c.polyline({{11.5, 4.5}, {13.5, 4.5}, {13.5, 8.5}, {7.5, 8.5}, {7.5, 10.5}}, kInk);
        c.box(6.5, 10.5, 8.5, 14.5, kInk, kAmber);
    });
    add("Layers", [](C& c) {
        const auto sheet = [&](double y, const QColor& fill) {
            c.polygon({{8, y}, {15, y + 3.5}, {8, y + 7}, {1, y + 3.5}}, kInk, fill);
        };
        sheet(7.5, kGreen);
        sheet(4.5, kAmber);
        sheet(1.5, kBlue);
    });
    add("Spline", [](C& c) {
        QPainterPath curve;
        curve.moveTo(1.5, 12.5);
        curve.cubicTo(5, 1, 10, 15, 14.5, 3.5);
        c.path(curve, kBlue, kNone);
        c.grip({1.5, 12.5});
        c.grip({14.5, 3.5});
        c.grip({8, 8});
    });

    // Object snaps: a grey line and the snap's marker in orange.
    add("Intersection", [](C& c) {
        snapBase(c, {1.5, 14.5}, {14.5, 1.5});
        snapBase(c, {1.5, 1.5}, {14.5, 14.5});
        c.line({5, 5}, {11, 11}, kOrange, 2);
        c.line({11, 5}, {5, 11}, kOrange, 2);
    });
    add("Endpoint", [](C& c) {
        snapBase(c, {1.5, 14.5}, {10.5, 5.5});
        c.box(8.5, 2.5, 13.5, 7.5, kOrange, kNone);
    });
    add("Midpoint", [](C& c) {
        snapBase(c, {1.5, 14.5}, {14.5, 14.5});
        c.polygon({{8, 3}, {13.5, 12.5}, {2.5, 12.5}}, kOrange, kNone, 1.6);
    });
    add("Nearest", [](C& c) {
        QPainterPath curve;
        curve.moveTo(1, 13);
        curve.cubicTo(5, 4, 11, 4, 15, 13);
        c.path(curve, kGrey, kNone, 1.2);
        c.polygon({{4.5, 2.5}, {11.5, 2.5}, {4.5, 11.5}, {11.5, 11.5}}, kOrange, kNone, 1.4);
    });
    add("Normal", [](C& c) {
        snapBase(c, {1.5, 13.5}, {14.5, 13.5});
        c.line({6.5, 2.5}, {6.5, 13}, kOrange, 1.6);
        c.polyline({{6.5, 8.5}, {11.5, 8.5}, {11.5, 13}}, kOrange, 1.6);
    });

    // Modify: the shape before in grey, after in blue.
    add("CopyObject", [](C& c) {
        c.box(1.5, 1.5, 7.5, 7.5, kGrey, kPaperShade);
        c.box(8.5, 8.5, 14.5, 14.5, kBlue, kBlueLight);
        c.line({6, 10.5}, {6, 13}, kGreen, 1.4);
        c.line({4.5, 11.75}, {7.5, 11.75}, kGreen, 1.4);
    });
    add("Mirror", [](C& c) {
        c.dashed({8, 0.5}, {8, 15.5}, kInk, 1.5);
        triangle(c, 1.5, 3.5, 6.5, 13.5, kGrey, kPaperShade, true);
        triangle(c, 9.5, 3.5, 14.5, 13.5, kBlue, kBlueLight);
    });
    add("Move", [](C& c) {
        c.line({8, 3}, {8, 13}, kBlue, 1.4);
        c.line({3, 8}, {13, 8}, kBlue, 1.4);
        c.arrowHead({8, 0.5}, {8, 8}, kBlue, 3.2);
        c.arrowHead({8, 15.5}, {8, 8}, kBlue, 3.2);
        c.arrowHead({0.5, 8}, {8, 8}, kBlue, 3.2);
        c.arrowHead({15.5, 8}, {8, 8}, kBlue, 3.2);
    });
    add("Rotate", [](C& c) {
        c.polygon({{8, 4}, {12, 8}, {8, 12}, {4, 8}}, kBlue, kBlueLight);
        c.arc({8, 8}, 6.5, 10, 140, kGreen, 1.4);
        c.arrowHead({1.9, 7.2}, {2.4, 3.8}, kGreen, 3.4);
    });
    add("Scale", [](C& c) {
        c.box(1.5, 9.5, 6.5, 14.5, kGrey, kPaperShade);
        c.box(1.5, 1.5, 14.5, 14.5, kBlue, kNone);
        c.line({6, 10}, {11, 5}, kGreen, 1.4);
        c.arrowHead({12.5, 3.5}, {6, 10}, kGreen, 3.5);
    });
    add("Extend", [](C& c) {
        c.line({13.5, 1.5}, {13.5, 14.5}, kInk, 1.4);
        c.line({1.5, 8.5}, {6.5, 8.5}, kBlue);
        c.dashed({7.5, 8.5}, {10.5, 8.5}, kBlue, 1);
        c.arrowHead({12.5, 8.5}, {7, 8.5}, kBlue, 2.8);
    });
    add("Explode", [](C& c) {
        c.polyline({{1.5, 5.5}, {1.5, 1.5}, {5.5, 1.5}}, kBlue);
        c.polyline({{10.5, 1.5}, {14.5, 1.5}, {14.5, 5.5}}, kBlue);
        c.polyline({{14.5, 10.5}, {14.5, 14.5}, {10.5, 14.5}}, kBlue);
        c.polyline({{5.5, 14.5}, {1.5, 14.5}, {1.5, 10.5}}, kBlue);
        c.polygon({{8, 4.5},
                   {9.2, 6.8},
                   {11.5, 8},
                   {9.2, 9.2},
                   {8, 11.5},
                   {6.8, 9.2},
                   {4.5, 8},
                   {6.8, 6.8}},
                  kOrange, kAmberLight);
    });
    add("Trim", [](C& c) {
        c.line({9.5, 1.5}, {9.5, 14.5}, kInk, 1.4);
        c.line({1.5, 8.5}, {8.5, 8.5}, kBlue);
        c.dashed({11, 8.5}, {15.5, 8.5}, kRed, 1.5);
    });
    add("Break", [](C& c) {
        c.line({1.5, 8.5}, {5.5, 8.5}, kBlue);
        c.line({10.5, 8.5}, {14.5, 8.5}, kBlue);
        c.line({7, 4}, {6, 13}, kOrange, 1.4);
        c.line({10, 4}, {9, 13}, kOrange, 1.4);
    });
    add("Fillet", [](C& c) {
        c.dashed({2.5, 2.5}, {8, 2.5}, kGrey, 1);
        c.dashed({2.5, 2.5}, {2.5, 8}, kGrey, 1);
        c.line({2.5, 9.5}, {2.5, 14.5}, kBlue);
        c.line({9.5, 2.5}, {14.5, 2.5}, kBlue);
        c.arc({9.5, 9.5}, 7, 90, 90, kBlue);
    });
    add("Dimension", [](C& c) {
        c.line({1.5, 4.5}, {1.5, 14.5}, kInk);
        c.line({14.5, 4.5}, {14.5, 14.5}, kInk);
        c.line({3, 10.5}, {13, 10.5}, kBlue);
        c.arrowHead({2, 10.5}, {8, 10.5}, kBlue, 3);
        c.arrowHead({14, 10.5}, {8, 10.5}, kBlue, 3);
        c.cells(5, 5, 11, 7, kGrey);
    });

    // Measure, in green.
    add("Distance", [](C& c) {
        c.line({4, 6.5}, {12, 6.5}, kGreen, 1.2);
        c.arrowHead({2, 6.5}, {8, 6.5}, kGreen, 3);
        c.arrowHead({14, 6.5}, {8, 6.5}, kGreen, 3);
        ruler(c);
    });
    add("Area", [](C& c) {
        c.polygon({{1.5, 12.5}, {4.5, 2.5}, {11.5, 4.5}, {14.5, 13.5}, {7.5, 10.5}}, kGreen,
                  kGreenLight, 1.2);
        for (const P p : {P(1.5, 12.5), P(4.5, 2.5), P(11.5, 4.5), P(14.5, 13.5), P(7.5, 10.5)})
            c.grip(p);
    });
    add("PolylineLength", [](C& c) {
        c.polyline({{1.5, 8.5}, {5.5, 2.5}, {9.5, 7.5}, {14.5, 1.5}}, kGreen, 1.2);
        ruler(c);
    });

    // Help.
    add("Help", [](C& c) {
        c.ellipse({8, 8}, 7, 7, kNone, kBlue);
        QPainterPath mark;
        mark.moveTo(5.6, 6.2);
        mark.cubicTo(5.6, 3, 10.6, 3, 10.6, 6);
        mark.cubicTo(10.6, 7.8, 8, 7.8, 8, 10);
        c.path(mark, kPaper, kNone, 1.6);
        c.ellipse({8, 12.4}, 1.1, 1.1, kNone, kPaper);
    });
    add("About", [](C& c) {
        c.ellipse({8, 8}, 7, 7, kNone, kBlue);
        c.ellipse({8, 4.6}, 1.1, 1.1, kNone, kPaper);
        c.line({8, 7}, {8, 12.5}, kPaper, 1.8);
    });
    add("HomePage", [](C& c) {
        c.polygon({{3.5, 7.5}, {12.5, 7.5}, {12.5, 14.5}, {3.5, 14.5}}, kInk, kPaper);
        c.polygon({{0.5, 8.5}, {8, 1.5}, {15.5, 8.5}}, kInk, kRed);
        c.box(6.5, 10.5, 9.5, 14.5, kInk, kBlue);
    });
    return list;
}

}  // namespace

std::vector<ViewerIcon> viewerIcons() {
    return icons();
}
