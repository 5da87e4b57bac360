#include "Anchors.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tavrinel {

namespace {

struct Extent {
    int start;
    int length;
};

Extent AnchoredExtent(Extent design, int designParent, int parent, bool nearSide, bool farSide) {
    const int growth = parent - designParent;
    if (nearSide && farSide)
        return {design.start, std::max(0, design.length + growth)};
    if (farSide)
        return {design.start + growth, design.length};
    if (nearSide || designParent <= 0)
        return design;
    const double centre = (design.start + design.length / 2.0) * parent / designParent;
    return {static_cast<int>(std::lround(centre - design.length / 2.0)), design.length};
}

} // namespace

TAnchorSet TAnchorSet::Parse(const QString& text) {
    const QStringList edges = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (edges.isEmpty())
        return {};
    const auto has = [&edges](const char* edge) {
        return edges.contains(QLatin1String(edge), Qt::CaseInsensitive);
    };
    return {has("left"), has("top"), has("right"), has("bottom")};
}

QRect AnchoredRect(const QRect& design, QSize designParent, QSize parent, TAnchorSet anchors) {
    const Extent horizontal = AnchoredExtent({design.x(), design.width()}, designParent.width(),
                                             parent.width(), anchors.left, anchors.right);
    const Extent vertical = AnchoredExtent({design.y(), design.height()}, designParent.height(),
                                           parent.height(), anchors.top, anchors.bottom);
    return {horizontal.start, vertical.start, horizontal.length, vertical.length};
}

TAnchors::TAnchors(QWidget* container) : container_(container) {
    for (QObject* object : container->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        const bool dockBottom = child->property("dock").toString() == QLatin1String("bottom");
        const QVariant anchors = child->property("anchors");
        if (!dockBottom && !anchors.isValid())
            continue; // left and top: nothing ever moves
        entries_.push_back({child, child->geometry(), container->size(),
                            TAnchorSet::Parse(anchors.toString()), dockBottom});
    }
}

void TAnchors::Apply() {
    const QSize parent = container_->size();
    for (const Entry& entry : entries_) {
        if (entry.dockBottom) {
            const int height = entry.design.height();
            entry.widget->setGeometry(0, parent.height() - height, parent.width(), height);
        } else {
            entry.widget->setGeometry(
                AnchoredRect(entry.design, entry.designParent, parent, entry.anchors));
        }
    }
}

void TAnchors::Rebase(QWidget* child) {
    for (Entry& entry : entries_) {
        if (entry.widget == child) {
            entry.design = child->geometry();
            entry.designParent = container_->size();
        }
    }
}

} // namespace tavrinel
